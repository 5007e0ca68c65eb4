#include "support/FitsAllocationProbe.h"

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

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
std::atomic<std::size_t> g_failFrom{0};  // 0: nothing fails
std::atomic<int> g_allowed{0};
std::atomic<int> g_refused{0};

/// True when an allocation of `size` bytes is to fail now.
bool Refuse(std::size_t size) {
    const std::size_t from = g_failFrom.load(std::memory_order_relaxed);
    if (from == 0 || size < from) return false;
    if (g_allowed.fetch_sub(1) > 0) return false;
    g_refused.fetch_add(1);
    return true;
}
}  // namespace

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
    if ((flags & MAP_ANONYMOUS) && Refuse(length)) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    return reinterpret_cast<void*>(::syscall(SYS_mmap, addr, length, prot, flags, fd, offset));
}

extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) {
    Record(size);
    if (Refuse(size)) {
        errno = ENOMEM;
        return nullptr;
    }
    void* p = nullptr;
    if (alignment < sizeof(void*)) alignment = sizeof(void*);
    if (posix_memalign(&p, alignment, size) != 0) return nullptr;
    return p;
}
// The containers of the standard library (header cards, scratch buffers,
// tables) get their memory here.
void* operator new(std::size_t size) {
    if (Refuse(size)) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace nebulka::test {
bool AllocationProbeActive() { return NEBULKA_PROBE != 0; }
void ResetLargestAllocation() { g_largest.store(0); }
std::size_t LargestAllocation() { return g_largest.load(); }

void FailAllocationsFrom(std::size_t bytes, int allowed) {
    g_failFrom.store(0);
    g_allowed.store(allowed);
    g_refused.store(0);
    g_failFrom.store(bytes);
}

int RefusedAllocations() { return g_refused.load(); }
}  // namespace nebulka::test
