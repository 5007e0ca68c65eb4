#pragma once
#include <cstdint>
#include <string>

#include "platform/WorkerPool.h"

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

using SkippingPool = WorkerPool<TVlaknoPrepoctuPreskakovanim>;
using AveragingPool = WorkerPool<TVlaknoPrepoctuPrumerovanim>;

/// Reduces `source` (sourceWidth pixels per row) by the integer step n into
/// `output` (outputRows x outputWidth pixels), split among the pool's workers
/// by bands of output rows. The source must hold outputRows * n rows of at
/// least outputWidth * n pixels. The fourth byte of output pixels is not written.
void ResampleSkipping(SkippingPool& pool, std::uint8_t* output, const std::uint8_t* source, int outputRows,
                      int outputWidth, int step, int sourceWidth);
void ResampleAveraging(AveragingPool& pool, std::uint8_t* output, const std::uint8_t* source, int outputRows,
                       int outputWidth, int step, int sourceWidth);

}  // namespace nebulka
