#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/WorkerPool.h"

namespace nebulka {

/// A recompute worker. The main thread writes the parameters, then runs the
/// pool (WorkerPool::Run); the worker handles pixels [FirstPixel, EndPixel).
class TVlaknoPrepoctu : public PoolWorker {
public:
    TVlaknoPrepoctu(int index, std::string doneEventName, std::shared_ptr<ManualResetEvent> start)
        : PoolWorker(index, std::move(doneEventName), std::move(start)) {}

    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    const void* Samples = nullptr;
    std::int32_t Kind = 0;
    std::uint64_t FirstPixel = 0;
    std::uint64_t EndPixel = 0;
    std::uint64_t UpperLimit = 0;
    std::uint64_t LowerLimit = 0;
    std::int32_t MosaicPattern = 0;   ///< 0 none, 1 RGGB, 2 GRBG, 3 GBRG, 4 BGGR
    float Scale = 1.0f;
    std::uint8_t Inverted = 0;
    std::uint8_t* OutputPosition = nullptr;   ///< display pixel of FirstPixel (4 bytes per pixel)
    std::uint8_t HistogramOnly = 0;
    std::uint8_t SplitPlanes = 0;
    const std::uint8_t* GammaTable = nullptr;  ///< shared gamma table, may be null
    std::array<std::array<std::uint64_t, 256>, 3> DisplayCounts{};
    std::array<std::array<std::uint64_t, 65536>, 3> SourceCounts{};
    std::array<void*, 3> Planes{};             ///< destinations of the split-planes mode

protected:
    void Work() override;
};

using RecomputePool = WorkerPool<TVlaknoPrepoctu>;

}  // namespace nebulka
