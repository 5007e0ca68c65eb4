#pragma once
// The two histograms of the displayed image and their 255 x 100 pictures.
#include <array>
#include <cstdint>
#include <memory>

namespace nebulka {

/// SourceHistogram: counts of the source samples on a 16-bit scale, channels
/// R, G, B (a monochrome image counts into R only). The bin of a sample
/// depends on its kind: 8-bit v -> v * 256, 16-bit v -> v, 32-bit integers and
/// the normalised 64-bit kinds -> x >> 16 of the normalised x (SampleLevels),
/// float kinds -> Trunc(v) >> 16; clamped to 0..65535.
using SourceHistogramArray = std::array<std::array<std::uint64_t, 65536>, 3>;
/// DisplayHistogram: counts of the display bytes, channels R, G, B.
using DisplayHistogramArray = std::array<std::array<std::uint64_t, 256>, 3>;

/// Normalisation of the samples of a wide kind into 0..2^32:
/// x = (v + Offset) * Factor.
///  - Kinds 12 (64-bit integer) and 14 (double): Offset = -min when the
///    smallest finite sample is negative (else 0) and Factor = 2^32 / (max +
///    Offset). The samples are normalised before they are mapped, so the
///    limits of these kinds are in the same units as those of float images.
///  - Kinds 7, 8 and 9 (32-bit integers, BinsOnly): Offset = -min and Factor =
///    2^32 / (max - min) (1 for an image of one value), over all channels.
///    Only the source bins use it (bin = x >> 16, at most 65535), so that an
///    image of a small range still spreads over the whole histogram and the
///    automatic stretch finds its percentiles at full resolution; the samples
///    are mapped, and the limits counted, in the kind's own units.
struct SampleLevels {
    bool Valid = false;   ///< computed for the current image
    double Offset = 0.0;
    double Factor = 1.0;
    bool BinsOnly = false;  ///< kinds 7, 8, 9: the levels shape the source bins only
};

/// Histogram state of the loaded image. Call NewImage() after every load.
struct HistogramState {
    HistogramState() : Source(std::make_unique<SourceHistogramArray>()) {}

    std::unique_ptr<SourceHistogramArray> Source;  ///< SourceHistogram (3 x 65536)
    DisplayHistogramArray SourceReduced{};         ///< SourceHistogram reduced to 256 bins per channel
    std::uint64_t SourceMax = 0;                   ///< largest of the 3 x 256 reduced counts
    DisplayHistogramArray Display{};               ///< DisplayHistogram of the last recompute
    std::uint64_t DisplayMax = 0;                  ///< largest of its 3 x 256 counts
    bool HistogramDone = false;  ///< Source has been counted by the histogram pass for this image
    SampleLevels Levels;         ///< kinds 7, 8, 9, 12 and 14 only

    /// Forget everything that belongs to the previous image.
    void NewImage() {
        HistogramDone = false;
        Levels = SampleLevels{};
    }
};

/// Reduces the 16-bit source histogram to 256 bins per channel (bin k = sum of
/// bins 256 k .. 256 k + 255) and returns the largest reduced count.
std::uint64_t ReduceSourceHistogram(const SourceHistogramArray& source, DisplayHistogramArray& reduced);

/// Largest of the 3 x 256 counts.
std::uint64_t LargestCount(const DisplayHistogramArray& counts);

/// A histogram picture: 255 x 100 pixels of 32 bits, bytes B, G, R, X (the
/// display bitmap's layout), row 0 at the top.
struct HistogramBitmap {
    static constexpr int Width = 255;
    static constexpr int Height = 100;  ///< HistogramHeight
    std::array<std::uint32_t, Width * Height> Pixels{};
    std::uint32_t At(int x, int y) const { return Pixels[std::size_t(y) * Width + std::size_t(x)]; }
};

/// DrawHistogramBitmap: black background; for every bin b (x = b; bin 255
/// falls outside) a vertical bar from the bottom of Round(20 ln(h)) pixels,
/// h = count * 100 / maxCount (100 when maxCount is 0), drawn when h > 0 and
/// the bar is at least 1 pixel. Colour images draw R, G and B in red, lime and
/// blue OR-ed into the pixels (overlaps mix); monochrome images draw the R
/// counts in white.
void DrawHistogramBitmap(HistogramBitmap& bitmap, const DisplayHistogramArray& counts, std::uint64_t maxCount,
                         bool colour);

}  // namespace nebulka
