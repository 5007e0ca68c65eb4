// The loops behind FitsKernels.h. Each FitsKernels*.cpp defines kVecBytes
// (the width of its vectors) and includes this file once, inside an unnamed
// namespace, compiled for its instruction set: nothing here may call a
// function that could be emitted out of line and shared between the builds.

typedef std::uint8_t ByteVector __attribute__((vector_size(kVecBytes)));

template <class U, std::size_t... I>
__attribute__((always_inline)) inline ByteVector ReverseLaneBytes(ByteVector b, std::index_sequence<I...>) {
    return __builtin_shufflevector(b, b, (I ^ (sizeof(U) - 1))...);
}

// Reverses the bytes of every U lane of a vector: one byte shuffle where the
// processor has one (SSSE3 and later, NEON), shifts and masks otherwise.
template <class U, class V>
__attribute__((always_inline)) inline V SwapLanes(V v) {
#if defined(__SSSE3__) || defined(__ARM_NEON)
    return reinterpret_cast<V>(
        ReverseLaneBytes<U>(reinterpret_cast<ByteVector>(v), std::make_index_sequence<kVecBytes>{}));
#else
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
    return v;
#endif
}

template <class U>
inline U SwapOne(U u) {
    if constexpr (sizeof(U) == 2) return __builtin_bswap16(u);
    else if constexpr (sizeof(U) == 4) return __builtin_bswap32(u);
    else return __builtin_bswap64(u);
}

template <class U>
void SwapVectors(void* buffer, std::size_t n) {
    typedef U V __attribute__((vector_size(kVecBytes)));
    constexpr std::size_t L = kVecBytes / sizeof(U);
    auto* p = static_cast<std::uint8_t*>(buffer);
    std::size_t i = 0;
    for (; i + L <= n; i += L) {
        V v;
        std::memcpy(&v, p + i * sizeof(U), sizeof v);
        v = SwapLanes<U>(v);
        std::memcpy(p + i * sizeof(U), &v, sizeof v);
    }
    for (; i < n; ++i) {
        U u;
        std::memcpy(&u, p + i * sizeof(U), sizeof u);
        u = SwapOne(u);
        std::memcpy(p + i * sizeof(U), &u, sizeof u);
    }
}

// One pass over big-endian IEEE samples: to native order, non-finite to the
// quiet NaN, running extremes of the rest (a comparison with NaN is false,
// so NaN lanes keep the running value).
template <class U, class F>
void SwapBlankMinMax(void* buffer, std::size_t n, double* min, double* max) {
    typedef U VU __attribute__((vector_size(kVecBytes)));
    typedef F VF __attribute__((vector_size(kVecBytes)));
    constexpr std::size_t L = kVecBytes / sizeof(U);
    constexpr U exp = sizeof(U) == 4 ? U(0x7f800000u) : U(0x7ff0000000000000ull);
    constexpr U qnan = sizeof(U) == 4 ? U(0x7fc00000u) : U(0x7ff8000000000000ull);
    auto* b = static_cast<std::uint8_t*>(buffer);
    double lowest = *min, highest = *max;
    std::size_t i = 0;
    if (n >= L) {
        const F inf = __builtin_inf();
        VF lo, hi;
        for (std::size_t k = 0; k < L; ++k) {
            lo[k] = inf;
            hi[k] = -inf;
        }
        for (; i + L <= n; i += L) {
            VU v;
            std::memcpy(&v, b + i * sizeof(U), sizeof v);
            v = SwapLanes<U>(v);
            const VU blank = reinterpret_cast<VU>((v & exp) == exp);
            v = (v & ~blank) | (qnan & blank);
            std::memcpy(b + i * sizeof(U), &v, sizeof v);
            const VF f = reinterpret_cast<VF>(v);
            lo = f < lo ? f : lo;
            hi = f > hi ? f : hi;
        }
        for (std::size_t k = 0; k < L; ++k) {
            if (lo[k] < lowest) lowest = lo[k];
            if (hi[k] > highest) highest = hi[k];
        }
    }
    for (; i < n; ++i) {
        U u;
        std::memcpy(&u, b + i * sizeof(U), sizeof u);
        u = SwapOne(u);
        if ((u & exp) == exp) u = qnan;
        std::memcpy(b + i * sizeof(U), &u, sizeof u);
        F f;
        std::memcpy(&f, &u, sizeof f);
        const double v = f;
        if (v < lowest) lowest = v;
        if (v > highest) highest = v;
    }
    *min = lowest;
    *max = highest;
}

void Swap16(void* p, std::size_t n) { SwapVectors<std::uint16_t>(p, n); }
void Swap32(void* p, std::size_t n) { SwapVectors<std::uint32_t>(p, n); }
void Swap64(void* p, std::size_t n) { SwapVectors<std::uint64_t>(p, n); }
void SwapBlankMinMax32(void* p, std::size_t n, double* min, double* max) {
    SwapBlankMinMax<std::uint32_t, float>(p, n, min, max);
}
void SwapBlankMinMax64(void* p, std::size_t n, double* min, double* max) {
    SwapBlankMinMax<std::uint64_t, double>(p, n, min, max);
}
void AddSigned16(const void* p, std::size_t n, std::int32_t* sums) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint16_t u;
        std::memcpy(&u, b + 2 * i, 2);
        sums[i] += std::int16_t(std::uint16_t(u << 8 | u >> 8));
    }
}
