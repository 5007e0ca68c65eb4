// The baseline build of the debayering loops (see DebayerKernelsImpl.h).
#include <cstdint>

#include "core/platform/CpuLevel.h"
#include "core/processing/DebayerKernels.h"

namespace nebulka {
namespace {
#include "core/processing/DebayerKernelsImpl.h"
}  // namespace

const DebayerKernelSet& BaselineDebayerKernels() {
    static const DebayerKernelSet set{"baseline", Interior, Map};
    return set;
}

// The function-local static is set on the first call, so the choice is made once; it takes the
// last runnable set, with baseline first in the list.
const DebayerKernelSet& SelectedDebayerKernels() {
    static const DebayerKernelSet& chosen = *RunnableDebayerKernels().back();
    return chosen;
}

std::vector<const DebayerKernelSet*> RunnableDebayerKernels() {
#if defined(__x86_64__)
    return RunnableBuilds(&BaselineDebayerKernels, &Avx2DebayerKernels, &Avx512DebayerKernels);
#else
    // Other processor families have only the baseline build; the other two slots stay null.
    return RunnableBuilds<DebayerKernelSet>(&BaselineDebayerKernels, nullptr, nullptr);
#endif
}

}  // namespace nebulka
