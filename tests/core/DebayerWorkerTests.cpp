// The debayering step inside the recompute: the same picture for any number
// of workers, the 8-bit rules on debayered values, both histograms.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "RecomputeTestSupport.h"
#include "processing/Debayer.h"
#include "processing/DebayerWorker.h"
#include "processing/Recompute.h"

using namespace nebulka;

namespace {

struct Shown {
    std::vector<std::uint32_t> pixels;
    DisplayHistogramArray display{};
    std::vector<std::uint64_t> source;
};

Shown Show(const LoadedImage& im, const StretchState& st, std::int32_t pattern, int workers) {
    HistogramState hist;
    DisplayBitmap bmp;
    RecomputeOptions options;
    options.MosaicPattern = pattern;
    options.Debayer = &DebayerWorkerSlice;
    EXPECT_TRUE(Recompute(test::SharedPool(workers), im, st, hist, bmp, nullptr, options));
    Shown s;
    s.pixels.assign(bmp.Pixels(), bmp.Pixels() + std::size_t(im.ImageWidth) * im.ImageHeight);
    s.display = hist.Display;
    for (const auto& c : *hist.Source) s.source.insert(s.source.end(), c.begin(), c.end());
    return s;
}

template <class T>
std::vector<T> Noise(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<T> v(n);
    for (auto& x : v) x = T(rng());
    return v;
}

}  // namespace

TEST(DebayerWorker, SameResultForAnyNumberOfWorkers) {
    const std::uint32_t w = 37, h = 29;
    const std::size_t n = std::size_t{w} * h;
    const LoadedImage images[] = {
        test::MakeImage(dkU16, w, h, Noise<std::uint16_t>(n, 1)),
        test::MakeImage(dkU8FitsShifted, w, h, Noise<std::uint8_t>(n, 2)),
    };
    StretchState st;
    SetGamma(st, true, 1.8);
    for (const LoadedImage& im : images) {
        const double full = FullScale(im.RangeClass);
        st.Limits.Lower = std::trunc(full * 0.1);
        st.Limits.Upper = std::trunc(full * 0.7);
        for (std::int32_t pattern = 1; pattern <= 4; ++pattern) {
            const Shown one = Show(im, st, pattern, 1);
            for (int workers : {2, 3, 7}) {
                const Shown many = Show(im, st, pattern, workers);
                const std::string what =
                    "kind " + std::to_string(im.DataKind) + " pattern " + std::to_string(pattern) + ", " +
                    std::to_string(workers) + " workers";
                EXPECT_EQ(many.pixels, one.pixels) << what;
                EXPECT_EQ(many.display, one.display) << what;
                EXPECT_EQ(many.source, one.source) << what;
            }
        }
    }
}

// With the full range the debayered 8-bit value maps to itself (16-bit: the
// high byte); inverted it maps to 255 - v. Display counts count the shown
// bytes per channel; every channel value lands in the red source array at v * 256.
TEST(DebayerWorker, FullRangeShowsTheDebayeredValues) {
    const std::uint32_t w = 9, h = 6;
    const std::size_t n = std::size_t{w} * h;
    const auto s16 = Noise<std::uint16_t>(n, 3);
    const auto s8 = Noise<std::uint8_t>(n, 4);
    struct Case {
        LoadedImage im;
        double upper;
    };
    Case cases[] = {{test::MakeImage(dkU16Shifted, w, h, s16), 65535}, {test::MakeImage(dkU8, w, h, s8), 255}};
    for (Case& c : cases)
        for (bool inverted : {false, true}) {
            StretchState st;
            st.Limits.Lower = 0;
            st.Limits.Upper = c.upper;
            st.Inverted = inverted;
            const Shown shown = Show(c.im, st, mpBGGR, 2);

            std::vector<std::uint8_t> rgb(n * 3);
            DebayerRows({c.im.Samples.Data(), w, h, c.im.DataKind == dkU8 ? 1 : 2, mpBGGR}, 0, h, rgb.data());
            DisplayHistogramArray display{};
            std::vector<std::uint64_t> source(3 * 65536, 0);
            std::vector<std::uint32_t> expected(n);
            for (std::size_t i = 0; i < n; ++i) {
                std::uint32_t shownByte[3];
                for (int ch = 0; ch < 3; ++ch) {
                    const std::uint32_t v = rgb[3 * i + ch];
                    shownByte[ch] = inverted ? 255 - v : v;
                    ++display[ch][shownByte[ch]];
                    ++source[v << 8];
                }
                expected[i] = shownByte[2] | (shownByte[1] << 8) | (shownByte[0] << 16);
            }
            const std::string what = "kind " + std::to_string(c.im.DataKind) + (inverted ? " inverted" : "");
            EXPECT_EQ(shown.pixels, expected) << what;
            EXPECT_EQ(shown.display, display) << what;
            EXPECT_EQ(shown.source, source) << what;
        }
}

TEST(DebayerWorker, SuperpixelBitmapFollowsTheSwitch) {
    DisplayBitmap display, half;
    ASSERT_TRUE(display.Resize(5, 3));
    for (std::uint32_t i = 0; i < 15; ++i) display.Pixels()[i] = 0x00204080u;
    ASSERT_TRUE(UpdateSuperpixelBitmap(display, true, half));
    EXPECT_EQ(half.Width(), 2u);
    EXPECT_EQ(half.Height(), 1u);
    EXPECT_EQ(half.At(1, 0) & 0xFFFFFFu, 0x204080u);
    ASSERT_TRUE(UpdateSuperpixelBitmap(display, false, half));
    EXPECT_TRUE(half.Empty());
    ASSERT_TRUE(display.Resize(1, 7));
    ASSERT_TRUE(UpdateSuperpixelBitmap(display, true, half));
    EXPECT_TRUE(half.Empty());
}
