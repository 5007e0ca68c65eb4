/*
 * Rearranges the samples of a loaded image for quarter turns, half turns and mirrors, working on
 * elements of a fixed byte size that hold all channels of one pixel. WithElementSize turns the
 * run-time element size into a template constant, so each copy and swap has a fixed length. The
 * half turn and the mirrors swap in place. The quarter turn writes into a second SampleBuffer,
 * which then trades places with Samples. HasImage checks the image before any operation, and
 * ApplyStep, OrientImage and ApplyPlan route orientation steps to these operations.
 */
#include "core/processing/Rotation.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

namespace nebulka {

namespace {

template <std::size_t N>
using Size = std::integral_constant<std::size_t, N>;

// Calls f with the element size as a compile-time constant; false when the
// size is not supported.
template <class F>
bool WithElementSize(int elementSize, F&& f) {
    // Any size other than 1, 2, 3, 4, 6, 8, 10 or 12 bytes returns false before f runs.
    switch (elementSize) {
        case 1: f(Size<1>{}); return true;
        case 2: f(Size<2>{}); return true;
        case 3: f(Size<3>{}); return true;
        case 4: f(Size<4>{}); return true;
        case 6: f(Size<6>{}); return true;
        case 8: f(Size<8>{}); return true;
        case 10: f(Size<10>{}); return true;
        case 12: f(Size<12>{}); return true;
        default: return false;
    }
}

template <std::size_t N>
inline void SwapElement(std::uint8_t* a, std::uint8_t* b) {
    // The swap goes through a small stack buffer with memcpy, so odd sizes such as 3 or 10 need no
    // alignment.
    std::uint8_t t[N];
    std::memcpy(t, a, N);
    std::memcpy(a, b, N);
    std::memcpy(b, t, N);
}

// Reverses the order of n elements in place.
template <std::size_t N>
void ReverseElements(std::uint8_t* p, std::size_t n) {
    if (n < 2) return;
    std::uint8_t* a = p;
    std::uint8_t* b = p + (n - 1) * N;
    // The n / 2 swaps meet in the middle, and for an odd n the middle element stays: 5 elements
    // swap 0 with 4 and 1 with 3.
    for (std::size_t k = n / 2; k > 0; --k) {
        SwapElement<N>(a, b);
        a += N;
        b -= N;
    }
}

// Destination row Y, columns [x0, x1) of the turned picture (newW = height,
// newH = width). Clockwise: new (X, Y) = old (Y, height - 1 - X); counter-
// clockwise: new (X, Y) = old (width - 1 - Y, X). Tiles keep the strided
// reads of a block of old rows in cache while the writes run contiguously.
template <std::size_t N>
void RotateQuarterT(const std::uint8_t* src, std::uint8_t* dst, std::size_t width, std::size_t height,
                    bool clockwise) {
    // Tiles are 64 x 64 elements for elements of up to 4 bytes and 32 x 32 for larger ones.
    constexpr std::size_t T = N <= 4 ? 64 : 32;
    const std::size_t newW = height;
    const std::size_t newH = width;
    const std::size_t rowBytes = width * N;
    // The loops go over destination tiles, then over the destination rows within a tile, then over
    // a run of up to T destination columns.
    for (std::size_t ty = 0; ty < newH; ty += T) {
        const std::size_t yEnd = std::min(newH, ty + T);
        for (std::size_t tx = 0; tx < newW; tx += T) {
            const std::size_t xEnd = std::min(newW, tx + T);
            for (std::size_t y = ty; y < yEnd; ++y) {
                std::uint8_t* d = dst + (y * newW + tx) * N;
                if (clockwise) {
                    // Old row height - 1 - X, column y, for X = tx ... xEnd - 1.
                    const std::uint8_t* s = src + (height - 1 - tx) * rowBytes + y * N;
                    for (std::size_t i = 0, n = xEnd - tx; i < n; ++i)
                        std::memcpy(d + i * N, s - i * rowBytes, N);
                } else {
                    // Old row X, column width - 1 - y.
                    const std::uint8_t* s = src + tx * rowBytes + (width - 1 - y) * N;
                    for (std::size_t i = 0, n = xEnd - tx; i < n; ++i)
                        std::memcpy(d + i * N, s + i * rowBytes, N);
                }
            }
        }
    }
}

bool HasImage(const LoadedImage& img, std::size_t& elementSize) {
    // No source, no pixels or an empty sample buffer means there is no image.
    if (img.SourceKind == skNone || img.PixelCount == 0 || img.Samples.Empty()) return false;
    if (img.ImageWidth == 0 || img.ImageHeight == 0) return false;
    const int es = OrientationElementSize(img.DataKind);
    if (es == 0) return false;
    elementSize = static_cast<std::size_t>(es);
    // The buffer may be larger than the picture but not smaller: a 100 x 50 image of 6-byte
    // elements needs 30000 bytes.
    const std::size_t need = std::size_t{img.ImageWidth} * img.ImageHeight * elementSize;
    return img.Samples.Size() >= need;
}

}  // namespace

bool RotateQuarter(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t width, std::uint32_t height,
                   int elementSize, bool clockwise) {
    if (width == 0 || height == 0 || !src || !dst) return false;
    return WithElementSize(elementSize, [&](auto n) {
        RotateQuarterT<decltype(n)::value>(src, dst, width, height, clockwise);
    });
}

bool Rotate180InPlace(std::uint8_t* data, std::uint32_t width, std::uint32_t height, int elementSize) {
    if (width == 0 || height == 0 || !data) return false;
    return WithElementSize(elementSize, [&](auto n) {
        ReverseElements<decltype(n)::value>(data, std::size_t{width} * height);
    });
}

bool FlipHorizontalInPlace(std::uint8_t* data, std::uint32_t width, std::uint32_t height, int elementSize) {
    if (width == 0 || height == 0 || !data) return false;
    return WithElementSize(elementSize, [&](auto n) {
        constexpr std::size_t N = decltype(n)::value;
        const std::size_t rowBytes = std::size_t{width} * N;
        for (std::size_t r = 0; r < height; ++r) ReverseElements<N>(data + r * rowBytes, width);
    });
}

bool FlipVerticalInPlace(std::uint8_t* data, std::uint32_t width, std::uint32_t height, int elementSize) {
    if (width == 0 || height == 0 || !data) return false;
    // The empty lambda only checks that the element size is supported, because whole rows are
    // swapped byte by byte.
    if (!WithElementSize(elementSize, [](auto) {})) return false;
    const std::size_t rowBytes = std::size_t{width} * static_cast<std::size_t>(elementSize);
    // Only height / 2 row pairs swap, so an odd height leaves the middle row in place.
    for (std::size_t r = 0, n = height / 2; r < n; ++r) {
        std::uint8_t* top = data + r * rowBytes;
        std::uint8_t* bottom = data + (height - 1 - r) * rowBytes;
        std::swap_ranges(top, top + rowBytes, bottom);
    }
    return true;
}

int OrientationElementSize(TDataKind kind) {
    // dkF80 is given 10 bytes directly; every other kind takes the value from BytesPerPixel.
    if (kind == dkF80) return 10;
    return BytesPerPixel(kind);
}

bool RotujObraz(LoadedImage& img, int direction, SampleBuffer* spare) {
    std::size_t es = 0;
    if (!HasImage(img, es)) return false;
    const std::size_t bytes = img.Samples.Size();
    SampleBuffer own;
    SampleBuffer& turned = spare ? *spare : own;
    // A spare that is already large enough is reused without allocating. A failed allocation
    // leaves the image untouched.
    if (turned.Size() < bytes && !turned.Allocate(bytes)) return false;
    turned.Shrink(bytes);  // the same size as the block it replaces
    // Any non-zero direction turns clockwise.
    if (!RotateQuarter(img.Samples.Data(), turned.Data(), img.ImageWidth, img.ImageHeight, static_cast<int>(es),
                       direction != 0))
        return false;
    std::swap(img.Samples, turned);  // `own` frees the old block; a spare keeps it
    // The turned picture takes the old height as its width.
    std::swap(img.ImageWidth, img.ImageHeight);
    return true;
}

namespace {
// One of the in-place operations above on the loaded image.
bool InPlace(LoadedImage& img, bool (*operation)(std::uint8_t*, std::uint32_t, std::uint32_t, int)) {
    std::size_t es = 0;
    if (!HasImage(img, es)) return false;
    // operation receives the sample data together with the width, height and element size that
    // HasImage checked.
    return operation(img.Samples.Data(), img.ImageWidth, img.ImageHeight, static_cast<int>(es));
}
}  // namespace

bool RotujObraz180(LoadedImage& img) { return InPlace(img, Rotate180InPlace); }
bool FlipHorizontally(LoadedImage& img) { return InPlace(img, FlipHorizontalInPlace); }
bool FlipVertically(LoadedImage& img) { return InPlace(img, FlipVerticalInPlace); }

bool ApplyStep(LoadedImage& img, TOrientationStep step, SampleBuffer* spare) {
    switch (step) {
        case TOrientationStep::RotateLeft: return RotujObraz(img, 0, spare);
        case TOrientationStep::RotateRight: return RotujObraz(img, 1, spare);
        case TOrientationStep::Rotate180: return RotujObraz180(img);
        case TOrientationStep::FlipHorizontal: return FlipHorizontally(img);
        case TOrientationStep::FlipVertical: return FlipVertically(img);
    }
    // Reached only for a step value outside the listed ones.
    return false;
}

bool OrientImage(LoadedImage& img, TOrientation& orientation, TOrientationStep step, SampleBuffer* spare) {
    if (!ApplyStep(img, step, spare)) return false;
    // The step is recorded only after it succeeded, so the orientation state holds no step that
    // was not done.
    RecordStep(orientation, step);
    return true;
}

bool ApplyPlan(LoadedImage& img, const TOrientationPlan& plan, SampleBuffer* spare) {
    bool ok = true;
    // ApplyStep is evaluated before ok, so a failed step does not stop the later ones. The result
    // is false if any step failed.
    for (int i = 0; i < plan.Count; ++i) ok = ApplyStep(img, plan.Steps[static_cast<std::size_t>(i)], spare) && ok;
    return ok;
}

}  // namespace nebulka
