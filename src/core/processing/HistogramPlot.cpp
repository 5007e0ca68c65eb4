/*
 * Turns histogram counts into bar pictures and supplies the values and texts of the plot's axis.
 * DrawSourcePlot and DrawDisplayPlot each reduce their counts to one sum per channel and column.
 * They pass those sums to DrawColumns, which sizes the plot, fills it with opaque black and ORs
 * each channel's bars in from the bottom, with the largest sum filling the height.
 * SourceBinOfPosition maps limit positions to 16-bit bins the same way the samples were counted.
 * AxisTicks, AxisLabel, CountsInColour and ZoomedPlotRange are independent helpers for the panel
 * around the plot.
 */
#include "core/processing/HistogramPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace nebulka {

double SourceBinOfPosition(double position, int rangeClass, const SampleLevels& levels) {
    double bin;
    // Class 0 positions are byte values, and 8-bit samples were counted at v * 256, so position
    // 1.5 gives bin 384.
    if (rangeClass == 0) bin = position * 256.0;
    else if (rangeClass == 1) bin = position;
    else if (levels.Valid && levels.BinsOnly && levels.Factor > 0.0) bin = (position + levels.Offset) * levels.Factor / 65536.0;
    else bin = position / 65536.0;
    // The upper bound is 65536 rather than 65535 so the end of the last bin can be reached;
    // callers clamp their indices themselves.
    return std::clamp(bin, 0.0, 65536.0);
}

namespace {

constexpr std::uint32_t kChannelColour[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};  // red, lime, blue as B, G, R, X

// Bar height in pixels, as a linear or log1p share of the largest sum. With Height 100 and most
// 1000, a count of 10 gives 1 linearly and about 34.7 logarithmically (log1p(10) / log1p(1000) =
// 0.347).
double Height(double count, double most, const HistogramPlotOptions& o) {
    if (count <= 0.0 || most <= 0.0) return 0.0;
    const double share = o.Logarithmic ? std::log1p(count) / std::log1p(most) : count / most;
    return share * double(o.Height);
}

/// Bars of per-column sums (channels x Width) into the plot.
void DrawColumns(HistogramPlot& plot, const std::vector<double>& sums, int channels, const HistogramPlotOptions& o) {
    plot.Width = std::max(1, o.Width);
    plot.Height = std::max(1, o.Height);
    plot.Pixels.assign(std::size_t(plot.Width) * std::size_t(plot.Height), 0xFF000000u);
    // A single maximum over all channels scales every bar, so the channels share one scale.
    const double most = sums.empty() ? 0.0 : *std::max_element(sums.begin(), sums.end());
    for (int c = 0; c < channels; ++c) {
        const std::uint32_t colour = o.Colour ? kChannelColour[c] : 0x00FFFFFFu;
        for (int x = 0; x < plot.Width; ++x) {
            const double h = Height(sums[std::size_t(c) * std::size_t(plot.Width) + std::size_t(x)], most, o);
            // A column with any count shows at least one pixel.
            const int bar = h > 0.0 ? std::clamp(int(std::lround(h)), 1, plot.Height) : 0;
            // Bars grow upward from the bottom row, because row 0 is the top.
            for (int y = plot.Height - bar; y < plot.Height; ++y)
                plot.Pixels[std::size_t(y) * std::size_t(plot.Width) + std::size_t(x)] |= colour;
        }
    }
}

}  // namespace

void DrawSourcePlot(HistogramPlot& plot, const SourceHistogramArray& source, double from, double to, int rangeClass,
                    const SampleLevels& levels, const HistogramPlotOptions& o) {
    const int width = std::max(1, o.Width);
    const int channels = o.Colour ? 3 : 1;
    // An empty or reversed range is widened to one position so every column has a positive span.
    if (!(to > from)) to = from + 1.0;
    // The bins of one sample value: 8-bit samples fill only every 256th bin.
    const std::size_t unit = rangeClass == 0 ? 256 : 1;
    std::vector<double> sums(std::size_t(channels) * std::size_t(width), 0.0);
    // Prefix sums: cumulative[b] is the count of all bins below b, so any bin range costs one
    // subtraction. Entry 65536 serves as the end of the last bin.
    std::vector<std::uint64_t> cumulative(65537);
    // Columns cover whole sample values: where a column spans less than one
    // value it shows that value's count, and a column of two values their
    // mean, so a zoomed plot has no comb of alternating heights. Scaled to
    // the counts a column of the typical span holds (the sums, zoomed out).
    const double perColumn = std::max(
        1.0, (SourceBinOfPosition(to, rangeClass, levels) - SourceBinOfPosition(from, rangeClass, levels)) /
                 double(unit) / width);
    // Example for perColumn: class 1 over 0..65536 at width 256 gives 256 values a column and
    // perColumn 256, so each bar is the column's sum. Over 0..128 the span is 0.5 and is raised to
    // 1, so each bar is one value's count.
    const double u = double(unit);
    for (int c = 0; c < channels; ++c) {
        const auto& counts = source[std::size_t(c)];
        cumulative[0] = 0;
        for (std::size_t i = 0; i < 65536; ++i) cumulative[i + 1] = cumulative[i] + counts[i];
        for (int x = 0; x < width; ++x) {
            const double p0 = from + (to - from) * x / width, p1 = from + (to - from) * (x + 1) / width;
            // The start is rounded down and the end up to whole values, so 8-bit bin 300 starts
            // the column at value 1, which is bin 256.
            auto b0 = std::size_t(std::floor(SourceBinOfPosition(p0, rangeClass, levels) / u)) * unit;
            auto b1 = std::size_t(std::ceil(SourceBinOfPosition(p1, rangeClass, levels) / u)) * unit;
            // b0 is kept at or below the last value's bin, and b1 at least one value past b0 and
            // at most 65536. Each column therefore covers one value or more and stays inside the
            // prefix table.
            b0 = std::min<std::size_t>(b0, 65536 - unit);
            b1 = std::clamp<std::size_t>(b1, b0 + unit, 65536);
            // The number of whole values spanned, so the bar is the mean count per value scaled by
            // perColumn. For example, 8-bit bins 256..768 hold two values.
            const double values = double(b1 - b0) / u;
            sums[std::size_t(c) * std::size_t(width) + std::size_t(x)] =
                double(cumulative[b1] - cumulative[b0]) / values * perColumn;
        }
    }
    // DrawColumns takes its width from the options, so it is given the clamped width the sums were
    // laid out with.
    HistogramPlotOptions one = o;
    one.Width = width;
    DrawColumns(plot, sums, channels, one);
}

void DrawDisplayPlot(HistogramPlot& plot, const DisplayHistogramArray& display, const HistogramPlotOptions& o) {
    const int width = std::max(1, o.Width);
    const int channels = o.Colour ? 3 : 1;
    std::vector<double> sums(std::size_t(channels) * std::size_t(width), 0.0);
    for (int c = 0; c < channels; ++c)
        for (int x = 0; x < width; ++x) {
            // Column x shows the bytes from x * 256 / width on; narrow panels add them up.
            const int b0 = x * 256 / width;
            // Above 256 columns, neighbouring columns share a byte and the max keeps at least one.
            // At width 512, columns 0 and 1 both show byte 0; at width 128, column 0 sums bytes 0
            // and 1.
            const int b1 = std::max(b0 + 1, (x + 1) * 256 / width);
            double sum = 0.0;
            for (int b = b0; b < b1 && b < 256; ++b) sum += double(display[std::size_t(c)][std::size_t(b)]);
            sums[std::size_t(c) * std::size_t(width) + std::size_t(x)] = sum;
        }
    HistogramPlotOptions one = o;
    one.Width = width;
    DrawColumns(plot, sums, channels, one);
}

std::vector<double> AxisTicks(double from, double to, int most) {
    std::vector<double> ticks;
    if (from > to) std::swap(from, to);
    const double span = to - from;
    if (!(span > 0.0) || !std::isfinite(span) || most < 1) return ticks;
    // The smallest round step that gives at most `most` ticks.
    double step = std::pow(10.0, std::floor(std::log10(span / std::max(1, most))));
    for (;;) {
        for (const double f : {1.0, 2.0, 5.0}) {
            const double s = step * f;
            const double first = std::ceil(from / s) * s;
            // The 1e-9 slack keeps a tick that falls on `to` only after rounding.
            const int count = int(std::floor((to - first) / s + 1e-9)) + 1;
            if (count <= most) {
                for (int i = 0; i < count; ++i) {
                    double t = first + i * s;
                    if (std::fabs(t) < s * 1e-9) t = 0.0;  // no "-0"
                    ticks.push_back(t);
                }
                return ticks;
            }
        }
        // When none of 1, 2 or 5 fits, the next decade is tried; once the step exceeds the span
        // only one tick fits, so the loop ends.
        step *= 10.0;
    }
}

std::string AxisLabel(double v) {
    char text[32];
    const double a = std::fabs(v);
    if (a >= 1e6 && std::isfinite(v)) {
        // e is the decimal exponent, so 4e9 gives mantissa 4, which %.3g prints as "4e9" without
        // trailing zeros.
        int e = int(std::floor(std::log10(a)));
        double m = v / std::pow(10.0, e);
        if (std::fabs(std::nearbyint(m * 100) / 100) >= 10.0) {  // 9.999e6 rounds to 10
            m /= 10.0;
            ++e;
        }
        std::snprintf(text, sizeof text, "%.3ge%d", m, e);
    } else if (v == std::trunc(v)) {
        // Negative zero is passed as +0.0, so it prints "0".
        std::snprintf(text, sizeof text, "%.0f", v == 0.0 ? 0.0 : v);
    } else {
        std::snprintf(text, sizeof text, "%.4g", v);
    }
    return text;
}

bool CountsInColour(const DisplayHistogramArray& display) {
    // Only channels 1 and 2 are checked, because a grey picture counts into R alone.
    for (std::size_t c = 1; c < 3; ++c)
        for (const std::uint64_t n : display[c])
            if (n) return true;
    return false;
}

PlotRange ZoomedPlotRange(double lower, double upper, double full) {
    if (upper < lower) std::swap(lower, upper);
    // The margin is a tenth of the span and at least one position, so limits 100..300 give 80..320
    // before clamping to 0..full.
    const double margin = std::max(1.0, (upper - lower) / 10.0);
    PlotRange r;
    r.From = std::max(0.0, lower - margin);
    r.To = std::min(full, upper + margin);
    // Clamping can leave an empty range, for example when lower lies beyond full, so it is given
    // one position.
    if (!(r.To > r.From)) r.To = r.From + 1.0;
    return r;
}

}  // namespace nebulka
