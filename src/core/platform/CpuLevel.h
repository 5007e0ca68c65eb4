#pragma once
// The instruction-set level of this processor, for the loops that are built
// more than once (see processing/WideKernels.h and image/FitsKernels.h).
#include <vector>

namespace nebulka {

enum class CpuLevel {
    Baseline,  ///< what the program is compiled for (SSE2 on x86-64, NEON on ARM64)
    Avx2,      ///< x86-64-v3: AVX2, FMA, BMI2
    Avx512,    ///< x86-64-v4: AVX-512 F, BW, VL, DQ, CD
};

/// Detected once; Baseline on every processor that is not x86-64.
CpuLevel ProcessorLevel();

/// The builds of one set of loops that this processor runs, baseline first.
/// Each build is reached through its function, which is called only when the
/// processor runs that build's instructions; null where a build does not exist.
template <class Set>
std::vector<const Set*> RunnableBuilds(const Set& (*baseline)(), const Set& (*avx2)(), const Set& (*avx512)()) {
    std::vector<const Set*> sets{&baseline()};
    const CpuLevel level = ProcessorLevel();
    if (avx2 && level >= CpuLevel::Avx2) sets.push_back(&avx2());
    if (avx512 && level >= CpuLevel::Avx512) sets.push_back(&avx512());
    return sets;
}

}  // namespace nebulka
