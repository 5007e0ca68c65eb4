#pragma once
// The two passes of the Lanczos-3 resampler (see Lanczos.h), built several
// times for the instruction sets of the processor family and chosen once at
// run time, like the float loops (WideKernels.h): the baseline build, and on
// x86-64 an x86-64-v4 (AVX-512) one. The horizontal pass works on
// a block of rows at once: the block is turned on its side so that the rows
// lie next to each other in memory, and every output pixel then runs the taps
// over all rows of the block in one vector. Each row still adds its taps in
// the same order with the same single-precision operations, so every build,
// and every split of the rows among threads, gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nebulka {

/// The taps of one axis: for output index i, Count[i] weights starting at
/// source index First[i] (Weights[i * Stride ...]), and the central-lobe taps
/// [LobeFirst[i], LobeEnd[i]) whose range bounds the result.
struct LanczosTaps {
    const int* First = nullptr;
    const int* Count = nullptr;
    const int* LobeFirst = nullptr;
    const int* LobeEnd = nullptr;
    const float* Weights = nullptr;
    int Stride = 0;
};

/// Horizontal pass of source rows [y0, y1) of 32-bit pixels (B, G, R, X) with
/// `sourceWidth` pixels into intermediate rows of `outputWidth` entries:
/// four bytes a pixel (X written 0), or for a grey picture the B byte alone,
/// one byte a pixel. Row y goes to tmp + y * outputWidth * (grey ? 1 : 4).
/// `side` is scratch of LanczosSideBytes(sourceWidth).
using LanczosHorizontalFn = void (*)(const LanczosTaps& taps, const std::uint8_t* source, std::size_t sourceStrideBytes,
                                     std::uint32_t sourceWidth, std::uint8_t* tmp, std::uint32_t outputWidth,
                                     std::size_t y0, std::size_t y1, std::uint8_t* side);

/// Bytes of the scratch of one horizontal pass: a block of rows turned on its side.
constexpr std::size_t LanczosSideBytes(std::uint32_t sourceWidth) { return std::size_t(sourceWidth) * 16; }

/// Vertical pass of output rows [y0, y1) from the intermediate picture
/// (`width` entries a row as above). A grey result byte goes to B, G and R
/// with X 0. `acc`, `lo` and `hi` are scratch of one row's bytes
/// (width * (grey ? 1 : 4)) each.
using LanczosVerticalFn = void (*)(const LanczosTaps& taps, const std::uint8_t* tmp, std::uint32_t width,
                                   std::uint8_t* output, std::size_t outputStrideBytes, std::size_t y0, std::size_t y1,
                                   float* acc, std::uint8_t* lo, std::uint8_t* hi);

struct LanczosKernelSet {
    const char* Name = "";
    LanczosHorizontalFn HorizontalColour = nullptr;
    LanczosHorizontalFn HorizontalGrey = nullptr;
    LanczosVerticalFn VerticalColour = nullptr;
    LanczosVerticalFn VerticalGrey = nullptr;
    /// The grey passes for pictures of one byte a pixel (GreyBitmap): the
    /// source read, and the result written, one byte a pixel.
    LanczosHorizontalFn HorizontalGreyPlane = nullptr;
    LanczosVerticalFn VerticalGreyPlane = nullptr;
};

/// The fastest set this processor runs (chosen on first use).
const LanczosKernelSet& SelectedLanczosKernels();
/// Every set this processor can run, baseline first (tests compare them).
std::vector<const LanczosKernelSet*> RunnableLanczosKernels();

/// The per-instruction-set builds (defined in LanczosKernels*.cpp).
const LanczosKernelSet& BaselineLanczosKernels();
#if defined(__x86_64__)
const LanczosKernelSet& Avx512LanczosKernels();
#endif

}  // namespace nebulka
