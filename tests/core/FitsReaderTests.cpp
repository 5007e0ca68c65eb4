// The FITS reader against cfitsio: every BITPIX and scaling case, one and
// three planes, and the behaviours around them (rescaling, blanks, header).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/image/FitsReader.h"
#include "core/image/ImageModel.h"
#include "support/FitsCfitsio.h"
#include "support/FitsTestFile.h"
#include "support/TempDir.h"

using namespace nebulka;
using namespace nebulka::test;

namespace {

constexpr long kW = 7, kH = 5;  // odd sizes: no accidental alignment

/// Stored values of one BITPIX: the extremes of the type, the values around
/// zero, and a spread of others.
template <class T> std::vector<T> StoredValues(std::size_t n, std::vector<T> special) {
    std::vector<T> v = special;
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    while (v.size() < n) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        if constexpr (std::is_floating_point_v<T>) {
            v.push_back(static_cast<T>((static_cast<double>(s >> 11) / 9007199254740992.0 - 0.5) * 2000.0));
        } else {
            T x;
            std::memcpy(&x, &s, sizeof x);
            v.push_back(x);
        }
    }
    v.resize(n);
    return v;
}

std::string DataFor(int bitpix, std::size_t n) {
    switch (bitpix) {
        case 8: return BigEndianBytes(StoredValues<std::uint8_t>(n, {0, 1, 127, 128, 254, 255}));
        case 16: return BigEndianBytes(StoredValues<std::int16_t>(n, {-32768, -32767, -1, 0, 1, 32766, 32767}));
        case 32:
            return BigEndianBytes(StoredValues<std::int32_t>(
                n, {std::numeric_limits<std::int32_t>::min(), -1, 0, 1, std::numeric_limits<std::int32_t>::max()}));
        case 64:
            return BigEndianBytes(StoredValues<std::int64_t>(
                n, {std::numeric_limits<std::int64_t>::min(), -1, 0, 1, std::numeric_limits<std::int64_t>::max(),
                    (1ll << 53) + 1}));
        case -32: return BigEndianBytes(StoredValues<float>(n, {-1.5f, 0.0f, 1e-3f, 3.25e4f, -999.75f}));
        case -64: return BigEndianBytes(StoredValues<double>(n, {-1.5, 0.0, 1e-3, 3.25e4, 1e15}));
    }
    return {};
}

struct ScaleCase {
    int bitpix;
    const char* bscale;  // card text; nullptr: no card
    const char* bzero;
    int planes;          // NAXIS3; 1 writes no NAXIS3 card
    TDataKind kind;      // the kind the loader must report
    bool unsigned64 = false;
};

std::string Describe(const ScaleCase& c) {
    std::string s = "BITPIX ";
    s += std::to_string(c.bitpix);
    s += " BSCALE ";
    s += c.bscale ? c.bscale : "-";
    s += " BZERO ";
    s += c.bzero ? c.bzero : "-";
    s += " planes ";
    s += std::to_string(c.planes);
    return s;
}

/// "prefix<n>.fits"
std::string FileName(const char* prefix, int n) {
    std::string s = prefix;
    s += std::to_string(n);
    s += ".fits";
    return s;
}

}  // namespace

// Every BITPIX with each case of the classification, in one and three planes.
// The file is checked with cfitsio; each sample of ours must follow from
// cfitsio's stored or physical value by the rule of its kind.
TEST(FitsReader, AgreesWithCfitsioForEveryClassification) {
    const ScaleCase cases[] = {
        {8, nullptr, nullptr, 1, dkU8},
        {8, "1", "0", 3, dkU8Rgb},
        {8, "1", "-128", 1, dkU8FitsShifted},
        {8, "1", "-128", 3, dkU8FitsShifted},  // no colour form: first plane
        {8, "2", "10", 1, dkI64},
        {8, "0.5", "0.25", 1, dkF32},
        {8, "0.5", "0.25", 3, dkF32Rgb},
        {16, nullptr, nullptr, 1, dkU16},
        {16, "1", "0", 3, dkU16Rgb},
        {16, "1", "32768", 1, dkU16Shifted},
        {16, "1", "32768", 3, dkU16RgbShifted},
        {16, "1", "1000", 1, dkU16Shifted},
        {16, "3", "-7", 1, dkI64},
        {16, "3", "-7", 3, dkI64},
        {16, "0.01", "5.5", 1, dkF32},
        {16, "0.01", "5.5", 3, dkF32Rgb},
        {32, nullptr, nullptr, 1, dkU32},
        {32, "1", "0", 3, dkU32},
        {32, "1", "2147483648", 1, dkU32Shifted},
        {32, "1", "2147483648", 3, dkU32RgbShifted},
        {32, "2", "1", 1, dkI64},
        {32, "1.5", "0", 1, dkF32},
        {32, "1.5", "-3", 3, dkF32Rgb},
        {64, nullptr, nullptr, 1, dkI64},
        {64, "1", "9223372036854775808", 1, dkI64, true},
        {64, "1", "-1000", 3, dkF64},  // the shift can leave the 64-bit range: double
        {64, "2", "4", 1, dkF64},  // integral, but twice the 64-bit range: double
        {64, "0.5", "0", 1, dkF64},
        {-32, nullptr, nullptr, 1, dkF32},
        {-32, nullptr, nullptr, 3, dkF32Rgb},
        {-32, "2", "-1", 1, dkF32},
        {-64, nullptr, nullptr, 1, dkF64},
        {-64, "2", "1", 1, dkF64},
        {-64, nullptr, nullptr, 3, dkF64},
    };
    TempDir dir;
    int index = 0;
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(Describe(c));
        auto cards = FitsImageCards(c.bitpix, kW, kH, c.planes > 1 ? c.planes : 0);
        if (c.bscale) cards.push_back(FitsCard("BSCALE", c.bscale));
        if (c.bzero) cards.push_back(FitsCard("BZERO", c.bzero));
        const std::size_t stored = std::size_t(kW * kH * c.planes);
        const std::string path = dir.WriteFile(FileName("case", index++),
                                               FitsHeader(cards) + FitsPadData(DataFor(c.bitpix, stored)));

        std::vector<TFitHeaderLine> header;
        bool u64 = false;
        const TLoadResult r = LoadFits(path, {}, header, &u64);
        ASSERT_EQ(r.ErrorCode, leNone);
        ASSERT_EQ(r.Kind, c.kind);
        EXPECT_EQ(u64, c.unsigned64);
        EXPECT_EQ(r.Width, std::uint32_t(kW));
        EXPECT_EQ(r.Height, std::uint32_t(kH));
        EXPECT_EQ(r.PixelCount, kW * kH);
        EXPECT_EQ(r.RangeClass, RangeClassOfKind(c.kind));
        EXPECT_EQ(r.IsColour, IsColourKind(c.kind) ? 1 : 0);
        const int outPlanes = IsColourKind(c.kind) ? 3 : 1;
        ASSERT_EQ(r.Data.Size(), std::size_t(kW * kH * outPlanes * BytesPerSample(c.kind)));

        const CfitsioImage ref = ReadWithCfitsio(path, outPlanes);
        ASSERT_EQ(ref.Status, 0);
        ASSERT_EQ(ref.Width, kW);
        EXPECT_EQ(CompareWithCfitsio(r, u64, ref), "");
        // The header cards come back as cfitsio lists them (key and value text).
        ASSERT_EQ(header.size(), ref.Cards.size());
        for (std::size_t i = 0; i < header.size(); ++i) {
            EXPECT_EQ(ref.Cards[i].rfind(header[i].Key, 0), 0u) << ref.Cards[i];
            EXPECT_NE(ref.Cards[i].find(header[i].Value), std::string::npos) << ref.Cards[i];
        }
    }
}

// The BZERO 32768 convention maps the extremes of the stored range exactly.
TEST(FitsReader, SixteenBitOffsetExtremes) {
    TempDir dir;
    auto cards = FitsImageCards(16, 4, 1);
    cards.push_back(FitsCard("BZERO", "32768"));
    cards.push_back(FitsCard("BSCALE", "1"));
    const std::string path = dir.WriteFile(
        "u16.fits", FitsHeader(cards) + FitsPadData(BigEndianBytes(std::vector<std::int16_t>{-32768, 32767, -1, 0})));
    std::vector<TFitHeaderLine> header;
    const TLoadResult r = LoadFits(path, {}, header);
    ASSERT_EQ(r.ErrorCode, leNone);
    EXPECT_EQ(r.Kind, dkU16Shifted);
    const auto* s = r.Data.As<std::uint16_t>();
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[1], 65535);
    EXPECT_EQ(s[2], 32767);
    EXPECT_EQ(s[3], 32768);
}

// Float data is mapped into 0..2^32 from its extremes; data that is already in
// range, or all zero, is left as it is.
TEST(FitsReader, FloatRescaling) {
    struct Case {
        std::vector<float> stored;
        std::vector<float> held;
    };
    const Case cases[] = {
        {{-1.0f, 0.0f, 1.0f}, {0.0f, 2147483648.0f, 4294967296.0f}},            // offset 1, factor 2^31
        {{0.0f, 0.25f, 0.5f}, {0.0f, 2147483648.0f, 4294967296.0f}},            // factor 2^33
        {{0.0f, 5e9f, 1e10f}, {0.0f, 5e9f, 1e10f}},                              // factor 0, min >= 0: unchanged
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},                                // no division by zero
        {{-3.0f, -3.0f}, {0.0f, 0.0f}},                                          // constant negative: shifted
        {{-2e10f, 0.0f, 2e10f}, {0.0f, 2147483648.0f, 4294967296.0f}},          // wider than 2^32: compressed
    };
    TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(n));
        const std::string path =
            dir.WriteFile(FileName("f", n++),
                          FitsHeader(FitsImageCards(-32, long(c.stored.size()), 1)) + FitsPadData(BigEndianBytes(c.stored)));
        std::vector<TFitHeaderLine> header;
        const TLoadResult r = LoadFits(path, {}, header);
        ASSERT_EQ(r.ErrorCode, leNone);
        ASSERT_EQ(r.Kind, dkF32);
        for (std::size_t i = 0; i < c.held.size(); ++i)
            EXPECT_FLOAT_EQ(r.Data.As<float>()[i], c.held[i]) << "sample " << i;
    }
}

// Blank (NaN) and infinite samples stay NaN and take no part in the extremes,
// so the real samples are rescaled as if the blanks were not there.
TEST(FitsReader, BlankSamplesStayBlankAndDoNotSkewTheRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    TempDir dir;
    {
        const std::vector<float> stored = {nan, -1.0f, inf, 0.0f, -inf, 1.0f, nan};
        const std::string path =
            dir.WriteFile("nan32.fits", FitsHeader(FitsImageCards(-32, 7, 1)) + FitsPadData(BigEndianBytes(stored)));
        std::vector<TFitHeaderLine> header;
        const TLoadResult r = LoadFits(path, {}, header);
        ASSERT_EQ(r.ErrorCode, leNone);
        const float* s = r.Data.As<float>();
        for (int i : {0, 2, 4, 6}) EXPECT_TRUE(std::isnan(s[i])) << i;
        EXPECT_EQ(s[1], 0.0f);
        EXPECT_EQ(s[3], 2147483648.0f);
        EXPECT_EQ(s[5], 4294967296.0f);
    }
    {
        const double dnan = std::numeric_limits<double>::quiet_NaN();
        const std::vector<double> stored = {dnan, 2.5, -std::numeric_limits<double>::infinity()};
        const std::string path =
            dir.WriteFile("nan64.fits", FitsHeader(FitsImageCards(-64, 3, 1)) + FitsPadData(BigEndianBytes(stored)));
        std::vector<TFitHeaderLine> header;
        const TLoadResult r = LoadFits(path, {}, header);
        ASSERT_EQ(r.ErrorCode, leNone);
        EXPECT_TRUE(std::isnan(r.Data.As<double>()[0]));
        EXPECT_EQ(r.Data.As<double>()[1], 2.5);
        EXPECT_TRUE(std::isnan(r.Data.As<double>()[2]));
    }
    {
        // Only blanks: nothing to scale, nothing converted to an integer.
        const std::vector<float> stored = {nan, nan};
        const std::string path =
            dir.WriteFile("allnan.fits", FitsHeader(FitsImageCards(-32, 2, 1)) + FitsPadData(BigEndianBytes(stored)));
        std::vector<TFitHeaderLine> header;
        const TLoadResult r = LoadFits(path, {}, header);
        ASSERT_EQ(r.ErrorCode, leNone);
        EXPECT_TRUE(std::isnan(r.Data.As<float>()[0]) && std::isnan(r.Data.As<float>()[1]));
    }
}

// Number text of BSCALE and BZERO: a comment after a slash, an exponent, and
// the data offset after an END card that ends on or just past a block.
TEST(FitsReader, CardTextAndDataOffset) {
    TempDir dir;
    {
        auto cards = FitsImageCards(16, 2, 1);
        cards.push_back(FitsRawCard("BSCALE  =                  2.5 / scale with a comment"));
        cards.push_back(FitsRawCard("BZERO   =               1.5E+3"));
        const std::string path = dir.WriteFile(
            "scale.fits", FitsHeader(cards) + FitsPadData(BigEndianBytes(std::vector<std::int16_t>{0, 2})));
        std::vector<TFitHeaderLine> header;
        const TLoadResult r = LoadFits(path, {}, header);
        ASSERT_EQ(r.ErrorCode, leNone);
        EXPECT_EQ(r.Bscale, 2.5);
        EXPECT_EQ(r.Bzero, 1500.0);
        EXPECT_EQ(r.Kind, dkF32);  // non-integral scaling of 16-bit data
        // 1500 and 1505 rescaled: factor Trunc(2^32 / 1505).
        EXPECT_FLOAT_EQ(r.Data.As<float>()[0], 1500.0f * 2853798.0f);
        EXPECT_EQ(header[5].Key, "BSCALE");
        EXPECT_EQ(header[5].Value, "2.5 / scale with a comment");
    }
    // END ending at byte 2880 (35 cards before it) and at byte 2960 (36 cards).
    for (const int before : {35, 36}) {
        SCOPED_TRACE(before);
        auto cards = FitsImageCards(8, 3, 1);
        while (int(cards.size()) < before) cards.push_back(FitsCard("HISTORY", "'filler'"));
        std::string header = FitsHeader(cards);
        EXPECT_EQ(header.size(), before == 35 ? 2880u : 5760u);
        const std::string path = dir.WriteFile(FileName("end", before),
                                               header + FitsPadData(std::string("\x07\x08\x09", 3)));
        TFitsReader reader(path);
        ASSERT_TRUE(reader.ReadHeader());
        EXPECT_EQ(reader.DataOffset, before == 35 ? 2880 : 5760);
        std::vector<TFitHeaderLine> cardsOut;
        const TLoadResult r = LoadFits(path, {}, cardsOut);
        ASSERT_EQ(r.ErrorCode, leNone);
        EXPECT_EQ(r.Data.As<std::uint8_t>()[2], 9);
        EXPECT_EQ(cardsOut.size(), std::size_t(before));
    }
}

// A cube shows its first plane as one plane; NAXIS3 matters only with NAXIS 3.
TEST(FitsReader, CubeShowsFirstPlane) {
    TempDir dir;
    std::vector<std::int16_t> planes;
    for (int p = 0; p < 5; ++p)
        for (int i = 0; i < 4; ++i) planes.push_back(std::int16_t(p * 100 + i));
    const std::string path =
        dir.WriteFile("cube.fits", FitsHeader(FitsImageCards(16, 2, 2, 5)) + FitsPadData(BigEndianBytes(planes)));
    std::vector<TFitHeaderLine> header;
    const TLoadResult r = LoadFits(path, {}, header);
    ASSERT_EQ(r.ErrorCode, leNone);
    EXPECT_EQ(r.Kind, dkU16);
    EXPECT_EQ(r.IsColour, 0);
    ASSERT_EQ(r.Data.Size(), 8u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.Data.As<std::uint16_t>()[i], 32768 + i);

    // NAXIS 2 with a stray NAXIS3 = 3 card is a one-plane image.
    auto cards = FitsImageCards(8, 2, 1);
    cards.push_back(FitsCard("NAXIS3", "3"));
    const std::string flat = dir.WriteFile("flat.fits", FitsHeader(cards) + FitsPadData("\x01\x02"));
    const TLoadResult f = LoadFits(flat, {}, header);
    ASSERT_EQ(f.ErrorCode, leNone);
    EXPECT_EQ(f.Kind, dkU8);
}

// Progress goes up in quarters to 100; a float image reports its read in the
// first half and its rescaling in the second.
TEST(FitsReader, ProgressInQuarters) {
    TempDir dir;
    const long w = 1024, h = 1024;  // several read steps
    std::vector<float> v(std::size_t(w * h));
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = float(i % 1000) * 0.001f;
    const std::string path =
        dir.WriteFile("p.fits", FitsHeader(FitsImageCards(-32, w, h)) + FitsPadData(BigEndianBytes(v)));
    TFitsReader reader(path);
    ASSERT_TRUE(reader.ReadHeader());
    reader.ProgressIntervalMs = 0;
    std::vector<int> seen;
    std::vector<float> out(v.size());
    ASSERT_GT(reader.ReadData(out.data(), out.size() * 4, [&](int p) { seen.push_back(p); }), 0);
    EXPECT_EQ(seen, (std::vector<int>{25, 50, 75, 100}));
    EXPECT_EQ(reader.MinValue, 0.0);
    EXPECT_FLOAT_EQ(float(reader.MaxValue), 0.999f);
}

// Large data units are converted in parts side by side; the parts must meet
// exactly: the same samples and extremes as one thread, for one plane of
// floats with blanks and for three interleaved planes.
TEST(FitsReader, PartsGiveTheSameResultAsOneThread) {
    TempDir dir;
    const long w = 1024, h = 683;  // the split falls inside rows
    std::vector<float> f(std::size_t(w * h));
    for (std::size_t i = 0; i < f.size(); ++i)
        f[i] = i % 9973 == 0 ? std::numeric_limits<float>::quiet_NaN() : float(int(i % 70001) - 30000) * 0.5f;
    f[f.size() - 1] = 99999.0f;  // the maximum sits in the last part
    f[f.size() / 2] = -99999.0f; // the minimum in the middle one
    std::vector<std::int16_t> rgb(std::size_t(w * h * 3));
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = std::int16_t(i * 7);
    const std::string files[] = {
        dir.WriteFile("f.fits", FitsHeader(FitsImageCards(-32, w, h)) + FitsPadData(BigEndianBytes(f))),
        dir.WriteFile("rgb.fits", FitsHeader(FitsImageCards(16, w, h, 3)) + FitsPadData(BigEndianBytes(rgb))),
    };
    for (const auto& path : files) {
        SCOPED_TRACE(path);
        std::vector<std::uint8_t> one, many;
        double lo[2] = {}, hi[2] = {};
        for (int threads : {1, 3}) {
            TFitsReader reader(path);
            ASSERT_TRUE(reader.ReadHeader());
            reader.Threads = threads;
            reader.MinBytesPerPart = 256 * 1024;
            auto& out = threads == 1 ? one : many;
            out.assign(reader.OutputBytes(), 0xEE);
            ASSERT_GT(reader.ReadData(out.data(), out.size(), {}), 0);
            lo[threads > 1] = reader.MinValue;
            hi[threads > 1] = reader.MaxValue;
        }
        EXPECT_TRUE(one == many);
        EXPECT_EQ(lo[0], lo[1]);
        EXPECT_EQ(hi[0], hi[1]);
    }
}
