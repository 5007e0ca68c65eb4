#pragma once
// Small helpers shared by the display-pipeline tests.
#include <cstring>
#include <vector>

#include "core/image/ImageModel.h"
#include "core/processing/vlakna_prepocet_obrazu.h"

namespace nebulka::test {

/// A recompute pool of 1, 2, 3 or 7 workers (any other number gives the 7),
/// shared by every test. Pools live for the whole test program: stopping a
/// pool waits for its threads.
inline RecomputePool& SharedPool(int workers) {
    static RecomputePool p1("spust", "PrepocetDokoncen", 1), p2("spust", "PrepocetDokoncen", 2),
        p3("spust", "PrepocetDokoncen", 3), p7("spust", "PrepocetDokoncen", 7);
    return workers == 1 ? p1 : workers == 2 ? p2 : workers == 3 ? p3 : p7;
}

/// A loaded image of `kind` holding a copy of `samples` (pixel-interleaved for
/// colour kinds), width x height pixels.
template <class T>
LoadedImage MakeImage(TDataKind kind, std::uint32_t width, std::uint32_t height, const std::vector<T>& samples) {
    LoadedImage im;
    const std::size_t channels = IsColourKind(kind) ? 3 : 1;
    const std::size_t n = std::size_t(width) * height * channels;
    im.Samples.Allocate(n * sizeof(T));
    std::memcpy(im.Samples.Data(), samples.data(), n * sizeof(T));
    im.ImageWidth = width;
    im.ImageHeight = height;
    im.DataKind = kind;
    im.RangeClass = RangeClassOfKind(kind);
    im.PixelCount = std::int64_t(width) * height * ((kind == dkRawRgb16 || kind == dkRawPreview8) ? 3 : 1);
    im.SourceKind = 1;
    return im;
}

}  // namespace nebulka::test
