/*
 * Builds per-axis Lanczos-3 tap tables and runs a separable two-pass resample on the recompute
 * pool. The horizontal pass writes an intermediate picture of outputWidth x sourceHeight, which
 * the vertical pass turns into the output. Axis holds the normalised float weights and the
 * central-lobe range each output value is clamped to. TapsOf exposes these as raw pointers, so the
 * Axis objects must outlive both passes. All scratch is allocated before any worker starts, and
 * each worker uses its own slice, selected by its part number.
 */
#include "core/processing/Lanczos.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

#include "core/processing/DisplayBitmap.h"
#include "core/processing/LanczosKernels.h"
#include "core/processing/ParallelJob.h"

namespace nebulka {

namespace {

constexpr double kLobes = 3.0;

// Computes sinc(x) * sinc(x / 3) as 3 sin(pi x) sin(pi x / 3) / (pi x)^2. It is 1 at 0, negative
// between 1 and 2, and 0 from 3 on.
double LanczosKernel(double x) {
    x = std::fabs(x);
    if (x < 1e-9) return 1.0;
    if (x >= kLobes) return 0.0;
    const double px = std::numbers::pi * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// Taps of one axis: for output index i, Count[i] weights starting at source
// index First[i] (Weights[i * Stride ...]), and the central-lobe taps
// [LobeFirst[i], LobeEnd[i]) whose range bounds the result.
struct Axis {
    std::vector<int> First, Count, LobeFirst, LobeEnd;
    std::vector<float> Weights;
    int Stride = 0;

    Axis(std::uint32_t sourceSize, std::uint32_t outputSize) {
        // When reducing, the kernel is stretched by the scale: 4000 to 1000 pixels gives scale 4
        // and a support of 12 source pixels on each side.
        const double scale = double(sourceSize) / double(outputSize);
        const double filterScale = std::max(scale, 1.0);
        const double support = kLobes * filterScale;
        // Room for every tap of a window 2 * support wide, plus slack for rounding at its ends; a
        // support of 12 gives 26.
        Stride = int(std::ceil(2.0 * support)) + 2;
        First.resize(outputSize);
        Count.resize(outputSize);
        LobeFirst.resize(outputSize);
        LobeEnd.resize(outputSize);
        Weights.assign(std::size_t(outputSize) * std::size_t(Stride), 0.0f);
        const int last = int(sourceSize) - 1;
        std::vector<double> w(static_cast<std::size_t>(Stride));
        for (std::uint32_t i = 0; i < outputSize; ++i) {
            // Pixel centres are aligned rather than edges; at scale 4, output 0 centres on source
            // 1.5.
            const double centre = (double(i) + 0.5) * scale - 0.5;
            // Taps beyond the picture's edges are dropped, and the weights are renormalised below.
            const int lo = std::max(0, int(std::ceil(centre - support)));
            const int hi = std::min(last, int(std::floor(centre + support)));
            double sum = 0.0;
            int n = 0;
            for (int j = lo; j <= hi && n < Stride; ++j, ++n) {
                w[std::size_t(n)] = LanczosKernel((double(j) - centre) / filterScale);
                sum += w[std::size_t(n)];
            }
            First[i] = lo;
            Count[i] = n;
            // Dividing by the sum keeps a constant row constant even where edge taps were dropped;
            // a zero sum gives all-zero weights.
            for (int k = 0; k < n; ++k)
                Weights[std::size_t(i) * std::size_t(Stride) + std::size_t(k)] = float(sum != 0.0 ? w[std::size_t(k)] / sum : 0.0);
            // Central lobe: |j - centre| < filterScale; at least the nearest pixel.
            int lf = std::max(lo, int(std::floor(centre - filterScale)) + 1);
            // LobeEnd is exclusive. At scale 1 the centre is a whole pixel i, so the lobe is just
            // [i, i + 1).
            int le = std::min(hi, int(std::ceil(centre + filterScale)) - 1) + 1;
            // When no tap lies strictly inside the central lobe, the nearest source pixel bounds
            // the result, so the range is never empty.
            if (lf >= le) {
                lf = std::clamp(int(std::lround(centre)), 0, last);
                le = lf + 1;
            }
            LobeFirst[i] = lf;
            LobeEnd[i] = le;
        }
    }
};

LanczosTaps TapsOf(const Axis& ax) {
    LanczosTaps t;
    t.First = ax.First.data();
    t.Count = ax.Count.data();
    t.LobeFirst = ax.LobeFirst.data();
    t.LobeEnd = ax.LobeEnd.data();
    t.Weights = ax.Weights.data();
    t.Stride = ax.Stride;
    return t;
}

// The two passes with the given pass functions; strides in bytes. `grey`:
// one byte a pixel in the intermediate picture.
bool Resample(RecomputePool& pool, const std::uint8_t* src, std::uint32_t sourceWidth, std::uint32_t sourceHeight,
              std::size_t sourceStrideBytes, std::uint8_t* dst, std::uint32_t outputWidth, std::uint32_t outputHeight,
              std::size_t outputStrideBytes, bool grey, LanczosHorizontalFn across, LanczosVerticalFn down) {
    // A null pointer or any zero size returns false before anything is allocated or written.
    if (!src || !dst || sourceWidth == 0 || sourceHeight == 0 || outputWidth == 0 || outputHeight == 0) return false;
    const Axis horizontalAxis(sourceWidth, outputWidth);
    const Axis verticalAxis(sourceHeight, outputHeight);
    const LanczosTaps horizontal = TapsOf(horizontalAxis), vertical = TapsOf(verticalAxis);
    // The intermediate picture (outputWidth x sourceHeight): four bytes a
    // pixel, or one of a grey picture (a quarter of the work and memory).
    const std::size_t rowBytes = std::size_t(outputWidth) * (grey ? 1 : 4);
    // One scratch slice per pool part, so concurrent workers never share a buffer.
    const int parts = pool.Count();
    const std::size_t sideBytes = LanczosSideBytes(sourceWidth);
    // Every worker's scratch is had before the workers start.
    std::unique_ptr<std::uint8_t[]> tmp(new (std::nothrow) std::uint8_t[rowBytes * sourceHeight]);
    std::unique_ptr<std::uint8_t[]> sides(new (std::nothrow) std::uint8_t[sideBytes * std::size_t(parts)]);
    std::unique_ptr<float[]> acc(new (std::nothrow) float[rowBytes * std::size_t(parts)]);
    std::unique_ptr<std::uint8_t[]> bounds(new (std::nothrow) std::uint8_t[2 * rowBytes * std::size_t(parts)]);
    // Any failed allocation returns false with dst untouched.
    if (!tmp || !sides || !acc || !bounds) return false;
    // Source rows are split among the parts. The vertical pass reads intermediate rows from every
    // part, so it needs this pass finished first.
    RunOnPool(pool, [&](int part, int count) {
        const PartRange r = SplitRange(sourceHeight, part, count);
        across(horizontal, src, sourceStrideBytes, sourceWidth, tmp.get(), outputWidth, r.Begin, r.End,
               sides.get() + sideBytes * std::size_t(part));
    });
    // Output rows are split among the parts. acc holds one row of floats; lo and hi are adjacent
    // one-row byte slices of bounds.
    RunOnPool(pool, [&](int part, int count) {
        const PartRange r = SplitRange(outputHeight, part, count);
        std::uint8_t* lo = bounds.get() + 2 * rowBytes * std::size_t(part);
        down(vertical, tmp.get(), outputWidth, dst, outputStrideBytes, r.Begin, r.End,
             acc.get() + rowBytes * std::size_t(part), lo, lo + rowBytes);
    });
    return true;
}

}  // namespace

bool LanczosResize(RecomputePool& pool, const std::uint32_t* source, std::uint32_t sourceWidth,
                   std::uint32_t sourceHeight, std::size_t sourceStride, std::uint32_t* output,
                   std::uint32_t outputWidth, std::uint32_t outputHeight, std::size_t outputStride, bool grey,
                   const LanczosKernelSet* kernels) {
    // A null kernel set selects the fastest build for this processor.
    const LanczosKernelSet& set = kernels ? *kernels : SelectedLanczosKernels();
    // Strides of the 32-bit form are given in pixels and converted here to bytes at four a pixel.
    return Resample(pool, reinterpret_cast<const std::uint8_t*>(source), sourceWidth, sourceHeight, sourceStride * 4,
                    reinterpret_cast<std::uint8_t*>(output), outputWidth, outputHeight, outputStride * 4, grey,
                    grey ? set.HorizontalGrey : set.HorizontalColour, grey ? set.VerticalGrey : set.VerticalColour);
}

bool LanczosResizeGrey(RecomputePool& pool, const std::uint8_t* source, std::uint32_t sourceWidth,
                       std::uint32_t sourceHeight, std::size_t sourceStride, std::uint8_t* output,
                       std::uint32_t outputWidth, std::uint32_t outputHeight, std::size_t outputStride,
                       const LanczosKernelSet* kernels) {
    const LanczosKernelSet& set = kernels ? *kernels : SelectedLanczosKernels();
    return Resample(pool, source, sourceWidth, sourceHeight, sourceStride, output, outputWidth, outputHeight,
                    outputStride, true, set.HorizontalGreyPlane, set.VerticalGreyPlane);
}

bool LanczosResize(RecomputePool& pool, const DisplayBitmap& source, DisplayBitmap& output, std::uint32_t outputWidth,
                   std::uint32_t outputHeight) {
    if (!output.Resize(outputWidth, outputHeight)) return false;
    // The width is passed as the stride of both pictures, so their rows are read as packed.
    const bool done = LanczosResize(pool, source.Pixels(), source.Width(), source.Height(), source.Width(),
                                    output.Pixels(), outputWidth, outputHeight, outputWidth, source.Grey());
    // Not done with every size given: the scratch memory was missing.
    if (!done && !source.Empty() && outputWidth != 0 && outputHeight != 0) return false;
    // The same weights for every channel keep a grey picture grey.
    output.SetGrey(source.Grey());
    // This is also reached when nothing was resampled because the source was empty or a size was
    // zero; the resized output is then the result.
    return true;
}

bool LanczosResize(RecomputePool& pool, const GreyBitmap& source, GreyBitmap& output, std::uint32_t outputWidth,
                   std::uint32_t outputHeight) {
    // Unlike the DisplayBitmap form, zero sizes give false here, because LanczosResizeGrey's
    // result is returned directly. Strides come from BytesPerLine.
    return output.Resize(outputWidth, outputHeight) &&
           LanczosResizeGrey(pool, source.Bytes(), source.Width(), source.Height(), source.BytesPerLine(),
                             output.Bytes(), outputWidth, outputHeight, output.BytesPerLine());
}

}  // namespace nebulka
