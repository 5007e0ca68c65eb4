// Colour channels stretched separately ("unlinked"): a frame with the colour
// cast of a light-polluted sky comes out with a neutral background, for the
// percentile and the midtones stretch, for every colour kind and for
// debayered mosaics; linked (the default) stays byte for byte what it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "RecomputeTestSupport.h"
#include "processing/Debayer.h"
#include "processing/DebayerWorker.h"
#include "processing/Recompute.h"
#include "processing/Stretch.h"

using namespace nebulka;
using namespace nebulka::test;

namespace {

constexpr std::uint32_t kW = 64, kH = 48;

/// 16-bit value of channel c at (x, y): the sky background of the channel, the
/// same noise pattern in every channel, and a few white-ish stars.
std::uint32_t SkyValue(int c, std::uint32_t x, std::uint32_t y, const std::uint32_t background[3]) {
    const std::uint32_t noise = (x * 37u + y * 101u + (x * y) % 13u * 7u) % 400u;
    std::uint32_t v = background[c] + noise;
    if ((x % 17u == 5u && y % 13u == 7u) || (x == 40 && y == 30)) v = 50000u + std::uint32_t(c) * 1000u;
    return v;
}

constexpr std::uint32_t kCast[3] = {12000, 7000, 3000};  // R far above G above B

/// The cast frame in kind `kind` (colour kinds: R, G, B per pixel; mosaic
/// kinds: one sample per pixel, the channel of its RGGB site).
LoadedImage CastFrame(std::int32_t kind, const std::uint32_t background[3] = kCast) {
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
        AutoStretch(pool, image, stretch, hist);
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
    std::int32_t kind;
    std::int32_t pattern;
    bool superpixel;
    Stretching how;
    std::uint64_t hash;  // of the pictures the program made before channels could be stretched separately
};

}  // namespace

TEST(UnlinkedStretch, LinkedPicturesAreThoseOfBefore) {
    const GoldenCase cases[] = {
        {"u8 rgb limits", dkU8Rgb, 0, false, Stretching::Limits, 0x7e356faa01fad151ull},
        {"u8 rgb gamma inverted", dkU8Rgb, 0, false, Stretching::GammaInverted, 0x10adf2798cf90a78ull},
        {"u8 rgb percentiles", dkU8Rgb, 0, false, Stretching::Percentiles, 0x044ec7d36a0d08b3ull},
        {"u8 rgb midtones", dkU8Rgb, 0, false, Stretching::Midtones, 0x2bae09c5dccb4164ull},
        {"raw preview percentiles", dkRawPreview8, 0, false, Stretching::Percentiles, 0x044ec7d36a0d08b3ull},
        {"u16 rgb limits", dkU16Rgb, 0, false, Stretching::Limits, 0x5213a22049c15ebbull},
        {"u16 rgb gamma inverted", dkU16RgbShifted, 0, false, Stretching::GammaInverted, 0x768c6092676a4e84ull},
        {"u16 rgb percentiles", dkU16Rgb, 0, false, Stretching::Percentiles, 0x7e5d05b5daf8052full},
        {"u16 rgb midtones", dkU16Rgb, 0, false, Stretching::Midtones, 0x86aed001abb52cabull},
        {"raw rgb16 midtones superpixel", dkRawRgb16, 0, true, Stretching::Midtones, 0x05d0767fc8f960f9ull},
        {"u32 rgb limits", dkU32RgbShifted, 0, false, Stretching::Limits, 0xaafd815f8ad3eb7aull},
        {"u32 rgb percentiles", dkU32RgbShifted, 0, false, Stretching::Percentiles, 0xa14578e46982ef5aull},
        {"u32 rgb midtones", dkU32RgbShifted, 0, false, Stretching::Midtones, 0x240ec910a80582eeull},
        {"f32 rgb gamma inverted", dkF32Rgb, 0, false, Stretching::GammaInverted, 0xda8c710c5491269dull},
        {"f32 rgb percentiles", dkF32Rgb, 0, false, Stretching::Percentiles, 0x4d1102ddaadc9617ull},
        {"f32 rgb midtones", dkF32Rgb, 0, false, Stretching::Midtones, 0x86aed001abb52cabull},
        {"u16 mosaic limits", dkU16, mpRGGB, false, Stretching::Limits, 0x7777fef8432922ecull},
        {"u16 mosaic percentiles superpixel", dkU16, mpRGGB, true, Stretching::Percentiles, 0x66d460dd9f469fa1ull},
        {"u16 mosaic midtones", dkU16Shifted, mpRGGB, false, Stretching::Midtones, 0x9bdfee7f0bc25026ull},
        {"u8 mosaic gamma inverted", dkU8, mpRGGB, false, Stretching::GammaInverted, 0x51a8f749ed1577d7ull},
        {"u8 mosaic percentiles superpixel", dkU8FitsShifted, mpRGGB, true, Stretching::Percentiles, 0x5accf3e951759797ull},
        {"u16 grey percentiles", dkU16, 0, false, Stretching::Percentiles, 0x100c578cea48aa11ull},
        {"f32 grey midtones", dkF32, 0, false, Stretching::Midtones, 0x3dcb80a36711aa4aull},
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
