#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/platform/WorkerPool.h"

namespace nebulka {

/// Fields shared by both resampling workers. Pixels are 4 bytes (B, G, R, X),
/// rows without padding.
class ResampleWorker : public PoolWorker {
public:
    ResampleWorker(int index, std::string doneEventName, std::shared_ptr<ManualResetEvent> start)
        : PoolWorker(index, std::move(doneEventName), std::move(start)) {}
    std::int32_t Rows = 0;
    std::int32_t OutputWidth = 0;
    std::uint8_t Step = 1;
    const std::uint8_t* SourcePosition = nullptr;
    std::uint8_t* OutputPosition = nullptr;
    std::int32_t SourceWidth = 0;
    /// 1 when B = G = R in every source pixel: one channel is read and its
    /// result written to all three.
    std::uint8_t Grey = 0;
};

/// Division of a block sum by the block's area without a divide instruction:
/// floor(s / area) = (s * m) >> 40 with m = ceil(2^40 / area), exact for every
/// s < 2^24 and area < 2^16. With m = (2^40 + e) / area, 0 <= e < area,
/// s * m / 2^40 = s / area + s * e / (area * 2^40), and the added term is below
/// 1 / area, too little to reach the next whole number from s / area, whose
/// fraction is at most (area - 1) / area. The sums of an n x n block of bytes
/// (n <= 255) stay below 255 * 255^2 < 2^24, and s * m below 2^64.
struct BlockDivisor {
    static constexpr unsigned kShift = 40;
    std::uint64_t Multiplier;
    explicit BlockDivisor(std::uint32_t area) : Multiplier(((std::uint64_t(1) << kShift) + area - 1) / area) {}
    std::uint32_t operator()(std::uint32_t sum) const { return std::uint32_t((sum * Multiplier) >> kShift); }
};

/// Takes every n-th pixel of every n-th row.
class TVlaknoPrepoctuPreskakovanim : public ResampleWorker {
public:
    using ResampleWorker::ResampleWorker;
    std::int32_t Column = 0;
protected:
    void Work() override;
};

/// Averages n x n blocks.
class TVlaknoPrepoctuPrumerovanim : public ResampleWorker {
public:
    using ResampleWorker::ResampleWorker;
protected:
    void Work() override;
};

/// One output row of the averaging: outputWidth pixels, each the average of
/// an n x n block (truncated, per channel) of the n source rows starting at
/// `source`, rows strideBytes apart. Grey: B = G = R in the source, one
/// channel is summed. `columns` is scratch of AveragingColumns(n, outputWidth)
/// values. The fourth byte of the output pixels is not written.
void AverageBlockRow(const std::uint8_t* source, std::size_t strideBytes, int n, int outputWidth, bool grey,
                     std::uint16_t* columns, std::uint8_t* out);
/// The same for a grey source, each output pixel written as one byte (the
/// grey value AverageBlockRow writes to B, G and R).
void AverageGreyBlockRow(const std::uint8_t* source, std::size_t strideBytes, int n, int outputWidth,
                         std::uint16_t* columns, std::uint8_t* out);
inline std::size_t AveragingColumns(int n, int outputWidth) {
    return 4 * std::size_t(n > 0 ? n : 1) * std::size_t(outputWidth > 0 ? outputWidth : 0);
}

using SkippingPool = WorkerPool<TVlaknoPrepoctuPreskakovanim>;
using AveragingPool = WorkerPool<TVlaknoPrepoctuPrumerovanim>;

/// Reduces `source` (sourceWidth pixels per row) by the integer step n into
/// `output` (outputRows x outputWidth pixels), split among the pool's workers
/// by bands of output rows. The source must hold outputRows * n rows of at
/// least outputWidth * n pixels. The fourth byte of output pixels is not written.
void ResampleSkipping(SkippingPool& pool, std::uint8_t* output, const std::uint8_t* source, int outputRows,
                      int outputWidth, int step, int sourceWidth);
/// `grey`: the source is grey (DisplayBitmap::Grey); the averaging then
/// reads one channel, with the same result.
void ResampleAveraging(AveragingPool& pool, std::uint8_t* output, const std::uint8_t* source, int outputRows,
                       int outputWidth, int step, int sourceWidth, bool grey = false);

}  // namespace nebulka
