/*
 * Tests the debayering routines. DebayerRows is checked against a plain per-pixel reference, on
 * borders, in colour recovery, when split into slices, and under pattern correction for every
 * orientation. The one-pass display path is checked with each kernel set, and so are invalid
 * sources and the superpixel builder. Mosaics are made from colour pictures by keeping, at each
 * site, the channel MosaicColourAt names: 0 red, 1 green, 2 blue. Buffers are exact-size heap
 * blocks, so a read or write past a row's end shows up under AddressSanitizer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/image/ImageModel.h"
#include "core/processing/Debayer.h"
#include "core/processing/DebayerKernels.h"
#include "core/processing/Orientation.h"
#include "core/processing/Rotation.h"

using namespace nebulka;

namespace {

// Channels are ints so that ramp values can be worked out without byte wraparound.
struct Rgb {
    int r, g, b;
};

// Indexed by pattern number, with 0 for no mosaic, for failure messages.
const char* kPatternNames[] = {"none", "RGGB", "GRBG", "GBRG", "BGGR"};

// Exact-size heap blocks, so that AddressSanitizer reports any access past them.
template <class T>
std::unique_ptr<T[]> Block(std::size_t n) {
    // new T[n] leaves integer elements uninitialised, so every caller fills or fully overwrites
    // the block before reading it.
    return std::unique_ptr<T[]>(new T[n]);
}

// A mosaic of a colour picture: each site keeps the channel its filter passes.
// 16-bit samples carry the value in the high byte and noise in the low byte,
// which the debayering must ignore.
template <class T>
std::unique_ptr<T[]> Mosaic(const std::vector<Rgb>& pic, std::uint32_t w, std::uint32_t h, int pattern) {
    auto m = Block<T>(std::size_t{w} * h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const Rgb& c = pic[std::size_t{y} * w + x];
            const int colour = MosaicColourAt(pattern, x, y);
            const int v = colour == 0 ? c.r : colour == 1 ? c.g : c.b;
            // A 1-byte sample keeps the value. A 2-byte sample shifts it up 8 bits and adds (x·37
            // + y·11) & 255: v = 200 at (1, 0) gives 200·256 + 37 = 51237.
            if constexpr (sizeof(T) == 1)
                m[std::size_t{y} * w + x] = static_cast<T>(v);
            else
                m[std::size_t{y} * w + x] = static_cast<T>((v << 8) | ((x * 37 + y * 11) & 255));
        }
    return m;
}

template <class T>
std::unique_ptr<std::uint8_t[]> Debayer(const T* samples, std::uint32_t w, std::uint32_t h, int pattern) {
    // Three bytes per pixel, red, green, blue.
    auto out = Block<std::uint8_t>(std::size_t{w} * h * 3);
    // The source is samples, width, height, bytes per sample and pattern; then the first row and
    // the row count (0, h covers the whole image).
    DebayerRows({samples, w, h, static_cast<int>(sizeof(T)), pattern}, 0, h, out.get());
    return out;
}

// Straight from the rules, one pixel at a time, every neighbour checked.
std::vector<std::uint8_t> ReferenceDebayer(const std::uint8_t* m, int w, int h, int pattern) {
    std::vector<std::uint8_t> out(std::size_t(w) * h * 3);
    // Neighbours outside the image count as 0, while the averages still divide by 4 or 2, so
    // border sites come out darker.
    auto n = [&](int x, int y) { return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : int(m[y * w + x]); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer division truncates: a cross of 0, 0, 100, 100 gives 50.
            const int cross = (n(x, y - 1) + n(x - 1, y) + n(x + 1, y) + n(x, y + 1)) / 4;
            const int diag = (n(x - 1, y - 1) + n(x + 1, y - 1) + n(x - 1, y + 1) + n(x + 1, y + 1)) / 4;
            const int horiz = (n(x - 1, y) + n(x + 1, y)) / 2, vert = (n(x, y - 1) + n(x, y + 1)) / 2;
            int r, g, b;
            // A red site takes green from its cross and blue from its diagonals, and a blue site
            // does the reverse. A green site takes its horizontal pair for red when the site to
            // its right is red, and for blue otherwise, with the vertical pair giving the other
            // colour.
            switch (MosaicColourAt(pattern, x, y)) {
                case 0: r = n(x, y); g = cross; b = diag; break;
                case 2: b = n(x, y); g = cross; r = diag; break;
                default:
                    g = n(x, y);
                    if (MosaicColourAt(pattern, x + 1, y) == 0) {  // row with red
                        r = horiz; b = vert;
                    } else {
                        b = horiz; r = vert;
                    }
            }
            std::uint8_t* o = &out[(std::size_t(y) * w + x) * 3];
            o[0] = std::uint8_t(r); o[1] = std::uint8_t(g); o[2] = std::uint8_t(b);
        }
    return out;
}

// A copy into a vector so that EXPECT_EQ compares whole buffers and prints them on failure.
std::vector<std::uint8_t> Vec(const std::uint8_t* p, std::size_t n) { return {p, p + n}; }

}  // namespace

// Every size from 1 x 1 up, odd widths included, against the rules pixel by
// pixel; the buffers are exact, so an overrun past a row's end is caught.
TEST(Debayer, MatchesTheRulesOnEverySize) {
    // A fixed seed keeps the random mosaics the same on every run.
    std::mt19937 rng(7);
    for (int pattern = 1; pattern <= 4; ++pattern)
        for (std::uint32_t w = 1; w <= 9; ++w)
            for (std::uint32_t h = 1; h <= 5; ++h) {
                auto m = Block<std::uint8_t>(std::size_t{w} * h);
                for (std::size_t i = 0; i < std::size_t{w} * h; ++i) m[i] = std::uint8_t(rng());
                auto out = Debayer(m.get(), w, h, pattern);
                EXPECT_EQ(Vec(out.get(), std::size_t{w} * h * 3), ReferenceDebayer(m.get(), int(w), int(h), pattern))
                    << kPatternNames[pattern] << " " << w << "x" << h;
            }
}

TEST(Debayer, CornerAndBorderValues) {
    // RGGB, top-left cell R 200, G 100, G 100, B 50, zeros elsewhere.
    std::uint8_t m[16] = {200, 100, 0, 0, 100, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The red corner (0, 0): green is (0 + 0 + 100 + 100) / 4 = 50, and blue has only (1, 1) = 50
    // inside, so 50 / 4 = 12 after truncation.
    auto out = Debayer(m, 4, 4, mpRGGB);
    EXPECT_EQ(out[0], 200);
    EXPECT_EQ(out[1], 50);
    EXPECT_EQ(out[2], 12);

    // Uniform grey: the corner red site gets half the green and a quarter of the blue.
    std::vector<std::uint16_t> grey(36, 160 << 8);
    auto g = Debayer(grey.data(), 6, 6, mpRGGB);
    EXPECT_EQ(g[0], 160);
    EXPECT_EQ(g[1], 80);
    EXPECT_EQ(g[2], 40);
    // Pixel (2, 2) has every neighbour inside, so all three channels come back as 160.
    const std::size_t centre = (2 * 6 + 2) * 3;
    EXPECT_EQ(g[centre + 0], 160);
    EXPECT_EQ(g[centre + 1], 160);
    EXPECT_EQ(g[centre + 2], 160);
}

// A colour picture put behind each pattern comes back in the interior: flat
// fields exactly away from their edges, a linear gradient exactly everywhere
// inside the one-pixel border.
TEST(Debayer, RecoversColoursForEveryPattern) {
    const std::uint32_t w = 24, h = 20;
    const Rgb fields[4] = {{250, 20, 30}, {10, 240, 60}, {30, 40, 220}, {200, 180, 90}};
    std::vector<Rgb> flat(std::size_t{w} * h), ramp(std::size_t{w} * h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            // (x ≥ w/2) + 2·(y ≥ h/2) picks the quadrant: 0 is top-left and 3 is bottom-right.
            flat[y * w + x] = fields[(x >= w / 2) + 2 * (y >= h / 2)];
            // Each channel is linear in x and y, so every symmetric average of neighbours equals
            // the centre value exactly with no truncation, and all values stay within 10..200.
            ramp[y * w + x] = {int(10 + 3 * x + 2 * y), int(200 - 2 * x - y), int(20 + x + 4 * y)};
        }
    auto nearEdge = [&](std::uint32_t x, std::uint32_t y) {
        // near skips v from edge − 2 to edge + 1: with w/2 = 12, columns 10 to 13, where
        // neighbours come from two different fields.
        auto near = [](std::uint32_t v, std::uint32_t edge) { return v + 2 >= edge && v <= edge + 1; };
        return x == 0 || y == 0 || x == w - 1 || y == h - 1 || near(x, w / 2) || near(y, h / 2);
    };
    for (int pattern = 1; pattern <= 4; ++pattern)
        for (int bits : {8, 16})
            for (int which = 0; which < 2; ++which) {
                const auto& pic = which == 0 ? flat : ramp;
                std::unique_ptr<std::uint8_t[]> out =
                    bits == 8 ? Debayer(Mosaic<std::uint8_t>(pic, w, h, pattern).get(), w, h, pattern)
                              : Debayer(Mosaic<std::uint16_t>(pic, w, h, pattern).get(), w, h, pattern);
                int wrong = 0;
                // Both pictures leave out the outer one-pixel border, where missing neighbours
                // count as 0.
                for (std::uint32_t y = 1; y + 1 < h; ++y)
                    for (std::uint32_t x = 1; x + 1 < w; ++x) {
                        if (which == 0 && nearEdge(x, y)) continue;
                        const Rgb& c = pic[y * w + x];
                        const std::uint8_t* o = &out[(std::size_t{y} * w + x) * 3];
                        if (o[0] != c.r || o[1] != c.g || o[2] != c.b) ++wrong;
                    }
                EXPECT_EQ(wrong, 0) << kPatternNames[pattern] << " " << bits << "-bit "
                                    << (which == 0 ? "fields" : "gradient");
            }
}

// Workers split the rows as the recompute does (an even number per worker,
// the rest to the last); any row range must give the whole-image result.
TEST(Debayer, SlicesMatchTheWholeImage) {
    // Odd sizes on both sides, so slices begin on even rows and the last one is odd-sized.
    const std::uint32_t w = 37, h = 29;
    std::mt19937 rng(3);
    auto m = Block<std::uint16_t>(std::size_t{w} * h);
    for (std::size_t i = 0; i < std::size_t{w} * h; ++i) m[i] = std::uint16_t(rng());
    for (int pattern = 1; pattern <= 4; ++pattern) {
        const TMosaicSource src{m.get(), w, h, 2, pattern};
        auto whole = Debayer(m.get(), w, h, pattern);
        const auto expected = Vec(whole.get(), std::size_t{w} * h * 3);
        for (int workers : {1, 2, 3, 7}) {
            // Rows per worker are rounded down to even. With h = 29 and 3 workers, 9 becomes 8 and
            // the last worker takes 29 − 16 = 13 rows; with 7 workers each gets 4 and the last 5.
            std::int64_t rows = std::int64_t{h} / workers;
            if (rows % 2) --rows;
            // Slices are measured in samples (rows × w), and each one writes at 3 bytes per sample
            // from its first sample.
            const std::uint64_t slice = std::uint64_t(rows) * w, total = std::uint64_t{w} * h;
            auto out = Block<std::uint8_t>(total * 3);
            for (int i = 0; i < workers; ++i) {
                const std::uint64_t first = i * slice, end = i == workers - 1 ? total : (i + 1) * slice;
                DebayerSlice(src, first, end, out.get() + first * 3);
            }
            EXPECT_EQ(Vec(out.get(), total * 3), expected) << kPatternNames[pattern] << ", " << workers << " workers";
        }
        // One row at a time, odd rows first included.
        auto rowwise = Block<std::uint8_t>(std::size_t{w} * 3);
        for (std::uint32_t y = 0; y < h; ++y) {
            // Row by row, so odd first rows are tried on their own as well.
            DebayerRows(src, y, 1, rowwise.get());
            ASSERT_EQ(Vec(rowwise.get(), std::size_t{w} * 3), Vec(whole.get() + std::size_t{y} * w * 3, w * 3))
                << kPatternNames[pattern] << " row " << y;
        }
    }
}

TEST(Debayer, PatternCorrectionTable) {
    struct Case {
        std::int32_t selected;
        TOrientation o;
        std::int32_t expected;
    };
    // On a 6 x 4 image every quarter turn or flip changes the pattern, as listed; no change keeps
    // BGGR, and mpNone stays none.
    const Case cases[] = {
        {mpRGGB, {90, 0, 0}, mpGRBG}, {mpRGGB, {180, 0, 0}, mpBGGR}, {mpRGGB, {270, 0, 0}, mpGBRG},
        {mpGRBG, {90, 0, 0}, mpBGGR}, {mpGRBG, {180, 0, 0}, mpGBRG}, {mpGRBG, {270, 0, 0}, mpRGGB},
        {mpGBRG, {90, 0, 0}, mpRGGB}, {mpGBRG, {180, 0, 0}, mpGRBG}, {mpGBRG, {270, 0, 0}, mpBGGR},
        {mpBGGR, {90, 0, 0}, mpGBRG}, {mpBGGR, {180, 0, 0}, mpRGGB}, {mpBGGR, {270, 0, 0}, mpGRBG},
        {mpRGGB, {0, 1, 0}, mpGRBG},  {mpGBRG, {0, 1, 0}, mpBGGR},  {mpRGGB, {0, 0, 1}, mpGBRG},
        {mpGRBG, {0, 0, 1}, mpBGGR},  {mpBGGR, {0, 0, 0}, mpBGGR},  {mpNone, {90, 0, 0}, mpNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CorrectMosaicPattern(c.selected, c.o, 6, 4), c.expected)
            << kPatternNames[c.selected] << " angle " << c.o.RotationAngle << " flips " << int(c.o.FlippedHorizontally)
            << int(c.o.FlippedVertically);

    // Odd sides move the phase: a 5-wide RGGB mirrored left-right still starts with red.
    EXPECT_EQ(CorrectMosaicPattern(mpRGGB, {0, 1, 0}, 5, 4), mpRGGB);

    // dkU16 and dkU8FitsShifted keep the pattern, corrected for the orientation; the second
    // argument 2 and every listed data kind give mpNone.
    EXPECT_EQ(MosaicPatternOfRecompute(mpRGGB, 1, dkU16, {}, 4, 4), mpRGGB);
    EXPECT_EQ(MosaicPatternOfRecompute(mpRGGB, 3, dkU8FitsShifted, {90, 0, 0}, 4, 4), mpGRBG);
    EXPECT_EQ(MosaicPatternOfRecompute(mpRGGB, 2, dkU16, {}, 4, 4), mpNone);  // camera raw
    for (std::int32_t kind : {1, 4, 6, 7, 8, 9, 10, 11, 12, 14, 16, 17})
        EXPECT_EQ(MosaicPatternOfRecompute(mpRGGB, 1, TDataKind(kind), {}, 4, 4), mpNone) << "kind " << kind;
}

// Turning or mirroring the mosaic and debayering it with the corrected pattern
// shows exactly the turned or mirrored colour picture, for every sequence of
// operations, even and odd sizes alike.
TEST(Debayer, CorrectedPatternKeepsTheColoursUnderEveryOrientation) {
    const TOrientationStep steps[] = {TOrientationStep::RotateLeft, TOrientationStep::RotateRight,
                                      TOrientationStep::Rotate180, TOrientationStep::FlipHorizontal,
                                      TOrientationStep::FlipVertical};
    std::mt19937 rng(11);
    for (std::uint32_t w : {6u, 7u})
        for (std::uint32_t h : {4u, 5u})
            for (int pattern = 1; pattern <= 4; ++pattern)
                for (int code = 0; code < 5 * 5 * 5; ++code) {
                    LoadedImage mosaic;
                    ASSERT_TRUE(mosaic.Samples.Allocate(std::size_t{w} * h * 2));
                    auto* s = mosaic.Samples.As<std::uint16_t>();
                    for (std::size_t i = 0; i < std::size_t{w} * h; ++i) s[i] = std::uint16_t(rng());
                    mosaic.ImageWidth = w;
                    mosaic.ImageHeight = h;
                    mosaic.DataKind = dkU16;
                    mosaic.SourceKind = 1;
                    mosaic.PixelCount = std::int64_t{w} * h;

                    // The original mosaic's colours become the expected picture, and then the
                    // mosaic and that picture go through the same steps.
                    auto colour = Debayer(s, w, h, pattern);
                    LoadedImage shown;  // the debayered picture as an 8-bit RGB image
                    ASSERT_TRUE(shown.Samples.Allocate(std::size_t{w} * h * 3));
                    std::memcpy(shown.Samples.Data(), colour.get(), std::size_t{w} * h * 3);
                    shown.ImageWidth = w;
                    shown.ImageHeight = h;
                    shown.DataKind = dkU8Rgb;
                    shown.SourceKind = 1;
                    shown.PixelCount = std::int64_t{w} * h;

                    TOrientation o;
                    std::string names;
                    for (int i = 0, c = code; i < 3; ++i, c /= 5) {
                        const auto step = steps[c % 5];
                        ASSERT_TRUE(ApplyStep(mosaic, step));
                        ASSERT_TRUE(ApplyStep(shown, step));
                        // The steps are accumulated into o, the orientation the pattern correction
                        // reads.
                        RecordStep(o, step);
                        names += std::to_string(c % 5);
                    }
                    // The turned mosaic's own size is passed, since its width and height swap
                    // after an odd number of quarter turns.
                    const std::int32_t corrected =
                        MosaicPatternOfRecompute(pattern, 1, dkU16, o, mosaic.ImageWidth, mosaic.ImageHeight);
                    auto again = Debayer(mosaic.Samples.As<std::uint16_t>(), mosaic.ImageWidth, mosaic.ImageHeight,
                                         corrected);
                    ASSERT_EQ(Vec(again.get(), std::size_t{w} * h * 3), Vec(shown.Samples.Data(), std::size_t{w} * h * 3))
                        << kPatternNames[pattern] << " " << w << "x" << h << " steps " << names;
                }
}

// The one-pass display path, checked against DebayerRows (the plain
// pixel-by-pixel loop) mapped here: each channel through its own table, the
// display bytes counted per channel (2-byte samples) or the values (1-byte
// samples), and the superpixel rows from the block averages of the values.
// Every pattern, every build of the row loops, widths across the loops'
// column pieces, odd sizes, and the rows split among 1 to 3 workers as the
// recompute splits them (each from an even row).
TEST(Debayer, DisplayPathMatchesTheReference) {
    std::mt19937 rng(5);
    std::vector<std::uint8_t> lut[3];
    for (std::size_t c = 0; c < 3; ++c) {
        lut[c].resize(65536);
        // A different table per channel: 255 − (v / (300 + 7c)) mod 256, so red at v = 600 gives
        // 255 − 2 = 253, and a channel mix-up shows.
        for (std::size_t v = 0; v < 65536; ++v) lut[c][v] = std::uint8_t(255 - v / (300 + 7 * c) % 256);
    }
    const ChannelTables tables{lut[0].data(), lut[1].data(), lut[2].data()};
    struct Size {
        std::uint32_t w, h;
    };
    const Size sizes[] = {{1, 1}, {2, 3}, {1, 6}, {7, 1}, {7, 6}, {16, 5}, {1030, 4}, {2051, 3}};
    // Each kernel set that RunnableDebayerKernels returns goes through every case.
    for (const DebayerKernelSet* kernels : RunnableDebayerKernels())
        for (int bytes : {1, 2})
            for (std::int32_t pattern = 1; pattern <= 4; ++pattern)
                for (const Size& size : sizes) {
                    const std::uint32_t w = size.w, h = size.h;
                    const std::size_t n = std::size_t{w} * h;
                    auto m8 = Block<std::uint8_t>(n);
                    auto m16 = Block<std::uint16_t>(n);
                    for (std::size_t i = 0; i < n; ++i) {
                        m16[i] = std::uint16_t(rng());
                        // The 1-byte mosaic is the low byte of the 2-byte one, so both come from
                        // the same random draw.
                        m8[i] = std::uint8_t(m16[i]);
                    }
                    const TMosaicSource src{bytes == 1 ? static_cast<const void*>(m8.get()) : m16.get(), w, h, bytes,
                                            pattern};
                    auto rgb = Block<std::uint16_t>(n * 3);
                    // The reference RGB values are kept at 16 bits, so they can index the
                    // 65536-entry tables.
                    DebayerRows(src, 0, h, rgb.get());
                    std::vector<std::uint8_t> expected(n * 4);
                    std::uint64_t expectedCounts[3][256] = {};
                    for (std::size_t i = 0; i < n; ++i)
                        for (std::size_t c = 0; c < 3; ++c) {
                            const std::uint16_t v = rgb[3 * i + c];
                            ++expectedCounts[c][bytes == 1 ? v : lut[c][v]];
                            // Channel c goes to byte 2 − c (blue first, red third), and the fourth
                            // byte is 0 in the full picture.
                            expected[4 * i + 2 - c] = lut[c][v];
                            expected[4 * i + 3] = 0;
                        }
                    // The superpixel is built from 2 x 2 blocks of reference values, sum >> 2,
                    // through the table, with a fourth byte of 255; odd last rows and columns are
                    // left out.
                    const std::uint32_t hw = SuperpixelWidth(w), hh = SuperpixelHeight(h);
                    std::vector<std::uint8_t> expectedHalf(std::size_t{hw} * hh * 4);
                    for (std::uint32_t y = 0; y < hh; ++y)
                        for (std::uint32_t x = 0; x < hw; ++x)
                            for (std::size_t c = 0; c < 3; ++c) {
                                std::uint32_t sum = 0;
                                for (std::uint32_t dy = 0; dy < 2; ++dy)
                                    for (std::uint32_t dx = 0; dx < 2; ++dx)
                                        sum += rgb[((std::size_t{2 * y + dy}) * w + 2 * x + dx) * 3 + c];
                                std::uint8_t* o = &expectedHalf[(std::size_t{y} * hw + x) * 4];
                                o[2 - c] = lut[c][sum >> 2];
                                o[3] = 255;
                            }
                    for (int workers = 1; workers <= 3; ++workers)
                        for (bool withHalf : {false, true}) {
                            auto bgrx = Block<std::uint8_t>(n * 4);
                            // At least one byte, so a picture with a one-pixel side, whose
                            // superpixel is empty, still has a valid block to point into.
                            auto half = Block<std::uint8_t>(std::max<std::size_t>(1, expectedHalf.size()));
                            std::uint64_t counts[3][256] = {};
                            for (int part = 0; part < workers; ++part) {
                                // An even number of rows per worker, the rest to the last.
                                const std::uint32_t each = h / std::uint32_t(workers) & ~1u;
                                const std::uint32_t first = each * std::uint32_t(part);
                                const std::uint32_t rows = part + 1 == workers ? h - first : each;
                                if (rows == 0) continue;
                                // Superpixel row first / 2 is exact because first is always even.
                                const SuperpixelRows rowsOut{half.get() + std::size_t{first / 2} * hw * 4,
                                                             std::size_t{hw} * 4};
                                // Each part writes its own rows and adds its counts into the
                                // shared totals, which must then equal the whole-image counts.
                                DebayerRowsToDisplay(src, first, rows, tables, bgrx.get() + std::size_t{first} * w * 4,
                                                     counts, withHalf ? &rowsOut : nullptr, kernels);
                            }
                            const std::string what = std::string(kernels->Name) + " " + std::to_string(bytes) +
                                                     "-byte " + kPatternNames[pattern] + " " + std::to_string(w) +
                                                     "x" + std::to_string(h) + ", " + std::to_string(workers) +
                                                     " workers" + (withHalf ? ", superpixel" : "");
                            ASSERT_EQ(Vec(bgrx.get(), n * 4), expected) << what;
                            if (withHalf) {
                                ASSERT_EQ(Vec(half.get(), expectedHalf.size()), expectedHalf) << what;
                            }
                            for (std::size_t c = 0; c < 3; ++c)
                                for (std::size_t k = 0; k < 256; ++k)
                                    ASSERT_EQ(counts[c][k], expectedCounts[c][k]) << what << " channel " << c << " bin " << k;
                        }
                }
}

TEST(Debayer, InvalidSourceWritesNothing) {
    std::uint8_t m[4] = {1, 2, 3, 4};
    std::uint8_t out[12];
    std::memset(out, 0xAB, sizeof out);
    DebayerRows({m, 2, 2, 1, mpNone}, 0, 2, out);
    // Row 2 of a 2-row image is past the end.
    DebayerRows({m, 2, 2, 1, mpRGGB}, 2, 1, out);  // first row past the end
    DebayerRows({m, 2, 2, 4, mpRGGB}, 0, 2, out);  // unsupported sample size
    // None of the three calls may touch the 0xAB fill.
    for (std::uint8_t b : out) EXPECT_EQ(b, 0xAB);
}

TEST(Superpixel, AveragesEachChannelAndDropsOddEdges) {
    // 5 x 3 picture, B, G, R, X per pixel; rows padded to 24 bytes.
    const std::uint32_t w = 5, h = 3;
    const std::size_t stride = 24;
    auto src = Block<std::uint8_t>(stride * h);
    std::memset(src.get(), 0, stride * h);
    auto px = [&](std::uint32_t x, std::uint32_t y, int b, int g, int r) {
        std::uint8_t* p = &src[y * stride + x * 4];
        p[0] = std::uint8_t(b); p[1] = std::uint8_t(g); p[2] = std::uint8_t(r); p[3] = 0;
    };
    // First block: red, green, blue and black pixels; second block: grey.
    px(0, 0, 0, 0, 200); px(1, 0, 0, 100, 0); px(0, 1, 40, 0, 0); px(1, 1, 0, 0, 0);
    px(2, 0, 90, 90, 90); px(3, 0, 91, 91, 91); px(2, 1, 92, 92, 92); px(3, 1, 93, 93, 93);
    // Dropped: column 4 and row 2.
    px(4, 0, 255, 255, 255); px(0, 2, 255, 255, 255);

    ASSERT_EQ(SuperpixelWidth(w), 2u);
    ASSERT_EQ(SuperpixelHeight(h), 1u);
    // Two output pixels and nothing more, so any write past them is caught.
    auto out = Block<std::uint8_t>(2 * 4);  // exact: outStride = 8
    BuildSuperpixel(src.get(), w, h, stride, out.get(), 8);
    const std::uint8_t expected[8] = {10, 25, 50, 255, 91, 91, 91, 255};
    EXPECT_EQ(Vec(out.get(), 8), Vec(expected, 8));

    // A debayered picture keeps its colours.
    auto red = Block<std::uint8_t>(4 * 4);
    for (int i = 0; i < 4; ++i) {
        red[i * 4 + 0] = 10; red[i * 4 + 1] = 20; red[i * 4 + 2] = 240; red[i * 4 + 3] = 0;
    }
    auto one = Block<std::uint8_t>(4);
    // A 2 x 2 picture of one colour comes back as that colour, with its fourth byte set to 255.
    BuildSuperpixel(red.get(), 2, 2, 8, one.get(), 4);
    EXPECT_EQ(Vec(one.get(), 4), (std::vector<std::uint8_t>{10, 20, 240, 255}));
}
