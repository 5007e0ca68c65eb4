/*
 * Fits a display bitmap to a target size in two stages: an integer block average shrinks it by a
 * whole factor into a temporary bitmap, and Lanczos then reaches the exact size. `ResizeToWidth`
 * derives the height from the width with `HeightAtWidth` and hands over to `SmoothResize`, which
 * picks the factor with `AveragingStep`. A target width of 0, or the source width, gives a plain
 * copy instead. When a `ReduceTimings` is passed, the time spent in each stage is written into it.
 */
#include "core/view/Reduction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/platform/System.h"
#include "core/processing/Lanczos.h"

namespace nebulka {

namespace {
// Milliseconds elapsed since `t0`, a microsecond reading of `MonotonicUs`.
double Since(std::int64_t t0) { return double(MonotonicUs() - t0) / 1000.0; }
}  // namespace

// Example: 6000 x 4000 at width 1500 gives 4000 * 1500 / 6000 = 1000. A very flat picture, 10000 x
// 10 at width 50, rounds 0.05 to 0 and is lifted to 1.
std::uint32_t HeightAtWidth(std::uint32_t sourceWidth, std::uint32_t sourceHeight, std::uint32_t width) {
    return std::max<std::uint32_t>(
        1, std::uint32_t(std::llround(double(sourceHeight) * double(width) / double(sourceWidth))));
}

std::uint32_t AveragingStep(std::uint32_t sourceWidth, std::uint32_t sourceHeight, std::uint32_t width,
                            std::uint32_t height) {
    // Example: 6000 x 4000 to 1500 x 1000 gives min(255, 4, 4) = 4, and to 1600 x 1066 gives
    // min(255, 3, 3) = 3. An enlargement gives 0, so no averaging is done.
    return std::min<std::uint32_t>({255, sourceWidth / width, sourceHeight / height});
}

bool SmoothResize(RecomputePool& recompute, AveragingPool& averaging, const DisplayBitmap& source,
                  std::uint32_t width, std::uint32_t height, DisplayBitmap& output, ReduceTimings* timings) {
    if (source.Empty() || width == 0 || height == 0) return false;
    const std::uint32_t step = AveragingStep(source.Width(), source.Height(), width, height);
    const DisplayBitmap* from = &source;
    DisplayBitmap averaged;
    std::int64_t t0 = MonotonicUs();
    // The averaged size is rounded down, so the last `Width() % step` columns and `Height() %
    // step` rows of the source are not averaged. Example: 6001 / 4 = 1500.
    if (step >= 2) {
        const std::uint32_t aw = source.Width() / step, ah = source.Height() / step;
        if (!averaged.Resize(aw, ah)) return false;
        ResampleAveraging(averaging, averaged.Bytes(), source.Bytes(), int(ah), int(aw), int(step),
                          int(source.Width()), source.Grey());
        averaged.SetGrey(source.Grey());
        from = &averaged;
    }
    // This is measured even when no averaging was done, and is then close to 0.
    if (timings) timings->AverageMs = Since(t0);
    t0 = MonotonicUs();
    // `from` may point at `averaged`, a local that lives until the return, so the Lanczos pass
    // reads valid data.
    const bool ok = LanczosResize(recompute, *from, output, width, height);
    if (timings) timings->LanczosMs = Since(t0);
    return ok;
}

bool ResizeToWidth(RecomputePool& recompute, AveragingPool& averaging, const DisplayBitmap& source,
                   std::uint32_t width, DisplayBitmap& output, ReduceTimings* timings) {
    if (source.Empty()) return false;
    // The copy path writes no timings. It copies `BytesPerLine() * Height()` bytes into `output`,
    // which has first been resized to the source size.
    if (width == 0 || width == source.Width()) {
        if (!output.Resize(source.Width(), source.Height())) return false;
        std::memcpy(output.Bytes(), source.Bytes(), source.BytesPerLine() * source.Height());
        output.SetGrey(source.Grey());  // a copy of a grey picture is as grey (one-channel JPEG)
        return true;
    }
    const std::uint32_t height = HeightAtWidth(source.Width(), source.Height(), width);
    return SmoothResize(recompute, averaging, source, width, height, output, timings);
}

}  // namespace nebulka
