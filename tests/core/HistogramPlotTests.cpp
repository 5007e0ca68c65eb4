// The histogram panel's plot: source bins of limit positions, the zoom that
// spreads a faint 16-bit frame over the panel, 8-bit data without gaps,
// logarithmic counts, channel colours and the round values of the axis.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/processing/HistogramPlot.h"

using namespace nebulka;

namespace {
/// Height of the bar of column x (the lowest lit pixel upwards), and whether it is lit at all.
int BarOf(const HistogramPlot& p, int x) {
    int h = 0;
    for (int y = p.Height - 1; y >= 0 && (p.At(x, y) & 0xFFFFFF) != 0; --y) ++h;
    return h;
}
int LitColumns(const HistogramPlot& p) {
    int n = 0;
    for (int x = 0; x < p.Width; ++x) n += BarOf(p, x) > 0;
    return n;
}
}  // namespace

TEST(HistogramPlot, SourceBinOfPositionPerRangeClass) {
    SampleLevels none;
    SampleLevels ints;  // kinds 7, 8, 9: samples 1000 .. 1000 + 2^16 spread over the bins
    ints.Valid = ints.BinsOnly = true;
    ints.Offset = -1000;
    ints.Factor = 65536.0;
    struct Case { double position; int rangeClass; const SampleLevels* levels; double bin; };
    const Case cases[] = {
        {10, 0, &none, 2560},        {255, 0, &none, 65280},        {1234, 1, &none, 1234},
        {65536.0 * 77, 2, &none, 77}, {1300, 2, &ints, 300},
        {-5, 1, &none, 0},           {4294967295.0 * 2, 2, &none, 65536},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SourceBinOfPosition(c.position, c.rangeClass, *c.levels), c.bin)
            << c.position << " class " << c.rangeClass;
}

TEST(HistogramPlot, ZoomToTheLimitsSpreadsAFaint16BitFrame) {
    // A faint frame: every sample between 1000 and 1300. Over the whole scale
    // it is one spike at the left edge; zoomed to its limits it fills the panel.
    auto source = std::make_unique<SourceHistogramArray>();
    for (int v = 1000; v <= 1300; ++v) (*source)[0][std::size_t(v)] = std::uint64_t(500 - std::abs(v - 1100));
    HistogramPlotOptions o;
    o.Width = 300;
    o.Height = 80;
    HistogramPlot whole, zoomed;
    DrawSourcePlot(whole, *source, 0, 65535, 1, {}, o);
    ASSERT_EQ(whole.Width, 300);
    ASSERT_EQ(whole.Pixels.size(), 300u * 80u);
    EXPECT_LE(LitColumns(whole), 3);
    EXPECT_EQ(BarOf(whole, 5), 80);  // 1000..1300 of 0..65535: columns 4 and 5, the peak in 5
    const PlotRange r = ZoomedPlotRange(1000, 1300, 65535);
    EXPECT_DOUBLE_EQ(r.From, 970);
    EXPECT_DOUBLE_EQ(r.To, 1330);
    DrawSourcePlot(zoomed, *source, r.From, r.To, 1, {}, o);
    EXPECT_GT(LitColumns(zoomed), 200);
    // The peak at 1100 is the highest column and fills the height.
    const int peakColumn = int((1100 - r.From) / (r.To - r.From) * 300);
    EXPECT_EQ(BarOf(zoomed, peakColumn), 80);
    EXPECT_EQ(BarOf(zoomed, 5), 0);  // below 1000: nothing
    // A monochrome plot is white.
    EXPECT_EQ(zoomed.At(peakColumn, 79) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(HistogramPlot, EightBitValuesFillTheirColumnsWithoutGaps) {
    auto source = std::make_unique<SourceHistogramArray>();
    for (int v = 8; v < 16; ++v) (*source)[0][std::size_t(v) * 256] = 100;  // 8-bit samples counted at v x 256
    HistogramPlotOptions o;
    o.Width = 256;
    o.Height = 50;
    HistogramPlot p;
    DrawSourcePlot(p, *source, 0, 32, 0, {}, o);  // 8 columns per value
    for (int x = 64; x < 128; ++x) EXPECT_EQ(BarOf(p, x), 50) << x;
    EXPECT_EQ(LitColumns(p), 64);
}

TEST(HistogramPlot, LogarithmicCountsShowTheSmallBars) {
    DisplayHistogramArray counts{};
    counts[0][10] = 100000;
    counts[0][200] = 10;
    HistogramPlotOptions o;
    o.Width = 256;
    o.Height = 100;
    HistogramPlot linear, logarithmic;
    DrawDisplayPlot(linear, counts, o);
    o.Logarithmic = true;
    DrawDisplayPlot(logarithmic, counts, o);
    EXPECT_EQ(BarOf(linear, 10), 100);
    EXPECT_EQ(BarOf(linear, 200), 1);  // any count shows at least one pixel
    EXPECT_EQ(BarOf(logarithmic, 10), 100);
    EXPECT_EQ(BarOf(logarithmic, 200), int(std::lround(100 * std::log1p(10.0) / std::log1p(100000.0))));
    EXPECT_EQ(LitColumns(logarithmic), 2);
}

TEST(HistogramPlot, ColourChannelsMix) {
    DisplayHistogramArray counts{};
    counts[0][50] = 10;  // red alone
    counts[0][100] = 10; // red and green: yellow
    counts[1][100] = 10;
    counts[2][150] = 10; // blue alone
    HistogramPlotOptions o;
    o.Width = 128;  // two bytes per column
    o.Height = 20;
    o.Colour = true;
    HistogramPlot p;
    DrawDisplayPlot(p, counts, o);
    EXPECT_EQ(p.At(25, 19) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(p.At(50, 19) & 0xFFFFFF, 0xFFFF00u);
    EXPECT_EQ(p.At(75, 19) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(p.At(30, 19) & 0xFFFFFF, 0u);
}

TEST(HistogramPlot, AxisTicksAreRoundValues) {
    struct Case { double from, to; int most; std::vector<double> ticks; };
    const Case cases[] = {
        {0, 65535, 5, {0, 20000, 40000, 60000}},
        {-32768, 32767, 5, {-20000, 0, 20000}},
        {0, 255, 6, {0, 50, 100, 150, 200, 250}},
        {0.001, 0.0045, 4, {0.001, 0.002, 0.003, 0.004}},
        {1330, 970, 4, {1000, 1100, 1200, 1300}},  // either order
        {5, 5, 4, {}},
    };
    for (const Case& c : cases) {
        const std::vector<double> t = AxisTicks(c.from, c.to, c.most);
        ASSERT_EQ(t.size(), c.ticks.size()) << c.from << ".." << c.to;
        for (std::size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i], c.ticks[i], 1e-12) << c.from << ".." << c.to;
    }
}

TEST(HistogramPlot, AxisLabelsStayShort) {
    struct Case { double value; const char* text; };
    const Case cases[] = {
        {0, "0"},          {-0.0, "0"},          {60000, "60000"},     {-20000, "-20000"},
        {999999, "999999"}, {2e9, "2e9"},         {4e9, "4e9"},         {1.25e6, "1.25e6"},
        {-3e7, "-3e7"},    {9999999, "1e7"},     {0.002, "0.002"},     {1.5, "1.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(AxisLabel(c.value), c.text) << c.value;
}
