// The sample mapping of every kind against a plain reference written from the
// kinds table: display bytes, source bins and display counts, with and without
// gamma and inversion, for limits across the range and at its edges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "RecomputeTestSupport.h"
#include "core/processing/Recompute.h"

using namespace nebulka;

namespace {

// ClampToWord keeps its odd top case: values beyond 2^31 - 1 become 0.
static_assert(ClampToWord(-1) == 0 && ClampToWord(0) == 0 && ClampToWord(65535) == 65535);
static_assert(ClampToWord(65536) == 65535 && ClampToWord(2147483647) == 65535 && ClampToWord(2147483648ll) == 0);

std::vector<std::uint16_t> ReferenceGamma(double gamma) {
    const float exponent = float(1.0 / gamma);
    std::vector<std::uint16_t> t(65536);
    for (int i = 0; i < 65536; ++i) t[i] = std::uint16_t(std::trunc(65535.0 * std::pow(i * (1.0 / 65535), double(exponent))));
    return t;
}

std::int64_t Clamp16(std::int64_t x) {
    if (x < 0) return 0;
    if (x <= 65535) return x;
    if (x <= 2147483647) return 65535;
    return 0;
}

struct Ref {
    std::int64_t lower = 0, upper = 1;
    float scale = 1.0f;
    bool inverted = false;
    const std::vector<std::uint16_t>* gamma = nullptr;
    double offset = 0.0, factor = 1.0;  // kinds 12 and 14
};

// The table's "& 255" keeps the low byte; at the very top single-precision
// rounding can make t one step too large, where the program saturates instead
// of wrapping white to black. Identical everywhere else.
std::int64_t LowByte(std::int64_t x) { return x > 255 ? 255 : x; }

// Display byte of one sample; -1 for a sample that is not finite.
template <class T>
int RefByte(int kind, T sample, const Ref& p) {
    std::int64_t t = 0;
    const int white = p.inverted ? 0 : 255, black = p.inverted ? 255 : 0;
    if (kind == 12 || kind == 14) {
        const double x = (double(sample) + p.offset) * p.factor;
        if (!std::isfinite(x)) return -1;
        if (x >= double(p.upper)) return white;
        if (x <= double(p.lower)) return black;
        t = std::int64_t(double(float(float(x - double(p.lower)) * p.scale)));
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(sample)) return -1;
        const float lo = float(p.lower), up = float(p.upper);
        if (sample >= up) return white;
        if (sample <= lo) return black;
        t = std::int64_t(double(float((sample - lo) * p.scale)));
    } else {
        const std::int64_t v = std::int64_t(sample);
        if (v >= p.upper) return white;
        if (v <= p.lower) return black;
        t = std::int64_t(double(float(float(v - p.lower) * p.scale)));
    }
    const auto* g = p.gamma;
    auto word = [&](std::int64_t u) {
        u = Clamp16(u);
        if (g) u = (*g)[std::size_t(u)];
        if (p.inverted) u = 65535 - u;
        return int(u >> 8);
    };
    auto byte = [&](std::int64_t b) { return int(p.inverted ? 255 - b : b); };
    // Table index of the 8-bit rules; ClampToWord keeps a t lifted past the top by
    // rounding inside the table.
    auto G = [&](std::int64_t index) { return std::int64_t((*g)[std::size_t(Clamp16(index))]); };
    switch (kind) {
        case 0: case 2: case 1: case 17: return byte(g ? G(255 * t) >> 8 : LowByte(t));
        case 3: case 5: return word(t);
        case 4: case 6: case 16: return byte(g ? G(t) >> 8 : LowByte(t >> 8));
        case 7: case 8: case 10: case 12: case 14: return word(t >> 16);
        case 9: case 11: return byte(g ? G(t >> 16) >> 8 : LowByte(t >> 24));
    }
    ADD_FAILURE() << "kind " << kind;
    return 0;
}

// Source bin of one sample; -1 when it is not counted.
template <class T>
int RefBin(int kind, T sample, const Ref& p) {
    double x;
    switch (kind) {
        case 0: case 1: case 2: case 17: return int(sample) * 256;
        case 3: case 4: case 5: case 6: case 16: return int(sample);
        case 7: case 8: case 9: return int(std::uint32_t(sample) >> 16);
        case 12: case 14: x = (double(sample) + p.offset) * p.factor; break;
        default: x = double(sample); break;
    }
    if (!std::isfinite(x)) return -1;
    if (x < 0) return 0;                 // below the range: bin 0
    if (x >= 4294967296.0) return 65535;  // above it: the top bin
    return int(std::int64_t(std::trunc(x)) >> 16);
}

struct LimitCase {
    const char* name;
    double lowerFraction, upperFraction;  // of the full scale
};
const LimitCase kLimitCases[] = {
    {"full range", 0.0, 1.0},
    {"middle", 0.2, 0.6},
    {"equal limits", 0.5, 0.5},
    {"lowest step", 0.0, 0.0},   // 0..1 after the +1 below
    {"top step", 1.0, 1.0},      // full - 1 .. full
};

// Runs Recompute on `samples` for every limit case, gamma and inversion and
// compares pixels and histograms with the reference.
template <class T>
void CheckKind(TDataKind kind, const std::vector<T>& samples, std::uint32_t width, std::uint32_t height) {
    const bool colour = IsColourKind(kind);
    const std::size_t channels = colour ? 3 : 1;
    ASSERT_EQ(samples.size(), std::size_t(width) * height * channels);
    LoadedImage image = test::MakeImage(kind, width, height, samples);
    const double full = image.RangeClass == 0 ? 255.0 : image.RangeClass == 1 ? 65535.0 : 4294967295.0;
    const auto gammaTable = ReferenceGamma(2.2);
    RecomputePool pool("spust", "PrepocetDokoncen", 3);
    HistogramState hist;
    DisplayBitmap display;

    Ref base;
    if (kind == 12 || kind == 14) {
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (T s : samples)
            if (std::isfinite(double(s))) lo = std::min(lo, double(s)), hi = std::max(hi, double(s));
        base.offset = lo < 0 ? -lo : 0.0;
        base.factor = 4294967296.0 / (hi + base.offset);
    }
    // Mode 0 counts both histograms in the recompute; mode 1 recomputes after
    // the histogram pass, as the program does (source bins kept, and for the
    // kinds of at most 16 bits the display counts derived from them).
    for (int afterPass = 0; afterPass < 2; ++afterPass)
    for (const LimitCase& lc : kLimitCases)
        for (int gamma = 0; gamma < 2; ++gamma)
            for (int inverted = 0; inverted < 2; ++inverted) {
                StretchState st;
                double lower = std::trunc(full * lc.lowerFraction), upper = std::trunc(full * lc.upperFraction);
                if (std::string(lc.name) == "lowest step") upper = 1;
                if (std::string(lc.name) == "top step") lower = full - 1;
                st.Limits.Lower = lower;
                st.Limits.Upper = upper;
                SetGamma(st, gamma != 0, 2.2);
                st.Inverted = inverted != 0;

                Ref p = base;
                p.lower = std::int64_t(lower);
                p.upper = std::int64_t(upper);
                const std::int64_t span = p.upper - p.lower > 0 ? p.upper - p.lower : 1;
                p.scale = float(full / double(span));
                p.inverted = inverted != 0;
                p.gamma = gamma ? &gammaTable : nullptr;

                hist.NewImage();
                if (afterPass) {
                    ASSERT_TRUE(ComputeSourceHistogram(pool, image, hist));
                }
                ASSERT_TRUE(Recompute(pool, image, st, hist, display));
                SCOPED_TRACE(std::string("kind ") + std::to_string(kind) + ", " + lc.name + (gamma ? ", gamma" : "") +
                             (inverted ? ", inverted" : "") + (afterPass ? ", after the histogram pass" : ""));
                std::vector<std::uint64_t> source(3 * 65536, 0), shown(3 * 256, 0);
                int failures = 0;
                for (std::size_t i = 0; i < std::size_t(width) * height && failures < 5; ++i) {
                    const std::uint32_t px = display.Pixels()[i];
                    int bytes[3];
                    for (std::size_t c = 0; c < 3; ++c) {
                        const std::size_t ch = colour ? c : 0;
                        const T s = samples[i * channels + ch];
                        const int b = RefByte(kind, s, p);
                        bytes[c] = b < 0 ? 0 : b;  // not finite: black
                        if (colour || c == 0) {
                            const int bin = RefBin(kind, s, p);
                            if (b >= 0) ++shown[ch * 256 + std::size_t(b)];
                            if (bin >= 0 && b >= 0) ++source[ch * 65536 + std::size_t(bin)];
                        }
                    }
                    const std::uint32_t expected = std::uint32_t(bytes[2]) | std::uint32_t(bytes[1]) << 8 |
                                                   std::uint32_t(bytes[0]) << 16;
                    if (px != expected) {
                        ++failures;
                        ADD_FAILURE() << "pixel " << i << " sample " << double(samples[i * channels]) << ": got 0x"
                                      << std::hex << px << ", want 0x" << expected;
                    }
                }
                for (std::size_t c = 0; c < 3; ++c) {
                    for (std::size_t k = 0; k < 256; ++k)
                        ASSERT_EQ(hist.Display[c][k], shown[c * 256 + k]) << "display count, channel " << c << " byte " << k;
                    for (std::size_t k = 0; k < 65536; ++k)
                        ASSERT_EQ((*hist.Source)[c][k], source[c * 65536 + k]) << "source count, channel " << c << " bin " << k;
                }
            }
}

// Random samples of T in [lo, hi] plus the values around every limit the cases use.
template <class T>
std::vector<T> RandomSamples(std::size_t n, double lo, double hi, double full, std::uint32_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(lo, hi);
    std::vector<T> s;
    for (double f : {0.0, 0.2, 0.5, 0.6, 1.0})
        for (double d : {-1.0, 0.0, 1.0}) {
            const double v = std::trunc(full * f) + d;
            if (v >= lo && v <= hi) s.push_back(T(v));
        }
    while (s.size() < n) s.push_back(T(std::floor(u(rng))));
    return s;
}

constexpr std::uint32_t kW = 37, kH = 11;  // 407 pixels, rows not a multiple of the workers

TEST(StretchMapping, EightBitKinds) {
    for (int kind : {0, 2}) CheckKind(TDataKind(kind), RandomSamples<std::uint8_t>(kW * kH, 0, 255, 255, kind), kW, kH);
    for (int kind : {1, 17}) CheckKind(TDataKind(kind), RandomSamples<std::uint8_t>(3 * kW * kH, 0, 255, 255, kind), kW, kH);
}

TEST(StretchMapping, SixteenBitKinds) {
    for (int kind : {3, 5}) CheckKind(TDataKind(kind), RandomSamples<std::uint16_t>(kW * kH, 0, 65535, 65535, kind), kW, kH);
    for (int kind : {4, 6, 16})
        CheckKind(TDataKind(kind), RandomSamples<std::uint16_t>(3 * kW * kH, 0, 65535, 65535, kind), kW, kH);
}

TEST(StretchMapping, ThirtyTwoBitKinds) {
    const double full = 4294967295.0;
    for (int kind : {7, 8}) CheckKind(TDataKind(kind), RandomSamples<std::uint32_t>(kW * kH, 0, full, full, kind), kW, kH);
    CheckKind(dkU32RgbShifted, RandomSamples<std::uint32_t>(3 * kW * kH, 0, full, full, 9), kW, kH);
}

TEST(StretchMapping, FloatKindsIncludingNonFiniteAndOutOfRange) {
    const double full = 4294967295.0;
    for (int kind : {10, 11}) {
        const std::size_t n = (kind == 11 ? 3 : 1) * kW * kH;
        auto s = RandomSamples<float>(n, -2e6, 4.4e9, full, kind);
        // Fractions near the limits, values outside the range, and blanks.
        const float extra[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), 0.5f, -0.5f, 4294967296.0f, 1e30f, -1e30f,
                               std::nextafter(float(full * 0.2), 0.0f), std::nextafter(float(full * 0.6), 1e10f)};
        for (std::size_t i = 0; i < std::size(extra); ++i) s[40 + 7 * i] = extra[i];
        CheckKind(TDataKind(kind), s, kW, kH);
    }
}

TEST(StretchMapping, SixtyFourBitKindsAreNormalisedIntoTheWideRange) {
    auto ints = RandomSamples<std::int64_t>(kW * kH, -40000, 200000, 0, 12);
    ints[3] = -40000;
    ints[4] = 200000;
    CheckKind(dkI64, ints, kW, kH);
    auto doubles = RandomSamples<double>(kW * kH, -1.0, 3.0, 0, 14);
    for (std::size_t i = 0; i < doubles.size(); ++i) doubles[i] += 0.001 * double(i % 997);  // fractions
    doubles[5] = std::numeric_limits<double>::quiet_NaN();
    doubles[6] = std::numeric_limits<double>::infinity();
    CheckKind(dkF64, doubles, kW, kH);
}

TEST(StretchMapping, NamedEdgeCases) {
    RecomputePool pool("spust", "PrepocetDokoncen", 2);
    HistogramState hist;
    DisplayBitmap display;
    // 8-bit, limits 0..255, no gamma: every v < 255 shows as itself, 255 as 255.
    std::vector<std::uint8_t> all(256);
    for (int v = 0; v < 256; ++v) all[std::size_t(v)] = std::uint8_t(v);
    LoadedImage im8 = test::MakeImage(dkU8, 16, 16, all);
    StretchState st;
    st.Limits.Lower = 0;
    st.Limits.Upper = 255;
    ASSERT_TRUE(Recompute(pool, im8, st, hist, display));
    for (int v = 0; v < 256; ++v) EXPECT_EQ(display.Pixels()[v], std::uint32_t(v) * 0x010101u) << v;

    // 16-bit: a value equal to the upper limit is white, one equal to the lower black; inverted the reverse.
    std::vector<std::uint16_t> two = {1000, 3000};
    LoadedImage im16 = test::MakeImage(dkU16, 2, 1, two);
    st.Limits.Lower = 1000;
    st.Limits.Upper = 3000;
    ASSERT_TRUE(Recompute(pool, im16, st, hist, display));
    EXPECT_EQ(display.Pixels()[0], 0x00000000u);
    EXPECT_EQ(display.Pixels()[1], 0x00FFFFFFu);
    st.Inverted = true;
    ASSERT_TRUE(Recompute(pool, im16, st, hist, display));
    EXPECT_EQ(display.Pixels()[0], 0x00FFFFFFu);
    EXPECT_EQ(display.Pixels()[1], 0x00000000u);
}

TEST(Stretch, ScaleAndGammaTable) {
    LimitState l;
    l.Lower = 100.7;
    l.Upper = 356.2;
    ScaleOfLimits s = ComputeStretchScale(l, 1);
    EXPECT_EQ(s.Lower, 100);
    EXPECT_EQ(s.Upper, 356);
    EXPECT_EQ(s.Scale, float(65535.0 / 256.0));
    l.Lower = l.Upper = 500;  // equal limits: span 1
    EXPECT_EQ(ComputeStretchScale(l, 0).Scale, 255.0f);
    l.Lower = 600;  // inverted order: span 1 too
    EXPECT_EQ(ComputeStretchScale(l, 2).Scale, float(4294967295.0));

    StretchState st;
    SetGamma(st, true, 2.2);
    EXPECT_EQ(st.GammaExponent, float(1.0 / 2.2));
    EXPECT_EQ(st.GammaTable, ReferenceGamma(2.2));
    EXPECT_EQ(st.GammaTable[0], 0);
    EXPECT_EQ(st.GammaTable[65535], 65535);
    EXPECT_GT(st.GammaTable[16384], 16384 * 2);  // brightens the mid-tones
}

}  // namespace
