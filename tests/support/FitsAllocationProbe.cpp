#include "support/FitsAllocationProbe.h"

#include <atomic>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define NEBULKA_PROBE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NEBULKA_PROBE 0
#endif
#endif
#ifndef NEBULKA_PROBE
#define NEBULKA_PROBE 1
#endif

namespace {
std::atomic<std::size_t> g_largest{0};
}

#if NEBULKA_PROBE
// Sample buffers come from aligned_alloc; this definition in the test program
// takes its place and records the size before handing the work to the C library.
extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) {
    std::size_t prev = g_largest.load(std::memory_order_relaxed);
    while (size > prev && !g_largest.compare_exchange_weak(prev, size, std::memory_order_relaxed)) {
    }
    void* p = nullptr;
    if (alignment < sizeof(void*)) alignment = sizeof(void*);
    if (posix_memalign(&p, alignment, size) != 0) return nullptr;
    return p;
}
#endif

namespace nebulka::test {
bool AllocationProbeActive() { return NEBULKA_PROBE != 0; }
void ResetLargestAllocation() { g_largest.store(0); }
std::size_t LargestAllocation() { return g_largest.load(); }
}  // namespace nebulka::test
