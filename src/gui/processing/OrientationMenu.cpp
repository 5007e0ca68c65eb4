/*
 * Builds the rotate button with its popup menu (rotations, flips, the load options and the FITS
 * row order), a Bayer-pattern submenu and a checkable superpixel action. AddCommands hands the
 * submenu and the superpixel action to a CommandRegistry, so they are shown in other places. Each
 * choice is reported as a signal: StepChosen for one-off rotations and flips, MosaicChanged for
 * the pattern with the superpixel state, OnLoadChanged for the two load options, and
 * RowOrderChanged for the row order. ApplySettings sets the items from Settings and then emits
 * these signals itself, so listeners match the stored state even when no item changed. Most item
 * texts stay empty until Retranslate fills them.
 */
#include "gui/processing/OrientationMenu.h"
#include "core/text/TextIds.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

#include "core/app/Settings.h"
#include "gui/common/CommandRegistry.h"
#include "gui/common/Resources.h"
#include "gui/common/UiText.h"

namespace nebulka {

OrientationMenu::OrientationMenu(QWidget* parent) : QWidget(parent) {
    setObjectName("OrientationMenu");
    tl_rotace_obrazu = new QToolButton(this);
    tl_rotace_obrazu->setObjectName("tl_rotace_obrazu");
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(tl_rotace_obrazu);

    // Bayer pattern of one-plane mosaic images.
    bayerMenu_ = new QMenu("Bayer", this);
    bayerMenu_->setObjectName("MenuItem10");
    auto* patterns = new QActionGroup(this);
    // Entries 0 and 5 have no text here; Retranslate gives them their texts. The array index is
    // also the number that SelectedBayerPattern returns.
    const char* names[6] = {"", "RGGB", "GRBG", "GBRG", "BGGR", ""};
    const char* objectNames[6] = {"mi_b_zadny", "mi_b_rggb", "mi_b_grbg", "mi_b_gbrg", "mi_b_bggr", "mi_b_ze_souboru"};
    for (int i = 0; i < 6; ++i) {
        if (i == 5) bayerMenu_->addSeparator();  // the pattern the file declares (BAYERPAT, SER ColorID)
        BayerItems[i] = bayerMenu_->addAction(names[i]);
        BayerItems[i]->setObjectName(objectNames[i]);
        BayerItems[i]->setCheckable(true);
        // The exclusive action group allows one checked pattern at a time.
        patterns->addAction(BayerItems[i]);
        // Connected to triggered, not toggled, so only a user's choice emits. A setChecked call
        // from ApplySettings does not emit, which is why ApplySettings calls EmitMosaic itself.
        connect(BayerItems[i], &QAction::triggered, this, &OrientationMenu::EmitMosaic);
    }
    BayerItems[0]->setIcon(ResourcePicture("SKRYJ"));
    // The start state is "none", so SelectedBayerPattern gives 0.
    BayerItems[0]->setChecked(true);
    // The item of the view's menu; the check box cbSuperpixel of the left column shows it too.
    mi_SuperpixelCFA = new QAction("Superpixel CFA (q)", this);
    mi_SuperpixelCFA->setObjectName("mi_SuperpixelCFA");
    mi_SuperpixelCFA->setCheckable(true);
    // Connected to toggled, so the key command's setChecked in AddCommands emits MosaicChanged as
    // well.
    connect(mi_SuperpixelCFA, &QAction::toggled, this, &OrientationMenu::EmitMosaic);

    // Rotation and flips.
    kont_rotace_obrazu = new QMenu(this);
    kont_rotace_obrazu->setObjectName("kont_rotace_obrazu");
    // Makes one icon item that emits StepChosen with its fixed step. The step is captured by
    // value, so every item keeps its own step.
    auto item = [this](const char* name, const char* picture, TOrientationStep step) {
        QAction* a = kont_rotace_obrazu->addAction(ResourcePicture(picture), QString());
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, step] { emit StepChosen(step); });
        return a;
    };
    mi_doleva = item("mi_doleva", "ROTLEVA", TOrientationStep::RotateLeft);
    mi_doprava = item("mi_doprava", "ROTPRAVA", TOrientationStep::RotateRight);
    mi_otoc_180 = item("mi_otoc_180", "ROT180", TOrientationStep::Rotate180);
    kont_rotace_obrazu->addSeparator();
    mi_horizontalne = item("mi_horizontalne", "PREVRAT_HORIZONTALNE", TOrientationStep::FlipHorizontal);
    mi_vertikalne = item("mi_vertikalne", "PREVRAT_VERTIKALNE", TOrientationStep::FlipVertical);
    kont_rotace_obrazu->addSeparator();
    // This item and the items below get their texts only in Retranslate.
    mi_aplikuj_na_vsechny = kont_rotace_obrazu->addAction(QString());
    mi_aplikuj_na_vsechny->setObjectName("mi_aplikuj_na_vsechny");
    mi_aplikuj_na_vsechny->setCheckable(true);
    mi_ignoruj_otaceni_z_exifu = kont_rotace_obrazu->addAction(QString());
    mi_ignoruj_otaceni_z_exifu->setObjectName("mi_ignoruj_otaceni_z_exifu");
    mi_ignoruj_otaceni_z_exifu->setCheckable(true);
    // Where the first stored row of a FITS frame goes (its ROWORDER card decides when present).
    kont_rotace_obrazu->addSeparator();
    auto* rowOrder = new QActionGroup(this);
    mi_prvni_radek_nahore = kont_rotace_obrazu->addAction(QString());
    mi_prvni_radek_nahore->setObjectName("mi_prvni_radek_nahore");
    mi_prvni_radek_dole = kont_rotace_obrazu->addAction(QString());
    mi_prvni_radek_dole->setObjectName("mi_prvni_radek_dole");
    for (QAction* a : {mi_prvni_radek_nahore, mi_prvni_radek_dole}) {
        a->setCheckable(true);
        rowOrder->addAction(a);
    }
    mi_prvni_radek_nahore->setChecked(true);
    // Only the "bottom" item is connected. Because the group is exclusive, any change of the
    // choice toggles this item, and its checked state is the firstRowAtBottom value.
    connect(mi_prvni_radek_dole, &QAction::toggled, this, [this](bool on) { emit RowOrderChanged(on); });
    connect(mi_aplikuj_na_vsechny, &QAction::toggled, this, [this](bool on) {
        // Whether the EXIF item can be used depends on the new state of "apply to all", through
        // ExifItemEnabled.
        mi_ignoruj_otaceni_z_exifu->setEnabled(ExifItemEnabled(on));
        EmitOnLoad();
    });
    connect(mi_ignoruj_otaceni_z_exifu, &QAction::toggled, this, &OrientationMenu::EmitOnLoad);
    connect(tl_rotace_obrazu, &QToolButton::clicked, this, [this] {
        // Opens the menu just below the button, at its left edge.
        kont_rotace_obrazu->popup(tl_rotace_obrazu->mapToGlobal(QPoint(0, tl_rotace_obrazu->height())));
    });
    tl_rotace_obrazu->setIcon(ResourcePicture("PREVRAT_HORIZONTALNE"));
}

// Returns the index of the first checked item from 1 to 5, for example 3 when GBRG is checked.
// Choosing the "from file" item gives 5. The "none" item, or no checked item, gives 0.
int OrientationMenu::SelectedBayerPattern() const {
    for (int i = 1; i < 6; ++i)
        if (BayerItems[i]->isChecked()) return i;
    return 0;
}

bool OrientationMenu::SuperpixelOn() const { return mi_SuperpixelCFA->isChecked(); }

void OrientationMenu::SetBayerMenuEnabled(bool on) { bayerMenu_->setEnabled(on); }

void OrientationMenu::EmitMosaic() { emit MosaicChanged(SelectedBayerPattern(), SuperpixelOn()); }

void OrientationMenu::EmitOnLoad() {
    // The item says what it does: checked, the EXIF orientation is ignored.
    emit OnLoadChanged(mi_aplikuj_na_vsechny->isChecked(), !mi_ignoruj_otaceni_z_exifu->isChecked());
}

void OrientationMenu::ApplySettings(const Settings& s) {
    mi_ignoruj_otaceni_z_exifu->setChecked(!s.exifRotation);
    // A stored value outside 0..5 falls back to item 0, so -1 and 7 both select "none".
    BayerItems[s.bayer >= 0 && s.bayer <= 5 ? s.bayer : 0]->setChecked(true);
    (s.firstRowAtBottom ? mi_prvni_radek_dole : mi_prvni_radek_nahore)->setChecked(true);
    // These signals are emitted even when no item changed state, because setChecked on the Bayer
    // items never emits and an item that is already checked does not toggle.
    emit RowOrderChanged(s.firstRowAtBottom);
    EmitMosaic();
    EmitOnLoad();
}

// Writes back the three fields that ApplySettings reads. "Apply to all" and the superpixel state
// are not stored here.
void OrientationMenu::StoreSettings(Settings& s) const {
    s.exifRotation = !mi_ignoruj_otaceni_z_exifu->isChecked();
    s.bayer = SelectedBayerPattern();
    s.firstRowAtBottom = mi_prvni_radek_dole->isChecked();
}

void OrientationMenu::Retranslate(TLanguage language) {
    tl_rotace_obrazu->setToolTip(UiText(language, txRotateOrFlip));
    BayerItems[0]->setText(UiText(language, txTurnOff));
    BayerItems[5]->setText(UiText(language, txBayerFromFile));
    mi_doleva->setText(UiText(language, txRotateLeft));
    mi_doprava->setText(UiText(language, txRotateRight));
    mi_otoc_180->setText(UiText(language, txRotate180));
    mi_horizontalne->setText(UiText(language, txFlipHorizontally));
    mi_vertikalne->setText(UiText(language, txFlipVertically));
    mi_aplikuj_na_vsechny->setText(UiText(language, txApplyToAllImages));
    mi_ignoruj_otaceni_z_exifu->setText(UiText(language, txIgnoreRotationFromExif));
    mi_prvni_radek_nahore->setText(UiText(language, txFirstRowAtTop));
    mi_prvni_radek_dole->setText(UiText(language, txFirstRowAtBottom));
}

void OrientationMenu::AddCommands(CommandRegistry& registry) {
    registry.Add(KeyCommand::Superpixel,
                 CommandAction(this, [this] { mi_SuperpixelCFA->setChecked(!mi_SuperpixelCFA->isChecked()); }));
    registry.Add(MenuEntry::BayerMenu, bayerMenu_->menuAction());
    registry.Add(MenuEntry::SuperpixelItem, mi_SuperpixelCFA);
}

}  // namespace nebulka
