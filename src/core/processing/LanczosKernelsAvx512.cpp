// The x86-64-v4 build of the Lanczos passes (see LanczosKernelsImpl.h); chosen only on
// processors that run it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/processing/LanczosKernels.h"

namespace nebulka {
namespace {
#include "core/processing/LanczosKernelsImpl.h"
}  // namespace

const LanczosKernelSet& Avx512LanczosKernels() {
    static const LanczosKernelSet set{"avx512", HorizontalColour, HorizontalGrey, VerticalColour,
                                      VerticalGrey, HorizontalGreyPlane, VerticalGreyPlane};
    return set;
}

}  // namespace nebulka
