// The row loops of star detection (included once per instruction set by
// DetectionKernels*.cpp, inside an unnamed namespace). Branch-free where it
// matters, so that the compiler runs them on vectors; the same sums in the
// same order in every build.

// raw := raw - background (0 for blank pixels); returns the largest finite
// raw value (-inf when none) when `wantMax`. |v| <= max is false for NaN and
// the infinities.
float SkyLessRow(float* raw, const float* back, int w, bool wantMax) {
    constexpr float kBig = std::numeric_limits<float>::max();
    constexpr float kLow = -std::numeric_limits<float>::infinity();
    using V8 = float __attribute__((vector_size(32)));
    using M8 = std::int32_t __attribute__((vector_size(32)));
    const V8 big = {kBig, kBig, kBig, kBig, kBig, kBig, kBig, kBig};
    const M8 absMask = {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
    float m = kLow;
    if (wantMax) {
        // Eight running maxima side by side in a vector, then the largest.
        const V8 low = {kLow, kLow, kLow, kLow, kLow, kLow, kLow, kLow};
        V8 lane = low;
        int x = 0;
        for (; x + 8 <= w; x += 8) {
            V8 v;
            std::memcpy(&v, raw + x, sizeof v);
            const V8 a = V8(M8(v) & absMask);
            const V8 c = a <= big ? v : low;
            lane = c > lane ? c : lane;
        }
        for (int i = 0; i < 8; ++i) m = lane[i] > m ? lane[i] : m;
        for (; x < w; ++x) {
            const float v = raw[x];
            m = std::fabs(v) <= kBig && v > m ? v : m;
        }
    }
    const V8 zero = {};
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        V8 v, b;
        std::memcpy(&v, raw + x, sizeof v);
        std::memcpy(&b, back + x, sizeof b);
        const V8 r = V8(M8(v) & absMask) <= big ? v - b : zero;
        std::memcpy(raw + x, &r, sizeof r);
    }
    for (; x < w; ++x) {
        const float v = raw[x];
        raw[x] = std::fabs(v) <= kBig ? v - back[x] : 0.0f;
    }
    return m;
}

// dst[x] := the symmetric kernel k0[-rad .. rad] along raw, x in [rad, end).
void FilterInside(const float* raw, float* dst, const float* k0, int rad, int end) {
    for (int x = rad; x < end; ++x) dst[x] = k0[0] * raw[x];
    for (int i = 1; i <= rad; ++i) {
        const float kv = k0[i];
        for (int x = rad; x < end; ++x) dst[x] += kv * (raw[x - i] + raw[x + i]);
    }
}

// sm := sum over i of kern[i] * rows[i], for 2 rad + 1 rows.
void FilterDown(const float* const* rows, const float* kern, int count, float* sm, int w) {
    for (int x = 0; x < w; ++x) sm[x] = kern[0] * rows[0][x];
    for (int i = 1; i < count; ++i) {
        const float kv = kern[i];
        const float* src = rows[i];
        for (int x = 0; x < w; ++x) sm[x] += kv * src[x];
    }
}
