// The keyboard table: the list navigation guard and row tests, the paging
// arithmetic, Space choosing between the two playbacks and the list, Delete
// beside the number fields, and the letters that never swallow the key.
#include <gtest/gtest.h>

#include "core/app/KeyboardTable.h"

using namespace nebulka;

namespace {
// Builds a state with only Count and ItemIndex set. Every other field keeps its default. The
// navigation table relies on that default leaving no input focused, because the later tests show
// that setting NoInputFocused to false stops navigation.
KeyboardState List(int count, int index) {
    KeyboardState s;
    s.Count = count;
    s.ItemIndex = index;
    return s;
}

// One row of the navigation table. A row of -1 expects KeyCommand::None and an unconsumed key, so
// the key goes on to the focused control.
struct NavigationCase {
    const char* what;
    std::uint16_t key;
    int count, index;
    int row;  ///< expected row, -1: the key is left alone
};
}  // namespace

TEST(KeyboardTable, ListNavigationSelectsTheRowOrLeavesTheKeyAlone) {
    // Page keys move ten rows and clamp to the list. From 4 of 25, Page Down gives 14, then 24. On
    // 24, which is the last row, nothing changes, so the key is left alone. From no selection
    // (-1), Page Down lands on 9, or on 3 when there are only 4 files. Right and Space from no
    // selection pick row 0, while Left, Home and Page Up do nothing. Backspace steps back like
    // Left. A move that would stay on the current row is treated as no move.
    const NavigationCase cases[] = {
        {"Page Down from 4 of 25", vkPageDown, 25, 4, 14},
        {"Page Down again", vkPageDown, 25, 14, 24},
        {"Page Down on the last", vkPageDown, 25, 24, -1},
        {"Page Up from 4", vkPageUp, 25, 4, 0},
        {"Page Up on the first", vkPageUp, 25, 0, -1},
        {"Right from nothing", vkRight, 25, -1, 0},
        {"Space from nothing", vkSpace, 25, -1, 0},
        {"Left from nothing", vkLeft, 25, -1, -1},
        {"Home from nothing", vkHome, 25, -1, -1},
        {"Page Up from nothing", vkPageUp, 25, -1, -1},
        {"Page Down from nothing", vkPageDown, 25, -1, 9},
        {"Page Down from nothing, few files", vkPageDown, 4, -1, 3},
        {"Backspace", vkBackspace, 5, 3, 2},
        {"Left on the first", vkLeft, 5, 0, -1},
        {"Right on the last", vkRight, 5, 4, -1},
        {"End", vkEnd, 5, 1, 4},
        {"End on the last", vkEnd, 5, 4, -1},
        {"Home", vkHome, 5, 3, 0},
        {"Up in the single view", vkUp, 5, 3, -1},
        {"Down in the single view", vkDown, 5, 3, -1},
        {"Right in an empty list", vkRight, 0, -1, -1},
    };
    for (const auto& c : cases) {
        // Each case runs without Ctrl, and the Alt argument keeps its default.
        const KeyDecision d = DecideKey(c.key, false, List(c.count, c.index));
        if (c.row < 0) {
            EXPECT_EQ(d.Command, KeyCommand::None) << c.what;
            EXPECT_FALSE(d.Consumed) << c.what;
        } else {
            EXPECT_EQ(d.Command, KeyCommand::SelectRow) << c.what;
            EXPECT_EQ(d.Row, c.row) << c.what;
            EXPECT_TRUE(d.Consumed) << c.what;
        }
    }
}

// In the thumbnail grid, Up and Down move by ThumbnailsPerRow and clamp to the ends. With 4 per
// row, 7 goes to 11 or 3; Up from 2 gives 0, and Down from 22 gives 24 of 25.
TEST(KeyboardTable, UpAndDownMoveByGridRowsInTheThumbnailView) {
    KeyboardState s = List(25, 7);
    s.ThumbnailsShown = true;
    s.ThumbnailsPerRow = 4;
    EXPECT_EQ(DecideKey(vkDown, false, s).Row, 11);
    EXPECT_EQ(DecideKey(vkUp, false, s).Row, 3);
    s.ItemIndex = 2;
    EXPECT_EQ(DecideKey(vkUp, false, s).Row, 0);
    s.ItemIndex = 22;
    EXPECT_EQ(DecideKey(vkDown, false, s).Row, 24);
    // A grid narrower than one thumbnail: the current entry again.
    s.ThumbnailsPerRow = 0;
    EXPECT_EQ(DecideKey(vkDown, false, s).Row, 22);
    EXPECT_TRUE(DecideKey(vkDown, false, s).Consumed);
}

// A focused input, or SER playback with its bar shown, stops every navigation key, as well as
// Delete and F5. Letters still act, but are never consumed. Space stays the playback toggle and is
// consumed.
TEST(KeyboardTable, NavigationWaitsForTheFocusedInputAndForSerPlayback) {
    KeyboardState focused = List(25, 4);
    focused.NoInputFocused = false;
    KeyboardState playing = List(25, 4);
    playing.SerPlaying = true;
    playing.SerBarVisible = true;
    for (std::uint16_t key : {vkLeft, vkRight, vkHome, vkEnd, vkPageUp, vkPageDown, vkBackspace}) {
        EXPECT_EQ(DecideKey(key, false, focused).Command, KeyCommand::None) << key;
        EXPECT_EQ(DecideKey(key, false, playing).Command, KeyCommand::None) << key;
    }
    EXPECT_EQ(DecideKey(vkDelete, false, playing).Command, KeyCommand::None);
    EXPECT_EQ(DecideKey(vkF5, false, playing).Command, KeyCommand::None);
    // Letters act whatever has the focus, and the control still gets them.
    const KeyDecision a = DecideKey(vkA, false, focused);
    EXPECT_EQ(a.Command, KeyCommand::AutomaticLimits);
    EXPECT_FALSE(a.Consumed);
    // Space pauses SER playback.
    const KeyDecision space = DecideKey(vkSpace, false, playing);
    EXPECT_EQ(space.Command, KeyCommand::SerPlayback);
    EXPECT_TRUE(space.Consumed);
}

// Space chooses in a fixed order: the folder bar if it is visible, then the SER bar, and only then
// the list. With an input focused and no bar visible it does nothing. With nothing focused it
// moves 0 to 1.
TEST(KeyboardTable, SpaceChoosesFolderPlaybackFirstThenSerPlaybackThenTheNextFile) {
    KeyboardState s = List(3, 0);
    s.NoInputFocused = false;  // Space reaches a playback whatever has the focus
    s.FolderBarVisible = s.SerBarVisible = true;
    EXPECT_EQ(DecideKey(vkSpace, false, s).Command, KeyCommand::FolderPlayback);
    s.FolderBarVisible = false;
    EXPECT_EQ(DecideKey(vkSpace, false, s).Command, KeyCommand::SerPlayback);
    s.SerBarVisible = false;
    EXPECT_EQ(DecideKey(vkSpace, false, s).Command, KeyCommand::None);  // the list has the focus
    s.NoInputFocused = true;
    EXPECT_EQ(DecideKey(vkSpace, false, s).Row, 1);
}

// Delete moves the selected file even when the file list holds the focus. It does nothing when a
// number field has the focus or when the list is empty (List(0, -1)).
TEST(KeyboardTable, DeleteLeavesTheNumberFieldsTheirKey) {
    KeyboardState s = List(3, 1);
    s.NoInputFocused = false;  // the file list focused: Delete still moves files
    EXPECT_EQ(DecideKey(vkDelete, false, s).Command, KeyCommand::MoveToDeleted);
    EXPECT_TRUE(DecideKey(vkDelete, false, s).Consumed);
    s.NumberFieldFocused = true;
    EXPECT_EQ(DecideKey(vkDelete, false, s).Command, KeyCommand::None);
    EXPECT_EQ(DecideKey(vkDelete, false, List(0, -1)).Command, KeyCommand::None);
}

// Ctrl+Z is consumed exactly when it gives a command, and that happens even with an empty list.
// Plain Z gives nothing.
TEST(KeyboardTable, CtrlZTakesTheLastMoveBack) {
    const struct {
        const char* what;
        KeyboardState state;
        bool ctrl;
        KeyCommand command;
    } cases[] = {
        {"Ctrl+Z", List(3, 1), true, KeyCommand::UndoMove},
        {"Ctrl+Z with every file moved away", List(0, -1), true, KeyCommand::UndoMove},
        {"Z alone", List(3, 1), false, KeyCommand::None},
    };
    for (const auto& c : cases) {
        const KeyDecision d = DecideKey(vkZ, c.ctrl, c.state);
        EXPECT_EQ(d.Command, c.command) << c.what;
        EXPECT_EQ(d.Consumed, c.command != KeyCommand::None) << c.what;
    }
    KeyboardState s = List(3, 1);
    s.NoInputFocused = false;  // the file list focused
    EXPECT_EQ(DecideKey(vkZ, true, s).Command, KeyCommand::UndoMove);
    // A focused number field keeps Ctrl+Z for itself, and SER playback blocks it as well.
    s.NumberFieldFocused = true;  // the field's own undo
    EXPECT_EQ(DecideKey(vkZ, true, s).Command, KeyCommand::None);
    s = List(3, 1);
    s.SerPlaying = true;
    EXPECT_EQ(DecideKey(vkZ, true, s).Command, KeyCommand::None);
}

// Every letter and function key leaves the key unconsumed. Ctrl+Q closes the window, while Ctrl+S
// gives the same command as S. 'B' and a code far past vkEnd give no command.
TEST(KeyboardTable, LettersAndFunctionKeys) {
    const KeyboardState s = List(3, 1);
    const struct {
        std::uint16_t key;
        bool ctrl;
        KeyCommand command;
    } cases[] = {
        {vkA, false, KeyCommand::AutomaticLimits}, {vkF, false, KeyCommand::Information},
        {vkI, false, KeyCommand::Inversion},       {vkN, false, KeyCommand::ForgetLimits},
        {vkP, false, KeyCommand::RememberLimits},  {vkQ, false, KeyCommand::Superpixel},
        {vkQ, true, KeyCommand::CloseWindow},      {vkS, false, KeyCommand::ScaleToWindow},
        {vkS, true, KeyCommand::ScaleToWindow},    {vkF1, false, KeyCommand::About},
        {vkF5, false, KeyCommand::Reload},         {'B', false, KeyCommand::None},
        {vkEnd + 1000, false, KeyCommand::None},
    };
    for (const auto& c : cases) {
        const KeyDecision d = DecideKey(c.key, c.ctrl, s);
        EXPECT_EQ(d.Command, c.command) << c.key << (c.ctrl ? " with Ctrl" : "");
        EXPECT_FALSE(d.Consumed) << c.key;
    }
}

// The fourth argument is Alt. Alt with Page Up or Page Down steps through image HDUs, and the key
// is always consumed. This holds with an input focused and with a single file.
TEST(KeyboardTable, AltPageKeysStepThroughTheImageHdusWhateverHasTheFocus) {
    KeyboardState focused = List(25, 4);
    focused.NoInputFocused = false;
    for (const KeyboardState& s : {List(25, 4), focused, List(1, 0)}) {
        const KeyDecision up = DecideKey(vkPageUp, false, s, true);
        const KeyDecision down = DecideKey(vkPageDown, false, s, true);
        EXPECT_EQ(up.Command, KeyCommand::PreviousImageHdu);
        EXPECT_EQ(down.Command, KeyCommand::NextImageHdu);
        // Never also paging the list or the focused control.
        EXPECT_TRUE(up.Consumed);
        EXPECT_TRUE(down.Consumed);
    }
    // Without Alt the list pages as before; Alt changes no other key.
    EXPECT_EQ(DecideKey(vkPageDown, false, List(25, 4)).Row, 14);
    // Alt leaves Right as plain navigation, so 4 goes to 5.
    EXPECT_EQ(DecideKey(vkRight, false, List(25, 4), true).Row, 5);
}
