#pragma once
#include <cstddef>

namespace nebulka::test {

/// Watches the aligned allocations of sample buffers. Inactive in sanitized
/// builds, whose allocator must stay in charge (there the sanitizer itself
/// refuses absurd sizes).
bool AllocationProbeActive();
void ResetLargestAllocation();
/// Largest aligned allocation since the last reset, in bytes.
std::size_t LargestAllocation();

/// Memory running out, on purpose: from now on every allocation of at least
/// `bytes` fails (aligned_alloc gives null, an anonymous mmap MAP_FAILED,
/// operator new throws std::bad_alloc) once `allowed` more of them have
/// succeeded. 0 bytes lets every allocation succeed again. Inactive where
/// AllocationProbeActive() is false.
void FailAllocationsFrom(std::size_t bytes, int allowed = 0);
/// Allocations refused since the last FailAllocationsFrom.
int RefusedAllocations();

/// FailAllocationsFrom for the length of a scope.
class AllocationFailure {
public:
    explicit AllocationFailure(std::size_t bytes, int allowed = 0) { FailAllocationsFrom(bytes, allowed); }
    ~AllocationFailure() { FailAllocationsFrom(0); }
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;
};

}  // namespace nebulka::test
