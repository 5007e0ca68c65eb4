/*
 * Maps a key press and the window's state to a command and, for the selection keys, the row to
 * select, together with whether the key is consumed. DecideKey first handles Alt with the page
 * keys and the fixed command keys, then passes the list keys to Navigate. Navigate applies one
 * guard to all of them and keeps every row it picks within 0..Count-1.
 */
#include "core/app/KeyboardTable.h"

#include <algorithm>

namespace nebulka {

namespace {
KeyDecision Select(int row) { return {KeyCommand::SelectRow, row, true}; }
KeyDecision Act(KeyCommand command, bool consumed = false) { return {command, -1, consumed}; }

/// The list navigation keys: the guard (a list, no SER playback, no input
/// control focused) and the row test; a key that fails either is left alone.
KeyDecision Navigate(std::uint16_t key, const KeyboardState& s) {
    // With no list, a SER file playing, or an input control focused, the empty decision leaves the
    // key to its default handling.
    if (s.Count < 1 || s.SerPlaying || !s.NoInputFocused) return {};
    const int i = s.ItemIndex;
    const int last = s.Count - 1;
    const bool canGoBack = i > 0;
    const bool canGoOn = i < last;
    // A negative row width counts as 0. With 4 thumbnails per row at item 2, Up selects max(2 - 4,
    // 0) = 0 and Down selects min(6, last).
    const int r = std::max(0, s.ThumbnailsPerRow);
    switch (key) {
        case vkBackspace:
        case vkLeft: return canGoBack ? Select(i - 1) : KeyDecision{};
        case vkRight:
        case vkSpace: return canGoOn ? Select(i + 1) : KeyDecision{};
        // The page keys move 10 items, clamped: from item 3, PageUp selects 0.
        case vkPageUp: return canGoBack ? Select(std::max(i - 10, 0)) : KeyDecision{};
        case vkPageDown: return canGoOn ? Select(std::min(i + 10, last)) : KeyDecision{};
        case vkEnd: return canGoOn ? Select(last) : KeyDecision{};
        case vkHome: return canGoBack ? Select(0) : KeyDecision{};
        case vkUp: return s.ThumbnailsShown && canGoBack ? Select(std::max(i - r, 0)) : KeyDecision{};
        case vkDown: return s.ThumbnailsShown && canGoOn ? Select(std::min(i + r, last)) : KeyDecision{};
        default: return {};
    }
}
}  // namespace

KeyDecision DecideKey(std::uint16_t key, bool ctrl, const KeyboardState& s, bool alt) {
    // Alt with PageUp or PageDown switches the image HDU before any other test, even with an empty
    // list.
    if (alt && (key == vkPageUp || key == vkPageDown))
        return Act(key == vkPageUp ? KeyCommand::PreviousImageHdu : KeyCommand::NextImageHdu, true);
    switch (key) {
        case vkSpace:
            // Space starts folder playback when its bar is shown, otherwise SER playback, and only
            // otherwise moves to the next item.
            if (s.FolderBarVisible) return Act(KeyCommand::FolderPlayback, true);
            if (s.SerBarVisible) return Act(KeyCommand::SerPlayback, true);
            return Navigate(key, s);
        case vkBackspace:
        case vkLeft:
        case vkRight:
        case vkPageUp:
        case vkPageDown:
        case vkEnd:
        case vkHome:
        case vkUp:
        case vkDown: return Navigate(key, s);
        case vkDelete:
            // The extra ItemIndex < Count test turns a stale index into no action.
            if (s.Count < 1 || s.SerPlaying || s.NumberFieldFocused || s.ItemIndex >= s.Count) return {};
            return Act(KeyCommand::MoveToDeleted, true);
        case vkA: return Act(KeyCommand::AutomaticLimits);
        case vkF: return Act(KeyCommand::Information);
        case vkI: return Act(KeyCommand::Inversion);
        case vkN: return Act(KeyCommand::ForgetLimits);
        case vkP: return Act(KeyCommand::RememberLimits);
        // Ctrl+Q closes the window, and Q alone toggles superpixel; like the other letter
        // commands, it is not marked consumed.
        case vkQ: return Act(ctrl ? KeyCommand::CloseWindow : KeyCommand::Superpixel);
        case vkS: return Act(KeyCommand::ScaleToWindow);
        case vkF1: return Act(KeyCommand::About);
        case vkF5: return s.SerPlaying ? KeyDecision{} : Act(KeyCommand::Reload);
        case vkZ:
            // Also with an empty list (every file moved); a number field keeps its own undo.
            if (!ctrl || s.SerPlaying || s.NumberFieldFocused) return {};
            return Act(KeyCommand::UndoMove, true);
        default: return {};
    }
}

}  // namespace nebulka
