#pragma once
#include <algorithm>
#include <cstdint>

namespace nebulka {

/// After a load: a small image is shown enlarged. The zoom rises in steps of
/// 5 % while the smaller side at that zoom is at most 100 pixels (there is no
/// upper bound: a 40 x 30 image at 100 % ends at 340 %).
inline int RaiseZoomForSmallImage(int zoomPercent, std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return zoomPercent;
    const double side = std::min(width, height);
    while (static_cast<long long>(side * zoomPercent * 0.01) <= 100) zoomPercent += 5;
    return zoomPercent;
}

}  // namespace nebulka
