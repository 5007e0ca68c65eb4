/*
 * Checks ComputeMedianStats against a reference made by sorting. Channel splits interleaved
 * samples into one channel, BySort drops NaNs, sorts and averages the two middle values, and
 * ExpectStats compares both results channel by channel. Typed tests run this for six sample types
 * on fixed and random frames, with and without a worker pool. Further tests cover NaN samples,
 * kinds and images with no samples, the progress callback and the text form of a value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "RecomputeTestSupport.h"
#include "core/processing/MedianStats.h"

using namespace nebulka;

namespace {

// Valid stays false when a channel has no sample left after NaNs are dropped.
struct Expected {
    bool Valid = false;
    double Min = 0, Max = 0, Median = 0;
};

// The statistics of one channel by a plain sort.
template <class T>
Expected BySort(std::vector<T> v) {
    // x != x holds only for NaN, so integer types lose nothing here.
    v.erase(std::remove_if(v.begin(), v.end(), [](T x) { return x != x; }), v.end());
    Expected e;
    if (v.empty()) return e;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    e.Valid = true;
    e.Min = double(v.front());
    e.Max = double(v.back());
    // For odd n both indices meet on the middle element; for n = 4 they are 1 and 2. The sum is
    // taken in long double, not T, so two values near the top of the type cannot overflow.
    const long double a = static_cast<long double>(v[(n - 1) / 2]), b = static_cast<long double>(v[n / 2]);
    e.Median = double((a + b) / 2);
    return e;
}

// Takes every channels-th sample from offset c: with 3 channels and c = 1, indices 1, 4, 7 and so
// on.
template <class T>
std::vector<T> Channel(const std::vector<T>& interleaved, int channels, int c) {
    std::vector<T> out;
    for (std::size_t i = std::size_t(c); i < interleaved.size(); i += std::size_t(channels)) out.push_back(interleaved[i]);
    return out;
}

template <class T>
void ExpectStats(TDataKind kind, const std::vector<T>& samples, RecomputePool* pool, const std::string& what) {
    SCOPED_TRACE(what);
    const int channels = IsColourKind(kind) ? 3 : 1;
    // The image is one row; the sample count must be a multiple of the channel count, or Channel
    // would pick up trailing samples that the computed width leaves out.
    const auto width = std::uint32_t(samples.size() / std::size_t(channels));
    const TMedianStats s = ComputeMedianStats(kind, width, 1, samples.data(), pool);
    Expected e[3];
    bool all = true;
    for (int c = 0; c < channels; ++c) {
        e[c] = BySort(Channel(samples, channels, c));
        all = all && e[c].Valid;
    }
    EXPECT_EQ(s.IsColour, channels == 3);
    // HasR is expected only when every channel has a value; ASSERT stops here so the channel
    // checks below never read stale fields.
    ASSERT_EQ(bool(s.HasR), all);
    if (!all) return;
    // Compared exactly, not within a tolerance.
    EXPECT_EQ(s.MinR, e[0].Min);
    EXPECT_EQ(s.MaxR, e[0].Max);
    EXPECT_EQ(s.MedianR, e[0].Median);
    EXPECT_EQ(bool(s.HasG), channels == 3);
    EXPECT_EQ(bool(s.HasB), channels == 3);
    if (channels == 3) {
        EXPECT_EQ(s.MinG, e[1].Min);
        EXPECT_EQ(s.MaxG, e[1].Max);
        EXPECT_EQ(s.MedianG, e[1].Median);
        EXPECT_EQ(s.MinB, e[2].Min);
        EXPECT_EQ(s.MaxB, e[2].Max);
        EXPECT_EQ(s.MedianB, e[2].Median);
    } else {
        // A mono result leaves the green and blue fields at zero.
        EXPECT_EQ(s.MedianG, 0);
        EXPECT_EQ(s.MaxB, 0);
    }
}

// Maps each sample type to a mono and a colour kind; TDataKind(-1) marks the types without a
// colour kind.
template <class T>
struct KindsOf;
template <> struct KindsOf<std::uint8_t> { static constexpr TDataKind Mono = dkU8, Colour = dkU8Rgb; };
template <> struct KindsOf<std::uint16_t> { static constexpr TDataKind Mono = dkU16, Colour = dkRawRgb16; };
template <> struct KindsOf<std::uint32_t> { static constexpr TDataKind Mono = dkU32, Colour = dkU32RgbShifted; };
template <> struct KindsOf<float> { static constexpr TDataKind Mono = dkF32, Colour = dkF32Rgb; };
template <> struct KindsOf<std::int64_t> { static constexpr TDataKind Mono = dkI64, Colour = TDataKind(-1); };
template <> struct KindsOf<double> { static constexpr TDataKind Mono = dkF64, Colour = TDataKind(-1); };

template <class T>
class MedianOfType : public ::testing::Test {};
using SampleTypes = ::testing::Types<std::uint8_t, std::uint16_t, std::uint32_t, float, std::int64_t, double>;
TYPED_TEST_SUITE(MedianOfType, SampleTypes);

TYPED_TEST(MedianOfType, TableOfCasesAgainstASort) {
    using T = TypeParam;
    using L = std::numeric_limits<T>;
    // For float and double lowest() is the most negative value, not the smallest positive one.
    const T lo = L::lowest(), hi = L::max();
    // For uint8, "extremes of the type" sorts to 0, 0, 0, 255, 255, 255, and the median is (0 +
    // 255) / 2 = 127.5.
    const std::vector<std::pair<const char*, std::vector<T>>> cases = {
        {"odd", {T(30), T(10), T(20)}},
        {"even", {T(40), T(10), T(30), T(20)}},
        {"single", {T(100)}},
        {"all equal", {T(7), T(7), T(7), T(7), T(7)}},
        {"extremes of the type", {hi, lo, hi, lo, T(0), hi}},
        {"two middle values at the top", {hi, T(hi - T(1)), T(hi - T(1)), lo}},
        {"middle values in distant buckets", {T(1), T(hi / T(3)), T(hi / T(3) * T(2)), hi}},
    };
    for (const auto& [what, values] : cases) ExpectStats(KindsOf<T>::Mono, values, nullptr, what);
}

TYPED_TEST(MedianOfType, RandomFramesOnThePoolAndWithout) {
    using T = TypeParam;
    // A fixed seed makes every run test the same frame.
    std::mt19937_64 rng(12345);
    // A narrow background with a few far outliers, as a sky frame has.
    std::vector<T> values(30011);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // About one sample in 97 is an outlier in 0..199; the rest lie in 100..139, and floating
        // types add a fraction in thousandths. Every value fits even uint8.
        const double base = (rng() % 97 == 0) ? double(rng() % 200) : 100.0 + double(rng() % 40);
        values[i] = T(std::is_integral_v<T> ? base : base + double(rng() % 1000) / 1000.0);
    }
    ExpectStats(KindsOf<T>::Mono, values, nullptr, "one thread");
    ExpectStats(KindsOf<T>::Mono, values, &test::SharedPool(3), "three workers");
    // Skips int64 and double, whose Colour is -1.
    if constexpr (KindsOf<T>::Colour >= 0) {
        // 30009 = 3 x 10003, so each colour channel gets 10003 samples; 30011 does not divide by
        // 3.
        values.resize(30009);
        ExpectStats(KindsOf<T>::Colour, values, &test::SharedPool(7), "colour, seven workers");
    }
}

TEST(MedianStats, TheMedianIsTheMiddleValue) {
    const std::vector<std::uint8_t> three = {10, 20, 30}, four = {10, 20, 30, 40}, one = {100};
    EXPECT_EQ(ComputeMedianStats(dkU8, 3, 1, three.data()).MedianR, 20);
    // Even count: (20 + 30) / 2 = 25.
    EXPECT_EQ(ComputeMedianStats(dkU8, 4, 1, four.data()).MedianR, 25);
    const TMedianStats single = ComputeMedianStats(dkU8, 1, 1, one.data());
    EXPECT_EQ(single.MinR, 100);
    EXPECT_EQ(single.MaxR, 100);
    EXPECT_EQ(single.MedianR, 100);
    const std::vector<std::uint32_t> top = {1, 4000000000u, 4000000000u, 4294967295u};
    // Both middle values are 4000000000; their sum would not fit in 32 bits, yet the median must
    // come out exact.
    EXPECT_EQ(ComputeMedianStats(dkU32, 4, 1, top.data()).MedianR, 4000000000.0);
}

TEST(MedianStats, NaNSamplesAreLeftOut) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With the NaNs gone 3, 1, 2 remain: minimum 1, median 2, maximum 3.
    const std::vector<float> mono = {nan, 3, nan, 1, 2, nan};
    const TMedianStats m = ComputeMedianStats(dkF32, 6, 1, mono.data());
    EXPECT_EQ(m.MedianR, 2);
    EXPECT_EQ(m.MinR, 1);
    EXPECT_EQ(m.MaxR, 3);
    // Every sample blank: no channel, not a NaN value.
    const std::vector<double> blank = {double(nan), double(nan)};
    EXPECT_FALSE(ComputeMedianStats(dkF64, 2, 1, blank.data()).HasR);
    // Colour: each channel leaves out its own blanks.
    const std::vector<float> rgb = {1, nan, 5, 2, 7, nan, 3, 8, 6};
    const TMedianStats c = ComputeMedianStats(dkF32Rgb, 3, 1, rgb.data());
    EXPECT_EQ(c.MedianR, 2);
    EXPECT_EQ(c.MedianG, 7.5);
    EXPECT_EQ(c.MedianB, 5.5);
}

TEST(MedianStats, KindsWithoutSamplesAndEmptyImagesGiveNoChannel) {
    const std::vector<std::int64_t> v = {1, 2};
    // Four ways to have nothing: a kind without samples, zero width, null data and a default
    // image.
    EXPECT_FALSE(ComputeMedianStats(dkI64Special, 2, 1, v.data()).HasR);
    EXPECT_FALSE(ComputeMedianStats(dkU16, 0, 5, v.data()).HasR);
    EXPECT_FALSE(ComputeMedianStats(dkU16, 2, 1, nullptr).HasR);
    EXPECT_FALSE(ComputeMedianStats(LoadedImage{}).HasR);
}

TEST(MedianStats, ProgressOncePerChannel) {
    for (const TDataKind kind : {dkU16, dkU16Rgb, dkF32Rgb, dkI64, dkRawPreview8}) {
        SCOPED_TRACE(kind);
        // 64 doubles are 512 bytes, far more than 2 x 2 pixels of three 8-byte samples need.
        const std::vector<double> buffer(64, 1.0);  // room for 3 samples of any type
        std::vector<std::pair<int, int>> calls;
        ComputeMedianStats(kind, 2, 2, buffer.data(), &test::SharedPool(2),
                           [&](int done, int channels) { calls.emplace_back(done, channels); });
        const int n = IsColourKind(kind) ? 3 : 1;
        // One call with done = 0 before any channel, then one after each: a colour kind gives
        // (0,3), (1,3), (2,3), (3,3).
        ASSERT_EQ(calls.size(), std::size_t(n + 1));
        for (int i = 0; i <= n; ++i) EXPECT_EQ(calls[std::size_t(i)], std::make_pair(i, n));
    }
}

TEST(MedianStats, ValueTexts) {
    // Whole numbers print without a decimal point or exponent, even 4000000000.
    EXPECT_EQ(MedianValueText(100), "100");
    EXPECT_EQ(MedianValueText(12.5), "12.5");
    EXPECT_EQ(MedianValueText(0), "0");
    EXPECT_EQ(MedianValueText(4000000000.0), "4000000000");
}

}  // namespace
