#pragma once
// Smooth reductions of a display picture: averaging by an integer step, then
// Lanczos-3 for the rest of the factor.
#include <cstdint>

#include "core/processing/Recompute.h"
#include "core/processing/Resamplers.h"

namespace nebulka {

/// Milliseconds spent in the two stages of a smooth reduction.
struct ReduceTimings {
    double AverageMs = 0, LanczosMs = 0;
};

/// Height of a picture of sourceWidth x sourceHeight reduced to `width`
/// pixels wide, aspect kept (rounded, at least 1).
std::uint32_t HeightAtWidth(std::uint32_t sourceWidth, std::uint32_t sourceHeight, std::uint32_t width);

/// The integer averaging step of a smooth reduction from source to target
/// size: min(255, source width / width, source height / height). Below 2 no
/// averaging is done.
std::uint32_t AveragingStep(std::uint32_t sourceWidth, std::uint32_t sourceHeight, std::uint32_t width,
                            std::uint32_t height);

/// Smooth resampling of `source` to width x height for the view: when the
/// picture shrinks by 2 or more in both directions it is first averaged by the
/// integer factor min(source width / width, source height / height) (the
/// averaging resampler), then Lanczos-3 does the remaining factor. Several
/// times faster than Lanczos over the whole picture for large reductions and
/// visually the same. False when memory is not available or a size is 0.
bool SmoothResize(RecomputePool& recompute, AveragingPool& averaging, const DisplayBitmap& source,
                  std::uint32_t width, std::uint32_t height, DisplayBitmap& output, ReduceTimings* timings = nullptr);

/// Reduces (or enlarges) `source` to `width` pixels wide, keeping the aspect
/// ratio (height rounded, at least 1): first the averaging resampler by the
/// integer step width div target width when that is 2 or more, then Lanczos-3
/// for the remaining factor. A width of 0 or equal to the source copies it.
bool ResizeToWidth(RecomputePool& recompute, AveragingPool& averaging, const DisplayBitmap& source,
                   std::uint32_t width, DisplayBitmap& output, ReduceTimings* timings = nullptr);

}  // namespace nebulka
