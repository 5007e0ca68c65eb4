/*
 * Builds a TWorkImage view over a frame's samples and provides the row readers it points to.
 * MakeWorkImage checks the frame, picks a reader for the sample kind through DispatchDataKind, and
 * sets the measured size. TWorkImage::Row then calls that reader, which converts stored samples to
 * floats straight from Samples. Mosaic frames are read as half-size superpixels; other frames are
 * read pixel for pixel.
 */
#include "core/stars/WorkImage.h"

#include <limits>

#include "core/image/DataKindDispatch.h"

namespace nebulka::stars {

namespace {

template <class T, int Channels>
void ReadPlain(const TWorkImage& im, int y, int x0, int x1, float* out) {
    // Each stored row is StoredWidth * Channels samples long. The offset is computed in
    // std::size_t so that large frames cannot overflow int.
    const T* row = static_cast<const T*>(im.Samples) + std::size_t(y) * im.StoredWidth * Channels;
    if constexpr (Channels == 1) {
        for (int x = x0; x < x1; ++x) *out++ = float(row[x]);
    } else {
        for (int x = x0; x < x1; ++x) {
            // Colour kinds store interleaved samples, and the three at each pixel are averaged in
            // double.
            const T* p = row + std::size_t(x) * 3;
            *out++ = float((double(p[0]) + double(p[1]) + double(p[2])) * (1.0 / 3.0));
        }
    }
}

// A mosaic's 2 x 2 cells: the mean of the four sites (NaN when any is blank).
template <class T>
void ReadSuper(const TWorkImage& im, int y, int x0, int x1, float* out) {
    // Measured row y covers stored rows 2y and 2y + 1, and measured x covers stored columns 2x and
    // 2x + 1. For example, y = 3 reads stored rows 6 and 7.
    const T* a = static_cast<const T*>(im.Samples) + std::size_t(2 * y) * im.StoredWidth;
    const T* b = a + im.StoredWidth;
    for (int x = x0; x < x1; ++x) {
        const std::size_t i = std::size_t(2 * x);
        *out++ = float((double(a[i]) + double(a[i + 1]) + double(b[i]) + double(b[i + 1])) * 0.25);
    }
}

}  // namespace

TWorkImage MakeWorkImage(TDataKind dataKind, std::uint32_t width, std::uint32_t height, const void* samples,
                         std::int32_t mosaic) {
    TWorkImage im;
    // On rejection, im is returned with Valid false and Read null, so Row must not be called on
    // it.
    if (!samples || width == 0 || height == 0 || width > (1u << 30) || height > (1u << 30)) return im;
    im.Samples = samples;
    im.StoredWidth = width;
    DispatchDataKind(dataKind, [&](auto tag) {
        using T = typename decltype(tag)::Sample;
        constexpr int C = decltype(tag)::Channels;
        // Only integer kinds up to 32 bits get a KindMax; float kinds keep 0.
        if constexpr (std::numeric_limits<T>::is_integer && sizeof(T) <= 4)
            im.KindMax = double(std::numeric_limits<T>::max());
        // Superpixels need a single-channel kind, mosaic 1..4, and at least 2 x 2 samples. Halving
        // drops an odd last row or column, so 5 x 3 samples measure as 2 x 1.
        const bool super = C == 1 && mosaic >= 1 && mosaic <= 4 && width >= 2 && height >= 2;
        if (super) {
            im.Read = &ReadSuper<T>;
            im.Scale = 2;
            im.Width = int(width / 2);
            im.Height = int(height / 2);
        } else {
            im.Read = &ReadPlain<T, C>;
            im.Width = int(width);
            im.Height = int(height);
        }
        im.Valid = true;
    });
    return im;
}

}  // namespace nebulka::stars
