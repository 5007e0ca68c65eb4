// The baseline build of the FITS byte-order loops (see FitsKernelsImpl.h).
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/image/FitsKernels.h"
#include "core/platform/CpuLevel.h"

namespace nebulka::fits {
namespace {
// Every build is compiled from the same FitsKernelsImpl.h source; only the vector width changes,
// here 16 bytes.
constexpr std::size_t kVecBytes = 16;
#include "core/image/FitsKernelsImpl.h"
}  // namespace

const FitsKernelSet& BaselineFitsKernels() {
    static const FitsKernelSet set{"baseline", Swap16, Swap32, Swap64, SwapBlankMinMax32, SwapBlankMinMax64,
                                        AddSigned16};
    return set;
}

const FitsKernelSet& SelectedFitsKernels() {
    // Initialised once, on first call; the header lists the runnable sets baseline first, so
    // back() is the last, widest set this processor runs.
    static const FitsKernelSet& chosen = *RunnableFitsKernels().back();
    return chosen;
}

std::vector<const FitsKernelSet*> RunnableFitsKernels() {
#if defined(__x86_64__)
    return RunnableBuilds(&BaselineFitsKernels, &Avx2FitsKernels, &Avx512FitsKernels);
#else
    // Only the baseline build exists off x86-64; the template argument is spelled out because
    // nullptr gives nothing to deduce the set type from.
    return RunnableBuilds<FitsKernelSet>(&BaselineFitsKernels, nullptr, nullptr);
#endif
}

}  // namespace nebulka::fits
