// The baseline build of the FITS byte-order loops (see FitsKernelsImpl.h).
#include <cstdint>
#include <cstring>
#include <utility>

#include "image/FitsKernels.h"
#include "platform/CpuLevel.h"

namespace nebulka::fits {
namespace {
constexpr std::size_t kVecBytes = 16;
#include "image/FitsKernelsImpl.h"
}  // namespace

const FitsKernelSet& BaselineFitsKernels() {
    static const FitsKernelSet set{"baseline", Swap16, Swap32, Swap64, SwapBlankMinMax32, SwapBlankMinMax64};
    return set;
}

const FitsKernelSet& SelectedFitsKernels() {
    static const FitsKernelSet& chosen = *RunnableFitsKernels().back();
    return chosen;
}

std::vector<const FitsKernelSet*> RunnableFitsKernels() {
    std::vector<const FitsKernelSet*> sets{&BaselineFitsKernels()};
#if defined(__x86_64__)
    const CpuLevel level = ProcessorLevel();
    if (level >= CpuLevel::Avx2) sets.push_back(&Avx2FitsKernels());
    if (level >= CpuLevel::Avx512) sets.push_back(&Avx512FitsKernels());
#endif
    return sets;
}

}  // namespace nebulka::fits
