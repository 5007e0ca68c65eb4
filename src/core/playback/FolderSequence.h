#pragma once
// Folder playback: the listed files shown one after another like the frames
// of a film. SER files are passed over, since each is a film of its own.
#include <string>
#include <vector>

namespace nebulka {

/// The result of one playback step.
struct FolderStep {
    int Row = -1;       ///< the row to show next; -1 with Stop
    bool Stop = false;  ///< the end was reached without repeat (or the list is empty)
};

/// One step from the current row `current` (-1: none) of the list `names`.
/// Forward: the first following row whose file is not a SER file, or the
/// last row when every following row is one; backward likewise towards row
/// 0. At the end (forward on the last row, backward on row 0 or before it)
/// playback stops, or with `repeat` starts again at the other end (that row
/// is taken whatever its kind). An empty list stops at once.
FolderStep NextFolderRow(const std::vector<std::string>& names, int current, bool forward, bool repeat);

/// The row playback begins with when it is started on row `current` of
/// `count` rows: the other end when `current` is at the end in the playing
/// direction, otherwise -1 (it goes on from `current`).
int FolderStartRow(int current, int count, bool forward);

/// The timer interval for a delay of `seconds` (0 to 10) between two files,
/// in milliseconds: a delay of 0 plays at 100 ms per file.
int FolderIntervalMs(int seconds);

}  // namespace nebulka
