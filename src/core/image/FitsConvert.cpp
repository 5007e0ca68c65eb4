#include "image/FitsConvert.h"

#include <cmath>

#include "platform/System.h"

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

// Reverses the bytes of every U lane of a vector (shifts and masks, which
// the compiler turns into byte shuffles on SSE2 and NEON).
template <class U, class V> inline void SwapLanes(V& v) {
    if constexpr (sizeof(U) == 2) {
        v = (v << 8) | (v >> 8);
    } else if constexpr (sizeof(U) == 4) {
        v = (v << 16) | (v >> 16);
        v = ((v & 0x00ff00ffu) << 8) | ((v >> 8) & 0x00ff00ffu);
    } else {
        v = (v << 32) | (v >> 32);
        v = ((v & 0x0000ffff0000ffffull) << 16) | ((v >> 16) & 0x0000ffff0000ffffull);
        v = ((v & 0x00ff00ff00ff00ffull) << 8) | ((v >> 8) & 0x00ff00ff00ff00ffull);
    }
}

template <class U> void SwapVectors(std::uint8_t* p, std::size_t n) {
    typedef U V __attribute__((vector_size(32)));
    constexpr std::size_t L = sizeof(V) / sizeof(U);
    std::size_t i = 0;
    for (; i + L <= n; i += L) {
        V v;
        std::memcpy(&v, p + i * sizeof(U), sizeof v);
        SwapLanes<U>(v);
        std::memcpy(p + i * sizeof(U), &v, sizeof v);
    }
    for (; i < n; ++i) {
        U u;
        std::memcpy(&u, p + i * sizeof(U), sizeof u);
        if constexpr (sizeof(U) == 2) u = __builtin_bswap16(u);
        else if constexpr (sizeof(U) == 4) u = __builtin_bswap32(u);
        else u = __builtin_bswap64(u);
        std::memcpy(p + i * sizeof(U), &u, sizeof u);
    }
}
}  // namespace

void SwapToNative(void* p, std::size_t n, std::size_t bytes) {
    auto* b = static_cast<std::uint8_t*>(p);
    switch (bytes) {
        case 2: SwapVectors<std::uint16_t>(b, n); break;
        case 4: SwapVectors<std::uint32_t>(b, n); break;
        case 8: SwapVectors<std::uint64_t>(b, n); break;
        default: break;
    }
}

namespace {
// One pass over big-endian IEEE samples: to native order, non-finite to the
// quiet NaN, running extremes of the rest.
template <class U, class F> void SwapBlankImpl(void* buffer, std::size_t n, MinMax& m) {
    typedef U VU __attribute__((vector_size(16)));
    typedef F VF __attribute__((vector_size(16)));
    constexpr std::size_t L = 16 / sizeof(U);
    constexpr U exp = sizeof(U) == 4 ? U(0x7f800000u) : U(0x7ff0000000000000ull);
    constexpr U qnan = sizeof(U) == 4 ? U(0x7fc00000u) : U(0x7ff8000000000000ull);
    auto* b = static_cast<std::uint8_t*>(buffer);
    std::size_t i = 0;
    if (n >= L) {
        const F inf = std::numeric_limits<F>::infinity();
        VF lo, hi;
        for (std::size_t k = 0; k < L; ++k) {
            lo[k] = inf;
            hi[k] = -inf;
        }
        for (; i + L <= n; i += L) {
            VU v;
            std::memcpy(&v, b + i * sizeof(U), sizeof v);
            SwapLanes<U>(v);
            const VU blank = (VU)((v & exp) == exp);
            v = (v & ~blank) | (qnan & blank);
            std::memcpy(b + i * sizeof(U), &v, sizeof v);
            VF f;
            std::memcpy(&f, &v, sizeof f);
            lo = f < lo ? f : lo;
            hi = f > hi ? f : hi;
        }
        for (std::size_t k = 0; k < L; ++k) {
            if (lo[k] < m.Min) m.Min = lo[k];
            if (hi[k] > m.Max) m.Max = hi[k];
        }
    }
    for (; i < n; ++i) {
        U u;
        std::memcpy(&u, b + i * sizeof(U), sizeof u);
        if constexpr (sizeof(U) == 4) u = __builtin_bswap32(u);
        else u = __builtin_bswap64(u);
        if ((u & exp) == exp) u = qnan;
        std::memcpy(b + i * sizeof(U), &u, sizeof u);
        const double v = std::bit_cast<F>(u);
        if (v < m.Min) m.Min = v;
        if (v > m.Max) m.Max = v;
    }
}
}  // namespace

void SwapBlankMinMax(float* p, std::size_t n, MinMax& m) { SwapBlankImpl<std::uint32_t, float>(p, n, m); }
void SwapBlankMinMax(double* p, std::size_t n, MinMax& m) { SwapBlankImpl<std::uint64_t, double>(p, n, m); }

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
