#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/browse/Thumbnails.h"
#include "core/image/FitsReader.h"
#include "core/image/ImageModel.h"
#include "support/FitsTestFile.h"
#include "support/TempDir.h"

using namespace nebulka;
using namespace nebulka::test;

namespace {

std::string FitsFile(int bitpix, long long w, long long h, long long planes, const std::string& data,
                     const std::vector<std::string>& extra = {}) {
    auto cards = FitsImageCards(bitpix, w, h, planes);
    cards.insert(cards.end(), extra.begin(), extra.end());
    return FitsHeader(cards) + FitsPadData(data);
}

// A sample value that differs from pixel to pixel and row to row.
std::uint16_t Pattern(std::uint64_t x, std::uint64_t y) { return std::uint16_t(x * 7 + y * 131 + (x * y) % 13); }

}  // namespace

TEST(Thumbnail, Geometry) {
    struct Case {
        std::uint64_t w, h;
        std::uint32_t edge, tw, th;
    };
    const Case cases[] = {
        {1000, 500, 400, 400, 200}, {500, 1000, 400, 200, 400}, {801, 801, 400, 400, 400},
        {800, 800, 400, 400, 400},  {400, 300, 400, 400, 300},  {640, 480, 135, 135, 101},
        {2000, 1, 400, 400, 1},     {1, 2000, 400, 1, 400},     {6000, 4000, 400, 400, 266},
        {4288, 3120, 135, 135, 98}, {100, 80, 135, 100, 80},    {0, 10, 400, 0, 0},
        {10, 0, 400, 0, 0},
    };
    for (const Case& c : cases) {
        const ThumbnailGeometry g = ThumbnailGeometryFor(c.w, c.h, c.edge);
        EXPECT_EQ(g.Width, c.tw) << c.w << " x " << c.h << " for " << c.edge;
        EXPECT_EQ(g.Height, c.th) << c.w << " x " << c.h << " for " << c.edge;
        EXPECT_EQ(g.Step == 0, c.tw == 0) << c.w << " x " << c.h;
    }
}

TEST(Thumbnail, EachPixelIsTheMeanOfItsBlockAndTheBlocksCoverTheImage) {
    // Sizes that do not divide: blocks of two widths, and the last column
    // and row of the source inside the last block.
    struct Case {
        std::uint32_t w, h, edge;
    };
    for (const Case c : {Case{1003, 517, 100}, Case{517, 1003, 100}, Case{4288, 312, 135}, Case{2000, 1, 400},
                         Case{90, 60, 100}}) {
        std::vector<std::uint16_t> src(std::size_t(c.w) * c.h);
        for (std::uint32_t y = 0; y < c.h; ++y)
            for (std::uint32_t x = 0; x < c.w; ++x) src[std::size_t(y) * c.w + x] = Pattern(x, y);
        TStrukturaSouboru slot;
        ASSERT_TRUE(ReduceToThumbnail(dkU16, src.data(), c.w, c.h, slot, c.edge));
        const ThumbnailGeometry g = ThumbnailGeometryFor(c.w, c.h, c.edge);
        ASSERT_EQ(slot.ThumbWidth, g.Width);
        ASSERT_EQ(slot.ThumbHeight, g.Height);
        ASSERT_EQ(slot.ThumbSamples.size(), std::size_t(g.Width) * g.Height);
        EXPECT_EQ(slot.Edge, c.edge);
        for (std::uint32_t r = 0; r < g.Height; ++r)
            for (std::uint32_t k = 0; k < g.Width; ++k) {
                const std::uint64_t x0 = std::uint64_t(k) * c.w / g.Width, x1 = std::uint64_t(k + 1) * c.w / g.Width;
                const std::uint64_t y0 = std::uint64_t(r) * c.h / g.Height, y1 = std::uint64_t(r + 1) * c.h / g.Height;
                std::uint64_t sum = 0;
                for (std::uint64_t y = y0; y < y1; ++y)
                    for (std::uint64_t x = x0; x < x1; ++x) sum += src[y * c.w + x];
                ASSERT_EQ(slot.ThumbSamples[std::size_t(r) * g.Width + k], sum / ((x1 - x0) * (y1 - y0)))
                    << c.w << " x " << c.h << " at " << k << ", " << r;
            }
    }
}

TEST(Thumbnail, AStarBetweenTheTakenPixelsStaysInTheThumbnail) {
    // A 4288 x 3120 frame of dark sky (100) with single bright stars away
    // from the corners of their blocks: one pixel in ten would miss them all.
    const std::uint32_t w = 4288, h = 3120;
    std::vector<std::uint16_t> frame(std::size_t(w) * h, 100);
    const std::pair<std::uint32_t, std::uint32_t> stars[] = {{1005, 707}, {3333, 2222}, {4287, 3119}};
    for (auto [x, y] : stars) frame[std::size_t(y) * w + x] = 60000;
    for (std::uint32_t edge : {400u, 135u}) {
        TStrukturaSouboru slot;
        ASSERT_TRUE(ReduceToThumbnail(dkU16, frame.data(), w, h, slot, edge));
        // The block [i n / m, (i + 1) n / m) holding v, and its size.
        auto block = [](std::uint64_t v, std::uint64_t n, std::uint64_t m, std::uint64_t& size) {
            std::uint64_t i = 0;
            while ((i + 1) * n / m <= v) ++i;
            size = (i + 1) * n / m - i * n / m;
            return std::uint32_t(i);
        };
        for (auto [x, y] : stars) {
            std::uint64_t bw = 0, bh = 0;
            const std::uint32_t k = block(x, w, slot.ThumbWidth, bw);
            const std::uint32_t r = block(y, h, slot.ThumbHeight, bh);
            const std::uint64_t expected = (100 * (bw * bh - 1) + 60000) / (bw * bh);
            EXPECT_EQ(slot.ThumbSamples[std::size_t(r) * slot.ThumbWidth + k], expected)
                << "star at " << x << ", " << y << " for " << edge;
            EXPECT_GT(expected, 100u);
        }
    }
}

TEST(Thumbnail, SamplesOfTheKinds) {
    // Colour bytes are multiplied by 256 and keep their R, G, B order.
    const std::vector<std::uint8_t> rgb = {1, 2, 3, 255, 0, 128};
    TStrukturaSouboru slot;
    ASSERT_TRUE(ReduceToThumbnail(dkU8Rgb, rgb.data(), 2, 1, slot));
    EXPECT_TRUE(slot.IsColour);
    EXPECT_EQ(slot.ThumbSize, 2 * 1 * 6);
    EXPECT_EQ(slot.ThumbSamples, (std::vector<std::uint16_t>{256, 512, 768, 65280, 0, 32768}));

    const std::vector<std::uint32_t> wide = {0x12345678u, 0xFFFF0000u};
    ASSERT_TRUE(ReduceToThumbnail(dkU32, wide.data(), 2, 1, slot));
    EXPECT_EQ(slot.ThumbSamples, (std::vector<std::uint16_t>{0x1234, 0xFFFF}));

    // Floats: shifted by the negative minimum, spread by the maximum; NaN is 0.
    const std::vector<float> f = {-1.0f, 0.0f, 1.0f, NAN};
    ASSERT_TRUE(ReduceToThumbnail(dkF32, f.data(), 2, 2, slot));
    EXPECT_EQ(slot.ThumbSamples, (std::vector<std::uint16_t>{0, 32768, 65535, 0}));

    // Data already spread over 0..2^32 is not enlarged again.
    const std::vector<float> big = {0.0f, 2147483648.0f, 4294967296.0f};
    ASSERT_TRUE(ReduceToThumbnail(dkF32Rgb, big.data(), 1, 1, slot));
    EXPECT_EQ(slot.ThumbSamples, (std::vector<std::uint16_t>{0, 32768, 65535}));

    // 64-bit integers and doubles get thumbnails too, normalised the same way.
    const std::vector<std::int64_t> i64 = {-5000000000ll, 5000000000ll};
    ASSERT_TRUE(ReduceToThumbnail(dkI64, i64.data(), 2, 1, slot));
    EXPECT_EQ(slot.ThumbSamples, (std::vector<std::uint16_t>{0, 65535}));
    const std::vector<double> f64 = {0.0, 0.25, 1.0};
    ASSERT_TRUE(ReduceToThumbnail(dkF64, f64.data(), 3, 1, slot));
    EXPECT_EQ(slot.ThumbSamples, (std::vector<std::uint16_t>{0, 16384, 65535}));

    // Kinds without samples give nothing.
    EXPECT_FALSE(ReduceToThumbnail(dkI64Special, i64.data(), 2, 1, slot));
    EXPECT_EQ(slot.ThumbSize, 0);
    EXPECT_TRUE(slot.ThumbSamples.empty());
}

TEST(Thumbnail, IndividualLimitsOnAKnownHistogram) {
    // 1000 samples at 100 and 1000 at 200: the cumulative curve rises by 10
    // per bin up to 200 once the flat runs are ramps.
    std::vector<std::uint64_t> h(65536, 0);
    h[100] = 1000;
    h[200] = 1000;
    std::uint16_t lower = 7, upper = 7;
    IndividualLimits(h.data(), 50.0, 99.9, lower, upper);
    EXPECT_EQ(upper, 199);  // T x 99.9 % = 1998: C[199] = 1990, C[200] = 2000
    EXPECT_EQ(lower, 10);   // T x 50 per mille = 100: C[10] = 100
    IndividualLimits(h.data(), 0.0, 100.0, lower, upper);
    EXPECT_EQ(upper, 65535);
    EXPECT_EQ(lower, 0);

    // Every sample in bin 0: no bin is below the upper threshold, so the
    // upper limit keeps its value, and 0 becomes 1; the lower stays below it.
    std::vector<std::uint64_t> zero(65536, 0);
    zero[0] = 500;
    lower = 0;
    upper = 0;
    IndividualLimits(zero.data(), 0.0, 99.9, lower, upper);
    EXPECT_EQ(upper, 1);
    EXPECT_EQ(lower, 0);
}

TEST(Thumbnail, RenderCommonAndIndividual) {
    TStrukturaSouboru slot;
    const std::vector<std::uint16_t> src = {0, 1000, 1500, 2000, 65535, 1200};
    ASSERT_TRUE(ReduceToThumbnail(dkU16, src.data(), 3, 2, slot));
    ThumbnailStretch s;
    CommonThumbnailLimits(1000.0, 2000.0, 65534.0, s);
    EXPECT_EQ(s.CommonLower, 1000);
    EXPECT_FLOAT_EQ(s.CommonScale, 65.535f);
    std::vector<std::uint64_t> scratch;
    RenderThumbnail(slot, s, scratch);
    ASSERT_EQ(slot.Picture.size(), 6u);
    auto grey = [](std::uint32_t v) { return 0xFF000000u | 0x010101u * v; };
    EXPECT_EQ(slot.Picture, (std::vector<std::uint32_t>{grey(0), grey(0), grey(127), grey(255), grey(255), grey(51)}));

    // Gamma goes through the table.
    std::vector<std::uint16_t> gamma(65536, 0xFFFF);
    gamma[0] = 0x1200;
    s.Gamma = gamma.data();
    RenderThumbnail(slot, s, scratch);
    EXPECT_EQ(slot.Picture[0], grey(0x12));
    EXPECT_EQ(slot.Picture[2], grey(0xFF));

    // Individual mode: limits from the thumbnail's own histogram.
    s.Gamma = nullptr;
    s.Individual = true;
    s.PercentMin = 0.0;
    s.PercentMax = 100.0;
    RenderThumbnail(slot, s, scratch);
    EXPECT_EQ(slot.LowerLimit, 0);
    EXPECT_EQ(slot.UpperLimit, 65535);
    EXPECT_EQ(slot.Picture[4], grey(255));
    EXPECT_EQ(slot.Picture[0], grey(0));

    // The other range classes of the common limits.
    CommonThumbnailLimits(65536.0 * 10 + 5, 65536.0 * 20, 4294967294.0, s);
    EXPECT_EQ(s.CommonLower, 10);
    CommonThumbnailLimits(10.0, 20.0, 254.0, s);
    EXPECT_EQ(s.CommonLower, 2550);
    EXPECT_FLOAT_EQ(s.CommonScale, float(65535.0 / (20.0 * 255.0 - 2550.0)));

    // Colour pixels keep R, G and B in their bytes.
    const std::vector<std::uint16_t> rgb = {65535, 0, 32768};
    ASSERT_TRUE(ReduceToThumbnail(dkU16Rgb, rgb.data(), 1, 1, slot));
    s.Individual = false;
    CommonThumbnailLimits(0.0, 65535.0, 65534.0, s);
    RenderThumbnail(slot, s, scratch);
    EXPECT_EQ(slot.Picture[0], 0xFFFF0080u);
}

TEST(Thumbnail, CommonLimitsOfAnotherValueRangeGiveWayToTheThumbnailsOwn) {
    // One sky as a guide camera's 8-bit frame, a 16-bit frame (sky 200..320)
    // and a float stack, in one folder: the limits of any of them, shown in
    // the main picture, would make the others' thumbnails all white or all black.
    const std::uint32_t w = 40, h = 30;
    std::vector<std::uint16_t> frame(std::size_t(w) * h);
    std::vector<std::uint8_t> guide(frame.size());
    std::vector<float> stack(frame.size());
    for (std::size_t i = 0; i < frame.size(); ++i) {
        frame[i] = std::uint16_t(200 + (i * 2654435761u >> 20) % 120u + (i % 53u == 7u ? 3000u : 0u));
        guide[i] = std::uint8_t(std::min(255, frame[i] / 16));
        stack[i] = 0.1f * float(frame[i]) - 5.0f;
    }
    TStrukturaSouboru slots[3];
    ASSERT_TRUE(ReduceToThumbnail(dkU8, guide.data(), w, h, slots[0]));
    ASSERT_TRUE(ReduceToThumbnail(dkU16, frame.data(), w, h, slots[1]));
    ASSERT_TRUE(ReduceToThumbnail(dkF32, stack.data(), w, h, slots[2]));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(slots[c].RangeClass, c);

    std::vector<std::uint64_t> scratch;
    std::vector<std::uint16_t> curve(65536, 0);  // the main picture's curve: all black
    auto render = [&](TStrukturaSouboru& slot, const ThumbnailStretch& s) {
        RenderThumbnail(slot, s, scratch);
        return slot.Picture;
    };
    auto distinct = [](const std::vector<std::uint32_t>& p) {
        std::vector<bool> seen(256);
        int n = 0;
        for (std::uint32_t v : p) n += !seen[v & 0xFF] ? (seen[v & 0xFF] = true, 1) : 0;
        return n;
    };
    struct Case {
        const char* what;
        double lower, upper, lowerMax;  // the sliders of the picture shown
        int shownClass;
    } cases[] = {
        {"8-bit frame shown", 12.0, 20.0, 254.0, 0},
        {"16-bit frame shown", 199.0, 320.0, 65534.0, 1},
        {"float stack shown", 65536.0 * 6000, 65536.0 * 9000, 4294967294.0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThumbnailStretch common;
        common.PercentMin = 1.0;
        common.PercentMax = 99.0;
        CommonThumbnailLimits(c.lower, c.upper, c.lowerMax, common);
        common.CommonCurve = curve.data();
        EXPECT_EQ(common.CommonRangeClass, c.shownClass);
        ThumbnailStretch own = common;
        own.Individual = true;
        own.CommonCurve = nullptr;
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE("thumbnail of class " + std::to_string(k));
            const auto picture = render(slots[k], common);
            if (k == c.shownClass) {
                // The same class keeps the common limits and curve.
                for (std::uint32_t v : picture) EXPECT_EQ(v, 0xFF000000u);
            } else {
                // Another class takes its own limits, without the main picture's curve.
                EXPECT_EQ(picture, render(slots[k], own));
                EXPECT_GT(distinct(picture), 8);  // neither all black nor all white
            }
        }
    }
}

TEST(Thumbnail, IndividualChannelsSeparately) {
    // A colour thumbnail whose sky is red: 12000 + noise in R, 7000 + noise in
    // G, 3000 + noise in B, the same noise in each, a few bright stars.
    const std::uint32_t w = 60, h = 40;
    std::vector<std::uint16_t> rgb(std::size_t(w) * h * 3);
    for (std::uint32_t i = 0; i < w * h; ++i) {
        const std::uint32_t noise = (i * 2654435761u >> 20) % 800u + (i * 40503u >> 8) % 800u;
        const std::uint32_t star = i % 97u == 3u ? 40000u : 0u;
        const std::uint32_t background[3] = {12000, 7000, 3000};
        for (std::uint32_t c = 0; c < 3; ++c) rgb[3 * i + c] = std::uint16_t(background[c] + noise + star);
    }
    TStrukturaSouboru slot;
    ASSERT_TRUE(ReduceToThumbnail(dkU16Rgb, rgb.data(), w, h, slot));
    std::vector<std::uint64_t> scratch;
    auto sky = [&](int channel) {  // mean display byte of the sky
        double sum = 0;
        int n = 0;
        for (std::size_t i = 0; i < slot.Picture.size(); ++i)
            if (i % 97u != 3u) sum += (slot.Picture[i] >> (16 - 8 * channel)) & 0xFF, ++n;
        return sum / n;
    };
    for (bool midtones : {false, true}) {
        SCOPED_TRACE(midtones ? "midtones" : "percentiles");
        ThumbnailStretch s;
        s.Individual = true;
        s.Midtones = midtones;
        s.PercentMin = 1.0;
        s.PercentMax = 99.5;
        RenderThumbnail(slot, s, scratch);
        EXPECT_GT(sky(0) - sky(2), 20.0);  // linked: the cast stays
        s.ChannelsSeparately = true;
        RenderThumbnail(slot, s, scratch);
        EXPECT_NEAR(sky(0), sky(1), 2.0) << sky(0) << " " << sky(1) << " " << sky(2);
        EXPECT_NEAR(sky(2), sky(1), 2.0) << sky(0) << " " << sky(1) << " " << sky(2);
        EXPECT_GE(slot.LowerLimit, midtones ? 6000 : 7000);  // green's limits kept in the slot
        EXPECT_LT(slot.LowerLimit, 8000);
    }
}

TEST(Thumbnail, BuildFromTheFileEqualsTheReductionOfTheLoadedImage) {
    TempDir dir;
    auto values16 = [](long long w, long long h, int planes) {
        std::vector<std::int16_t> v(std::size_t(w * h * planes));
        for (std::size_t i = 0; i < v.size(); ++i) v[i] = std::int16_t((i * 2654435761u) >> 17);
        return v;
    };
    std::vector<float> floats(1000 * 850);
    for (std::size_t i = 0; i < floats.size(); ++i) floats[i] = float(std::sin(double(i) * 0.001) * 300.0 - 20.0);
    floats[12345] = NAN;
    std::vector<std::int32_t> ints(1700 * 40);
    for (std::size_t i = 0; i < ints.size(); ++i) ints[i] = std::int32_t(i * 40503u);
    std::vector<double> doubles(900 * 1200);
    for (std::size_t i = 0; i < doubles.size(); ++i) doubles[i] = double(i % 977) - 400.5;
    std::vector<std::int64_t> longs(1200 * 3);
    for (std::size_t i = 0; i < longs.size(); ++i) longs[i] = std::int64_t(i) * 7919 - 1000000;
    std::vector<std::uint8_t> bytes(1700 * 900 * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 31 + i / 1700);

    struct File {
        const char* name;
        std::string bytes;
        TDataKind kind;
    };
    const File files[] = {
        {"u16.fits", FitsFile(16, 1000, 900, 0, BigEndianBytes(values16(1000, 900, 1)), {FitsCard("BZERO", "32768")}),
         dkU16Shifted},
        {"rgb16.fits", FitsFile(16, 1201, 300, 3, BigEndianBytes(values16(1201, 300, 3))), dkU16Rgb},
        // Wide rows: a block of rows is read in several pieces.
        {"wide16.fits", FitsFile(16, 8000, 60, 0, BigEndianBytes(values16(8000, 60, 1))), dkU16},
        {"f32.fits", FitsFile(-32, 1000, 850, 0, BigEndianBytes(floats)), dkF32},
        {"u32.fits", FitsFile(32, 1700, 40, 0, BigEndianBytes(ints), {FitsCard("BZERO", "2147483648")}), dkU32Shifted},
        {"f64.fits", FitsFile(-64, 900, 1200, 0, BigEndianBytes(doubles)), dkF64},
        {"i64.fits", FitsFile(64, 1200, 3, 0, BigEndianBytes(longs)), dkI64},
        {"rgb8.fts", FitsFile(8, 1700, 900, 3, std::string(bytes.begin(), bytes.end())), dkU8Rgb},
    };
    for (const File& f : files) {
        const std::string path = dir.WriteFile(f.name, f.bytes);
        std::vector<TFitHeaderLine> header;
        TLoadResult whole = LoadFits(path, {}, header);
        ASSERT_EQ(whole.ErrorCode, leNone) << f.name;
        ASSERT_EQ(whole.Kind, f.kind) << f.name;
        for (std::uint32_t edge : {kThumbnailEdge, 135u}) {
            SCOPED_TRACE(std::string(f.name) + " for " + std::to_string(edge));
            TStrukturaSouboru expected;
            ASSERT_TRUE(ReduceToThumbnail(whole.Kind, whole.Data.Data(), whole.Width, whole.Height, expected, edge));
            TStrukturaSouboru built;
            ThumbnailBuildStats stats;
            BuildThumbnail(path, built, &stats, edge);
            ASSERT_GT(built.ThumbSize, 0);
            EXPECT_EQ(built.ThumbSize, expected.ThumbSize);
            EXPECT_EQ(built.ThumbWidth, expected.ThumbWidth);
            EXPECT_EQ(built.ThumbHeight, expected.ThumbHeight);
            EXPECT_EQ(built.IsColour, expected.IsColour);
            EXPECT_EQ(built.Edge, edge);
            ASSERT_EQ(built.ThumbSamples.size(), expected.ThumbSamples.size());
            // Float data is averaged before the loader's rescaling here and
            // after it there: a sample may differ by one.
            const int tolerance = f.kind == dkF32 ? 1 : 0;
            for (std::size_t i = 0; i < built.ThumbSamples.size(); ++i)
                ASSERT_LE(std::abs(int(built.ThumbSamples[i]) - int(expected.ThumbSamples[i])), tolerance) << i;
            // Every row of the data is read once, float data included.
            EXPECT_LE(stats.BytesRead, f.bytes.size());
            EXPECT_GE(stats.BytesRead, f.bytes.size() - 2 * 2880 - f.bytes.size() / 10);
        }
    }
}

TEST(Thumbnail, FilesThatGiveNoThumbnail) {
    TempDir dir;
    const std::string good = FitsFile(16, 900, 10, 0, BigEndianBytes(std::vector<std::int16_t>(9000, 5)));
    struct Case {
        const char* name;
        std::string bytes;
        std::int64_t size;
    };
    const Case cases[] = {
        {"truncated.fits", good.substr(0, 2880 + 4000), -1},
        {"table.fits", FitsHeader({FitsCard("SIMPLE", "T"), FitsCard("BITPIX", "8"), FitsCard("NAXIS", "0")}), -1},
        {"empty.fit", std::string(), -1},
        {"special.fits", FitsFile(64, 2, 2, 0, std::string(32, '\0'), {FitsCard("BZERO", "140737488355328")}), -1},
        {"video.ser", std::string(200, 'x'), -1},
        {"photo.cr2", std::string(200, 'x'), -1},
        {"notes.txt", "text", 0},
    };
    for (const Case& c : cases) {
        TStrukturaSouboru slot;
        BuildThumbnail(dir.WriteFile(c.name, c.bytes), slot);
        EXPECT_EQ(slot.ThumbSize, c.size) << c.name;
        EXPECT_TRUE(slot.ThumbSamples.empty()) << c.name;
    }
    TStrukturaSouboru missing;
    BuildThumbnail(dir.Path() + "gone.fits", missing);
    EXPECT_EQ(missing.ThumbSize, -1);
}

TEST(Thumbnail, PaintSizesAndAveraging) {
    int a = 0, b = 0;
    ThumbnailDrawnSize(640, 480, 150, a, b);  // a 640 x 480 SER frame in a 150 panel
    EXPECT_EQ(a, 142);
    EXPECT_EQ(b, 106);
    ThumbnailDrawnSize(100, 50, 150, a, b);
    EXPECT_EQ(a, 100);
    EXPECT_EQ(b, 50);
    ThumbnailDrawnSize(1, 400, 150, a, b);
    EXPECT_EQ(b, 142);

    const std::vector<std::uint32_t> px = {0xFF000000u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF000000u,
                                           0xFF000000u, 0xFF0000FFu, 0xFF000000u, 0xFFFFFFFFu};
    std::uint32_t w = 0, h = 0;
    const auto out = AverageThumbnailPicture(px.data(), 4, 2, 2, w, h);
    ASSERT_EQ(w, 2u);
    ASSERT_EQ(h, 1u);
    EXPECT_EQ(out[0], 0xFF00007Fu);
    EXPECT_EQ(out[1], 0xFF7F7F7Fu);
}
