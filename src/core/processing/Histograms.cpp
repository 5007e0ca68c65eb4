/*
 * Reduces the 65536-bin source histogram to 256 bins per channel, finds the largest count of 3 x
 * 256 counts, and draws 256-bin counts as a 255 x 100 bar picture. ReduceSourceHistogram returns
 * the maximum that callers can pass to DrawHistogramBitmap as maxCount, which sets the scale of
 * the bars.
 */
#include "core/processing/Histograms.h"

#include <algorithm>
#include <cmath>

namespace nebulka {

std::uint64_t ReduceSourceHistogram(const SourceHistogramArray& source, DisplayHistogramArray& reduced) {
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t k = 0; k < 256; ++k) {
            std::uint64_t sum = 0;
            for (std::size_t j = 0; j < 256; ++j) sum += source[c][256 * k + j];
            reduced[c][k] = sum;
        }
    return LargestCount(reduced);
}

std::uint64_t LargestCount(const DisplayHistogramArray& counts) {
    std::uint64_t m = 0;
    for (const auto& channel : counts)
        for (std::uint64_t v : channel) m = std::max(m, v);
    return m;
}

void DrawHistogramBitmap(HistogramBitmap& bitmap, const DisplayHistogramArray& counts, std::uint64_t maxCount,
                         bool colour) {
    constexpr int W = HistogramBitmap::Width, H = HistogramBitmap::Height;
    bitmap.Pixels.fill(0);
    // Counts are scaled so that maxCount becomes 100 before the logarithm is taken.
    const double scale = maxCount ? double(H) / double(maxCount) : double(H);
    // Pen colours as display pixels (B, G, R bytes): red, lime, blue; white for mono.
    static constexpr std::uint32_t pens[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    const int channels = colour ? 3 : 1;
    for (int c = 0; c < channels; ++c) {
        const std::uint32_t pen = colour ? pens[c] : 0x00FFFFFFu;
        for (int b = 255; b >= 0; --b) {
            const double h = scale * double(counts[std::size_t(c)][std::size_t(b)]);
            if (!(h > 0.0)) continue;
            // A count equal to maxCount gives round(20 ln 100) = 92 pixels. A hundredth of it
            // gives h = 1 and a bar of 0, which is skipped.
            const double bar = std::nearbyint(std::log(h) * 20.0);  // half to even
            if (bar < 1.0 || b >= W) continue;
            // Counts above maxCount can give a bar over 100 pixels, which is cut at the top row.
            const int top = std::max(0, H - int(bar));
            for (int y = top; y < H; ++y) bitmap.Pixels[std::size_t(y) * W + std::size_t(b)] |= pen;
        }
    }
}

}  // namespace nebulka
