#pragma once
// The main window's keyboard table: which key does what, under which guard,
// and whether the focused control still receives the key afterwards. The
// window gathers the state, asks DecideKey and performs the answer, so that
// a key and the mouse always do exactly the same thing.
#include <cstdint>

namespace nebulka {

/// Key codes of the table: 16-bit virtual key codes, the same for upper- and
/// lower-case letters.
enum VirtualKey : std::uint16_t {
    vkNone = 0,
    vkBackspace = 8,
    vkSpace = 32,
    vkPageUp = 33,
    vkPageDown = 34,
    vkEnd = 35,
    vkHome = 36,
    vkLeft = 37,
    vkUp = 38,
    vkRight = 39,
    vkDown = 40,
    vkDelete = 46,
    vkA = 65,
    vkF = 70,
    vkI = 73,
    vkN = 78,
    vkP = 80,
    vkQ = 81,
    vkS = 83,
    vkZ = 90,
    vkF1 = 112,
    vkF5 = 116,
};

/// What a key does.
enum class KeyCommand : std::uint8_t {
    None,             ///< nothing: the key goes on to the focused control
    SelectRow,        ///< select KeyDecision::Row of the file list and show it
    FolderPlayback,   ///< start or stop folder playback
    SerPlayback,      ///< start or stop SER playback
    MoveToDeleted,    ///< move the selected files into the deleted folder
    AutomaticLimits,  ///< check "automatic limits"
    ForgetLimits,     ///< check "do not remember limits"
    RememberLimits,   ///< check "remember limits"
    Information,      ///< show or hide the information panel
    Inversion,        ///< toggle the inverted display
    Superpixel,       ///< toggle the superpixel display
    ScaleToWindow,    ///< toggle scale-to-window; when it turns off, zoom 100 %
    CloseWindow,      ///< close the main window (ends the program)
    About,            ///< the About window
    Reload,           ///< list the folder again
    UndoMove,         ///< take the last move into the deleted folder back
    PreviousImageHdu, ///< show the previous image HDU of the FITS file shown
    NextImageHdu,     ///< show the next image HDU of the FITS file shown
};

/// What the table reads of the window when a key arrives.
struct KeyboardState {
    int Count = 0;                    ///< rows of the file list
    int ItemIndex = -1;               ///< the list's current row, -1 for none
    bool SerPlaying = false;          ///< SER playback runs
    bool NoInputFocused = true;       ///< none of the controls that use arrows or paging keys has the focus
    bool NumberFieldFocused = false;  ///< a percentile, gamma or playback delay field has the focus
    bool ThumbnailsShown = false;     ///< the thumbnail grid replaces the single image
    int ThumbnailsPerRow = 0;         ///< thumbnails in one grid row (may be 0)
    bool FolderBarVisible = false;    ///< the folder-playback strip is shown
    bool SerBarVisible = false;       ///< the SER playback bar is shown
};

struct KeyDecision {
    KeyCommand Command = KeyCommand::None;
    int Row = -1;           ///< for SelectRow: the row to select
    bool Consumed = false;  ///< true: the focused control never sees the key
};

/// The decision for `key` (a VirtualKey code; any other code decides
/// nothing) with Ctrl held or not. Ctrl matters only for Q and Z; Alt only
/// for Page Up and Page Down, which then step through the image HDUs of
/// the file shown instead of the list (whatever has the focus). Other
/// modifiers are ignored.
KeyDecision DecideKey(std::uint16_t key, bool ctrl, const KeyboardState& state, bool alt = false);

}  // namespace nebulka
