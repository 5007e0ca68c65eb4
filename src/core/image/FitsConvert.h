#pragma once
// Sample conversions of the FITS reader: big-endian stored samples into the
// in-memory layouts of TDataKind. Every loop is a plain pass over contiguous
// memory that the compiler can vectorise; the sample type and the rule are
// template parameters, so nothing is decided per sample.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "core/image/ImageModel.h"

namespace nebulka::fits {

template <std::size_t N> struct UIntOf;
template <> struct UIntOf<1> { using type = std::uint8_t; };
template <> struct UIntOf<2> { using type = std::uint16_t; };
template <> struct UIntOf<4> { using type = std::uint32_t; };
template <> struct UIntOf<8> { using type = std::uint64_t; };
template <class T> using UIntFor = typename UIntOf<sizeof(T)>::type;

static_assert(std::endian::native == std::endian::little, "the sample layouts assume a little-endian machine");

/// Turns `n` big-endian samples of `bytes` bytes (1, 2, 4 or 8) at `p` into
/// native ones, in place (the build of FitsKernels.h this processor runs).
void SwapToNative(void* p, std::size_t n, std::size_t bytes);

/// Non-finite values (NaN, +-Inf) become the one quiet NaN, so that later
/// steps only have to know NaN: comparisons with it are false, arithmetic
/// keeps it. Written on the bits so that the loop stays vectorisable.
inline float Blank(float v) {
    const std::uint32_t u = std::bit_cast<std::uint32_t>(v);
    return (u & 0x7f800000u) == 0x7f800000u ? std::bit_cast<float>(0x7fc00000u) : v;
}
inline double Blank(double v) {
    const std::uint64_t u = std::bit_cast<std::uint64_t>(v);
    return (u & 0x7ff0000000000000ull) == 0x7ff0000000000000ull ? std::bit_cast<double>(0x7ff8000000000000ull) : v;
}

/// The rule that keeps a sample as it is.
struct Identity {
    template <class T> T operator()(T v) const { return v; }
};

/// Converts `n` native samples at `src` into `dst[i * Stride]`.
template <class In, std::size_t Stride, class Out, class Op>
inline void ConvertSamples(const std::uint8_t* __restrict src, Out* __restrict dst, std::size_t n, Op op) {
    for (std::size_t i = 0; i < n; ++i) {
        In v;
        std::memcpy(&v, src + i * sizeof(In), sizeof v);
        dst[i * Stride] = op(v);
    }
}

/// Converts `n` native samples in place (input and output of equal size).
template <class In, class Out, class Op>
inline void ConvertInPlace(void* buffer, std::size_t n, Op op) {
    static_assert(sizeof(In) == sizeof(Out));
    if constexpr (std::is_same_v<Op, Identity> && std::is_same_v<In, Out>) return;
    using U = UIntFor<In>;
    U* p = static_cast<U*>(buffer);
    for (std::size_t i = 0; i < n; ++i) p[i] = std::bit_cast<U>(op(std::bit_cast<In>(p[i])));
}

/// Running extremes of finite values; NaN never counts (values are passed
/// through Blank first, so infinities are NaN too).
struct MinMax {
    double Min = std::numeric_limits<double>::infinity();
    double Max = -std::numeric_limits<double>::infinity();
    bool Any() const { return Min <= Max; }
};
void UpdateMinMax(const float* p, std::size_t n, MinMax& m);
/// Big-endian IEEE samples in place: native order, non-finite values to NaN,
/// extremes of the finite ones; one pass.
void SwapBlankMinMax(float* p, std::size_t n, MinMax& m);
void SwapBlankMinMax(double* p, std::size_t n, MinMax& m);
void UpdateMinMax(const double* p, std::size_t n, MinMax& m);

/// How float samples are mapped into 0..2^32 after loading.
struct Rescale {
    bool Apply = false;   ///< false: the samples stay as they are
    bool Wide = false;    ///< computed in double precision (extreme spans only)
    double Offset = 0.0;  ///< used in single precision unless Wide
    double Factor = 1.0;  ///< an integer unless the data spans more than 2^32
};
/// The rescaling of float kinds from the extremes of the finite samples:
/// offset = -min when min < 0, span = max + offset, factor = Trunc(2^32 / span).
/// Data that needs no change, has no finite sample or a span of zero is left
/// alone (a constant negative image is only shifted to 0). The arithmetic is
/// single precision, as (s + float(offset)) * float(factor).
Rescale RescaleFor(const MinMax& m);
/// s = (s + offset) * factor for `n` samples, in single precision; NaN stays NaN.
void ApplyRescale(float* p, std::size_t n, const Rescale& r);

/// Progress reports in quarters, at most one per `intervalMs`, mapped into
/// [from, to] percent of the caller's scale.
class QuarterProgress {
public:
    QuarterProgress(const ProgressCallback& cb, std::int64_t total, int intervalMs, int from = 0, int to = 100);
    /// `done` items of the total are finished.
    void Advance(std::int64_t done);

private:
    const ProgressCallback& cb_;
    std::int64_t total_;
    int intervalMs_;
    int from_, to_;
    int nextQuarter_ = 1;
    std::int64_t lastMs_;
};

}  // namespace nebulka::fits
