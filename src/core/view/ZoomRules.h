#pragma once
#include <algorithm>
#include <array>
#include <cmath>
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

/// The enlargements offered above 100 % (zoom menu and Ctrl + wheel).
inline constexpr std::array<int, 4> kEnlargedZooms = {200, 400, 800, 1600};

/// Ctrl + wheel down (zoom out). Above 100 %: to the next smaller of 100 %
/// and the enlargements. At 100 % and below: from a multiple of 5 subtract 5,
/// otherwise round down to a multiple of 5. A step that would make the
/// smaller image side 100 view pixels or less is undone. Nothing happens at
/// 4 % and below.
inline int WheelZoomOut(int zoom, std::uint32_t width, std::uint32_t height) {
    if (zoom <= 4) return zoom;
    const double side = std::min(width, height);
    if (zoom > 100) {
        int smaller = 100;
        for (int z : kEnlargedZooms)
            if (z < zoom) smaller = z;
        return static_cast<long long>(side * smaller * 0.01) < 101 ? zoom : smaller;
    }
    zoom = zoom % 5 == 0 ? zoom - 5 : zoom / 5 * 5;
    if (static_cast<long long>(side * zoom * 0.01) < 101) zoom = zoom < 5 ? 5 : zoom + 5;
    return std::max(zoom, 1);
}

/// Ctrl + wheel up (zoom in): below 100 % to the next multiple of 5 (at most
/// 100 %); from 100 % on to the next enlargement; nothing happens at the
/// largest one and above.
inline int WheelZoomIn(int zoom) {
    if (zoom >= 100) {
        for (int z : kEnlargedZooms)
            if (z > zoom) return z;
        return zoom;
    }
    return std::min(100, zoom % 5 == 0 ? zoom + 5 : zoom / 5 * 5 + 5);
}

/// Zoom chosen from the menu: raised while the smaller side would be at most
/// 100 view pixels (when an image is loaded).
inline int MenuZoom(int tag, std::uint32_t width, std::uint32_t height) {
    return RaiseZoomForSmallImage(tag, width, height);
}

/// Zoom shown while the image is scaled to the window.
inline int FittedZoom(int clientWidth, int clientHeight, std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return 100;
    const double f = std::min(double(clientWidth) / width, double(clientHeight) / height);
    return static_cast<int>(std::nearbyint(f * 100.0));
}

}  // namespace nebulka
