/*
 * Computes folder playback steps over a list of file names, passing over SER files, plus the
 * starting row and the timer interval.
 */
#include "core/playback/FolderSequence.h"

#include <algorithm>

#include "core/image/Extensions.h"

namespace nebulka {

FolderStep NextFolderRow(const std::vector<std::string>& names, int current, bool forward, bool repeat) {
    const int n = static_cast<int>(names.size());
    if (n == 0) return {-1, true};
    const auto isSer = [&names](int row) { return IsSerFile(names[static_cast<std::size_t>(row)]); };
    if (forward && current < n - 1) {
        // std::max starts a current of -1 at row 0; for names a, b.ser, c and current 0, row 1 is
        // skipped and row 2 returned.
        for (int row = std::max(current + 1, 0); row < n; ++row)
            if (!isSer(row)) return {row, false};
        return {n - 1, false};
    }
    if (!forward && current > 0) {
        // std::min clamps a current past the end, so the search begins at the last row.
        for (int row = std::min(current, n) - 1; row >= 0; --row)
            if (!isSer(row)) return {row, false};
        return {0, false};
    }
    if (!repeat) return {-1, true};
    return {forward ? 0 : n - 1, false};
}

int FolderStartRow(int current, int count, bool forward) {
    if (count <= 0) return -1;
    if (forward && current >= count - 1) return 0;
    if (!forward && current <= 0) return count - 1;
    return -1;
}

int FolderIntervalMs(int seconds) { return seconds <= 0 ? 100 : seconds * 1000; }

}  // namespace nebulka
