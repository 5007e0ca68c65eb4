#pragma once
// The row loops of the full-precision debayering of 16-bit mosaics into
// display words (DebayerRowsToDisplay, Debayer.h), built several times for
// the instruction sets of the processor family and chosen once at run time,
// like the float loops (WideKernels.h): the baseline build everywhere, and on
// x86-64 also AVX2 and AVX-512 builds. Every build gives identical results.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/processing/Debayer.h"

namespace nebulka {

/// The display counts of a run of rows: Bins[column parity][channel * 256 +
/// byte], channels R, G, B; neighbouring pixels count into different arrays,
/// so that runs of equal bytes do not wait on one counter. 32-bit: the caller
/// folds them into its own counts before any could overflow.
struct DebayerCounts {
    std::uint32_t Bins[2][3 * 256];
};

/// Columns 1 .. w - 2 of a row of 16-bit samples `c` into three planes of
/// interpolated values: `up` and `dn` are the rows above and below (a row of
/// zeros where the image has none); the non-green colour of this row sits on
/// the columns of parity xParity (0 or 1). xo receives this row's non-green
/// colour, go green, oo the colour of the rows above and below. The rules of
/// DebayerRows: at a non-green site xo = centre, go = 4 edge neighbours / 4,
/// oo = 4 corners / 4; at a green site xo = left and right / 2, go = centre,
/// oo = above and below / 2 (sums of integers, truncated).
using DebayerInteriorFn = void (*)(const std::uint16_t* up, const std::uint16_t* c, const std::uint16_t* dn,
                                   std::size_t w, std::size_t xParity, std::uint16_t* xo, std::uint16_t* go,
                                   std::uint16_t* oo);

/// Pixels 0 .. 2 * pairs - 1 of a row of planes: each value goes through its
/// channel's table, the word B | G << 8 | R << 16 goes to `out`, and the
/// display bytes are counted in `counts`.
using DebayerMapFn = void (*)(const std::uint16_t* r, const std::uint16_t* g, const std::uint16_t* b,
                              std::size_t pairs, const ChannelTables& tables, std::uint32_t* out,
                              DebayerCounts& counts);

struct DebayerKernelSet {
    const char* Name = "";
    DebayerInteriorFn Interior = nullptr;
    DebayerMapFn Map = nullptr;
};

/// The fastest set this processor runs (chosen on first use).
const DebayerKernelSet& SelectedDebayerKernels();
/// Every set this processor can run, baseline first (tests compare them).
std::vector<const DebayerKernelSet*> RunnableDebayerKernels();

/// The per-instruction-set builds (defined in DebayerKernels*.cpp).
const DebayerKernelSet& BaselineDebayerKernels();
#if defined(__x86_64__)
const DebayerKernelSet& Avx2DebayerKernels();
const DebayerKernelSet& Avx512DebayerKernels();
#endif

}  // namespace nebulka
