// The baseline build of the Lanczos passes (see LanczosKernelsImpl.h).
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/platform/CpuLevel.h"
#include "core/processing/LanczosKernels.h"

namespace nebulka {
namespace {
#include "core/processing/LanczosKernelsImpl.h"
}  // namespace

const LanczosKernelSet& BaselineLanczosKernels() {
    static const LanczosKernelSet set{"baseline", HorizontalColour, HorizontalGrey, VerticalColour,
                                      VerticalGrey, HorizontalGreyPlane, VerticalGreyPlane};
    return set;
}

const LanczosKernelSet& SelectedLanczosKernels() {
    static const LanczosKernelSet& chosen = *RunnableLanczosKernels().back();
    return chosen;
}

std::vector<const LanczosKernelSet*> RunnableLanczosKernels() {
#if defined(__x86_64__)
    // No x86-64-v3 build: the baseline runs faster on those processors.
    return RunnableBuilds<LanczosKernelSet>(&BaselineLanczosKernels, nullptr, &Avx512LanczosKernels);
#else
    return RunnableBuilds<LanczosKernelSet>(&BaselineLanczosKernels, nullptr, nullptr);
#endif
}

}  // namespace nebulka
