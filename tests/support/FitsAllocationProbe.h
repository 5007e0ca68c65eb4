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

}  // namespace nebulka::test
