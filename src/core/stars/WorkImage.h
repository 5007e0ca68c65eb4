#pragma once
// The frame as the star measurement reads it: one value per pixel in the
// samples' units (the mean of R, G and B for colour kinds, the mean of each
// 2 x 2 cell for mosaics), NaN for a blank sample. Read a row at a time, so
// nothing of the frame is copied.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/image/DataKind.h"

namespace nebulka::stars {

/// The median of `v` (the mean of the two middle values for an even count; 0 when empty).
inline double MedianOfValues(std::vector<double> v) {
    if (v.empty()) return 0;
    const std::size_t h = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(h), v.end());
    if (v.size() % 2) return v[h];
    const double hi = v[h];
    return (*std::max_element(v.begin(), v.begin() + std::ptrdiff_t(h)) + hi) * 0.5;
}

class TWorkImage {
public:
    using RowFn = void (*)(const TWorkImage& image, int y, int x0, int x1, float* out);

    int Width = 0;           ///< pixels of the measured picture
    int Height = 0;
    int Scale = 1;           ///< stored pixels per measured pixel (2 for mosaics)
    double KindMax = 0;      ///< the largest value the kind can hold; 0 when unbounded (floats)
    bool Valid = false;

    /// out[0 .. x1 - x0) := pixels x0 .. x1 - 1 of row y (all inside the picture).
    void Row(int y, int x0, int x1, float* out) const { Read(*this, y, x0, x1, out); }

    const void* Samples = nullptr;
    std::uint32_t StoredWidth = 0;
    RowFn Read = nullptr;
};

/// The picture of `width` x `height` samples of `dataKind`; `mosaic` (1..4)
/// asks for superpixels. Invalid for kinds without samples or an empty frame.
TWorkImage MakeWorkImage(TDataKind dataKind, std::uint32_t width, std::uint32_t height, const void* samples,
                         std::int32_t mosaic);

}  // namespace nebulka::stars
