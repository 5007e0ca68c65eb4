// The baseline build of the detection loops (see DetectionKernelsImpl.h).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/platform/CpuLevel.h"
#include "core/stars/DetectionKernels.h"

namespace nebulka::stars {
namespace {
#include "core/stars/DetectionKernelsImpl.h"
}  // namespace

// The set made from this file's baseline loops, built once on first call.
const DetectionKernelSet& BaselineDetectionKernels() {
    static const DetectionKernelSet set{"baseline", SkyLessRow, FilterInside, FilterDown};
    return set;
}

// The last entry of the runnable list, which starts with the baseline; taken on the first call and
// then kept.
const DetectionKernelSet& SelectedDetectionKernels() {
    static const DetectionKernelSet& chosen = *RunnableDetectionKernels().back();
    return chosen;
}

// Off x86-64 only the baseline build is offered.
std::vector<const DetectionKernelSet*> RunnableDetectionKernels() {
#if defined(__x86_64__)
    return RunnableBuilds(&BaselineDetectionKernels, &Avx2DetectionKernels, &Avx512DetectionKernels);
#else
    return RunnableBuilds<DetectionKernelSet>(&BaselineDetectionKernels, nullptr, nullptr);
#endif
}

}  // namespace nebulka::stars
