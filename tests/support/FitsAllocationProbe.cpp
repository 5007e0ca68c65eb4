#include "support/FitsAllocationProbe.h"

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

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
namespace {
void Record(std::size_t size) {
    std::size_t prev = g_largest.load(std::memory_order_relaxed);
    while (size > prev && !g_largest.compare_exchange_weak(prev, size, std::memory_order_relaxed)) {
    }
}
}  // namespace

// Small sample buffers come from aligned_alloc, large ones from mmap; these
// definitions in the test program take their place and record the size before
// handing the work to the C library or the kernel.
extern "C" void* mmap(void* addr, std::size_t length, int prot, int flags, int fd, off_t offset) {
    Record(length);
    return reinterpret_cast<void*>(::syscall(SYS_mmap, addr, length, prot, flags, fd, offset));
}

extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) {
    Record(size);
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
