/*
 * Runs the whole display chain on a loaded image. It moves gamma, inversion and percentiles from
 * `RenderOptions` into the stretch state and sets limits, either automatically or from the given
 * Lower/Upper positions. It then recomputes the display bitmap, optionally halves it into a
 * superpixel picture, and finally resizes it to the requested width. `SmoothResize` and
 * `ResizeToWidth` here follow the same averaging-then-Lanczos scheme with the same step and height
 * rules, recording into `RenderTimings`. Each stage's duration goes into the caller's timings, or
 * into a local struct when none is given.
 */
#include "view/RenderChain.h"

#include "processing/DebayerWorker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/System.h"
#include "processing/Lanczos.h"

namespace nebulka {

namespace {
double Since(std::int64_t t0) { return double(MonotonicUs() - t0) / 1000.0; }
}  // namespace

bool SmoothResize(RecomputePool& recompute, AveragingPool& averaging, const DisplayBitmap& source,
                  std::uint32_t width, std::uint32_t height, DisplayBitmap& output, RenderTimings* timings) {
    if (source.Empty() || width == 0 || height == 0) return false;
    // Example: 6000 x 4000 to 1500 x 1000 gives a step of 4; any enlargement gives 0, so the
    // picture goes straight to Lanczos.
    const std::uint32_t step = std::min<std::uint32_t>({255, source.Width() / width, source.Height() / height});
    const DisplayBitmap* from = &source;
    DisplayBitmap averaged;
    std::int64_t t0 = MonotonicUs();
    if (step >= 2) {
        const std::uint32_t aw = source.Width() / step, ah = source.Height() / step;
        if (!averaged.Resize(aw, ah)) return false;
        ResampleAveraging(averaging, averaged.Bytes(), source.Bytes(), int(ah), int(aw), int(step),
                          int(source.Width()));
        from = &averaged;
    }
    if (timings) timings->AverageMs = Since(t0);
    t0 = MonotonicUs();
    const bool ok = LanczosResize(recompute, *from, output, width, height);
    if (timings) timings->LanczosMs = Since(t0);
    return ok;
}

bool ResizeToWidth(RecomputePool& recompute, AveragingPool& averaging, const DisplayBitmap& source,
                   std::uint32_t width, DisplayBitmap& output, RenderTimings* timings) {
    if (source.Empty()) return false;
    if (width == 0 || width == source.Width()) {
        if (!output.Resize(source.Width(), source.Height())) return false;
        std::memcpy(output.Bytes(), source.Bytes(), source.BytesPerLine() * source.Height());
        return true;
    }
    // Height keeps the aspect ratio, rounded and at least 1. Example: 6000 x 4000 at width 1500
    // gives 1000.
    const std::uint32_t height = std::max<std::uint32_t>(
        1, std::uint32_t(std::llround(double(source.Height()) * double(width) / double(source.Width()))));
    return SmoothResize(recompute, averaging, source, width, height, output, timings);
}

bool RenderImage(RecomputePool& recompute, AveragingPool& averaging, const LoadedImage& image,
                 const RenderOptions& options, StretchState& stretch, HistogramState& hist, DisplayBitmap& output,
                 RenderTimings* timings) {
    RenderTimings local;
    // `t` refers to a local when the caller passed null, so the stages below can write their times
    // without checks.
    RenderTimings& t = timings ? *timings : local;
    hist.NewImage();
    // A positive Gamma switches gamma on with that value. Zero or a negative value switches it
    // off, with 2.2 passed as the stored value.
    SetGamma(stretch, options.Gamma > 0.0, options.Gamma > 0.0 ? options.Gamma : 2.2);
    stretch.Inverted = options.Inverted;
    stretch.PercentMin = options.PercentMin;
    stretch.PercentMax = options.PercentMax;
    std::int64_t t0 = MonotonicUs();
    // In the automatic branch `AutoStretch` computes the histogram and the limits. The manual
    // branch computes the histogram itself, starts from the full scale of the image's range class,
    // and places Upper and then Lower. `KeepLowerBelowUpper` runs last, after both positions are
    // set.
    if (options.AutoStretch) {
        stretch.Mode = StretchMode::Automatic;
        if (!AutoStretch(recompute, image, stretch, hist)) return false;
    } else {
        if (!ComputeSourceHistogram(recompute, image, hist)) return false;
        SetLimitToFullScale(stretch.Limits, image.RangeClass);
        SetUpperPosition(stretch.Limits, options.Upper);
        SetLowerPosition(stretch.Limits, options.Lower);
        KeepLowerBelowUpper(stretch.Limits);
    }
    // HistogramMs covers choosing the limits as well as the histogram pass.
    t.HistogramMs = Since(t0);
    DisplayBitmap display;
    t0 = MonotonicUs();
    if (!Recompute(recompute, image, stretch, hist, display, nullptr, options.Mosaic)) return false;
    t.RecomputeMs = Since(t0);
    DisplayBitmap half;
    // With Superpixel set, the chain fails when the half-size picture cannot be made or comes out
    // empty.
    if (options.Superpixel && (!UpdateSuperpixelBitmap(display, true, half) || half.Empty())) return false;
    DisplayBitmap& picture = options.Superpixel ? half : display;
    // On this path AverageMs and LanczosMs are not written, so a caller's struct keeps whatever it
    // held for them.
    if (options.Width == 0 || options.Width == picture.Width()) {
        output = std::move(picture);  // the picture at its own size: handed over, not copied
        return true;
    }
    // `&t` is passed so that the averaging and Lanczos times land in the same timings as the
    // earlier stages.
    return ResizeToWidth(recompute, averaging, picture, options.Width, output, &t);
}

}  // namespace nebulka
