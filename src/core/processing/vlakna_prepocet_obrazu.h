#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "core/image/DataKind.h"
#include "core/platform/WorkerPool.h"
#include "core/processing/Debayer.h"
#include "core/processing/WideKernels.h"

namespace nebulka {

class TVlaknoPrepoctu;

/// Debayering of one display-mode slice (mosaic images of kinds 0, 2, 3, 5).
/// Called once per worker run instead of the plain mapping when the job's
/// mosaic pattern is not 0 (the private counts are already cleared); it must
/// write the slice's display pixels at the target's Output and count both
/// histograms, reading the job's display mapping.
/// SampleMapping.h holds the per-sample rules to reuse.
using DebayerSliceFn = void (*)(TVlaknoPrepoctu& worker);

/// A job of any kind run on the recompute threads (see RunOnPool in
/// processing/ParallelJob.h): called once per worker with its 0-based part.
using PoolJobFn = void (*)(void* context, int part, int parts);

/// What a recompute worker does in one run.
enum class RecomputeMode : std::uint8_t {
    Display,        ///< maps every sample to its display pixel and counts both histograms
    HistogramOnly,  ///< counts the source bins
    SplitPlanes,    ///< copies the samples into the planes of the target
    LevelsOnly,     ///< finds the smallest and largest finite sample
    PoolJob,        ///< runs the job of RecomputeJob::Job (see RunOnPool)
};

/// The samples a run reads.
struct RecomputeImage {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    const void* Samples = nullptr;
    TDataKind Kind = dkU8FitsShifted;
    /// Kinds 12 and 14: normalisation of a sample into the wide range; kinds 7,
    /// 8 and 9: the same for the source bins only (see SampleLevels).
    double LevelsOffset = 0.0;
    double LevelsFactor = 1.0;
};

/// The mapping of samples to display bytes.
struct DisplayMapping {
    std::uint64_t LowerLimit = 0;
    std::uint64_t UpperLimit = 1;
    float Scale = 1.0f;
    bool Inverted = false;
    const std::uint16_t* GammaTable = nullptr;  ///< shared 65536-entry gamma table; null when gamma is off
    /// A colour picture whose channels are stretched separately: the limits,
    /// scale and gamma (or midtones) table of each channel R, G, B, used
    /// instead of the fields above for the colour kinds and debayered
    /// mosaics. False: all three channels use the fields above (and Lut).
    bool ChannelsSeparate = false;
    std::array<std::uint64_t, 3> ChannelLower{};
    std::array<std::uint64_t, 3> ChannelUpper{};
    std::array<float, 3> ChannelScale{};
    std::array<const std::uint16_t*, 3> ChannelGamma{};
};

/// Where a display run writes, and what it counts; the planes of a split.
struct DisplayTarget {
    std::uint8_t* Output = nullptr;  ///< display pixel of FirstPixel (4 bytes per pixel, B,G,R,X)
    std::int32_t MosaicPattern = 0;  ///< 0 none, 1 RGGB, 2 GRBG, 3 GBRG, 4 BGGR
    DebayerSliceFn DebayerSlice = nullptr;  ///< null: mosaic images are shown as plain mono
    /// A 16-bit mosaic being debayered: where the slice's superpixel rows go
    /// (the superpixel pixel of the slice's first row pair, 4 bytes per
    /// pixel), null for none; SuperpixelStride = bytes per row.
    std::uint8_t* SuperpixelOutput = nullptr;
    std::size_t SuperpixelStride = 0;
    /// False: leave the source counts alone, not even cleared (the caller
    /// already holds the source histogram of this image, which the mapping
    /// would only count again). Kinds of at most 16 bits then count nothing
    /// at all: their display counts follow from the source histogram and the
    /// Lut, which the caller does.
    bool CountSource = true;
    std::array<void*, 3> Planes{};  ///< destinations of the split-planes mode (R, G, B)
};

/// A job of any kind, called once per worker with its 0-based part.
struct PoolJob {
    PoolJobFn Run = nullptr;
    void* Context = nullptr;
    int Parts = 1;
};

/// The parameters of one run of a worker, written by the main thread before
/// the pool runs: the worker handles pixels [FirstPixel, EndPixel) in `Mode`.
struct RecomputeJob {
    RecomputeMode Mode = RecomputeMode::Display;
    std::uint64_t FirstPixel = 0;
    std::uint64_t EndPixel = 0;
    RecomputeImage Image;
    DisplayMapping Mapping;
    DisplayTarget Target;
    PoolJob Job;
};

/// A recompute worker. The main thread writes the job's parameters, then
/// runs the pool (WorkerPool::Run); the worker leaves its results in the
/// counts and levels below.
class TVlaknoPrepoctu : public PoolWorker {
public:
    TVlaknoPrepoctu(int index, std::string doneEventName, std::shared_ptr<ManualResetEvent> start)
        : PoolWorker(index, std::move(doneEventName), std::move(start)) {}

    RecomputeJob Params;

    // Results of a run.
    std::array<std::array<std::uint64_t, 256>, 3> DisplayCounts{};
    std::array<std::array<std::uint64_t, 65536>, 3> SourceCounts{};
    double LevelMin = 0.0;         ///< output of the levels mode
    double LevelMax = 0.0;         ///< output of the levels mode
    std::uint64_t LevelCount = 0;  ///< finite samples seen by the levels mode

    /// Display byte per sample value for the kinds whose samples have at most
    /// 16 bits, built at the start of each display run (the debayering may use
    /// it); for the wide kinds the byte per ClampToWord(t >> 16) value, then
    /// the bytes of white, black and blank samples. (With separate channels
    /// a colour picture uses ChannelLut instead.)
    std::array<std::uint8_t, 65536 + 3> Lut{};
    /// The display table of each channel for a debayered mosaic (R, G, B),
    /// indexed by the channel value like Lut; every run starts with all three
    /// at Lut (one stretch for all channels), and a caller may point them at
    /// tables of its own after filling the worker.
    ChannelTables DebayerTables{Lut.data(), Lut.data(), Lut.data()};

    /// The tables of the channels R, G, B while the channels are separate (built
    /// like Lut). Recompute builds those of a debayered mosaic in the first
    /// worker's, and points every worker's DebayerTables at them.
    std::array<std::array<std::uint8_t, 65536 + 3>, 3> ChannelLut{};
    /// The display table of channel c (0 R, 1 G, 2 B): Lut, or with
    /// separate channels the channel's own.
    const std::uint8_t* TableOf(int c) const {
        return Params.Mapping.ChannelsSeparate ? ChannelLut[std::size_t(c)].data() : Lut.data();
    }
    std::uint8_t* TableOf(int c) { return const_cast<std::uint8_t*>(std::as_const(*this).TableOf(c)); }

    /// 32-bit counters of the float loops, folded into the counts above after
    /// each call (all zero between runs).
    KernelCounts Scratch{};

    /// The display mapping in pieces, for a recompute straight into a reduced
    /// picture (RecomputeReduced), called from a job on this worker's thread:
    /// PrepareDisplay clears the display counts and builds the table from the
    /// job's display mapping; MapDisplayPixels then writes pixels
    /// [first, first + count) to `out` exactly as a display run does. The wide kinds count their display bytes; the kinds of at most 16
    /// bits count nothing (their counts follow from the source histogram).
    /// No mosaic: samples are mapped as they are.
    void PrepareDisplay();
    /// The histogram pass in pieces, for a pass fused with reading the
    /// samples (ReadAndCountSource), called from a job on this worker's
    /// thread with Samples and Kind set: BeginSourceCount clears the source
    /// counts (false, nothing done, for a kind of more than 16 bits);
    /// CountSourcePixels counts pixels [first, first + count) as the
    /// histogram pass does; EndSourceCount leaves the counts as the pass
    /// leaves them (a monochrome image's in the R array).
    bool BeginSourceCount();
    void CountSourcePixels(std::uint64_t first, std::uint64_t count);
    void EndSourceCount();
    void MapDisplayPixels(std::uint64_t first, std::uint64_t count, std::uint32_t* out);

protected:
    void Work() override;
};

using RecomputePool = WorkerPool<TVlaknoPrepoctu>;

}  // namespace nebulka
