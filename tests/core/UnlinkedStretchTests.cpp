// Colour channels stretched separately ("unlinked"): a frame with the colour
// cast of a light-polluted sky comes out with a neutral background, for the
// percentile and the midtones stretch, for every colour kind and for
// debayered mosaics; linked (the default) stays byte for byte what it was.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "RecomputeTestSupport.h"
#include "core/processing/Debayer.h"
#include "core/processing/DebayerWorker.h"
#include "core/processing/Recompute.h"
#include "core/processing/Stretch.h"

using namespace nebulka;
using namespace nebulka::test;

namespace {

constexpr std::uint32_t kW = 128, kH = 96;

std::uint32_t Mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    return x ^ (x >> 16);
}

/// Stars: 1.5 % of the pixels, 20000 .. 49999 above the sky in every channel.
std::uint32_t StarAt(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t i = y * kW + x;
    return Mix(i ^ 0x51edu) % 1000u < 15u ? 20000u + Mix(i ^ 0xabcu) % 30000u : 0u;
}

/// 16-bit value of channel c at (x, y): the sky background of the channel, the
/// same noise in every channel (0 .. 2398, peaked in the middle) and the stars.
std::uint32_t SkyValue(int c, std::uint32_t x, std::uint32_t y, const std::uint32_t background[3]) {
    const std::uint32_t i = y * kW + x;
    const std::uint32_t noise = Mix(i) % 1200u + Mix(i ^ 0x9e3779b9u) % 1200u;
    return background[c] + noise + StarAt(x, y);
}

// R far above G above B; multiples of 256, so that the 8-bit frames are
// shifted copies too.
constexpr std::uint32_t kCast[3] = {47 * 256, 28 * 256, 12 * 256};

/// The cast frame in kind `kind` (colour kinds: R, G, B per pixel; mosaic
/// kinds: one sample per pixel, the channel of its RGGB site).
LoadedImage CastFrame(TDataKind kind, const std::uint32_t background[3] = kCast) {
    const bool colour = IsColourKind(kind);
    const std::size_t n = std::size_t(kW) * kH * (colour ? 3 : 1);
    auto value = [&](std::size_t i) {
        const std::size_t pixel = colour ? i / 3 : i;
        const std::uint32_t x = std::uint32_t(pixel % kW), y = std::uint32_t(pixel / kW);
        const int c = colour ? int(i % 3) : MosaicColourAt(mpRGGB, x, y);
        return SkyValue(c, x, y, background);
    };
    switch (BytesPerSample(kind)) {
        case 1: {
            std::vector<std::uint8_t> s(n);
            for (std::size_t i = 0; i < n; ++i) s[i] = std::uint8_t(value(i) >> 8);
            return MakeImage(kind, kW, kH, s);
        }
        case 2: {
            std::vector<std::uint16_t> s(n);
            for (std::size_t i = 0; i < n; ++i) s[i] = std::uint16_t(value(i));
            return MakeImage(kind, kW, kH, s);
        }
        default:
            if (kind == dkF32Rgb || kind == dkF32) {
                std::vector<float> s(n);
                for (std::size_t i = 0; i < n; ++i) s[i] = float(value(i)) * 65536.0f;
                return MakeImage(kind, kW, kH, s);
            }
            std::vector<std::uint32_t> s(n);
            for (std::size_t i = 0; i < n; ++i) s[i] = value(i) << 16;
            return MakeImage(kind, kW, kH, s);
    }
}

std::uint64_t Fnv(const std::uint8_t* p, std::size_t n, std::uint64_t h = 1469598103934665603ull) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

enum class Stretching { Limits, GammaInverted, Percentiles, Midtones };

struct Picture {
    DisplayBitmap display, half;
    bool ok = false;
};

/// The whole display chain of one case: limits or the automatic stretch,
/// then the recompute (debayered with RGGB when `pattern`, with the
/// superpixel picture when `superpixel`).
Picture Render(const LoadedImage& image, StretchState& stretch, Stretching how, std::int32_t pattern, bool superpixel,
               RecomputePool& pool) {
    HistogramState hist;
    hist.NewImage();
    const double full = FullScale(image.RangeClass);
    SetLimitToFullScale(stretch.Limits, image.RangeClass);
    if (how == Stretching::Limits || how == Stretching::GammaInverted) {
        SetUpperPosition(stretch.Limits, std::trunc(full * 0.6));
        SetLowerPosition(stretch.Limits, std::trunc(full * 0.05));
        if (how == Stretching::GammaInverted) {
            SetGamma(stretch, true, 2.2);
            stretch.Inverted = true;
        }
    } else {
        stretch.AutoMethod = how == Stretching::Midtones ? AutoStretchMethod::Midtones : AutoStretchMethod::Percentiles;
        stretch.PercentMin = 1.0;
        stretch.PercentMax = 99.5;
        AutoStretch(pool, image, stretch, hist, nullptr, pattern);
    }
    Picture p;
    RecomputeOptions options;
    options.MosaicPattern = pattern;
    options.Debayer = &DebayerWorkerSlice;
    options.Superpixel = superpixel ? &p.half : nullptr;
    p.ok = Recompute(pool, image, stretch, hist, p.display, nullptr, options);
    return p;
}

std::uint64_t HashOf(const Picture& p) {
    std::uint64_t h = Fnv(p.display.Bytes(), std::size_t(p.display.BytesPerLine()) * p.display.Height());
    if (!p.half.Empty()) h = Fnv(p.half.Bytes(), std::size_t(p.half.BytesPerLine()) * p.half.Height(), h);
    return h;
}

struct GoldenCase {
    const char* name;
    TDataKind kind;
    std::int32_t pattern;
    bool superpixel;
    Stretching how;
    std::uint64_t hash;  // of the pictures the program made before channels could be stretched separately
};

}  // namespace

TEST(UnlinkedStretch, LinkedPicturesAreThoseOfBefore) {
    const GoldenCase cases[] = {
        {"u8 rgb limits", dkU8Rgb, 0, false, Stretching::Limits, 0x171e1eca5ed8cadfull},
        {"u8 rgb gamma inverted", dkU8Rgb, 0, false, Stretching::GammaInverted, 0x6889db8287731cceull},
        {"u8 rgb percentiles", dkU8Rgb, 0, false, Stretching::Percentiles, 0x51a7d9ace8c4b286ull},
        {"u8 rgb midtones", dkU8Rgb, 0, false, Stretching::Midtones, 0xfe7ca9c291e164c4ull},
        {"raw preview percentiles", dkRawPreview8, 0, false, Stretching::Percentiles, 0x51a7d9ace8c4b286ull},
        {"u16 rgb limits", dkU16Rgb, 0, false, Stretching::Limits, 0x865f0c45e219e399ull},
        {"u16 rgb gamma inverted", dkU16RgbShifted, 0, false, Stretching::GammaInverted, 0x69805b6f55d8f158ull},
        {"u16 rgb percentiles", dkU16Rgb, 0, false, Stretching::Percentiles, 0xb0163a7da401663cull},
        {"u16 rgb midtones", dkU16Rgb, 0, false, Stretching::Midtones, 0x2a909b2c88cc68aaull},
        {"raw rgb16 midtones superpixel", dkRawRgb16, 0, true, Stretching::Midtones, 0x4f8759a739c6e32aull},
        {"u32 rgb limits", dkU32RgbShifted, 0, false, Stretching::Limits, 0x35ebb889568bafe5ull},
        {"u32 rgb percentiles", dkU32RgbShifted, 0, false, Stretching::Percentiles, 0x70ad3f057a8299aaull},
        {"u32 rgb midtones", dkU32RgbShifted, 0, false, Stretching::Midtones, 0x5c7fccd56cef1daeull},
        {"f32 rgb gamma inverted", dkF32Rgb, 0, false, Stretching::GammaInverted, 0x502019e5af479117ull},
        {"f32 rgb percentiles", dkF32Rgb, 0, false, Stretching::Percentiles, 0xe812d21777b7a3bfull},
        {"f32 rgb midtones", dkF32Rgb, 0, false, Stretching::Midtones, 0xc764c7ea79d86676ull},
        {"u16 mosaic limits", dkU16, mpRGGB, false, Stretching::Limits, 0x15d1d6a78fe03a5eull},
        {"u16 mosaic percentiles superpixel", dkU16, mpRGGB, true, Stretching::Percentiles, 0x5db0ebf82773b876ull},
        {"u16 mosaic midtones", dkU16Shifted, mpRGGB, false, Stretching::Midtones, 0xa16d62c90aecc496ull},
        {"u8 mosaic gamma inverted", dkU8, mpRGGB, false, Stretching::GammaInverted, 0x5a6070bed3c6d95full},
        {"u8 mosaic percentiles superpixel", dkU8FitsShifted, mpRGGB, true, Stretching::Percentiles, 0xdeab0e0d4a1a232dull},
        {"u16 grey percentiles", dkU16, 0, false, Stretching::Percentiles, 0x684266d9ce2dcab0ull},
        {"f32 grey midtones", dkF32, 0, false, Stretching::Midtones, 0x7ffa40fa4fa243daull},
    };
    RecomputePool& pool = SharedPool(3);
    std::string table;
    for (const GoldenCase& c : cases) {
        const LoadedImage image = CastFrame(c.kind);
        StretchState stretch;
        const Picture p = Render(image, stretch, c.how, c.pattern, c.superpixel, pool);
        ASSERT_TRUE(p.ok) << c.name;
        const std::uint64_t h = HashOf(p);
        char line[160];
        std::snprintf(line, sizeof line, "%s: 0x%016llxull\n", c.name, static_cast<unsigned long long>(h));
        table += line;
        EXPECT_EQ(h, c.hash) << c.name;
    }
    std::printf("%s", table.c_str());
}

namespace {

/// Mean display level of each channel (R, G, B) over the sky pixels (no star).
std::array<double, 3> SkyLevels(const DisplayBitmap& d) {
    std::array<double, 3> sum{};
    std::size_t n = 0;
    for (std::uint32_t y = 2; y + 2 < d.Height(); ++y)
        for (std::uint32_t x = 2; x + 2 < d.Width(); ++x) {
            if (StarAt(x, y)) continue;
            const std::uint32_t p = d.Pixels()[std::size_t(y) * d.Width() + x];
            sum[0] += (p >> 16) & 0xFF;
            sum[1] += (p >> 8) & 0xFF;
            sum[2] += p & 0xFF;
            ++n;
        }
    for (double& s : sum) s /= double(n);
    return sum;
}

std::string LevelsText(const std::array<double, 3>& l) {
    char t[80];
    std::snprintf(t, sizeof t, "R %.2f G %.2f B %.2f", l[0], l[1], l[2]);
    return t;
}

}  // namespace

TEST(UnlinkedStretch, CastOfTheSkyTakenOutOnlyWhenUnlinked) {
    struct Case {
        TDataKind kind;
        std::int32_t pattern;
    };
    const Case cases[] = {
        {dkU8Rgb, 0}, {dkRawPreview8, 0}, {dkU16Rgb, 0},   {dkRawRgb16, 0}, {dkU32RgbShifted, 0},
        {dkF32Rgb, 0}, {dkU16, mpRGGB},   {dkU8, mpRGGB},
    };
    RecomputePool& pool = SharedPool(2);
    for (const Case& c : cases)
        for (Stretching how : {Stretching::Percentiles, Stretching::Midtones}) {
            SCOPED_TRACE("kind " + std::to_string(c.kind) + (c.pattern ? " debayered" : "") +
                         (how == Stretching::Midtones ? ", midtones" : ", percentiles"));
            const LoadedImage image = CastFrame(c.kind);
            StretchState linked, unlinked;
            unlinked.Unlinked = true;
            const Picture a = Render(image, linked, how, c.pattern, false, pool);
            const Picture b = Render(image, unlinked, how, c.pattern, false, pool);
            ASSERT_TRUE(a.ok && b.ok);
            const auto cast = SkyLevels(a.display), neutral = SkyLevels(b.display);
            EXPECT_GT(cast[0] - cast[2], 20.0) << LevelsText(cast);  // linked keeps the cast
            EXPECT_FALSE(linked.Channels.Valid);
            EXPECT_TRUE(unlinked.Channels.Valid);
            // 8-bit limits are whole levels of a sky a few levels wide: a
            // level of rounding shows a little more.
            const double tolerance = BytesPerSample(c.kind) == 1 ? 3.0 : 2.0;
            EXPECT_NEAR(neutral[0], neutral[1], tolerance) << LevelsText(neutral);
            EXPECT_NEAR(neutral[2], neutral[1], tolerance) << LevelsText(neutral);
            // Not black: the background stays visible above the shadows.
            EXPECT_GT(neutral[1], how == Stretching::Midtones ? 40.0 : 2.0) << LevelsText(neutral);
        }
}

TEST(UnlinkedStretch, LimitsFoundForEachChannel) {
    // 16-bit: each channel is the same sky shifted by its background, so each
    // channel's limits sit at green's plus the difference of the backgrounds.
    RecomputePool& pool = SharedPool(3);
    for (std::int32_t pattern : {0, int(mpRGGB)})
        for (Stretching how : {Stretching::Percentiles, Stretching::Midtones}) {
            SCOPED_TRACE(std::string(pattern ? "mosaic" : "rgb") + (how == Stretching::Midtones ? ", midtones" : ""));
            const LoadedImage image = CastFrame(pattern ? dkU16 : dkU16Rgb);
            StretchState s;
            s.Unlinked = true;
            HistogramState hist;
            s.AutoMethod = how == Stretching::Midtones ? AutoStretchMethod::Midtones : AutoStretchMethod::Percentiles;
            s.PercentMin = 1.0;
            s.PercentMax = 99.5;
            ASSERT_TRUE(AutoStretch(pool, image, s, hist, nullptr, pattern));
            ASSERT_TRUE(s.Channels.Valid);
            EXPECT_EQ(s.Channels.RangeClass, 1);
            // The sites of a mosaic see the noise at other pixels than green's.
            const double tolerance = pattern ? 80.0 : 1.0;
            EXPECT_NEAR(s.Channels.LowerOffset[0], 19.0 * 256, tolerance);
            EXPECT_NEAR(s.Channels.LowerOffset[2], -16.0 * 256, tolerance);
            EXPECT_EQ(s.Channels.LowerOffset[1], 0.0);
            EXPECT_EQ(s.Channels.UpperOffset[1], 0.0);
            // Green's own limits on the sliders: its sky is 7168 .. 9566, the
            // midtones shadows a little below it.
            EXPECT_GE(s.Limits.Lower, how == Stretching::Midtones ? 6600.0 : 7168.0);
            EXPECT_LT(s.Limits.Lower, 8300.0);
            if (how == Stretching::Midtones) {
                EXPECT_EQ(s.Limits.Upper, 65535.0);
                EXPECT_EQ(s.Channels.UpperOffset[0], 0.0);
                // A brighter sky needs a stronger curve to reach the same level.
                EXPECT_LT(s.Channels.Midtones[2], s.Channels.Midtones[1]);
                EXPECT_EQ(s.Channels.Midtones[1], s.Midtones);
                EXPECT_LT(s.Channels.Midtones[1], s.Channels.Midtones[0]);
                EXPECT_EQ(s.Channels.MidtonesTables[0].size(), 65536u);
            } else if (pattern == 0) {
                EXPECT_NEAR(s.Channels.UpperOffset[0], 19.0 * 256, tolerance);
                EXPECT_NEAR(s.Channels.UpperOffset[2], -16.0 * 256, tolerance);
                EXPECT_EQ(s.Midtones, 0.5);
            } else {
                // The stars of each site are other stars: only the order is sure.
                EXPECT_GT(s.Channels.UpperOffset[0], 0.0);
                EXPECT_LT(s.Channels.UpperOffset[2], 0.0);
                EXPECT_EQ(s.Midtones, 0.5);
            }
            // A linked stretch afterwards forgets the channels.
            s.Unlinked = false;
            ASSERT_TRUE(AutoStretch(pool, image, s, hist, nullptr, pattern));
            EXPECT_FALSE(s.Channels.Valid);
        }
}

TEST(UnlinkedStretch, EachChannelMappedAsALinkedPictureWithItsLimits) {
    // Every colour kind: channel c of an unlinked picture is channel c of a
    // linked picture made with channel c's limits and curve, gamma and
    // inversion included; the slider moves every channel alike.
    RecomputePool& pool = SharedPool(3);
    for (TDataKind kind : {dkU8Rgb, dkRawPreview8, dkU16RgbShifted, dkRawRgb16, dkU32RgbShifted, dkF32Rgb})
        for (bool gammaInverted : {false, true}) {
            SCOPED_TRACE("kind " + std::to_string(kind) + (gammaInverted ? ", gamma, inverted" : ""));
            const LoadedImage image = CastFrame(kind);
            StretchState s;
            s.Unlinked = true;
            s.AutoMethod = AutoStretchMethod::Midtones;
            SetGamma(s, gammaInverted, 1.8);
            s.Inverted = gammaInverted;
            HistogramState hist;
            ASSERT_TRUE(AutoStretch(pool, image, s, hist));
            // A hand move of the upper slider after the automatic stretch.
            SetUpperPosition(s.Limits, std::trunc(FullScale(image.RangeClass) * 0.9));
            const auto params = MakeChannelMappingParams(s, image.RangeClass);
            EXPECT_NE(params[0].Lower, params[2].Lower);
            DisplayBitmap unlinkedPicture;
            ASSERT_TRUE(Recompute(pool, image, s, hist, unlinkedPicture));
            for (int c = 0; c < 3; ++c) {
                StretchState one;
                SetGamma(one, gammaInverted, 1.8);
                one.Inverted = gammaInverted;
                one.Limits.UpperMax = one.Limits.Upper = double(params[std::size_t(c)].Upper);
                one.Limits.Lower = double(params[std::size_t(c)].Lower);
                SetMidtones(one, s.Channels.Midtones[std::size_t(c)]);
                HistogramState h;
                DisplayBitmap linkedPicture;
                ASSERT_TRUE(Recompute(pool, image, one, h, linkedPicture));
                const int shift = 16 - 8 * c;
                std::size_t differing = 0;
                for (std::size_t i = 0; i < std::size_t(kW) * kH; ++i)
                    differing += ((unlinkedPicture.Pixels()[i] >> shift) & 0xFF) != ((linkedPicture.Pixels()[i] >> shift) & 0xFF);
                EXPECT_EQ(differing, 0u) << "channel " << c;
            }
        }
}

TEST(UnlinkedStretch, GreyFrameIgnoresTheOption) {
    RecomputePool& pool = SharedPool(2);
    for (TDataKind kind : {dkU16, dkF32, dkU8})
    for (Stretching how : {Stretching::Percentiles, Stretching::Midtones}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        const LoadedImage image = CastFrame(kind);
        StretchState linked, unlinked;
        unlinked.Unlinked = true;
        const Picture a = Render(image, linked, how, 0, false, pool);
        const Picture b = Render(image, unlinked, how, 0, false, pool);
        ASSERT_TRUE(a.ok && b.ok);
        EXPECT_FALSE(unlinked.Channels.Valid);
        EXPECT_EQ(HashOf(a), HashOf(b));
        EXPECT_EQ(linked.Limits, unlinked.Limits);
    }
    // Channels found on a colour frame do not reach a grey one shown next
    // (the limits are remembered, the channels' distances not applied).
    const LoadedImage colour = CastFrame(dkU16Rgb), grey = CastFrame(dkU16);
    StretchState s;
    s.Unlinked = true;
    const Picture p = Render(colour, s, Stretching::Percentiles, 0, false, pool);
    ASSERT_TRUE(p.ok && s.Channels.Valid);
    StretchState plain = s;
    plain.Unlinked = false;
    HistogramState h1, h2;
    DisplayBitmap d1, d2;
    ASSERT_TRUE(Recompute(pool, grey, s, h1, d1));
    ASSERT_TRUE(Recompute(pool, grey, plain, h2, d2));
    EXPECT_EQ(0, std::memcmp(d1.Bytes(), d2.Bytes(), std::size_t(d1.BytesPerLine()) * d1.Height()));
}

TEST(UnlinkedStretch, MosaicCountedBySite) {
    RecomputePool& pool = SharedPool(3);
    const LoadedImage image = CastFrame(dkU16);
    const auto sites = CountMosaicChannels(pool, image, mpRGGB);
    ASSERT_TRUE(sites);
    for (std::size_t c = 0; c < 3; ++c) {
        std::uint64_t total = 0, sky = 0;
        for (std::size_t b = 0; b < 65536; ++b) {
            total += (*sites)[c][b];
            if (b >= kCast[c] && b < kCast[c] + 2400) sky += (*sites)[c][b];
        }
        EXPECT_EQ(total, std::uint64_t(kW) * kH / (c == 1 ? 2 : 4)) << c;
        EXPECT_GT(double(sky), 0.95 * double(total)) << c;
    }
    EXPECT_FALSE(CountMosaicChannels(pool, CastFrame(dkU16Rgb), mpRGGB));
    EXPECT_FALSE(CountMosaicChannels(pool, image, 0));
}
