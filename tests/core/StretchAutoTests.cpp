// Automatic stretch on small hand-computed histograms, and the limit state:
// slider maxima, the limit entry, the percentile checks and the adaptation of
// the limits to a newly loaded image.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RecomputeTestSupport.h"
#include "core/processing/Recompute.h"
#include "core/processing/Stretch.h"

using namespace nebulka;

namespace {

AutoLimits Auto(const SourceHistogramArray& h, int rangeClass, double pmin, double pmax) {
    return ComputeAutoLimits(h, rangeClass, pmin, pmax, {0.0, FullScale(rangeClass)});
}

// In the comments below C_R is the cumulative count up to and including a bin,
// C_G (and C_B) of a monochrome image the count of all lower bins; flat runs
// are filled by ramps, rounded half to even.

TEST(AutoStretch, SixteenBitTwoPeaks) {
    auto h = std::make_unique<SourceHistogramArray>();
    (*h)[0][1000] = 50000;
    (*h)[0][3000] = 50001;  // T = 100001, g = 1.00001
    // high = Trunc(99900.999) = 99900. Ramp of C_G between bins 1001 and 3001:
    // 50000 + 25.0005 k; at bin 2996 (k = 1995) it is 99876 <= high while C_R there
    // is 99901: the scan from the top stops at 2996 on the G curve.
    // low (10 per mille) = Round(1000.01) = 1000: C_R = 50 m reaches it at m = 20.
    const AutoLimits r = Auto(*h, 1, 10.0, 99.9);
    EXPECT_EQ(r.Upper, 2996);
    EXPECT_EQ(r.Lower, 20);
}

TEST(AutoStretch, EightBitDataNeedsTheRampFill) {
    // Values 10 (60 pixels) and 20 (40 pixels) of an 8-bit image sit in bins 2560 and 5120.
    auto h = std::make_unique<SourceHistogramArray>();
    (*h)[0][2560] = 60;
    (*h)[0][5120] = 40;
    // high = Trunc(0.001 * 80.5 * 1000) = 80. C_G ramps 60 + k/64 from bin 2561:
    // round(80.5) = 80 at k = 1312, bin 3873 (C_R there is 80.52 -> 81), so upper =
    // Round(3873 / 255) = 15. Without the ramps the scan would stop at 5120 (upper 20).
    // low (50 per mille) = 5: C_R ramps 3 m / 128 from 0, round(4.52) = 5 at m = 193,
    // lower = Round(193 / 255) = 1 (without ramps: 10).
    const AutoLimits r = Auto(*h, 0, 50.0, 80.5);
    EXPECT_EQ(r.Upper, 15);
    EXPECT_EQ(r.Lower, 1);
}

TEST(AutoStretch, FlatImages) {
    auto h = std::make_unique<SourceHistogramArray>();
    (*h)[0][1234] = 100;
    // C_R ramps 100 l / 1234, C_G 100 l / 1235 below the value; high = 99: the first
    // l from the top with a curve at 99 or less is 1228 (C_G = 99.43 -> 99).
    AutoLimits r = Auto(*h, 1, 0.0, 99.9);
    EXPECT_EQ(r.Upper, 1228);
    EXPECT_EQ(r.Lower, 0);

    // All samples 0: only C_G[0] = 0 is below the threshold, upper 0 becomes 1.
    (*h)[0][1234] = 0;
    (*h)[0][0] = 100;
    r = Auto(*h, 1, 10.0, 99.9);
    EXPECT_EQ(r.Upper, 1);
    EXPECT_EQ(r.Lower, 0);

    // An 8-bit image of 255 only (bin 65280): C_R ramps 100 l / 65280, C_G 100 l / 65281;
    // the first curve at 99 or less from the top is C_G at 64954 (99.499), upper =
    // Round(64954 / 255) = 255.
    (*h)[0][0] = 0;
    (*h)[0][65280] = 100;
    r = Auto(*h, 0, 0.0, 99.9);
    EXPECT_EQ(r.Upper, 255);
    EXPECT_EQ(r.Lower, 0);
}

TEST(AutoStretch, PositionOfABinPerRangeClass) {
    EXPECT_EQ(AutoStretchPosition(127, 0), 0);   // Round(0.498)
    EXPECT_EQ(AutoStretchPosition(128, 0), 1);   // Round(0.502): / 255, not / 256
    EXPECT_EQ(AutoStretchPosition(65535, 0), 257);
    EXPECT_EQ(AutoStretchPosition(4321, 1), 4321);
    EXPECT_EQ(AutoStretchPosition(65535, 2), 4294836225.0);  // * 65535, not 65536
}

TEST(AutoStretch, WholeRunOnAnImageResetsTheScaleAndSetsPositions) {
    // 16-bit image: 60 pixels of 1000, 40 of 3000 (as the two-peak case, with T = 100).
    std::vector<std::uint16_t> s(100, 1000);
    for (int i = 60; i < 100; ++i) s[std::size_t(i)] = 3000;
    LoadedImage im = test::MakeImage(dkU16, 10, 10, s);
    RecomputePool pool("spust", "PrepocetDokoncen", 3);
    HistogramState hist;
    StretchState st;
    SetCustomLimit(st.Limits, 5000);
    ASSERT_TRUE(AutoStretch(pool, im, st, hist));
    EXPECT_TRUE(hist.HistogramDone);
    EXPECT_FALSE(st.Limits.CustomLimitSet);
    EXPECT_EQ(st.Limits.UpperMax, 65535);
    const AutoLimits expected = Auto(*hist.Source, 1, st.PercentMin, st.PercentMax);
    EXPECT_EQ(st.Limits.Upper, expected.Upper);
    EXPECT_EQ(st.Limits.Lower, expected.Lower);
    EXPECT_GT(st.Limits.Upper, 1000);
    EXPECT_LE(st.Limits.Upper, 3000);
}

// 32-bit integer frames of a small range (110 values, from 0 or from far up
// the scale): the source bins spread the frame's own minimum .. maximum, so
// the percentiles are found value by value and the limits come back in
// sample units; the picture then shows the whole spread instead of white.
TEST(AutoStretch, WideIntegerFramesOfSmallRange) {
    struct Case {
        TDataKind kind;
        std::uint32_t base;
    };
    const Case cases[] = {{dkU32, 0}, {dkU32Shifted, 3000000000u}, {dkU32RgbShifted, 70000}};
    const std::uint32_t w = 64, h = 40, n = w * h;
    for (const Case& c : cases) {
        const bool colour = IsColourKind(c.kind);
        const std::size_t channels = colour ? 3 : 1;
        std::vector<std::uint32_t> s(n * channels);
        for (std::uint32_t i = 0; i < n; ++i)
            for (std::size_t ch = 0; ch < channels; ++ch)
                s[i * channels + ch] = c.base + (i * std::uint32_t(1 + 6 * ch)) % 110;
        const LoadedImage im = test::MakeImage(c.kind, w, h, s);
        const std::string what = "kind " + std::to_string(c.kind) + " from " + std::to_string(c.base);
        for (int workers : {1, 3}) {
            HistogramState hist;
            StretchState st;
            st.PercentMin = 1.0;
            st.PercentMax = 99.0;
            ASSERT_TRUE(AutoStretch(test::SharedPool(workers), im, st, hist)) << what;
            // 1 % of the samples lie at or above 108, 1 per mille below 1.
            EXPECT_GE(st.Limits.Lower, double(c.base)) << what;
            EXPECT_LE(st.Limits.Lower, double(c.base) + 1) << what;
            EXPECT_GE(st.Limits.Upper, double(c.base) + 106) << what;
            EXPECT_LE(st.Limits.Upper, double(c.base) + 109) << what;

            // Every value has a reduced bin of its own in the histogram picture.
            int used = 0;
            for (std::uint64_t count : hist.SourceReduced[0]) used += count != 0;
            EXPECT_EQ(used, 110) << what;

            DisplayBitmap bmp;
            ASSERT_TRUE(Recompute(test::SharedPool(workers), im, st, hist, bmp)) << what;
            std::vector<bool> level(256, false);
            std::size_t white = 0;
            for (std::uint32_t i = 0; i < n; ++i) {
                const std::uint32_t r = (bmp.Pixels()[i] >> 16) & 0xFF;
                level[r] = true;
                white += r == 255;
            }
            EXPECT_GE(std::count(level.begin(), level.end(), true), 100) << what;
            EXPECT_LE(white, n / 25) << what;
        }
    }
}

TEST(LimitState, SliderMaximaAndLimitEntry) {
    LimitState l;
    l.Lower = 100;
    l.Upper = 60000;
    EXPECT_FALSE(SetCustomLimit(l, 0));  // nothing accepted: no change
    EXPECT_FALSE(l.CustomLimitSet);
    ASSERT_TRUE(SetCustomLimit(l, 4000));  // positions move down to the new maxima
    EXPECT_TRUE(l.CustomLimitSet);
    EXPECT_EQ(l.UpperMax, 4000);
    EXPECT_EQ(l.LowerMax, 3999);
    EXPECT_EQ(l.Upper, 4000);
    EXPECT_EQ(l.Lower, 100);
    SetLimitToFullScale(l, 0);
    EXPECT_FALSE(l.CustomLimitSet);
    EXPECT_EQ(l.UpperMax, 255);
    EXPECT_EQ(l.LowerMax, 254);
    EXPECT_EQ(l.Upper, 255);
    l.Lower = 255;
    l.Upper = 255;
    KeepLowerBelowUpper(l);
    EXPECT_EQ(l.Lower, 254);

    std::uint64_t v = 0;
    struct Entry { const char* text; int rangeClass; bool valid; std::uint64_t value; };
    const Entry entries[] = {
        {"255", 0, true, 255}, {"0", 0, false, 0}, {"256", 0, false, 0}, {"", 0, false, 0},
        {"  12 ", 0, true, 12}, {"65535", 1, true, 65535}, {"65536", 1, false, 0}, {"12a", 1, false, 0},
        {"4294967295", 2, true, 4294967295ull}, {"4294967296", 2, false, 0}, {"-5", 2, false, 0},
    };
    for (const Entry& e : entries) {
        v = 0;
        EXPECT_EQ(ParseLimitEntry(e.text, e.rangeClass, v), e.valid) << '"' << e.text << '"';
        if (e.valid) {
            EXPECT_EQ(v, e.value) << e.text;
        }
    }
}

TEST(LimitState, PercentileChecks) {
    double mn = 50.0, mx = 40.0;
    CheckPercentMaximum(mn, mx);
    EXPECT_DOUBLE_EQ(mx, 50.1);
    mn = 60.0;
    mx = 60.0;
    CheckPercentMinimum(mn, mx);
    EXPECT_DOUBLE_EQ(mn, 59.9);
    mn = 1.0;
    mx = 99.9;  // already in order: unchanged
    CheckPercentMaximum(mn, mx);
    CheckPercentMinimum(mn, mx);
    EXPECT_EQ(mn, 1.0);
    EXPECT_EQ(mx, 99.9);
}

TEST(LimitState, AdoptingTheRangeOfALoadedImage) {
    struct Case {
        const char* name;
        int operation;  // range class of the loaded image
        int kind;
        bool custom;
        double lower, upper, upperMax;                 // before
        double wantLower, wantUpper, wantUpperMax;     // after
    };
    const Case cases[] = {
        {"16-bit op, 8-bit kind: x255", 1, 0, false, 10, 200, 255, 2550, 51000, 65535},
        {"8-bit op, 16-bit kind, custom max", 0, 5, true, 1000, 60000, 60000, 3, 235, 235},
        {"8-bit op, wide kind: positions / 16777215", 0, 10, true, 50331646, 4294967295.0, 4294967295.0, 3, 255, 255},
        {"wide op, 16-bit kind: x65535", 2, 3, false, 1, 65535, 65535, 65535, 4294836225.0, 4294967295.0},
        {"wide op, 8-bit kind: x16777215", 2, 1, false, 1, 255, 255, 16777215, 4278189825.0, 4294967295.0},
        {"own column: nothing changes", 1, 5, true, 7, 700, 1000, 7, 700, 1000},
        {"kind 2 on the 16-bit op: nothing", 1, 2, false, 7, 70, 255, 7, 70, 255},
        {"an upper limit that becomes 0 stays 1", 0, 5, false, 0, 200, 65535, 0, 1, 255},
        {"the lower stays below the upper", 0, 5, false, 100, 200, 65535, 0, 1, 255},
    };
    for (const Case& c : cases) {
        LimitState l;
        l.Lower = c.lower;
        l.Upper = c.upper;
        l.UpperMax = c.upperMax;
        l.LowerMax = c.upperMax - 1;
        l.CustomLimitSet = c.custom;
        AdoptRange(l, StretchMode::Remember, c.operation, TDataKind(c.kind));
        EXPECT_EQ(l.Lower, c.wantLower) << c.name;
        EXPECT_EQ(l.Upper, c.wantUpper) << c.name;
        EXPECT_EQ(l.UpperMax, c.wantUpperMax) << c.name;
        EXPECT_EQ(l.LowerMax, c.wantUpperMax - 1) << c.name;
    }
    // Don't remember: every load resets to the full range of the image.
    LimitState l;
    l.Lower = 5;
    l.Upper = 9;
    AdoptRange8Bit(l, StretchMode::DontRemember, dkU16Shifted);
    EXPECT_EQ(l.Lower, 0);
    EXPECT_EQ(l.Upper, 255);
    EXPECT_EQ(l.UpperMax, 255);
    EXPECT_EQ(l.LowerMax, 254);
}

}  // namespace
