/*
 * Builds the main window's top row of controls and the settings menu behind its gear button. Place
 * must run once before any other method, since all of them use the buttons it creates. The row
 * holds the open, reload, thumbnails and zoom buttons, the orientation, raw-mode and folder-bar
 * widgets passed in, and the information and settings buttons. Zoom and thumbnails are bound to
 * actions from the command registry, while reload and information are registered back into it, so
 * a key clicks the same button the mouse does. Button clicks and language choices leave as
 * signals. LoadPictures and Retranslate set icons and texts apart from building.
 */
#include "gui/app/TopBar.h"
#include "core/text/TextIds.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "gui/common/CommandRegistry.h"
#include "gui/common/Named.h"
#include "gui/common/Resources.h"
#include "gui/common/UiText.h"

namespace nebulka {

TopBar::TopBar(QWidget* parent) : QWidget(parent) { setObjectName("pnl_horni"); }

void TopBar::Place(CommandRegistry& commands, QWidget* orientation, QWidget* rawMode, QWidget* folderBar) {
    // Looks up the action a piece added to the registry for a menu entry.
    const auto item = [&commands](MenuEntry e) { return commands.Action(e); };
    tl_Otevri = Named(new QPushButton(this), "tl_Otevri");
    tl_znovu_nacti = Named(new QToolButton(this), "tl_znovu_nacti");
    tl_Nastaveni = Named(new QToolButton(this), "tl_Nastaveni");
    tl_Informace = Named(new QPushButton(this), "tl_Informace");
    tl_Informace->setCheckable(true);
    auto* zoom = Named(new QPushButton(this), "tl_Priblizeni");
    BindMenuButton(zoom, item(MenuEntry::ZoomMenu));
    auto* thumbnails = Named(new QPushButton(this), "tl_Nahledy");
    thumbnailsSwitch_ = item(MenuEntry::ThumbnailsSwitch);
    // Bound only when the registry has the action; SetBrowsingEnabled checks the same pointer.
    if (thumbnailsSwitch_) BindMenuButton(thumbnails, thumbnailsSwitch_);
    // The menu belongs to the window, as the pieces' menus do.
    kont_nastaveni = Named(new QMenu(window()), "kont_nastaveni");
    // The language items are named in their own language and are left alone by Retranslate.
    mi_JazykCesky = Named(kont_nastaveni->addAction("Česky"), "mi_JazykCesky");
    mi_JazykAnglicky = Named(kont_nastaveni->addAction("English"), "mi_JazykAnglicky");
    kont_nastaveni->addSeparator();
    // The settings menu takes these entries from the registry in this order, below the language
    // choices.
    kont_nastaveni->addActions({item(MenuEntry::RedrawMethodMenu), item(MenuEntry::AutoMethodMenu),
                                item(MenuEntry::ChannelsItem), item(MenuEntry::FileUnitsItem),
                                item(MenuEntry::JpegQualityMenu)});
    kont_nastaveni->addSeparator();
    kont_nastaveni->addAction(item(MenuEntry::ColourSchemesMenu));

    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(4, 2, 4, 2);
    top->addWidget(tl_Otevri);
    top->addWidget(tl_znovu_nacti);
    top->addSpacing(12);
    top->addWidget(thumbnails);
    top->addWidget(zoom);
    top->addWidget(orientation);
    top->addSpacing(12);
    top->addWidget(rawMode);
    top->addWidget(folderBar);
    // The stretch pushes the information and settings buttons to the right edge.
    top->addStretch(1);
    top->addWidget(tl_Informace);
    top->addWidget(tl_Nastaveni);

    connect(tl_Otevri, &QPushButton::clicked, this, &TopBar::OpenFolderRequested);
    connect(tl_znovu_nacti, &QToolButton::clicked, this, &TopBar::ReloadRequested);
    connect(tl_Informace, &QPushButton::clicked, this, &TopBar::InformationClicked);
    connect(tl_Nastaveni, &QToolButton::clicked, this, [this] {
        // The menu opens below the button, at its bottom-left corner mapped to screen coordinates.
        kont_nastaveni->popup(tl_Nastaveni->mapToGlobal(QPoint(0, tl_Nastaveni->height())));
    });
    connect(mi_JazykCesky, &QAction::triggered, this, [this] { emit LanguageChosen(kCzech); });
    connect(mi_JazykAnglicky, &QAction::triggered, this, [this] { emit LanguageChosen(kEnglish); });
    // Keyboard commands click these buttons, so the checkable information button toggles exactly
    // as a mouse click would.
    commands.Add(KeyCommand::Information, ButtonAction(tl_Informace, ButtonAct::Click));
    commands.Add(KeyCommand::Reload, ButtonAction(tl_znovu_nacti, ButtonAct::Click));
}

// The open button's size hint gives the height other rows can match.
int TopBar::ButtonHeight() const { return tl_Otevri->sizeHint().height(); }

void TopBar::LoadPictures() {
    tl_znovu_nacti->setIcon(ResourcePicture("ZNOVUNACIST"));
    tl_Nastaveni->setIcon(ResourcePicture("NASTAVENI"));
    mi_JazykCesky->setIcon(ResourcePicture("JAZ_CZ"));
    mi_JazykAnglicky->setIcon(ResourcePicture("JAZ_UK"));
}

void TopBar::SetInformationChecked(bool on) { tl_Informace->setChecked(on); }

// Only the open button; SetBrowsingEnabled also covers reload and the thumbnails switch.
void TopBar::SetOpenEnabled(bool on) { tl_Otevri->setEnabled(on); }

void TopBar::SetBrowsingEnabled(bool on) {
    tl_Otevri->setEnabled(on);
    tl_znovu_nacti->setEnabled(on);
    if (thumbnailsSwitch_) thumbnailsSwitch_->setEnabled(on);
}

void TopBar::Retranslate(TLanguage language) {
    tl_Otevri->setText(UiText(language, txOpenFolder));
    tl_Informace->setText(UiText(language, txShowFitsInformation));
    tl_znovu_nacti->setToolTip(UiText(language, txReloadFolder));
    tl_Nastaveni->setToolTip(UiText(language, txSettings));
}

}  // namespace nebulka
