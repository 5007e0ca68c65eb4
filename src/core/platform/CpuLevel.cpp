/*
 * Finds once per process which instruction-set level this processor runs, from the compiler's CPU
 * feature queries on x86-64.
 */
#include "core/platform/CpuLevel.h"

namespace nebulka {

namespace {
CpuLevel Detect() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    const bool v3 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi2");
    if (!v3) return CpuLevel::Baseline;
    const bool v4 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                    __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
                    __builtin_cpu_supports("avx512cd");
    return v4 ? CpuLevel::Avx512 : CpuLevel::Avx2;
#else
    return CpuLevel::Baseline;
#endif
}
}  // namespace

CpuLevel ProcessorLevel() {
    // A function-local static: Detect runs on the first call only, even when threads race to it.
    static const CpuLevel level = Detect();
    return level;
}

}  // namespace nebulka
