// The avx512 build of the FITS byte-order loops (see FitsKernelsImpl.h).
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/image/FitsKernels.h"

namespace nebulka::fits {
namespace {
constexpr std::size_t kVecBytes = 64;
#include "core/image/FitsKernelsImpl.h"
}  // namespace

const FitsKernelSet& Avx512FitsKernels() {
    static const FitsKernelSet set{"avx512", Swap16, Swap32, Swap64, SwapBlankMinMax32, SwapBlankMinMax64,
                                        AddSigned16};
    return set;
}

}  // namespace nebulka::fits
