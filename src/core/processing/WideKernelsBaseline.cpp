// The baseline build of the float loops (see WideKernelsImpl.h).
#include <cstring>

#include "platform/CpuLevel.h"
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
    const CpuLevel level = ProcessorLevel();
    if (level >= CpuLevel::Avx2) sets.push_back(&Avx2WideKernels());
    if (level >= CpuLevel::Avx512) sets.push_back(&Avx512WideKernels());
#endif
    return sets;
}

}  // namespace nebulka
