#pragma once
// Exact minimum, maximum and median of every colour channel of an image.
//
// No channel is sorted. 8- and 16-bit samples are counted into a histogram
// (one pass). Wider samples (32-bit, 64-bit, float) are counted by the top 16
// bits of an order-preserving key; only the samples of the one or two buckets
// that hold the middle ranks are then copied and selected with nth_element,
// so the extra memory is at most one channel and usually far less.
#include <cstdint>
#include <functional>
#include <string>

#include "core/image/ImageModel.h"
#include "core/processing/vlakna_prepocet_obrazu.h"

namespace nebulka {

/// The statistics of one computation. Monochrome data is reported as channel
/// R; values of channels that were not computed are 0.
struct TMedianStats {
    std::uint8_t IsColour = 0;  ///< 1 for the colour kinds (1, 4, 6, 9, 11, 16, 17)
    std::uint8_t HasR = 0;      ///< the R channel (the only channel of monochrome data) was computed
    std::uint8_t HasG = 0;
    std::uint8_t HasB = 0;
    double MedianR = 0, MedianG = 0, MedianB = 0;
    double MinR = 0, MinG = 0, MinB = 0;
    double MaxR = 0, MaxG = 0, MaxB = 0;

    bool operator==(const TMedianStats&) const = default;
};

/// Progress of a computation: called with (0, channels) before the first
/// channel and with (k, channels) after channel k (1-based) is done.
using MedianProgress = std::function<void(int done, int channels)>;

/// The statistics of `width` x `height` pixels of `dataKind` at `samples`
/// (pixel-interleaved R, G, B for the colour kinds). The median of an odd
/// count is the middle value, of an even count the mean of the two middle
/// values; NaN samples of float data take no part. A channel without any
/// counted sample (no pixels, every sample NaN) and the kinds without samples
/// give no channel (HasR = 0). With a pool the counting runs on all its
/// workers; without one on the calling thread (several calls may then run at
/// once on different threads). When the memory for the selection cannot be
/// had, the result holds no channel.
TMedianStats ComputeMedianStats(TDataKind dataKind, std::uint32_t width, std::uint32_t height, const void* samples,
                                RecomputePool* pool = nullptr, const MedianProgress& progress = {});

/// The same for a loaded image.
inline TMedianStats ComputeMedianStats(const LoadedImage& image, RecomputePool* pool = nullptr,
                                       const MedianProgress& progress = {}) {
    if (image.PixelCount == 0) return {};
    return ComputeMedianStats(image.DataKind, image.ImageWidth, image.ImageHeight, image.Samples.Data(), pool, progress);
}

/// A value as the median strip and the batch report show it: a whole number
/// without decimals ("100"), any other with one ("12.5").
std::string MedianValueText(double v);

}  // namespace nebulka
