// Folder playback steps: SER files passed over, the ends with and without
// repeat in both directions, the start at an end, and the delay.
#include <gtest/gtest.h>

#include "core/playback/FolderSequence.h"

using namespace nebulka;

namespace {
// Rows 1 and 2 are SER files, one with a lower-case and one with an upper-case extension, so the
// forward case from row 0 to row 3 shows that both are passed over whatever their case; rows 0, 3
// and 4 are the plain files a step can land on.
const std::vector<std::string> kMixed = {"a.fits", "b.ser", "c.SER", "d.fits", "e.cr2"};

struct StepCase {
    const char* what;
    std::vector<std::string> names;
    int current;
    bool forward, repeat;
    int row;  ///< -1: playback stops
};
}  // namespace

TEST(FolderSequence, StepsPassOverSerFilesAndStopOrWrapAtTheEnds) {
    // Without repeat, a step past either end stops. With repeat, it wraps to the far end, and the
    // wrapped row is taken even when it is a SER file. From no row (-1), a forward step finds the
    // first plain file, and a backward step finds nothing.
    const StepCase cases[] = {
        {"forward over two SER files", kMixed, 0, true, false, 3},
        {"backward over two SER files", kMixed, 3, false, false, 0},
        {"forward to a plain file", kMixed, 3, true, false, 4},
        {"only SER files follow: the last one", {"a.fits", "b.ser"}, 0, true, false, 1},
        {"only SER files before: row 0", {"a.ser", "b.ser", "c.fits"}, 2, false, false, 0},
        {"forward at the last row stops", kMixed, 4, true, false, -1},
        {"backward at row 0 stops", kMixed, 0, false, false, -1},
        {"forward with repeat wraps to row 0", kMixed, 4, true, true, 0},
        {"backward with repeat wraps to the last row", kMixed, 0, false, true, 4},
        {"the wrap takes a SER row as it is", {"a.ser", "b.fits"}, 1, true, true, 0},
        {"no current row, forward: the first plain file", kMixed, -1, true, false, 0},
        {"no current row, backward: the end", kMixed, -1, false, false, -1},
        {"an empty list stops", {}, -1, true, true, -1},
    };
    for (const auto& c : cases) {
        const FolderStep step = NextFolderRow(c.names, c.current, c.forward, c.repeat);
        EXPECT_EQ(step.Stop, c.row < 0) << c.what;
        EXPECT_EQ(step.Row, c.row) << c.what;
    }
}

TEST(FolderSequence, StartAtAnEndBeginsAtTheOtherAndTheDelayHasAFloor) {
    // With 5 rows, starting at the end of the play direction jumps to the other end: forward at
    // row 4 gives 0, and backward at row 0 or at no row gives 4. A middle row and an empty list
    // give -1.
    EXPECT_EQ(FolderStartRow(4, 5, true), 0);
    EXPECT_EQ(FolderStartRow(2, 5, true), -1);
    EXPECT_EQ(FolderStartRow(0, 5, false), 4);
    EXPECT_EQ(FolderStartRow(-1, 5, false), 4);
    EXPECT_EQ(FolderStartRow(3, 5, false), -1);
    EXPECT_EQ(FolderStartRow(0, 0, true), -1);
    // Seconds become milliseconds (1 gives 1000, 10 gives 10000), and 0 is raised to a floor of
    // 100 ms.
    EXPECT_EQ(FolderIntervalMs(0), 100);
    EXPECT_EQ(FolderIntervalMs(1), 1000);
    EXPECT_EQ(FolderIntervalMs(10), 10000);
}
