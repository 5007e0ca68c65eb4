#pragma once
// The pixel loops of monochrome float images (the commonest wide kind),
// built several times for the instruction sets of the processor family and
// chosen once at run time: the baseline build everywhere, and on x86-64 also
// AVX2 and AVX-512 builds. Every build gives identical results.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nebulka {

/// Code values of the wide-kind byte table (after the 65536 word codes).
constexpr std::uint32_t kWideWhiteCode = 65536, kWideBlackCode = 65537, kWideBlankCode = 65538;

/// One run's mapping of float samples (already rescaled into 0..2^32).
struct FloatMonoMapping {
    float Lower = 0.0f;   ///< lower limit in single precision
    float Upper = 1.0f;   ///< upper limit in single precision
    float Scale16 = 1.0f; ///< the stretch scale / 65536 (exact: a power of two)
    /// Null: the display byte is (word code >> 8), flipped when inverted
    /// (gamma off). Otherwise the byte of each code (65536 word codes, then
    /// white, black and blank), which covers gamma.
    const std::uint8_t* Table = nullptr;
    std::uint32_t InvertMask = 0;  ///< 255 when inverted (table-less form only), else 0
};

/// Scratch counters a kernel adds into: eight display sub-histograms of 256
/// bins and two source sub-histograms of 65536 bins, 32-bit each. A caller
/// hands a kernel at most kMaxKernelPixels pixels between two folds, so no
/// counter can overflow.
struct KernelCounts {
    static constexpr std::size_t kDisplaySubs = 8, kSourceSubs = 2;
    std::uint32_t Display[kDisplaySubs * 256];
    std::uint32_t Source[kSourceSubs * 65536];
};
constexpr std::size_t kMaxKernelPixels = std::size_t(1) << 30;

/// Maps n samples: writes grey pixels to out (Display kernels) and counts
/// display bytes and/or source bins (Trunc(clamp(v, 0, 2^32)) >> 16).
/// NaN and infinite samples are written black and counted at byte 0 and bin 0;
/// the return value is their number, for the caller to take out again.
using FloatMonoKernel = std::uint64_t (*)(const float* samples, std::size_t n, std::uint32_t* out,
                                          const FloatMonoMapping& m, KernelCounts& counts);

struct WideKernelSet {
    const char* Name = "";
    FloatMonoKernel Display = nullptr;           ///< pixels and display counts
    FloatMonoKernel DisplayAndSource = nullptr;  ///< pixels, display counts and source bins
    FloatMonoKernel Source = nullptr;            ///< source bins only (out unused)
};

/// The fastest set this processor runs (chosen on first use).
const WideKernelSet& SelectedWideKernels();
/// Every set this processor can run, baseline first (tests compare them).
std::vector<const WideKernelSet*> RunnableWideKernels();

/// The per-instruction-set builds (defined in WideKernels*.cpp).
const WideKernelSet& BaselineWideKernels();
#if defined(__x86_64__)
const WideKernelSet& Avx2WideKernels();
const WideKernelSet& Avx512WideKernels();
#endif

}  // namespace nebulka
