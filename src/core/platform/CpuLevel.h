#pragma once
// The instruction-set level of this processor, for the loops that are built
// more than once (see processing/WideKernels.h and image/FitsKernels.h).
namespace nebulka {

enum class CpuLevel {
    Baseline,  ///< what the program is compiled for (SSE2 on x86-64, NEON on ARM64)
    Avx2,      ///< x86-64-v3: AVX2, FMA, BMI2
    Avx512,    ///< x86-64-v4: AVX-512 F, BW, VL, DQ, CD
};

/// Detected once; Baseline on every processor that is not x86-64.
CpuLevel ProcessorLevel();

}  // namespace nebulka
