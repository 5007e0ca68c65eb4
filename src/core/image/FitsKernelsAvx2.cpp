// The avx2 build of the FITS byte-order loops (see FitsKernelsImpl.h).
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/image/FitsKernels.h"

namespace nebulka::fits {
namespace {
constexpr std::size_t kVecBytes = 32;
#include "core/image/FitsKernelsImpl.h"
}  // namespace

const FitsKernelSet& Avx2FitsKernels() {
    static const FitsKernelSet set{"avx2", Swap16, Swap32, Swap64, SwapBlankMinMax32, SwapBlankMinMax64,
                                        AddSigned16};
    return set;
}

}  // namespace nebulka::fits
