#pragma once
// The navigator picture and the reduced copies of the display picture.
#include <cstddef>
#include <cstdint>

#include "core/processing/DisplayBitmap.h"
#include "core/processing/Resamplers.h"

namespace nebulka {

/// Redraw method of reduced views (settings key "metoda_prekresleni").
enum class RedrawMethod : int {
    SystemNative = 0,   ///< the toolkit's plain stretch ("Nativní systémové" / "System native")
    SkipPixels = 1,     ///< skipping resampler ("Vynechej pixely" / "Skip pixels")
    AveragePixels = 2,  ///< averaging resampler ("Průměruj pixely" / "Average pixels"), the default
};

/// Plain stretch (nearest pixel) of a picture of 32-bit pixels onto another
/// size: output pixel (x, y) takes source pixel (x * sw / ow, y * sh / oh).
/// Strides in pixels. Nothing is done when a size is 0.
void StretchNearest(const std::uint32_t* source, std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                    std::size_t sourceStride, std::uint32_t* output, std::uint32_t outputWidth,
                    std::uint32_t outputHeight, std::size_t outputStride);

/// Reduces `source` by the integer step n (>= 1) with the chosen resampler
/// into `output`, sized (source width div n) x (source height div n). Method 0,
/// and skipping without a skipping pool, average. False when the output
/// memory is not available.
bool ReduceByStep(AveragingPool& averaging, SkippingPool* skipping, RedrawMethod method,
                  const DisplayBitmap& source, int step, DisplayBitmap& output);

/// The navigator picture: f = max(source width / box width, source height /
/// box height) in single precision; the picture is Trunc(width / f) x
/// Trunc(height / f); the source is first averaged by n = Trunc(f) modulo 256
/// (1 when that is 0), then stretched onto the picture. A source smaller than
/// the box gives a picture larger than the source. False (navigator cleared)
/// for an empty source or box, or when memory is not available.
bool BuildNavigatorPicture(AveragingPool& averaging, const DisplayBitmap& source, int boxWidth, int boxHeight,
                           DisplayBitmap& navigator);

/// The averaging step n and the size of the navigator picture of a
/// sourceWidth x sourceHeight picture for a box (as BuildNavigatorPicture).
struct NavigatorPlan {
    int Step = 1;
    std::uint32_t Width = 0, Height = 0;
};
NavigatorPlan PlanNavigator(std::uint32_t sourceWidth, std::uint32_t sourceHeight, int boxWidth, int boxHeight);

/// The navigator picture from the source already averaged by plan.Step
/// (BuildNavigatorPicture's second half). False (navigator cleared) when memory is not available.
bool NavigatorFromAveraged(const DisplayBitmap& averaged, const NavigatorPlan& plan, DisplayBitmap& navigator);

}  // namespace nebulka
