// The stretch limits over a long folder of mixed kinds: every image gets
// limits inside its own scale, and images of one kind get the same limits
// each time, whatever came between them.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "RecomputeTestSupport.h"
#include "core/view/ImageDocument.h"

using namespace nebulka;

namespace {

LoadedImage SmallImage(TDataKind kind) {
    switch (RangeClassOfKind(kind)) {
        case 0: return test::MakeImage(kind, 8, 8, std::vector<std::uint8_t>(64, 40));
        case 1: return test::MakeImage(kind, 8, 8, std::vector<std::uint16_t>(64, 4000));
        default: return test::MakeImage(kind, 8, 8, std::vector<float>(64, 0.25f));
    }
}

struct Start {
    const char* name;
    double lower, upper;  // given on a 16-bit image
    std::uint64_t customMax;  // 0: full scale
};

}  // namespace

TEST(LimitDrift, TwoThousandMixedLoadsKeepTheLimitsOfEachKind) {
    RecomputePool recompute("spust", "PrepocetDokoncen", 2);
    AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", 2);
    const TDataKind kinds[] = {dkU16, dkU8FitsShifted, dkF32, dkU16, dkU8, dkU32, dkF32, dkU16};
    const Start starts[] = {
        {"full scale", 0, 65535, 0},
        {"a stretch by hand", 1000, 30000, 0},
        {"small upper limit", 0, 100, 0},
        {"entered maximum", 500, 40000, 40000},
    };
    for (const Start& start : starts) {
        ImageDocument doc(recompute, averaging);
        doc.Adopt(SmallImage(dkU16));
        ASSERT_TRUE(doc.StretchAfterLoad(StretchMode::Remember));
        if (start.customMax) {
            ASSERT_TRUE(doc.SetCustomLimit(start.customMax));
        }
        doc.SetUpperLimit(start.upper);
        doc.SetLowerLimit(start.lower);
        const LimitState given = doc.Stretch().Limits;

        // The limits each kind gets the first time after the 16-bit image.
        std::vector<LimitState> firstSeen(std::size(kinds));
        std::vector<bool> seen(std::size(kinds), false);
        std::mt19937 random(1234);
        for (int load = 0; load < 2000; ++load) {
            const std::size_t k = random() % std::size(kinds);
            if (random() % 7 == 0) {
                // A broken file in between: nothing held, the limits unchanged.
                const LimitState before = doc.Stretch().Limits;
                EXPECT_NE(doc.Load("/nonexistent/broken.fits", LoadOptions{}), leNone);
                EXPECT_FALSE(doc.StretchAfterLoad(StretchMode::Remember));
                ASSERT_EQ(doc.Stretch().Limits, before) << start.name;
            }
            doc.Adopt(SmallImage(kinds[k]));
            ASSERT_TRUE(doc.StretchAfterLoad(StretchMode::Remember));
            const LimitState& l = doc.Stretch().Limits;
            const int rangeClass = RangeClassOfKind(kinds[k]);
            ASSERT_EQ(doc.LimitsRangeClass(), rangeClass);
            ASSERT_LE(l.UpperMax, FullScale(rangeClass)) << start.name << ", load " << load;
            ASSERT_EQ(l.LowerMax, l.UpperMax - 1) << start.name << ", load " << load;
            ASSERT_GE(l.Upper, 1) << start.name << ", load " << load;
            ASSERT_LE(l.Upper, l.UpperMax) << start.name << ", load " << load;
            ASSERT_GE(l.Lower, 0) << start.name << ", load " << load;
            ASSERT_LT(l.Lower, l.Upper) << start.name << ", load " << load;
            if (rangeClass == 1) {
                ASSERT_EQ(l, given) << start.name << ", load " << load;
            }
            if (!seen[k]) {
                seen[k] = true;
                firstSeen[k] = l;
            }
            ASSERT_EQ(l, firstSeen[k]) << start.name << ", kind " << kinds[k] << ", load " << load;
        }
    }
}

TEST(LimitDrift, LimitsGivenOnAnotherScaleAreTheNewStart) {
    RecomputePool recompute("spust", "PrepocetDokoncen", 2);
    AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", 2);
    ImageDocument doc(recompute, averaging);
    doc.Adopt(SmallImage(dkU16));
    ASSERT_TRUE(doc.StretchAfterLoad(StretchMode::Remember));
    doc.SetUpperLimit(20000);
    // Moved by hand on an 8-bit image: that is where the limits start from now.
    doc.Adopt(SmallImage(dkU8FitsShifted));
    ASSERT_TRUE(doc.StretchAfterLoad(StretchMode::Remember));
    EXPECT_EQ(doc.Stretch().Limits.Upper, 78);  // Trunc(20000 / 255)
    doc.SetUpperLimit(200);
    doc.Adopt(SmallImage(dkU16));
    ASSERT_TRUE(doc.StretchAfterLoad(StretchMode::Remember));
    EXPECT_EQ(doc.Stretch().Limits.Upper, 200 * 255);

    // "Don't remember" shows each image at full scale, and that full scale is
    // what "remember" carries on with.
    doc.Adopt(SmallImage(dkF32));
    ASSERT_TRUE(doc.StretchAfterLoad(StretchMode::DontRemember));
    EXPECT_EQ(doc.Stretch().Limits.Upper, 4294967295.0);
    doc.Adopt(SmallImage(dkU16));
    ASSERT_TRUE(doc.StretchAfterLoad(StretchMode::Remember));
    EXPECT_EQ(doc.Stretch().Limits.Upper, 65535);
    EXPECT_EQ(doc.Stretch().Limits.Lower, 0);

    // Limits counted in a class the settings named (the window sets it at start).
    doc.Stretch().Limits.Upper = 100;
    doc.Stretch().Limits.UpperMax = 255;
    doc.Stretch().Limits.LowerMax = 254;
    doc.SetLimitsRangeClass(0);
    doc.Adopt(SmallImage(dkU16));
    ASSERT_TRUE(doc.StretchAfterLoad(StretchMode::Remember));
    EXPECT_EQ(doc.Stretch().Limits.Upper, 100 * 255);
}
