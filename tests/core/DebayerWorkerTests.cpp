// The debayering step inside the recompute: the same picture for any number
// of workers, the 8-bit rules on debayered values, both histograms.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "RecomputeTestSupport.h"
#include "core/processing/Debayer.h"
#include "core/processing/DebayerWorker.h"
#include "core/processing/Recompute.h"

using namespace nebulka;

namespace {

// Everything one debayering recompute produces, copied into plain vectors so that two runs can be
// compared whole with EXPECT_EQ.
struct Shown {
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint32_t> half;  // the superpixel picture
    DisplayHistogramArray display{};
    // The source histogram's channels laid end to end in channel order, each with its full bin
    // count.
    std::vector<std::uint64_t> source;
};

// Runs Recompute on a pool of `workers` threads with the given mosaic pattern, DebayerWorkerSlice
// as the debayer step and a superpixel bitmap requested, then copies out the full bitmap, the
// superpixel bitmap and both histograms. The superpixel picture must be half the size, rounded
// down: 37×29 gives 18×14.
Shown Show(const LoadedImage& im, const StretchState& st, std::int32_t pattern, int workers) {
    HistogramState hist;
    DisplayBitmap bmp, half;
    RecomputeOptions options;
    options.MosaicPattern = pattern;
    options.Debayer = &DebayerWorkerSlice;
    options.Superpixel = &half;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(Recompute(test::SharedPool(workers), im, st, hist, bmp, nullptr, options));
    Shown s;
    // The size_t cast comes before the multiplication, so the pixel count is not computed in 32
    // bits.
    s.pixels.assign(bmp.Pixels(), bmp.Pixels() + std::size_t(im.ImageWidth) * im.ImageHeight);
    EXPECT_EQ(half.Width(), im.ImageWidth / 2);
    EXPECT_EQ(half.Height(), im.ImageHeight / 2);
    s.half.assign(half.Pixels(), half.Pixels() + std::size_t(half.Width()) * half.Height());
    s.display = hist.Display;
    // hist.Source is dereferenced, so Recompute must have filled it in; each channel is appended
    // after the previous one.
    for (const auto& c : *hist.Source) s.source.insert(s.source.end(), c.begin(), c.end());
    return s;
}

// Gives n values from a Mersenne twister seeded with `seed`, so the same seed always rebuilds the
// same image.
template <class T>
std::vector<T> Noise(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<T> v(n);
    // The conversion keeps only the low bits of each 32-bit draw, for example the low 8 bits for
    // std::uint8_t.
    for (auto& x : v) x = T(rng());
    return v;
}

}  // namespace

// The single-worker result is the reference for 2, 3 and 7 workers. The pixel count, 37 × 29 =
// 1073, is not a multiple of any of them.
TEST(DebayerWorker, SameResultForAnyNumberOfWorkers) {
    const std::uint32_t w = 37, h = 29;
    const std::size_t n = std::size_t{w} * h;
    const LoadedImage images[] = {
        test::MakeImage(dkU16, w, h, Noise<std::uint16_t>(n, 1)),
        test::MakeImage(dkU8FitsShifted, w, h, Noise<std::uint8_t>(n, 2)),
    };
    StretchState st;
    // A gamma of 1.8 is set on the stretch, so the comparison also covers a non-linear mapping.
    SetGamma(st, true, 1.8);
    for (const LoadedImage& im : images) {
        const double full = FullScale(im.RangeClass);
        // The limits are 10% and 70% of the kind's full scale, truncated to whole values. For a
        // full scale of 65535 they are 6553 and 45874.
        st.Limits.Lower = std::trunc(full * 0.1);
        st.Limits.Upper = std::trunc(full * 0.7);
        // Every pattern code from 1 to 4 is run against each image.
        for (std::int32_t pattern = 1; pattern <= 4; ++pattern) {
            const Shown one = Show(im, st, pattern, 1);
            for (int workers : {2, 3, 7}) {
                const Shown many = Show(im, st, pattern, workers);
                const std::string what =
                    "kind " + std::to_string(im.DataKind) + " pattern " + std::to_string(pattern) + ", " +
                    std::to_string(workers) + " workers";
                // The bitmap, the superpixel picture and both histograms must match the
                // single-worker run exactly.
                EXPECT_EQ(many.pixels, one.pixels) << what;
                EXPECT_EQ(many.half, one.half) << what;
                EXPECT_EQ(many.display, one.display) << what;
                EXPECT_EQ(many.source, one.source) << what;
            }
        }
    }
}

// With the full range the debayered 8-bit value maps to itself (16-bit: the
// high byte of the full-precision value); inverted it maps to 255 - v.
// Display counts count the shown bytes per channel. The source histogram of
// an 8-bit mosaic holds every debayered channel value in the red array at
// v * 256; that of a 16-bit mosaic is the histogram of its samples.
TEST(DebayerWorker, FullRangeShowsTheDebayeredValues) {
    const std::uint32_t w = 9, h = 6;
    const std::size_t n = std::size_t{w} * h;
    const auto s16 = Noise<std::uint16_t>(n, 3);
    const auto s8 = Noise<std::uint8_t>(n, 4);
    struct Case {
        LoadedImage im;
        double upper;
    };
    // Each case's upper limit is the whole range of its kind: 65535 for the shifted 16-bit image
    // and 255 for the 8-bit one.
    Case cases[] = {{test::MakeImage(dkU16Shifted, w, h, s16), 65535}, {test::MakeImage(dkU8, w, h, s8), 255}};
    for (Case& c : cases)
        for (bool inverted : {false, true}) {
            StretchState st;
            st.Limits.Lower = 0;
            st.Limits.Upper = c.upper;
            st.Inverted = inverted;
            const Shown shown = Show(c.im, st, mpBGGR, 2);

            // Any kind other than dkU8 is treated as 16-bit, with 2 bytes per sample, including
            // dkU16Shifted.
            const bool wide = c.im.DataKind != dkU8;
            std::vector<std::uint16_t> rgb(n * 3);
            // The expected values come from DebayerRows over rows 0 to h, which writes three
            // interleaved channel values per pixel.
            DebayerRows({c.im.Samples.Data(), w, h, wide ? 2 : 1, mpBGGR}, 0, h, rgb.data());
            DisplayHistogramArray display{};
            // Three channels of 65536 bins, laid out like Shown::source.
            std::vector<std::uint64_t> source(3 * 65536, 0);
            std::vector<std::uint32_t> expected(n);
            for (std::size_t i = 0; i < n; ++i) {
                std::uint32_t shownByte[3];
                for (int ch = 0; ch < 3; ++ch) {
                    // A 16-bit value shows as its high byte, so 0x12AB shows as 0x12. An 8-bit
                    // value shows as itself.
                    const std::uint32_t v = rgb[3 * i + ch], byte = wide ? v >> 8 : v;
                    shownByte[ch] = inverted ? 255 - byte : byte;
                    ++display[ch][shownByte[ch]];
                    // In an 8-bit mosaic every channel value is counted at v << 8, which always
                    // lies in the first 65536 bins. For example, v = 7 lands in bin 1792.
                    if (!wide) ++source[v << 8];
                }
                // The pixel is packed as 0x00RRGGBB: channel 0 in bits 16–23 and channel 2 in bits
                // 0–7.
                expected[i] = shownByte[2] | (shownByte[1] << 8) | (shownByte[0] << 16);
                // A 16-bit mosaic counts its raw sample once per pixel, not once per channel, also
                // in the first array.
                if (wide) ++source[c.im.Samples.As<std::uint16_t>()[i]];
            }
            const std::string what = "kind " + std::to_string(c.im.DataKind) + (inverted ? " inverted" : "");
            EXPECT_EQ(shown.pixels, expected) << what;
            EXPECT_EQ(shown.display, display) << what;
            EXPECT_EQ(shown.source, source) << what;
        }
}

// A faint, smooth colour gradient seen through a 16-bit RGGB mosaic (values
// 300 .. 1500, the sky of a one-shot-colour camera) and stretched to those
// limits. Each debayered channel shows at least as many display levels as
// the plain monochrome view shows at that channel's sites, and every pixel,
// and every superpixel, is within one display level of a bilinear
// interpolation done here in double precision.
TEST(DebayerWorker, FaintSixteenBitMosaicKeepsItsLevels) {
    const int w = 256, h = 160;
    const double lo = 300, hi = 1500;
    // Channel 0 ramps along x, channel 2 along the diagonal, and channel 1 along y but squeezed
    // into 20–80% of the range. The corner (0,0) gives 300, 540, 300; the corner (255,159) gives
    // 1500, 1260, 1500.
    auto field = [&](int x, int y, int c) {
        const double t = c == 0 ? double(x) / (w - 1) : c == 1 ? double(y) / (h - 1) : double(x + y) / (w + h - 2);
        return lo + (hi - lo) * (c == 1 ? 0.2 + 0.6 * t : t);
    };
    std::vector<std::uint16_t> s(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s[std::size_t(y) * w + std::size_t(x)] = std::uint16_t(std::lround(field(x, y, MosaicColourAt(mpRGGB, x, y))));
    const LoadedImage im = test::MakeImage(dkU16, std::uint32_t(w), std::uint32_t(h), s);
    StretchState st;
    st.Limits.Lower = lo;
    st.Limits.Upper = hi;

    // Bilinear reference: the same neighbours (none outside the image, same divisors), no rounding.
    auto sample = [&](int x, int y) {
        // Outside the image a sample reads 0 while the divisors stay 4 or 2, so edge pixels are
        // averaged with zeros.
        return x < 0 || y < 0 || x >= w || y >= h ? 0.0 : double(s[std::size_t(y) * w + std::size_t(x)]);
    };
    // A site keeps its own colour. At a site other than 1, channel 1 is the mean of the four
    // direct neighbours and the other channel is the mean of the four diagonal neighbours.
    auto reference = [&](int x, int y, int c) {
        const int site = MosaicColourAt(mpRGGB, x, y);
        if (site == c) return sample(x, y);
        const double cross = (sample(x, y - 1) + sample(x - 1, y) + sample(x + 1, y) + sample(x, y + 1)) / 4;
        const double diag =
            (sample(x - 1, y - 1) + sample(x + 1, y - 1) + sample(x - 1, y + 1) + sample(x + 1, y + 1)) / 4;
        const double horiz = (sample(x - 1, y) + sample(x + 1, y)) / 2, vert = (sample(x, y - 1) + sample(x, y + 1)) / 2;
        if (site != 1) return c == 1 ? cross : diag;
        // If the right-hand neighbour is a channel-0 site, this row carries channel 0. Channel 0
        // then comes from the horizontal neighbours and channel 2 from the vertical ones, and the
        // other way round on the other rows.
        const bool rowWithRed = MosaicColourAt(mpRGGB, x + 1, y) == 0;
        return (c == 0) == rowWithRed ? horiz : vert;
    };
    // Maps the limits linearly onto 0–255 and truncates. For example, 900 gives 600 × 255 / 1200 =
    // 127.5, which becomes 127.
    auto level = [&](double v) { return v <= lo ? 0 : v >= hi ? 255 : int((v - lo) * 255.0 / (hi - lo)); };
    // Channel 0 is read from bits 16–23, channel 1 from bits 8–15 and channel 2 from bits 0–7,
    // matching the packing above.
    auto byteOf = [](std::uint32_t pixel, int c) { return int((pixel >> (16 - 8 * c)) & 0xFF); };

    DisplayBitmap mono, colour, half;
    HistogramState hist;
    // Without options the same image is shown as a plain, non-debayered view. This is the baseline
    // for the level counts.
    ASSERT_TRUE(Recompute(test::SharedPool(3), im, st, hist, mono));
    RecomputeOptions options;
    options.MosaicPattern = mpRGGB;
    options.Debayer = &DebayerWorkerSlice;
    options.Superpixel = &half;
    ASSERT_TRUE(Recompute(test::SharedPool(3), im, st, hist, colour, nullptr, options));
    ASSERT_EQ(half.Width(), std::uint32_t(w / 2));
    ASSERT_EQ(half.Height(), std::uint32_t(h / 2));

    for (int c = 0; c < 3; ++c) {
        std::set<int> monoLevels, colourLevels;
        int worst = 0, worstHalf = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Only the sites of channel c count towards the monochrome levels. Their shown
                // byte is read as channel 0.
                if (MosaicColourAt(mpRGGB, x, y) == c) monoLevels.insert(byteOf(mono.At(x, y), 0));
                const int shown = byteOf(colour.At(x, y), c);
                colourLevels.insert(shown);
                // Keeps the largest difference between the shown byte and the level of the
                // double-precision reference.
                worst = std::max(worst, std::abs(shown - level(reference(x, y, c))));
            }
        for (int y = 0; y < h / 2; ++y)
            for (int x = 0; x < w / 2; ++x) {
                double sum = 0;
                // A superpixel's reference is the mean of the four interpolated values in its 2×2
                // block. d = 0 to 3 visits (0,0), (1,0), (0,1) and (1,1).
                for (int d = 0; d < 4; ++d) sum += reference(2 * x + d % 2, 2 * y + d / 2, c);
                worstHalf = std::max(worstHalf, std::abs(byteOf(half.At(x, y), c) - level(sum / 4)));
            }
        // More than 100 distinct levels shows the gradient really spans many levels, so the
        // following comparison means something.
        EXPECT_GT(monoLevels.size(), 100u) << "channel " << c;
        EXPECT_GE(colourLevels.size(), monoLevels.size()) << "channel " << c;
        EXPECT_LE(worst, 1) << "channel " << c;
        EXPECT_LE(worstHalf, 1) << "superpixel channel " << c;
    }
}

// A worker whose channel tables differ maps and counts each channel through
// its own table (8-bit: counted by value, then folded through the table).
TEST(DebayerWorker, EachChannelThroughItsOwnTable) {
    const std::uint32_t w = 11, h = 6;
    const std::size_t n = std::size_t{w} * h;
    const auto s16 = Noise<std::uint16_t>(n, 8);
    const auto s8 = Noise<std::uint8_t>(n, 9);
    // Each channel gets its own 65536-entry table. Below 256 it is v·(c+3)+17c truncated to a
    // byte; from 256 up the same sum is shifted right by 8. For example, channel 1 at v = 10 gives
    // 57, and channel 2 at v = 1000 gives 5034 >> 8 = 19.
    std::vector<std::uint8_t> table[3];
    for (std::size_t c = 0; c < 3; ++c) {
        table[c].resize(65536);
        for (std::size_t v = 0; v < 65536; ++v) table[c][v] = std::uint8_t((v * (c + 3) + 17 * c) >> (v < 256 ? 0 : 8));
    }
    // The slice function is driven here on one worker object, with no pool. The same object serves
    // both passes.
    auto worker = std::make_unique<TVlaknoPrepoctu>(1, "test", std::make_shared<ManualResetEvent>("test start"));
    for (bool wide : {false, true}) {
        TVlaknoPrepoctu& k = *worker;
        // Filling with a marker makes any pixel the slice leaves unwritten fail the comparison.
        std::vector<std::uint32_t> out(n, 0xDEADBEEFu);
        k.Params.Image.Width = w;
        k.Params.Image.Height = h;
        k.Params.Image.Samples = wide ? static_cast<const void*>(s16.data()) : s8.data();
        k.Params.Image.Kind = wide ? dkU16 : dkU8;
        // A single slice covers every pixel of the image.
        k.Params.FirstPixel = 0;
        k.Params.EndPixel = n;
        k.Params.Mapping.LowerLimit = 0;
        k.Params.Mapping.UpperLimit = wide ? 65535 : 255;
        k.Params.Target.MosaicPattern = mpGRBG;
        k.Params.Target.Output = reinterpret_cast<std::uint8_t*>(out.data());
        k.DebayerTables = {table[0].data(), table[1].data(), table[2].data()};
        // The counts are cleared before each pass because the worker is reused. Only this call's
        // counts should be compared.
        for (auto& c : k.DisplayCounts) c.fill(0);
        for (auto& c : k.SourceCounts) c.fill(0);
        DebayerWorkerSlice(k);

        std::vector<std::uint16_t> rgb(n * 3);
        DebayerRows({k.Params.Image.Samples, w, h, wide ? 2 : 1, mpGRBG}, 0, h, rgb.data());
        std::array<std::array<std::uint64_t, 256>, 3> display{};
        std::vector<std::uint32_t> expected(n);
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t b[3];
            // Each debayered channel value indexes its own channel's table. An 8-bit mosaic's
            // values stay below 256, so they hit the first branch of the tables.
            for (std::size_t c = 0; c < 3; ++c) ++display[c][b[c] = table[c][rgb[3 * i + c]]];
            expected[i] = b[2] | (b[1] << 8) | (b[0] << 16);
        }
        EXPECT_EQ(out, expected) << (wide ? "16-bit" : "8-bit");
        EXPECT_EQ(k.DisplayCounts, display) << (wide ? "16-bit" : "8-bit");
    }
}

// A 5×3 bitmap gives a 2×1 superpixel picture, dropping the odd last column and row. A uniform
// colour averages to itself. Switching off empties the picture, and a 1-pixel-wide bitmap gives an
// empty one.
TEST(DebayerWorker, SuperpixelBitmapFollowsTheSwitch) {
    DisplayBitmap display, half;
    ASSERT_TRUE(display.Resize(5, 3));
    for (std::uint32_t i = 0; i < 15; ++i) display.Pixels()[i] = 0x00204080u;
    ASSERT_TRUE(UpdateSuperpixelBitmap(display, true, half));
    EXPECT_EQ(half.Width(), 2u);
    EXPECT_EQ(half.Height(), 1u);
    // Only the low 24 bits, the colour bytes, are compared.
    EXPECT_EQ(half.At(1, 0) & 0xFFFFFFu, 0x204080u);
    ASSERT_TRUE(UpdateSuperpixelBitmap(display, false, half));
    EXPECT_TRUE(half.Empty());
    ASSERT_TRUE(display.Resize(1, 7));
    ASSERT_TRUE(UpdateSuperpixelBitmap(display, true, half));
    EXPECT_TRUE(half.Empty());
}
