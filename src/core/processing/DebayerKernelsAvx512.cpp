// The x86-64-v4 build of the debayering loops (see DebayerKernelsImpl.h); chosen only on
// processors that run it.
#include <cstdint>

#include "core/processing/DebayerKernels.h"

namespace nebulka {
namespace {
#include "core/processing/DebayerKernelsImpl.h"
}  // namespace

const DebayerKernelSet& Avx512DebayerKernels() {
    static const DebayerKernelSet set{"avx512", Interior, Map};
    return set;
}

}  // namespace nebulka
