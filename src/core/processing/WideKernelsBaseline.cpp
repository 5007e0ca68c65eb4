// The baseline build of the float loops (see WideKernelsImpl.h).
#include <cstring>

#include "processing/WideKernels.h"

namespace nebulka {
namespace {
#include "processing/WideKernelsImpl.h"
}  // namespace

const WideKernelSet& BaselineWideKernels() {
    static const WideKernelSet set{"baseline", FloatMonoDisplay, FloatMonoDisplayAndSource, FloatMonoSource};
    return set;
}

const WideKernelSet& SelectedWideKernels() {
    static const WideKernelSet& chosen = *RunnableWideKernels().back();
    return chosen;
}

std::vector<const WideKernelSet*> RunnableWideKernels() {
    std::vector<const WideKernelSet*> sets{&BaselineWideKernels()};
#if defined(__x86_64__)
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
                      __builtin_cpu_supports("bmi2");
    if (avx2) sets.push_back(&Avx2WideKernels());
    if (avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("avx512cd"))
        sets.push_back(&Avx512WideKernels());
#endif
    return sets;
}

}  // namespace nebulka
