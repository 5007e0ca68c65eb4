#pragma once
// The per-pixel row loops of star detection, built several times for the
// instruction sets of the processor family and chosen once at run time, like
// the display loops (processing/WideKernels.h): the baseline build
// everywhere, and on x86-64 also AVX2 and AVX-512 builds. Every build gives
// identical results.
#include <vector>

namespace nebulka::stars {

/// raw := raw - back (0 for blank pixels) over `w` pixels; returns the
/// largest finite raw value (-inf when none) when `wantMax`.
using SkyLessRowFn = float (*)(float* raw, const float* back, int w, bool wantMax);
/// dst[x] := the symmetric kernel k0[-rad .. rad] along raw, x in [rad, end).
using FilterInsideFn = void (*)(const float* raw, float* dst, const float* k0, int rad, int end);
/// sm := sum over i of kern[i] * rows[i], for `count` rows of `w` pixels.
using FilterDownFn = void (*)(const float* const* rows, const float* kern, int count, float* sm, int w);

struct DetectionKernelSet {
    const char* Name = "";
    SkyLessRowFn SkyLessRow = nullptr;
    FilterInsideFn FilterInside = nullptr;
    FilterDownFn FilterDown = nullptr;
};

/// The fastest set this processor runs (chosen on first use).
const DetectionKernelSet& SelectedDetectionKernels();
/// Every set this processor can run, baseline first (tests compare them).
std::vector<const DetectionKernelSet*> RunnableDetectionKernels();

/// The per-instruction-set builds (defined in DetectionKernels*.cpp).
const DetectionKernelSet& BaselineDetectionKernels();
#if defined(__x86_64__)
const DetectionKernelSet& Avx2DetectionKernels();
const DetectionKernelSet& Avx512DetectionKernels();
#endif

}  // namespace nebulka::stars
