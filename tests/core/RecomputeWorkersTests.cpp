// Recompute on the worker pool: results independent of the number of workers,
// the slice rule, blank (NaN) samples, the other modes of a run.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "RecomputeTestSupport.h"
#include "core/processing/Recompute.h"

using namespace nebulka;

namespace {

// Bundles everything one run produces, so that runs with different numbers of workers can be
// compared field by field with a single EXPECT_EQ each.
struct Result {
    std::vector<std::uint32_t> pixels;
    DisplayHistogramArray display{};
    std::vector<std::uint64_t> source;  // 3 x 65536, from the recompute
    std::vector<std::uint64_t> pass;    // 3 x 65536, from the histogram pass
};

// Each call starts from a fresh HistogramState and DisplayBitmap, so nothing from an earlier run
// can leak into the comparison. The histogram pass runs first and its counts are copied into pass
// before Recompute runs. The source counts that hist holds after Recompute are then copied
// separately into source, so the pass and the recompute are checked against each other.
Result RunWith(const LoadedImage& im, int workers, const StretchState& st) {
    RecomputePool& pool = test::SharedPool(workers);
    HistogramState hist;
    DisplayBitmap display;
    Result r;
    EXPECT_TRUE(ComputeSourceHistogram(pool, im, hist));
    for (const auto& c : *hist.Source) r.pass.insert(r.pass.end(), c.begin(), c.end());
    EXPECT_TRUE(Recompute(pool, im, st, hist, display));
    // The width is widened to size_t before it is multiplied by the height, so the pixel count of
    // a large image cannot wrap in 32 bits.
    r.pixels.assign(display.Pixels(), display.Pixels() + std::size_t(im.ImageWidth) * im.ImageHeight);
    r.display = hist.Display;
    for (const auto& c : *hist.Source) r.source.insert(r.source.end(), c.begin(), c.end());
    return r;
}

// Fills n values drawn uniformly from [lo, hi) and cast to T, so integer kinds are truncated. The
// fixed seed makes every image the same on every run, and every worker count sees identical
// samples.
template <class T>
std::vector<T> Noise(std::size_t n, double lo, double hi, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(lo, hi);
    std::vector<T> v(n);
    for (auto& x : v) x = T(u(rng));
    return v;
}

// The sizes are odd on purpose: 5 x 1 has fewer rows than workers, and 31 x 3 gives three rows to
// up to seven workers. The rows therefore cannot be shared evenly, and empty or uneven slices
// still have to add up to the single-worker result.
TEST(RecomputeWorkers, SameResultForAnyNumberOfWorkers) {
    struct Size { std::uint32_t w, h; };
    const Size sizes[] = {{31, 3}, {17, 29}, {64, 13}, {5, 1}};
    StretchState st;
    st.Limits.Lower = 0;
    st.Limits.Upper = 0;  // set per kind below
    SetGamma(st, true, 1.8);
    for (const Size& sz : sizes) {
        const std::size_t n = std::size_t(sz.w) * sz.h;
        std::vector<LoadedImage> images;
        images.push_back(test::MakeImage(dkU16Shifted, sz.w, sz.h, Noise<std::uint16_t>(n, 0, 65535, 1)));
        images.push_back(test::MakeImage(dkU16Rgb, sz.w, sz.h, Noise<std::uint16_t>(3 * n, 0, 65535, 2)));
        images.push_back(test::MakeImage(dkU8Rgb, sz.w, sz.h, Noise<std::uint8_t>(3 * n, 0, 255, 3)));
        // The float samples reach below zero and beyond 4294967295, so they fall off both ends of
        // the range. The one NaN sample in the middle is a blank sample.
        auto f = Noise<float>(n, -1e8, 4.4e9, 4);
        f[n / 2] = std::numeric_limits<float>::quiet_NaN();
        images.push_back(test::MakeImage(dkF32, sz.w, sz.h, f));
        images.push_back(test::MakeImage(dkF64, sz.w, sz.h, Noise<double>(n, -3, 7, 5)));
        images.push_back(test::MakeImage(dkRawPreview8, sz.w, sz.h, Noise<std::uint8_t>(3 * n, 0, 255, 6)));
        for (const LoadedImage& im : images) {
            const double full = FullScale(im.RangeClass);
            // The limits are 10 % and 70 % of the range class's full scale, truncated to whole
            // numbers, so every kind is clipped at both ends.
            st.Limits.Lower = std::trunc(full * 0.1);
            st.Limits.Upper = std::trunc(full * 0.7);
            // Only the 8-bit RGB image is shown inverted, so the inverted mapping also goes
            // through the multi-worker comparison.
            st.Inverted = im.DataKind == dkU8Rgb;
            // The single-worker run is the reference that every other worker count must match
            // exactly.
            const Result one = RunWith(im, 1, st);
            for (int workers : {2, 3, 7}) {
                const Result many = RunWith(im, workers, st);
                SCOPED_TRACE("kind " + std::to_string(im.DataKind) + ", " + std::to_string(sz.w) + "x" +
                             std::to_string(sz.h) + ", " + std::to_string(workers) + " workers");
                EXPECT_EQ(many.pixels, one.pixels);
                EXPECT_EQ(many.display, one.display);
                EXPECT_EQ(many.source, one.source);
                EXPECT_EQ(many.pass, one.pass);
            }
            // Everything was counted once: display counts sum to the shown samples.
            std::uint64_t shown = 0;
            for (const auto& c : one.display)
                for (std::uint64_t v : c) shown += v;
            // Expected total: w x h samples, three times that for colour kinds, minus one for the
            // NaN in the float image, which is never counted. For example, a 31 x 3 float image
            // gives 93 - 1 = 92 and a 31 x 3 16-bit RGB image gives 279.
            const std::uint64_t samples = n * (IsColourKind(im.DataKind) ? 3 : 1) - (im.DataKind == dkF32 ? 1 : 0);
            EXPECT_EQ(shown, samples);
        }
    }
}

// With 3 rows and 4 workers, the even-row slice rounds down to zero rows. The first three workers
// therefore get empty slices and the last worker gets the whole image.
TEST(RecomputeWorkers, SlicesAreEvenRowsAndTheLastWorkerTakesTheRest) {
    std::vector<std::uint16_t> s(10 * 3, 500);
    LoadedImage im = test::MakeImage(dkU16, 10, 3, s);
    RecomputePool pool("spust", "PrepocetDokoncen", 4);
    HistogramState hist;
    DisplayBitmap display;
    StretchState st;
    ASSERT_TRUE(Recompute(pool, im, st, hist, display));
    // An empty slice shows as FirstPixel equal to EndPixel.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pool[i].Params.FirstPixel, pool[i].Params.EndPixel) << i;
    EXPECT_EQ(pool[3].Params.FirstPixel, 0u);
    EXPECT_EQ(pool[3].Params.EndPixel, 30u);
    // All 30 samples are 500 and land in bin 500 of channel 0 exactly once, even though four
    // workers ran.
    EXPECT_EQ(hist.Source->at(0)[500], 30u);

    // 14 rows on 2 workers: 7 rows each would be odd, so 6 and the rest (8).
    std::vector<std::uint16_t> t(10 * 14, 500);
    LoadedImage im14 = test::MakeImage(dkU16, 10, 14, t);
    RecomputePool two("spust", "PrepocetDokoncen", 2);
    ASSERT_TRUE(Recompute(two, im14, st, hist, display));
    // 6 rows of 10 pixels end worker 0 at pixel 60. Worker 1 takes pixels 60 to 140, that is the
    // remaining 8 rows.
    EXPECT_EQ(two[0].Params.EndPixel, 60u);
    EXPECT_EQ(two[1].Params.FirstPixel, 60u);
    EXPECT_EQ(two[1].Params.EndPixel, 140u);
}

// In the mono image, NaN, +inf and -inf count as blank; only 1e9 and 3e9 are real samples. The
// limits span the whole 32-bit scale.
TEST(RecomputeWorkers, BlankFloatSamplesAreBlackAndUncounted) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::vector<float> mono = {nan, 1e9f, inf, -inf, 3e9f, nan};
    LoadedImage im = test::MakeImage(dkF32, 3, 2, mono);
    std::vector<float> rgb = {nan, 4e9f, 4e9f, 4e9f, 4e9f, 4e9f};
    LoadedImage imc = test::MakeImage(dkF32Rgb, 2, 1, rgb);
    RecomputePool pool("spust", "PrepocetDokoncen", 2);
    HistogramState hist;
    DisplayBitmap display;
    StretchState st;
    st.Limits.Lower = 0;
    st.Limits.Upper = 4294967295.0;
    // Both passes must leave the blank pixels black, so inverting does not turn a blank sample
    // white.
    for (bool inverted : {false, true}) {
        st.Inverted = inverted;
        ASSERT_TRUE(Recompute(pool, im, st, hist, display));
        for (int i : {0, 2, 3, 5}) EXPECT_EQ(display.Pixels()[i], 0u) << i << (inverted ? " inverted" : "");
        std::uint64_t shown = 0, source = 0;
        for (const auto& c : hist.Display)
            for (auto v : c) shown += v;
        for (const auto& c : *hist.Source)
            for (auto v : c) source += v;
        // Only the two finite samples reach either histogram; the four blank ones are skipped in
        // both.
        EXPECT_EQ(shown, 2u);
        EXPECT_EQ(source, 2u);
        // The source histogram has 65536 bins keyed by the value shifted right by 16: 1e9 >> 16 =
        // 15258.
        EXPECT_EQ((*hist.Source)[0][std::size_t(1e9) >> 16], 1u);

        // In a colour pixel only the blank channel (R) is black.
        ASSERT_TRUE(Recompute(pool, imc, st, hist, display));
        // Bits 16 to 23 hold red, the channel that is NaN in the first pixel.
        EXPECT_EQ(display.Pixels()[0] & 0x00FF0000u, 0u);
        // 4e9 >> 24 = 238 (0xEE); inverted 17 (0x11).
        EXPECT_EQ(display.Pixels()[0] & 0x0000FFFFu, inverted ? 0x00001111u : 0x0000EEEEu);
        // Channel 0 counts only the second pixel's red, because the first pixel's red is blank.
        // Channel 1 counts the green of both pixels.
        EXPECT_EQ(hist.Display[0][inverted ? 17 : 238], 1u);
        EXPECT_EQ(hist.Display[1][inverted ? 17 : 238], 2u);
    }
    // The histogram pass counts the same.
    ASSERT_TRUE(ComputeSourceHistogram(pool, im, hist));
    std::uint64_t source = 0;
    for (const auto& c : *hist.Source)
        for (auto v : c) source += v;
    EXPECT_EQ(source, 2u);
}

// For this raw kind, PixelCount is the 60 samples, while the display has 60 / 3 = 20 pixels. Every
// first sample of a triple is 65535 and the rest are 0. With the default stretch, the test expects
// pure red in each of the 20 pixels.
TEST(RecomputeWorkers, CameraRawKindsCoverPixelCountOverThree) {
    std::vector<std::uint16_t> s(3 * 4 * 5, 0);
    for (std::size_t i = 0; i < s.size(); i += 3) s[i] = 65535;  // red pixels
    LoadedImage im = test::MakeImage(dkRawRgb16, 4, 5, s);
    ASSERT_EQ(im.PixelCount, 60);
    EXPECT_EQ(DisplayPixelTotal(im), 20u);
    RecomputePool pool("spust", "PrepocetDokoncen", 3);
    HistogramState hist;
    DisplayBitmap display;
    StretchState st;
    ASSERT_TRUE(Recompute(pool, im, st, hist, display));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(display.Pixels()[i], 0x00FF0000u) << i;
    // Channel 0 sees twenty samples at 65535 and channel 1 twenty at 0, one per display pixel.
    EXPECT_EQ((*hist.Source)[0][65535], 20u);
    EXPECT_EQ((*hist.Source)[1][0], 20u);
}

// Each sample equals its own index, so plane element i must be the interleaved sample 3i, 3i + 1
// or 3i + 2. Five rows over three workers split unevenly.
TEST(RecomputeWorkers, SplitPlanesCopiesEveryChannel) {
    std::vector<std::uint16_t> s(3 * 7 * 5);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = std::uint16_t(i);
    LoadedImage im = test::MakeImage(dkU16Rgb, 7, 5, s);
    RecomputePool pool("spust", "PrepocetDokoncen", 3);
    std::vector<std::uint16_t> r(35), g(35), b(35);
    SplitPlanes(pool, im, r.data(), g.data(), b.data());
    for (std::size_t i = 0; i < 35; ++i) {
        ASSERT_EQ(r[i], s[3 * i]);
        ASSERT_EQ(g[i], s[3 * i + 1]);
        ASSERT_EQ(b[i], s[3 * i + 2]);
    }
}

// The bar heights given in the comments fit h = count x 100 / max and bar = Round(20 ln h). For
// 1000 of 1000, h = 100 and the bar is 92; for 10, h = 1 and the bar is 0.
TEST(RecomputeWorkers, HistogramBitmapBarsAreLogarithmic) {
    DisplayHistogramArray counts{};
    counts[0][10] = 1000;  // the largest: Round(20 ln 100) = 92 pixels
    counts[0][20] = 10;    // h = 1: ln 1 = 0, no bar
    counts[0][30] = 100;   // h = 10: Round(46.05) = 46
    counts[1][30] = 100;   // colour: red OR lime = yellow
    counts[0][255] = 1000; // bin 255 lies outside the 255-pixel bitmap
    HistogramBitmap bmp;
    // The last argument selects colour bars: channel 0 draws red and channel 1 lime, and where
    // both have a bar the pixels combine to yellow.
    DrawHistogramBitmap(bmp, counts, 1000, true);
    auto height = [&](int x) {
        int h = 0;
        // The height of column x is its count of non-zero pixels.
        for (int y = 0; y < HistogramBitmap::Height; ++y) h += bmp.At(x, y) != 0;
        return h;
    };
    EXPECT_EQ(height(10), 92);
    EXPECT_EQ(height(20), 0);
    EXPECT_EQ(height(30), 46);
    // Row 99 is the bottom row the bars stand on. Row 99 - 46 lies just above the 46-pixel bar, so
    // it stays empty.
    EXPECT_EQ(bmp.At(10, 99), 0x00FF0000u);
    EXPECT_EQ(bmp.At(30, 99), 0x00FFFF00u);
    EXPECT_EQ(bmp.At(30, 99 - 46), 0u);
    // Without colour, every bar is white, and the heights stay the same.
    DrawHistogramBitmap(bmp, counts, 1000, false);
    EXPECT_EQ(bmp.At(10, 99), 0x00FFFFFFu);
    EXPECT_EQ(height(30), 46);
}

}  // namespace
