#pragma once
// The window's commands as actions, named by the keyboard table's commands,
// and the items the pieces offer to menus and bars they do not own.
// Each piece makes the actions of its own controls and adds them here; a key,
// the control and a menu item then act through the same action, and a
// control renamed or moved keeps its key.
#include <QPointer>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/app/KeyboardTable.h"

class QAbstractButton;
class QAction;
class QCheckBox;

namespace nebulka {

/// The items a piece offers to the menus and bars of other pieces. A
/// submenu is offered as its menu action (QMenu::menuAction), whose text is
/// the menu's title.
enum class MenuEntry : std::uint8_t {
    ZoomMenu,            ///< the view's zoom levels; the caption is the zoom shown
    ScaleToWindow,       ///< the view's "scale to window" (checkable)
    RedrawMethodMenu,    ///< the view's redraw methods
    BayerMenu,           ///< the Bayer pattern of mosaic images
    SuperpixelItem,      ///< the superpixel view (checkable)
    InspectionModes,     ///< the lower box of the information column: mosaic, magnifier or hidden
    SaveImageMenu,       ///< JPEG export of the view or the whole image
    SaveCornersItem,     ///< JPEG export of the corners and centre
    JpegQualityMenu,     ///< the quality of the JPEG export
    AutoMethodMenu,      ///< the method of the automatic stretch
    ChannelsItem,        ///< stretch the colour channels separately (checkable)
    FileUnitsItem,       ///< values in the file's units (checkable)
    ColourSchemesMenu,   ///< the colour schemes
    FolderPlaybackMode,  ///< folder playback mode (checkable)
    ThumbnailsSwitch,    ///< the thumbnail grid on or off; the caption is the view it switches to
};

class CommandRegistry {
public:
    /// `action` performs `command` from now on (the piece keeps owning it).
    void Add(KeyCommand command, QAction* action);
    /// The action of `command`; null when no piece has added one.
    QAction* Action(KeyCommand command) const;
    /// Triggers the action of `command` when there is one and it is enabled.
    bool Trigger(KeyCommand command) const;

    /// `action` is the item `entry` from now on (the piece keeps owning it).
    void Add(MenuEntry entry, QAction* action);
    /// The item `entry`; null when no piece has offered it.
    QAction* Action(MenuEntry entry) const;

private:
    static constexpr std::size_t kSlots = std::size_t(KeyCommand::NextImageHdu) + 1;
    static constexpr std::size_t kEntries = std::size_t(MenuEntry::ThumbnailsSwitch) + 1;
    std::array<QPointer<QAction>, kSlots> actions_{};
    std::array<QPointer<QAction>, kEntries> entries_{};
};

/// What triggering a button's action does to the button.
enum class ButtonAct {
    Click,   ///< clicks it, as the mouse does
    Toggle,  ///< turns a check box or toggle button over
    Check,   ///< checks it (a radio button of a group)
};

/// An action owned by `button` that clicks, toggles or checks it when
/// triggered (a click does nothing while the button is disabled).
QAction* ButtonAction(QAbstractButton* button, ButtonAct act);

/// An action owned by `owner` that runs `act` when triggered.
QAction* CommandAction(QObject* owner, std::function<void()> act);

/// `box` shows the checkable `action` of another piece: its text, whether it
/// is enabled and checked; checking the box checks the action.
void BindCheckBox(QCheckBox* box, QAction* action);
/// `button` shows the text of `action` and whether it is enabled; a click
/// opens the action's menu below the button (QMenu::menuAction) or, for a
/// plain action, triggers it.
void BindMenuButton(QAbstractButton* button, QAction* action);

}  // namespace nebulka
