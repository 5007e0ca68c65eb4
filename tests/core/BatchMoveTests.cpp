/*
 * Tests the median-range rules and the batch measuring run. LimitsFromTolerance turns a
 * reference's medians and a percentage into per-channel limits, and OutOfRange and
 * OutOfRangeFigures test a file's medians against them. BatchReportLine formats one report row,
 * and BatchMedianRun measures files from a temporary directory built with the FITS test helpers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/batch/BatchMove.h"
#include "support/FitsTestFile.h"
#include "support/TempDir.h"

using namespace nebulka;

namespace {

// Only the red channel is marked present, which is how a grey file's median is held.
TMedianStats Grey(double median) {
    TMedianStats s;
    s.HasR = 1;
    s.MedianR = median;
    return s;
}

// A 64-bit float frame (physical values, not rescaled) of one value.
std::string FlatFrame(double value, std::uint32_t w = 4, std::uint32_t h = 3) {
    // A BITPIX -64 header for w x h, followed by the big-endian doubles padded as FITS requires.
    return test::FitsHeader(test::FitsImageCards(-64, w, h)) +
           test::FitsPadData(test::BigEndianBytes(std::vector<double>(std::size_t(w) * h, value)));
}

}  // namespace

TEST(BatchMove, FivePercentAroundAHundred) {
    // 5 % of 100 gives limits 95 to 105 with both ends inside, so 94.9 and 105.1 fall out.
    const TMedianLimits l = LimitsFromTolerance(Grey(100), 5);
    for (const double stay : {95.0, 97.5, 100.0, 105.0}) EXPECT_FALSE(OutOfRange(Grey(stay), l)) << stay;
    for (const double move : {94.9, 105.1, 0.0, 1e9}) EXPECT_TRUE(OutOfRange(Grey(move), l)) << move;
    // A zero reference gives 0..0; the lower limit is never negative.
    const TMedianLimits zero = LimitsFromTolerance(Grey(0), 5);
    EXPECT_EQ(zero.MinR, 0);
    EXPECT_EQ(zero.MaxR, 0);
    EXPECT_FALSE(OutOfRange(Grey(0), zero));
}

TEST(BatchMove, ColourReferenceTestsEveryChannel) {
    TMedianStats ref = Grey(100);
    ref.IsColour = ref.HasG = ref.HasB = 1;
    ref.MedianG = 200;
    ref.MedianB = 50;
    // 10 % gives R 90..110, G 180..220 and B 45..55, so B = 56 alone puts the file out of range.
    const TMedianLimits l = LimitsFromTolerance(ref, 10);
    TMedianStats s = ref;
    EXPECT_FALSE(OutOfRange(s, l));
    s.MedianB = 56;
    EXPECT_TRUE(OutOfRange(s, l));
    // A grey file against a colour reference: its zero G and B are out of range.
    EXPECT_TRUE(OutOfRange(Grey(100), l));
}

TEST(BatchMove, ReportLines) {
    TMedianStats c = Grey(1);
    c.IsColour = c.HasG = c.HasB = 1;
    c.MedianG = 2.25;
    c.MedianB = 3;
    // A colour row lists R, G and B to one decimal in fixed-width columns (2.25 shows as 2.2); a
    // grey row gives the single value.
    EXPECT_EQ(BatchReportLine("a.fit", c, "in range"), "a.fit:    R = 1.0,      G = 2.2,      B = 3.0       in range");
    EXPECT_EQ(BatchReportLine("b.fit", Grey(94.9), "out of range"), "b.fit:    94.9       out of range");
}

TEST(BatchMove, TheFiguresThatPutAFileOutOfRange) {
    TMedianStats ref = Grey(300);
    ref.IsColour = ref.HasG = ref.HasB = 1;
    ref.MedianG = 400;
    ref.MedianB = 40;
    const TMedianLimits colour = LimitsFromTolerance(ref, 10);  // 270..330, 360..440, 36..44
    const TMedianLimits grey = LimitsFromTolerance(Grey(300), 10);
    TMedianStats hot = ref, cold = ref;
    hot.MedianR = 340.25;
    cold.MedianG = 350;
    cold.MedianB = 12;
    const struct {
        TMedianStats stats;
        const TMedianLimits* limits;
        const char* figures;
    } cases[] = {
        {Grey(309), &grey, ""},
        {Grey(331), &grey, "331.0 > 330.0"},
        {Grey(0), &grey, "0.0 < 270.0"},
        {ref, &colour, ""},
        {hot, &colour, "R = 340.2 > 330.0"},
        {cold, &colour, "G = 350.0 < 360.0, B = 12.0 < 36.0"},
        // A grey file against a colour reference: its missing channels are the figures.
        {Grey(300), &colour, "G = 0.0 < 360.0, B = 0.0 < 36.0"},
    };
    for (const auto& c : cases) {
        // Empty figures mean in range, and OutOfRange must agree with whether any figures were
        // produced; hot's 340.25 is shown as 340.2.
        EXPECT_EQ(OutOfRangeFigures(c.stats, *c.limits), c.figures);
        EXPECT_EQ(OutOfRange(c.stats, *c.limits), *c.figures != 0) << c.figures;
    }
}

TEST(BatchMove, MeasuresLoadsSkipsAndReports) {
    test::TempDir dir;
    dir.WriteFile("a.fit", FlatFrame(100));
    dir.WriteFile("b.fits", FlatFrame(94.9));
    // A truncated FITS header that should fail to load, beside a .ser file whose contents are not
    // a valid header.
    dir.WriteFile("broken.fit", "SIMPLE  =                    T");
    dir.WriteFile("video.ser", "not even a SER header");
    dir.WriteFile("known.fit", FlatFrame(1));
    const TMedianStats stored = Grey(123);
    // known.fit carries stored medians of 123 while its data is 1, so the result shows which
    // source was used.
    std::vector<TBatchFile> files = {{"a.fit"}, {"b.fits"}, {"broken.fit"}, {"video.ser"}, {"known.fit", &stored}};
    BatchMedianRun run(dir.Path(), files, false);
    run.Start(3);
    run.Wait();
    ASSERT_EQ(run.Finished(), files.size());
    TBatchMeasure m[5];
    // Each of the five files gives exactly one measure: a loaded median, a load error, a skip, or
    // the stored figures.
    for (std::size_t i = 0; i < 5; ++i) ASSERT_TRUE(run.TryTake(i, m[i])) << i;
    EXPECT_EQ(m[0].LoadError, 0);
    EXPECT_EQ(m[0].Stats.MedianR, 100);
    EXPECT_EQ(m[1].Stats.MedianR, 94.9);
    EXPECT_NE(m[2].LoadError, 0);
    EXPECT_TRUE(m[3].Skipped);
    EXPECT_TRUE(m[4].FromStore);
    EXPECT_EQ(m[4].Stats.MedianR, 123);  // the stored medians, not the file's
}

TEST(BatchMove, CancelledRunTakesNoFurtherFile) {
    test::TempDir dir;
    std::vector<TBatchFile> files;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "f" + std::to_string(i) + ".fit";
        dir.WriteFile(name, FlatFrame(i));
        files.push_back({name});
    }
    BatchMedianRun run(dir.Path(), files, false);
    // Cancelled before Start, so no file is measured and nothing can be taken.
    run.Cancel();
    run.Start(2);
    run.Wait();
    EXPECT_EQ(run.Finished(), 0u);
    TBatchMeasure m;
    EXPECT_FALSE(run.TryTake(0, m));
}
