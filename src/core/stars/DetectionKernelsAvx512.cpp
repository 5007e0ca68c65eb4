// The x86-64-v4 build of the detection loops (see DetectionKernelsImpl.h); chosen
// only on processors that run it.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/stars/DetectionKernels.h"

namespace nebulka::stars {
namespace {
#include "core/stars/DetectionKernelsImpl.h"
}  // namespace

const DetectionKernelSet& Avx512DetectionKernels() {
    static const DetectionKernelSet set{"avx512", SkyLessRow, FilterInside, FilterDown};
    return set;
}

}  // namespace nebulka::stars
