// The midtones automatic stretch: the transfer function against values worked
// out by hand, the shadows and balance of a small histogram, and a star field
// whose background lands at the target brightness through the display table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "RecomputeTestSupport.h"
#include "image/Synth.h"
#include "processing/Midtones.h"
#include "processing/Recompute.h"
#include "processing/Stretch.h"
#include "view/ImageDocument.h"

using namespace nebulka;

TEST(Midtones, TransferFunctionAgainstComputedValues) {
    struct Case { double m, x, expected; };
    const Case cases[] = {
        {0.5, 0.3, 0.3},            // the identity
        {0.25, 0.5, 0.75},          // (-0.75 * 0.5) / (-0.5 * 0.5 - 0.25)
        {0.75, 0.5, 0.25},          // (-0.25 * 0.5) / (0.5 * 0.5 - 0.75)
        {0.1, 0.1, 0.5},            // MTF(m, m) = 1/2
        {0.2, 0.05, 0.04 / 0.23},   // (-0.8 * 0.05) / (-0.6 * 0.05 - 0.2)
        {0.01, 0.02, 0.0198 / 0.0296},  // (-0.99 * 0.02) / (-0.98 * 0.02 - 0.01)
        {0.3, 0.0, 0.0},
        {0.3, 1.0, 1.0},
        {0.3, -0.5, 0.0},           // clamped into 0..1
        {0.3, 1.5, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(MidtonesTransfer(c.m, c.x), c.expected, 1e-12) << "m " << c.m << " x " << c.x;

    std::vector<std::uint16_t> table;
    BuildMidtonesTable(0.25, nullptr, table);
    ASSERT_EQ(table.size(), 65536u);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[65535], 65535);
    // x = 32767 / 65535: 0.75 x / (0.5 x + 0.25) = 0.7499908..., 65535 times that is 49150.4
    EXPECT_EQ(table[32767], 49150);
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
    // Through a gamma table: the gamma entry of the curve's value.
    std::vector<std::uint16_t> gamma(65536, 7);
    gamma[49150] = 1234;
    BuildMidtonesTable(0.25, gamma.data(), table);
    EXPECT_EQ(table[32767], 1234);
}

TEST(Midtones, ShadowsAndBalanceOfAHistogram) {
    auto h = std::make_unique<SourceHistogramArray>();
    (*h)[0][900] = 25;
    (*h)[0][1000] = 30;
    (*h)[0][1100] = 25;
    (*h)[0][3000] = 20;
    // Median: the running count reaches 50 at bin 1000. Deviations 0 (30), 100 (50),
    // 2000 (20): MAD 100. Shadows 1000 - 2.8 * 1.4826 * 100 = 584.87 -> 584.
    const MidtonesStretch m = ComputeMidtonesStretch(*h);
    EXPECT_EQ(m.MedianBin, 1000u);
    EXPECT_EQ(m.MadBin, 100u);
    EXPECT_EQ(m.ShadowsBin, 584u);
    const double x = 416.0 / (65535.0 - 584.0);
    EXPECT_NEAR(m.Midtones, 0.75 * x / (0.5 * x + 0.25), 1e-12);
    EXPECT_NEAR(MidtonesTransfer(m.Midtones, x), 0.25, 1e-12);  // the background lands at 0.25

    // In slider positions: 16-bit bins are positions, the top is the full scale;
    // 8-bit positions are bins / 255.
    MidtonesLimits l = ComputeMidtonesLimits(*h, 1);
    EXPECT_EQ(l.Lower, 584);
    EXPECT_EQ(l.Upper, 65535);
    l = ComputeMidtonesLimits(*h, 0);
    EXPECT_EQ(l.Lower, 2);  // Round(584 / 255)
    EXPECT_EQ(l.Upper, 255);

    // Nothing counted, or everything in one bin: the identity curve.
    auto empty = std::make_unique<SourceHistogramArray>();
    EXPECT_EQ(ComputeMidtonesStretch(*empty).Midtones, 0.5);
    (*empty)[0][5000] = 10;
    EXPECT_EQ(ComputeMidtonesStretch(*empty).Midtones, 0.5);
}

TEST(Midtones, StarFieldBackgroundLandsAtAQuarterThroughTheDisplayTable) {
    StarFieldOptions o;
    o.Width = 160;
    o.Height = 120;
    o.Stars = 15;
    const std::vector<float> field = GenerateStarField(o);
    std::vector<std::uint16_t> samples(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) samples[i] = std::uint16_t(std::clamp(field[i], 0.0f, 65535.0f));
    RecomputePool recompute("spust", "PrepocetDokoncen", 2);
    AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", 2);
    ImageDocument doc(recompute, averaging);
    doc.Adopt(test::MakeImage(dkU16, o.Width, o.Height, samples));
    doc.Stretch().AutoMethod = AutoStretchMethod::Midtones;
    ASSERT_TRUE(doc.StretchAfterLoad(StretchMode::Automatic));
    EXPECT_LT(doc.Stretch().Midtones, 0.1);  // a faint background needs a strong curve
    EXPECT_EQ(doc.Stretch().Limits.Upper, 65535);
    EXPECT_LT(doc.Stretch().Limits.Lower, 6000);
    for (const bool gamma : {false, true}) {
        DisplaySettings settings;
        settings.GammaEnabled = gamma;
        ASSERT_TRUE(doc.Recompute(settings));
        std::vector<std::uint8_t> bytes;
        for (std::uint32_t y = 0; y < o.Height; ++y)
            for (std::uint32_t x = 0; x < o.Width; ++x) bytes.push_back(std::uint8_t(doc.Display().At(x, y) & 0xFF));
        std::nth_element(bytes.begin(), bytes.begin() + bytes.size() / 2, bytes.end());
        const int median = bytes[bytes.size() / 2];
        if (!gamma) {
            EXPECT_NEAR(median, 64, 4) << "the background at 0.25 of white";
        } else {
            EXPECT_GT(median, 64 + 20) << "gamma brightens the curve's output";
        }
    }
    // Back to percentiles: the curve is gone and the plain linear mapping returns.
    doc.Stretch().AutoMethod = AutoStretchMethod::Percentiles;
    ASSERT_TRUE(doc.AutoStretch(StretchMode::Automatic));
    EXPECT_EQ(doc.Stretch().Midtones, 0.5);
    EXPECT_TRUE(doc.Stretch().MidtonesTable.empty());
    EXPECT_EQ(MakeMappingParams(doc.Stretch(), 1).Gamma, doc.Stretch().GammaTable.data());  // gamma is still on
}
