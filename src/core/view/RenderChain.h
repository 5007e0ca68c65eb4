#pragma once
// The display chain of the program as one call, for headless rendering
// (nebulka-cli render) and benchmarks: histogram pass, automatic or given
// limits, recompute, reduction to a width.
#include <cstdint>

#include "processing/Recompute.h"
#include "processing/Resamplers.h"

namespace nebulka {

struct RenderOptions {
    bool AutoStretch = true;     ///< automatic percentile stretch; otherwise Lower/Upper
    double Lower = 0.0;          ///< limits in units of the image's range class (whole numbers)
    double Upper = 0.0;
    double PercentMin = 0.0;     ///< automatic stretch percentiles (as the program's fields)
    double PercentMax = 99.9;
    double Gamma = 0.0;          ///< 0 = gamma off, else the gamma value (0.1..9.9)
    bool Inverted = false;
    std::uint32_t Width = 0;     ///< output width in pixels; 0 = the image's own size
    RecomputeOptions Mosaic;     ///< debayering of a mosaic image (pattern 0 = none)
    bool Superpixel = false;     ///< reduce to the half-size superpixel picture before resizing
};

/// Milliseconds spent in each stage of the last RenderImage.
struct RenderTimings {
    double HistogramMs = 0, RecomputeMs = 0, AverageMs = 0, LanczosMs = 0;
};

/// Smooth resampling of `source` to width x height for the view: when the
/// picture shrinks by 2 or more in both directions it is first averaged by the
/// integer factor min(source width / width, source height / height) (the
/// averaging resampler), then Lanczos-3 does the remaining factor. Several
/// times faster than Lanczos over the whole picture for large reductions and
/// visually the same. False when memory is not available or a size is 0.
bool SmoothResize(RecomputePool& recompute, AveragingPool& averaging, const DisplayBitmap& source,
                  std::uint32_t width, std::uint32_t height, DisplayBitmap& output, RenderTimings* timings = nullptr);

/// Reduces (or enlarges) `source` to `width` pixels wide, keeping the aspect
/// ratio (height rounded, at least 1): first the averaging resampler by the
/// integer step width div target width when that is 2 or more, then Lanczos-3
/// for the remaining factor. A width of 0 or equal to the source copies it.
bool ResizeToWidth(RecomputePool& recompute, AveragingPool& averaging, const DisplayBitmap& source,
                   std::uint32_t width, DisplayBitmap& output, RenderTimings* timings = nullptr);

/// Runs the chain on a loaded image into `output`. The stretch state (with
/// the limits the automatic stretch chose) and the histograms are left in
/// `stretch` and `hist` for the caller to report. False for an image without
/// samples or when memory is not available.
bool RenderImage(RecomputePool& recompute, AveragingPool& averaging, const LoadedImage& image,
                 const RenderOptions& options, StretchState& stretch, HistogramState& hist, DisplayBitmap& output,
                 RenderTimings* timings = nullptr);

}  // namespace nebulka
