#include "core/image/FitsConvert.h"

#include <cmath>

#include "core/image/FitsKernels.h"
#include "core/platform/System.h"

namespace nebulka::fits {

namespace {
// Independent running extremes in 16-byte vectors (SSE2 or NEON registers),
// two of them to keep the comparisons apart. A comparison with NaN is false,
// so NaN lanes keep the running value.
template <class T> struct Lanes;
template <> struct Lanes<float> { typedef float V __attribute__((vector_size(16))); };
template <> struct Lanes<double> { typedef double V __attribute__((vector_size(16))); };

template <class T> void UpdateMinMaxImpl(const T* p, std::size_t n, MinMax& m) {
    using V = typename Lanes<T>::V;
    constexpr std::size_t L = sizeof(V) / sizeof(T);
    const T inf = std::numeric_limits<T>::infinity();
    std::size_t i = 0;
    if (n >= 2 * L) {
        V lo0, hi0;
        for (std::size_t k = 0; k < L; ++k) {
            lo0[k] = inf;
            hi0[k] = -inf;
        }
        V lo1 = lo0, hi1 = hi0;
        for (; i + 2 * L <= n; i += 2 * L) {
            V a, b;
            std::memcpy(&a, p + i, sizeof a);
            std::memcpy(&b, p + i + L, sizeof b);
            lo0 = a < lo0 ? a : lo0;
            hi0 = a > hi0 ? a : hi0;
            lo1 = b < lo1 ? b : lo1;
            hi1 = b > hi1 ? b : hi1;
        }
        for (std::size_t k = 0; k < L; ++k) {
            if (lo0[k] < m.Min) m.Min = lo0[k];
            if (lo1[k] < m.Min) m.Min = lo1[k];
            if (hi0[k] > m.Max) m.Max = hi0[k];
            if (hi1[k] > m.Max) m.Max = hi1[k];
        }
    }
    for (; i < n; ++i) {
        const double v = p[i];
        if (v < m.Min) m.Min = v;
        if (v > m.Max) m.Max = v;
    }
}

}  // namespace

void SwapToNative(void* p, std::size_t n, std::size_t bytes) {
    const FitsKernelSet& k = SelectedFitsKernels();
    switch (bytes) {
        case 2: k.Swap16(p, n); break;
        case 4: k.Swap32(p, n); break;
        case 8: k.Swap64(p, n); break;
        default: break;
    }
}

void SwapBlankMinMax(float* p, std::size_t n, MinMax& m) { SelectedFitsKernels().SwapBlankMinMax32(p, n, &m.Min, &m.Max); }
void SwapBlankMinMax(double* p, std::size_t n, MinMax& m) { SelectedFitsKernels().SwapBlankMinMax64(p, n, &m.Min, &m.Max); }

void UpdateMinMax(const float* p, std::size_t n, MinMax& m) { UpdateMinMaxImpl(p, n, m); }
void UpdateMinMax(const double* p, std::size_t n, MinMax& m) { UpdateMinMaxImpl(p, n, m); }

Rescale RescaleFor(const MinMax& m) {
    Rescale r;
    if (!m.Any()) return r;  // no finite sample: nothing to scale
    const double offset = m.Min < 0.0 ? -m.Min : 0.0;
    const double wideSpan = m.Max + offset;
    const float span = static_cast<float>(wideSpan);
    if (span == 0.0f) {
        // A constant image: a negative constant is only moved to 0; no division.
        if (m.Min < 0.0) {
            r.Apply = true;
            r.Offset = offset;
            r.Factor = 1.0;
        }
        return r;
    }
    // Values near the float limit: the span itself overflows single precision.
    r.Wide = std::isinf(span);
    const double quotient = 4294967296.0 / (r.Wide ? wideSpan : static_cast<double>(span));
    // Truncation as the display range expects; a quotient below 1 (a range
    // wider than 2^32) is kept unrounded so that such data is compressed into
    // the range instead of being multiplied by 0.
    double factor = quotient >= 1.0 ? std::trunc(quotient) : quotient;
    if (m.Min >= 0.0 && factor <= 1.0) return r;
    // A factor beyond the float range (spans below about 1e-29) would turn
    // every product into infinity: such data is computed in double precision.
    if (factor > static_cast<double>(std::numeric_limits<float>::max())) r.Wide = true;
    r.Apply = true;
    r.Offset = offset;
    r.Factor = factor;
    return r;
}

void ApplyRescale(float* p, std::size_t n, const Rescale& r) {
    if (!r.Apply) return;
    if (r.Wide) {
        const double o = r.Offset, f = r.Factor;
        for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<float>((static_cast<double>(p[i]) + o) * f);
        return;
    }
    const float o = static_cast<float>(r.Offset), f = static_cast<float>(r.Factor);
    for (std::size_t i = 0; i < n; ++i) p[i] = (p[i] + o) * f;
}

QuarterProgress::QuarterProgress(const ProgressCallback& cb, std::int64_t total, int intervalMs, int from, int to)
    : cb_(cb), total_(total), intervalMs_(intervalMs), from_(from), to_(to), lastMs_(MonotonicMs()) {}

void QuarterProgress::Advance(std::int64_t done) {
    if (!cb_ || total_ <= 0 || nextQuarter_ > 4) return;
    // Only act when a quarter boundary has been passed.
    if (done * 4 < total_ * nextQuarter_) return;
    while (nextQuarter_ <= 4 && done * 4 >= total_ * nextQuarter_) ++nextQuarter_;
    const std::int64_t now = MonotonicMs();
    if (now - lastMs_ < intervalMs_) return;
    lastMs_ = now;
    const std::int64_t pct = done >= total_ ? 100 : done * 100 / total_;
    cb_(from_ + static_cast<int>(pct * (to_ - from_) / 100));
}

}  // namespace nebulka::fits
