#pragma once
// The byte-order loops of the FITS reader, built once per instruction set
// (see platform/CpuLevel.h) and chosen at run time. Every build gives the
// same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nebulka::fits {

struct FitsKernelSet {
    const char* Name = "";
    /// n big-endian samples of 2, 4 or 8 bytes at p into native order, in place.
    void (*Swap16)(void* p, std::size_t n) = nullptr;
    void (*Swap32)(void* p, std::size_t n) = nullptr;
    void (*Swap64)(void* p, std::size_t n) = nullptr;
    /// n big-endian IEEE samples (float, double) in place: native order,
    /// non-finite values to the one quiet NaN; *min and *max are lowered and
    /// raised by the finite ones.
    void (*SwapBlankMinMax32)(void* p, std::size_t n, double* min, double* max) = nullptr;
    void (*SwapBlankMinMax64)(void* p, std::size_t n, double* min, double* max) = nullptr;
    /// n big-endian signed 16-bit samples at p added to sums[0 .. n) (a
    /// row of a 16-bit image into its column sums; the thumbnails' averages).
    void (*AddSigned16)(const void* p, std::size_t n, std::int32_t* sums) = nullptr;
};

/// The fastest set this processor runs (chosen on first use).
const FitsKernelSet& SelectedFitsKernels();
/// Every set this processor can run, baseline first (tests compare them).
std::vector<const FitsKernelSet*> RunnableFitsKernels();

const FitsKernelSet& BaselineFitsKernels();
#if defined(__x86_64__)
const FitsKernelSet& Avx2FitsKernels();
const FitsKernelSet& Avx512FitsKernels();
#endif

}  // namespace nebulka::fits
