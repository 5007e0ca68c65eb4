// The baseline build of the float loops (see WideKernelsImpl.h).
#include <cstring>

#include "core/platform/CpuLevel.h"
#include "core/processing/WideKernels.h"

namespace nebulka {
namespace {
#include "core/processing/WideKernelsImpl.h"
}  // namespace

// Built on first call and returned by reference from then on, like each build's set, so callers
// may keep the pointer.
const WideKernelSet& BaselineWideKernels() {
    static const WideKernelSet set{"baseline", FloatMonoDisplay, FloatMonoDisplayAndSource, FloatMonoSource};
    return set;
}

// RunnableWideKernels lists the baseline first, so its last entry is the fastest runnable build;
// the choice is made once and kept.
const WideKernelSet& SelectedWideKernels() {
    static const WideKernelSet& chosen = *RunnableWideKernels().back();
    return chosen;
}

std::vector<const WideKernelSet*> RunnableWideKernels() {
#if defined(__x86_64__)
    return RunnableBuilds(&BaselineWideKernels, &Avx2WideKernels, &Avx512WideKernels);
#else
    // Other processors have only the baseline build, so both x86-64 slots are null.
    return RunnableBuilds<WideKernelSet>(&BaselineWideKernels, nullptr, nullptr);
#endif
}

}  // namespace nebulka
