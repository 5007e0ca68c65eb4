// The x86-64-v3 build of the float loops (see WideKernelsImpl.h); chosen only on
// processors that run it.
#include <cstring>

#include "core/processing/WideKernels.h"

namespace nebulka {
namespace {
#include "core/processing/WideKernelsImpl.h"
}  // namespace

const WideKernelSet& Avx2WideKernels() {
    static const WideKernelSet set{"avx2", FloatMonoDisplay, FloatMonoDisplayAndSource, FloatMonoSource};
    return set;
}

}  // namespace nebulka
