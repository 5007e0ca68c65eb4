#pragma once
// Smooth resampling of a display picture with a Lanczos-3 kernel.
#include <cstddef>
#include <cstdint>

#include "core/processing/vlakna_prepocet_obrazu.h"

namespace nebulka {

class DisplayBitmap;
class GreyBitmap;
struct LanczosKernelSet;

/// Lanczos-3 resampling of a picture of 32-bit pixels (bytes B, G, R, X) of
/// sourceWidth x sourceHeight to outputWidth x outputHeight, for reductions and
/// enlargements alike. Separable (a horizontal pass into an intermediate
/// picture, then a vertical pass); each pass is split by rows among the
/// recompute threads. When reducing, the kernel is widened by the reduction
/// factor so every source pixel contributes (no aliasing).
///
/// Every result byte is clamped to the range of the source bytes under the
/// kernel's central lobe, so the negative lobes cannot dig dark rings around
/// bright stars nor overshoot at edges: a constant picture stays constant and
/// no output value leaves the range of its neighbourhood.
///
/// Strides are in pixels (rows may be padded). The X byte of the output is 0.
/// False (nothing done) when any size is 0 or the scratch memory of the
/// passes is not available.
///
/// `grey`: B = G = R in every source pixel; the B bytes alone are resampled
/// (a quarter of the work of the vertical pass, a quarter of the intermediate
/// memory) and written to all three, the same bytes as the four-channel way.
///
/// `kernels`: the build of the passes (null: the fastest this processor
/// runs; every build gives the same bytes).
bool LanczosResize(RecomputePool& pool, const std::uint32_t* source, std::uint32_t sourceWidth,
                   std::uint32_t sourceHeight, std::size_t sourceStride, std::uint32_t* output,
                   std::uint32_t outputWidth, std::uint32_t outputHeight, std::size_t outputStride,
                   bool grey = false, const LanczosKernelSet* kernels = nullptr);

/// The same on display bitmaps; `output` is resized to outputWidth x outputHeight
/// and is grey when the source is (the grey way is taken then).
/// False when the output memory or the scratch of the passes is not available.
bool LanczosResize(RecomputePool& pool, const DisplayBitmap& source, DisplayBitmap& output,
                   std::uint32_t outputWidth, std::uint32_t outputHeight);

/// The grey way on pictures of one byte a pixel (strides in bytes): every
/// output byte is the one the 32-bit form with `grey` writes to B, G and R
/// for the same grey values.
bool LanczosResizeGrey(RecomputePool& pool, const std::uint8_t* source, std::uint32_t sourceWidth,
                       std::uint32_t sourceHeight, std::size_t sourceStride, std::uint8_t* output,
                       std::uint32_t outputWidth, std::uint32_t outputHeight, std::size_t outputStride,
                       const LanczosKernelSet* kernels = nullptr);

/// The same on grey bitmaps; `output` is resized to outputWidth x outputHeight.
/// False when a size is 0 or memory is not available.
bool LanczosResize(RecomputePool& pool, const GreyBitmap& source, GreyBitmap& output, std::uint32_t outputWidth,
                   std::uint32_t outputHeight);

}  // namespace nebulka
