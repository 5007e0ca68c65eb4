/*
 * Builds reduced copies of the display picture. BuildNavigatorPicture uses PlanNavigator to get
 * the scale and the averaging step, then averages the source into a temporary bitmap.
 * NavigatorFromAveraged then stretches that bitmap onto the planned size with StretchNearest.
 * ReduceByStep is a separate reduction with a choice of resampler. Both paths clear the fourth
 * byte of each pixel they produce.
 */
#include "core/view/Navigator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace nebulka {

void StretchNearest(const std::uint32_t* source, std::uint32_t sw, std::uint32_t sh, std::size_t sourceStride,
                    std::uint32_t* output, std::uint32_t ow, std::uint32_t oh, std::size_t outputStride) {
    if (!source || !output || sw == 0 || sh == 0 || ow == 0 || oh == 0) return;
    std::vector<std::uint32_t> columns(ow);
    // Column indices are computed once for all rows. The 64-bit product keeps x * sw from
    // overflowing. Example: sw 10 and ow 4 give columns 0, 2, 5, 7.
    for (std::uint32_t x = 0; x < ow; ++x) columns[x] = std::uint32_t(std::uint64_t(x) * sw / ow);
    for (std::uint32_t y = 0; y < oh; ++y) {
        const std::uint32_t* row = source + std::size_t(std::uint64_t(y) * sh / oh) * sourceStride;
        std::uint32_t* out = output + std::size_t(y) * outputStride;
        for (std::uint32_t x = 0; x < ow; ++x) out[x] = row[columns[x]];
    }
}

bool ReduceByStep(AveragingPool& averaging, SkippingPool* skipping, RedrawMethod method, const DisplayBitmap& source,
                  int step, DisplayBitmap& output) {
    step = std::clamp(step, 1, 255);
    const std::uint32_t w = source.Width() / std::uint32_t(step), h = source.Height() / std::uint32_t(step);
    if (!output.Resize(w, h)) return false;
    // A source smaller than the step gives an empty output, which still counts as success.
    if (w == 0 || h == 0) return true;
    if (method == RedrawMethod::SkipPixels && skipping)
        ResampleSkipping(*skipping, output.Bytes(), source.Bytes(), int(h), int(w), step, int(source.Width()));
    else
        ResampleAveraging(averaging, output.Bytes(), source.Bytes(), int(h), int(w), step, int(source.Width()),
                          source.Grey());
    // The resamplers leave the fourth byte alone; give it a defined value.
    for (std::size_t i = 0, n = std::size_t(w) * h; i < n; ++i) output.Pixels()[i] &= 0x00FFFFFFu;
    output.SetGrey(source.Grey());
    return true;
}

NavigatorPlan PlanNavigator(std::uint32_t sourceWidth, std::uint32_t sourceHeight, int boxWidth, int boxHeight) {
    NavigatorPlan plan;
    // The larger ratio makes the picture fit both ways. Example: 6000 x 4000 into 200 x 150 gives
    // f = max(30, 26.67) = 30, a 200 x 133 picture and step 30.
    const float f = std::max(float(sourceWidth) / float(boxWidth), float(sourceHeight) / float(boxHeight));
    plan.Width = std::uint32_t(float(sourceWidth) / f);
    plan.Height = std::uint32_t(float(sourceHeight) / f);
    // The step is the whole part of f taken modulo 256, so f = 300.5 gives 44. An f below 1 gives
    // 0, which becomes 1.
    plan.Step = int(std::uint8_t(std::uint64_t(f) & 0xFF));
    if (plan.Step == 0) plan.Step = 1;
    return plan;
}

bool NavigatorFromAveraged(const DisplayBitmap& averaged, const NavigatorPlan& plan, DisplayBitmap& navigator) {
    const std::uint32_t tw = averaged.Width(), th = averaged.Height(), nw = plan.Width, nh = plan.Height;
    if (!navigator.Resize(nw, nh)) {
        navigator.Clear();
        return false;
    }
    // Zero sizes leave the resized, empty navigator and report success.
    if (tw == 0 || th == 0 || nw == 0 || nh == 0) return true;
    StretchNearest(averaged.Pixels(), tw, th, tw, navigator.Pixels(), nw, nh, nw);
    for (std::size_t i = 0, count = std::size_t(nw) * nh; i < count; ++i) navigator.Pixels()[i] &= 0x00FFFFFFu;
    navigator.SetGrey(averaged.Grey());
    return true;
}

bool BuildNavigatorPicture(AveragingPool& averaging, const DisplayBitmap& source, int boxWidth, int boxHeight,
                           DisplayBitmap& navigator) {
    if (source.Empty() || boxWidth <= 0 || boxHeight <= 0) {
        navigator.Clear();
        return false;
    }
    const NavigatorPlan plan = PlanNavigator(source.Width(), source.Height(), boxWidth, boxHeight);
    const int n = plan.Step;
    DisplayBitmap reduced;
    const std::uint32_t tw = source.Width() / std::uint32_t(n), th = source.Height() / std::uint32_t(n);
    if (!reduced.Resize(tw, th)) {
        navigator.Clear();
        return false;
    }
    if (tw != 0 && th != 0)
        ResampleAveraging(averaging, reduced.Bytes(), source.Bytes(), int(th), int(tw), n, int(source.Width()),
                          source.Grey());
    // The grey flag is carried over so that NavigatorFromAveraged passes it on to the navigator.
    reduced.SetGrey(source.Grey());
    return NavigatorFromAveraged(reduced, plan, navigator);
}

}  // namespace nebulka
