// Mosaic pattern, superpixel view, rotation and flipping in the window.
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "app/Resources.h"
#include "app/hlavni.h"
#include "image/Extensions.h"
#include "processing/Debayer.h"
#include "processing/DebayerWorker.h"
#include "processing/Rotation.h"
#include "view/pbVystup.h"

namespace nebulka {

// Adds the Bayer submenu and the superpixel action to kont_vystup, then builds the rotation popup;
// kont_vystup and cbSuperpixel are dereferenced here, so both must already exist when this runs.
void Tfrm_hlavni::BuildOrientationControls() {
    // Bayer pattern of one-plane mosaic images.
    MenuItem10 = kont_vystup->addMenu("Bayer");
    MenuItem10->setObjectName("MenuItem10");
    // The exclusive group keeps one pattern item checked at a time, so SelectedBayerPattern only
    // has to find the single checked index.
    auto* patterns = new QActionGroup(this);
    const char* names[5] = {"", "RGGB", "GRBG", "GBRG", "BGGR"};
    for (int i = 0; i < 5; ++i) {
        // The index of each item is the pattern number that SelectedBayerPattern returns and
        // SetSelectedBayerPattern takes, from 1 for RGGB to 4 for BGGR.
        BayerItems[i] = MenuItem10->addAction(names[i]);
        BayerItems[i]->setCheckable(true);
        patterns->addAction(BayerItems[i]);
        // A new pattern only matters once a display picture exists; the interpolation timer is
        // stopped first so a pending delayed smoothing does not fire while the picture is rebuilt.
        connect(BayerItems[i], &QAction::triggered, this, [this] {
            if (!VystupniBitmapa.isNull()) {
                CasovacInterpolace->stop();
                Recompute();
            }
        });
    }
    BayerItems[0]->setIcon(ResourcePicture("SKRYJ"));
    // Item 0 starts checked, so SelectedBayerPattern returns 0 until the user picks a pattern.
    BayerItems[0]->setChecked(true);
    mi_SuperpixelCFA = kont_vystup->addAction("Superpixel CFA (q)");
    mi_SuperpixelCFA->setCheckable(true);
    // The action and the checkbox mirror each other: the action sets the box, and
    // cbSuperpixelChange sets the action back; setChecked with an unchanged state emits nothing,
    // so the loop ends there.
    connect(mi_SuperpixelCFA, &QAction::triggered, this, [this](bool on) {
        cbSuperpixel->setChecked(on);  // runs cbSuperpixelChange
    });
    connect(cbSuperpixel, &QCheckBox::toggled, this, [this] { cbSuperpixelChange(); });

    // Rotation and flips.
    kont_rotace_obrazu = new QMenu(this);
    kont_rotace_obrazu->setObjectName("kont_rotace_obrazu");
    mi_doleva = kont_rotace_obrazu->addAction(QString());
    mi_doprava = kont_rotace_obrazu->addAction(QString());
    mi_otoc_180 = kont_rotace_obrazu->addAction(QString());
    kont_rotace_obrazu->addSeparator();
    mi_horizontalne = kont_rotace_obrazu->addAction(QString());
    mi_vertikalne = kont_rotace_obrazu->addAction(QString());
    kont_rotace_obrazu->addSeparator();
    mi_aplikuj_na_vsechny = kont_rotace_obrazu->addAction(QString());
    mi_aplikuj_na_vsechny->setCheckable(true);
    mi_ignoruj_otaceni_z_exifu = kont_rotace_obrazu->addAction(QString());
    mi_ignoruj_otaceni_z_exifu->setCheckable(true);
    connect(mi_doleva, &QAction::triggered, this, [this] { OrientStep(TOrientationStep::RotateLeft); });
    connect(mi_doprava, &QAction::triggered, this, [this] { OrientStep(TOrientationStep::RotateRight); });
    connect(mi_otoc_180, &QAction::triggered, this, [this] { OrientStep(TOrientationStep::Rotate180); });
    connect(mi_horizontalne, &QAction::triggered, this, [this] { OrientStep(TOrientationStep::FlipHorizontal); });
    connect(mi_vertikalne, &QAction::triggered, this, [this] { OrientStep(TOrientationStep::FlipVertical); });
    // The EXIF item's enabled state follows the apply-to-all toggle through ExifItemEnabled.
    connect(mi_aplikuj_na_vsechny, &QAction::toggled, this,
            [this](bool on) { mi_ignoruj_otaceni_z_exifu->setEnabled(ExifItemEnabled(on)); });
    connect(tl_rotace_obrazu, &QToolButton::clicked, this, [this] {
        // The popup opens just under the tool button, at its bottom-left corner mapped to screen
        // coordinates.
        kont_rotace_obrazu->popup(tl_rotace_obrazu->mapToGlobal(QPoint(0, tl_rotace_obrazu->height())));
    });
    tl_rotace_obrazu->setIcon(ResourcePicture("PREVRAT_HORIZONTALNE"));
    mi_doleva->setIcon(ResourcePicture("ROTLEVA"));
    mi_doprava->setIcon(ResourcePicture("ROTPRAVA"));
    mi_otoc_180->setIcon(ResourcePicture("ROT180"));
    mi_horizontalne->setIcon(ResourcePicture("PREVRAT_HORIZONTALNE"));
    mi_vertikalne->setIcon(ResourcePicture("PREVRAT_VERTIKALNE"));
}

int Tfrm_hlavni::SelectedBayerPattern() const {
    // Only items 1 to 4 are scanned; 0 is returned when none of them is checked, which is the case
    // while item 0 is.
    for (int i = 1; i < 5; ++i)
        if (BayerItems[i]->isChecked()) return i;
    return 0;
}

void Tfrm_hlavni::SetSelectedBayerPattern(int pattern) {
    // Values outside 0 to 4 fall back to 0, so -1 or 7 both select item 0; setChecked does not
    // emit triggered, so no recompute follows.
    BayerItems[pattern >= 0 && pattern <= 4 ? pattern : 0]->setChecked(true);
}

RecomputeOptions Tfrm_hlavni::MosaicOptions() const {
    RecomputeOptions o;
    // The pattern passed to the recompute is derived by MosaicPatternOfRecompute from the menu
    // choice together with the source and data kind, the current orientation and the image size.
    o.MosaicPattern = MosaicPatternOfRecompute(SelectedBayerPattern(), Image.SourceKind, Image.DataKind, Orientation,
                                               Image.ImageWidth, Image.ImageHeight);
    // The debayer worker slice is passed by address, so it must stay alive for as long as the
    // options are used.
    o.Debayer = &DebayerWorkerSlice;
    return o;
}

void Tfrm_hlavni::UpdateSuperpixel() {
    // The superpixel picture is kept only when the update succeeds and gives pixels; otherwise
    // SuperpixelBitmap becomes null, and SourceBitmap then falls back to VystupniBitmapa.
    if (UpdateSuperpixelBitmap(Display, cbSuperpixel->isChecked(), Superpixel) && !Superpixel.Empty()) {
        SuperpixelBitmap = PictureOf(Superpixel);
    } else {
        SuperpixelBitmap = QImage();
    }
}

void Tfrm_hlavni::cbSuperpixelChange() {
    mi_SuperpixelCFA->setChecked(cbSuperpixel->isChecked());
    // The menu item is synced even with no display picture; only the recompute is skipped.
    if (VystupniBitmapa.isNull()) return;
    CasovacInterpolace->stop();
    Recompute();
}

void Tfrm_hlavni::OrientStep(TOrientationStep step) {
    // This does nothing with no pixels or while loading; if OrientImage refuses the step, the size
    // and status stay as they were.
    if (Image.PixelCount == 0 || Loading) return;
    if (!OrientImage(Image, Orientation, step, &RotationSpare)) return;
    // Width and Height are re-read because a quarter turn swaps them, so 4000×3000 becomes
    // 3000×4000, and status field 2 shows the new resolution before the recompute.
    Width = Image.ImageWidth;
    Height = Image.ImageHeight;
    SetStatusText(2, ResolutionText());
    Recompute();
}

void Tfrm_hlavni::ApplyOrientationOnLoad(const std::string& fileName) {
    // The EXIF orientation of camera raw files arrives with their reader; until
    // then no file carries one.
    const TOrientationPlan plan = OrientationOnLoad(Orientation, mi_aplikuj_na_vsechny->isChecked(),
                                                    IsSerFile(fileName), mi_ignoruj_otaceni_z_exifu->isChecked(), 0);
    // A plan with no steps, or one that fails to apply, leaves the size and status untouched.
    if (plan.Count > 0 && ApplyPlan(Image, plan, &RotationSpare)) {
        Width = Image.ImageWidth;
        Height = Image.ImageHeight;
        SetStatusText(2, ResolutionText());
    }
}

}  // namespace nebulka
