// The midtones automatic stretch: the transfer function against values worked
// out by hand, the shadows and balance of a small histogram, and a star field
// whose background lands at the target brightness through the display table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "RecomputeTestSupport.h"
#include "core/image/Synth.h"
#include "core/processing/Midtones.h"
#include "core/processing/Recompute.h"
#include "core/processing/Stretch.h"
#include "core/view/ImageDocument.h"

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

TEST(Midtones, HandMovedLimitKeepsTheGreyPointInTheSamples) {
    // Limits 1000..65535 with balance 0.05: the grey point is 1000 + 0.05 x 64535.
    struct Case {
        const char* what;
        double lower, upper;  // after the move
        double expected;      // balance afterwards (0.5: the curve is dropped)
    };
    const double grey = 1000 + 0.05 * 64535;  // 4226.75
    const Case cases[] = {
        {"upper down", 1000, 20000, (grey - 1000) / 19000},
        {"lower up", 3000, 65535, (grey - 3000) / 62535},
        {"both in", 4000, 4500, (grey - 4000) / 500},
        {"upper below the grey point", 1000, 4000, 0.5},
        {"lower above the grey point", 4300, 65535, 0.5},
    };
    for (const Case& c : cases) {
        StretchState s;
        s.Limits.Lower = 1000;
        s.Limits.Upper = 65535;
        SetMidtones(s, 0.05);
        EXPECT_DOUBLE_EQ(MidtonesGreyPoint(s.Limits, s.Midtones), grey);
        const LimitState before = s.Limits;
        s.Limits.Lower = c.lower;
        s.Limits.Upper = c.upper;
        KeepMidtonesGreyPoint(s, before);
        EXPECT_NEAR(s.Midtones, c.expected, 1e-12) << c.what;
        if (c.expected != 0.5) {
            EXPECT_NEAR(MidtonesGreyPoint(s.Limits, s.Midtones), grey, 1e-9) << c.what;
            ASSERT_EQ(s.MidtonesTable.size(), 65536u) << c.what;
        } else {
            EXPECT_TRUE(s.MidtonesTable.empty()) << c.what;
        }
    }
    // Without a curve a move changes nothing.
    StretchState plain;
    const LimitState before = plain.Limits;
    plain.Limits.Upper = 3000;
    KeepMidtonesGreyPoint(plain, before);
    EXPECT_EQ(plain.Midtones, 0.5);
    EXPECT_TRUE(plain.MidtonesTable.empty());
}

TEST(Midtones, HandSetValueIsHeldAndMovesTheChannelsAlike) {
    StretchState s;
    s.Unlinked = true;
    s.Channels.Valid = true;
    SetMidtones(s, 0.1);
    SetChannelMidtones(s, {0.05, 0.1, 0.2});
    // The channels' curves change by the same curve as the main one: for
    // every x, channel(new) = MTF(change, channel(old)) where the change takes
    // the old main curve's output to the new one's.
    const std::array<double, 3> old = s.Channels.Midtones;
    SetMidtonesByHand(s, 0.3);
    EXPECT_DOUBLE_EQ(s.Midtones, 0.3);
    EXPECT_NEAR(s.Channels.Midtones[1], 0.3, 1e-12);  // green is the main curve
    for (const double x : {0.01, 0.1, 0.4, 0.9}) {
        const double main = MidtonesTransfer(0.3, x), mainOld = MidtonesTransfer(0.1, x);
        // The change curve c with c(mainOld(x)) = main(x) is the same for every x.
        for (std::size_t ch = 0; ch < 3; ++ch) {
            const double a = MidtonesTransfer(old[ch], x), b = MidtonesTransfer(s.Channels.Midtones[ch], x);
            const double ka = (1 - a) / a, kb = (1 - b) / b, km = (1 - main) / main, kmo = (1 - mainOld) / mainOld;
            EXPECT_NEAR(kb / ka, km / kmo, 1e-9) << "channel " << ch << " x " << x;
        }
        ASSERT_EQ(s.Channels.MidtonesTables[0].size(), 65536u);
    }
    // Held away from 0 and 1; 0.5 (or nonsense) drops every curve.
    SetMidtonesByHand(s, 1e-9);
    EXPECT_DOUBLE_EQ(s.Midtones, kMidtonesMin);
    SetMidtonesByHand(s, 0.999999999);
    EXPECT_DOUBLE_EQ(s.Midtones, kMidtonesMax);
    for (const double reset : {0.5, 0.0, 1.0, std::nan("")}) {
        SetMidtonesByHand(s, 0.2);
        SetMidtonesByHand(s, reset);
        EXPECT_EQ(s.Midtones, 0.5) << reset;
        EXPECT_TRUE(s.MidtonesTable.empty()) << reset;
        EXPECT_EQ(s.Channels.Midtones, (std::array<double, 3>{0.5, 0.5, 0.5})) << reset;
    }
}

TEST(Midtones, UpperLimitPulledDownAfterTheMidtonesStretchKeepsTheSkyDark) {
    // The midtones stretch of a faint frame, then the upper limit pulled down
    // by hand close above the sky: a curve kept as it was would show the sky
    // almost white.
    StarFieldOptions o;
    o.Width = 160;
    o.Height = 120;
    o.Stars = 15;
    const std::vector<float> field = GenerateStarField(o);
    std::vector<std::uint16_t> samples(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) samples[i] = std::uint16_t(std::clamp(field[i], 0.0f, 65535.0f));
    std::vector<std::uint16_t> sorted = samples;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double sky = sorted[sorted.size() / 2];
    RecomputePool recompute("spust", "PrepocetDokoncen", 2);
    AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", 2);
    ImageDocument doc(recompute, averaging);
    doc.Adopt(test::MakeImage(dkU16, o.Width, o.Height, samples));
    doc.Stretch().AutoMethod = AutoStretchMethod::Midtones;
    ASSERT_TRUE(doc.StretchAfterLoad(StretchMode::Automatic));
    ASSERT_LT(doc.Stretch().Midtones, 0.1);
    auto medianByte = [&] {
        EXPECT_TRUE(doc.Recompute(DisplaySettings{}));
        std::vector<std::uint8_t> bytes;
        for (std::uint32_t y = 0; y < o.Height; ++y)
            for (std::uint32_t x = 0; x < o.Width; ++x) bytes.push_back(std::uint8_t(doc.Display().At(x, y) & 0xFF));
        std::nth_element(bytes.begin(), bytes.begin() + bytes.size() / 2, bytes.end());
        return int(bytes[bytes.size() / 2]);
    };
    const int stretched = medianByte();
    const double lower = doc.Stretch().Limits.Lower;
    doc.SetUpperLimit(lower + (sky - lower) * 4);
    EXPECT_LE(medianByte(), stretched + 8) << "the sky keeps about its brightness or darkens";
    // The midtones value set by hand applies at once; 0.5 is the linear stretch.
    doc.SetMidtones(0.5);
    EXPECT_TRUE(doc.Stretch().MidtonesTable.empty());
    const int linear = medianByte();
    doc.SetMidtones(0.1);
    EXPECT_GT(medianByte(), linear + 20);
}
