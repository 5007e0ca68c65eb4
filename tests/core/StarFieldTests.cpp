// Star figures on generated fields with known truth: sizes, roundness,
// completeness, false and flagged sources; every data kind; the same numbers
// for any worker split; hostile frames; the pixel scale from header cards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/image/DataKind.h"
#include "core/processing/vlakna_prepocet_obrazu.h"
#include "core/stars/DetectionKernels.h"
#include "core/stars/StarField.h"
#include "core/stars/StarSynth.h"

namespace nebulka {
namespace {

using stars::MakeStarField;
using stars::TSynthField;
using stars::TSynthOptions;

// Rounds each float to the nearest integer after clamping to 0..65535, so negative noise becomes 0
// and overbright peaks become 65535.
std::vector<std::uint16_t> ToU16(const std::vector<float>& v) {
    std::vector<std::uint16_t> out(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) out[i] = std::uint16_t(std::lround(std::clamp(v[i], 0.0f, 65535.0f)));
    return out;
}

// Measures the field as 16-bit data with default options, on the given pool or, when it is null,
// without one.
TFrameStars Measure16(const TSynthField& f, const TSynthOptions& o, RecomputePool* pool = nullptr) {
    const auto u16 = ToU16(f.Pixels);
    return MeasureStars(dkU16, o.Width, o.Height, u16.data(), {}, pool);
}

// Rates a flux against the field noise over an aperture of area pi times FWHM squared; with noise
// 10 and FWHM 2 the aperture root is about 3.545, so a flux of about 354 gives SNR 10.
double SnrOf(const TSynthField& f, double flux) {
    return flux / (f.Noise * std::sqrt(3.14159265358979 * f.Fwhm * f.Fwhm));
}

// Gives the detection closest to (x, y) at a distance of at most `within`, or null when none is
// that close; because the test is <=, a later star at an equal distance replaces an earlier one.
const TStar* Nearest(const TFrameStars& m, double x, double y, double within) {
    const TStar* best = nullptr;
    double bd = within;
    for (const TStar& s : m.Stars) {
        const double d = std::hypot(s.X - x, s.Y - y);
        if (d <= bd) {
            bd = d;
            best = &s;
        }
    }
    return best;
}

// One generated field's shape: profile (Gaussian, or Moffat with Beta), FWHM, eccentricity and
// angle, sky gradient, counts of hot pixels, cosmic rays and clipped stars, frame size and star
// count.
struct AccuracyCase {
    const char* Name;
    bool Moffat;
    double Beta, Fwhm, Ecc, Angle;
    double Gradient;
    int Hot, Cosmic, Saturated;
    std::uint32_t Width, Height;
    int Stars;
};

class StarAccuracy : public ::testing::TestWithParam<AccuracyCase> {};

// Median FWHM and HFR within 3 % of the profile as the pixels hold it,
// eccentricity within 0.05, 95 % of the stars of SNR >= 10 found, at most 1 %
// false sources, hot pixels, cosmic rays and clipped stars never counted.
TEST_P(StarAccuracy, MatchesTheTruth) {
    const AccuracyCase& c = GetParam();
    TSynthOptions o;
    o.Width = c.Width;
    o.Height = c.Height;
    o.Seed = 7;
    o.Stars = c.Stars;
    o.Moffat = c.Moffat;
    o.Beta = c.Beta;
    o.Fwhm = c.Fwhm;
    o.Eccentricity = c.Ecc;
    o.Angle = c.Angle;
    o.GradientX = c.Gradient;
    o.GradientY = -0.5 * c.Gradient;
    o.HotPixels = c.Hot;
    o.CosmicRays = c.Cosmic;
    o.Saturated = c.Saturated;
    o.Sky = 1000;
    o.ReadNoise = 10;
    o.Gain = 1;
    // Keeps true stars apart so each detection can be tied to one star; FWHM 2 gives 16 px.
    o.MinSeparation = 5 * c.Fwhm + 6;
    // Fluxes from about SNR 6 to about a thousand (the round stars' eccentricity
    // is near 0 only where bright stars outweigh the noise).
    const double snr1 = 1.0 * 33 * std::sqrt(3.1416 * c.Fwhm * c.Fwhm);
    // snr1 is the flux SnrOf rates at SNR 1 for a noise of 33; with FWHM 2 it is about 117, so
    // fluxes span about 702 to 140,000.
    o.FluxMin = 6 * snr1;
    o.FluxMax = 1200 * snr1;
    const TSynthField f = MakeStarField(o);
    // A pool of two workers, so the accuracy cases also run through the split measurement path.
    RecomputePool pool("spust", "PrepocetDokoncen", 2);
    const TFrameStars m = Measure16(f, o, &pool);
    ASSERT_TRUE(m.Valid) << c.Name;
    ASSERT_FALSE(m.Crowded) << c.Name;
    EXPECT_NEAR(m.Fwhm, f.Fwhm, 0.03 * f.Fwhm) << c.Name << ": truth FWHM " << f.Fwhm;
    EXPECT_NEAR(m.Hfr, f.Hfr, 0.03 * f.Hfr) << c.Name << ": truth HFR " << f.Hfr;
    EXPECT_NEAR(m.Eccentricity, f.Eccentricity, 0.05) << c.Name;
    EXPECT_NEAR(m.Noise, f.Noise, 0.1 * f.Noise) << c.Name;

    int bright = 0, found = 0;
    for (const auto& s : f.Stars) {
        // Clipped stars must still be detected within 2 + FWHM and carry sfSaturated; they are
        // left out of the completeness count.
        if (s.Saturated) {
            const TStar* d = Nearest(m, s.X, s.Y, 2 + c.Fwhm);
            ASSERT_NE(d, nullptr) << c.Name << ": clipped star at " << s.X << "," << s.Y << " not found";
            EXPECT_TRUE(d->Flags & sfSaturated) << c.Name << ": clipped star at " << s.X << "," << s.Y;
            continue;
        }
        // Completeness is judged only on stars the true flux puts at SNR 10 or more.
        if (SnrOf(f, s.Flux) < 10) continue;
        // A star a hot pixel or a cosmic ray hit is rightly left out.
        bool hit = false;
        // Sharp holds the hot-pixel and cosmic-ray positions; any within 2 FWHM + 2 of the star
        // excuse it.
        for (const auto& [hx, hy] : f.Sharp)
            if (std::hypot(hx - s.X, hy - s.Y) < 2 * c.Fwhm + 2) hit = true;
        if (hit) continue;
        ++bright;
        // The match radius grows with the profile: 1.5 px up to FWHM 6, then a quarter of the
        // FWHM, e.g. 2.5 px at FWHM 10; a match that carries a reject flag does not count as
        // found.
        const TStar* d = Nearest(m, s.X, s.Y, std::max(1.5, 0.25 * c.Fwhm));
        if (d && !(d->Flags & kStarRejectFlags)) ++found;
    }
    // At least 21 qualifying stars, so the 95 % rate is not decided by one or two stars.
    ASSERT_GT(bright, 20) << c.Name;
    EXPECT_GE(found, 0.95 * bright) << c.Name << ": " << found << " of " << bright;

    // The second pass works the other way: every accepted detection must lie within 2 + FWHM/2 of
    // some true star.
    int counted = 0, falseOnes = 0;
    for (const TStar& d : m.Stars) {
        if (d.Flags & kStarRejectFlags) continue;
        ++counted;
        bool real = false;
        for (const auto& s : f.Stars)
            if (std::hypot(s.X - d.X, s.Y - d.Y) < 2 + 0.5 * c.Fwhm) real = true;
        if (!real) {
            // Only the first five false sources are reported in full, to keep the failure output
            // short.
            if (++falseOnes <= 5)
                ADD_FAILURE() << c.Name << ": false source at " << d.X << "," << d.Y << " flux " << d.Flux << " snr "
                              << d.Snr << " fwhm " << d.Fwhm << " flags " << d.Flags;
            // A false source must also lie more than 2 px from every hot pixel and cosmic ray, so
            // defects are never reported as stars.
            for (const auto& [x, y] : f.Sharp)
                EXPECT_GT(std::hypot(x - d.X, y - d.Y), 2.0) << c.Name << ": hot pixel or cosmic ray counted";
        }
    }
    // E.g. with 150 accepted detections, at most one may be false.
    EXPECT_LE(falseOnes, 0.01 * counted) << c.Name << ": " << falseOnes << " false of " << counted;
}

// Covers Gaussian and Moffat profiles from 2 to 10 px, round and elongated, with and without
// gradients, defects and clipped stars.
INSTANTIATE_TEST_SUITE_P(
    Fields, StarAccuracy,
    ::testing::Values(
        AccuracyCase{"gauss_2px_round", false, 0, 2.0, 0.0, 0, 0, 0, 0, 0, 500, 500, 120},
        AccuracyCase{"gauss_3px_hot_cosmic", false, 0, 3.0, 0.3, 20, 0.2, 40, 15, 0, 600, 600, 150},
        AccuracyCase{"gauss_5px_elongated", false, 0, 5.0, 0.6, 120, 0, 0, 0, 3, 800, 800, 150},
        AccuracyCase{"gauss_10px_gradient", false, 0, 10.0, 0.4, 75, 0.5, 0, 0, 0, 1400, 1400, 150},
        AccuracyCase{"moffat_b2.5_3px", true, 2.5, 3.0, 0.2, 45, 0.1, 20, 10, 3, 700, 700, 150},
        AccuracyCase{"moffat_b4_6px_elongated", true, 4.0, 6.0, 0.5, 160, 0, 0, 0, 0, 1000, 1000, 150},
        AccuracyCase{"moffat_b3_9px", true, 3.0, 9.0, 0.0, 0, 0.3, 10, 5, 0, 1400, 1400, 150}),
    [](const ::testing::TestParamInfo<AccuracyCase>& i) {
        // Test names allow only letters, digits and underscores, so "moffat_b2.5_3px" becomes
        // "moffat_b2_5_3px".
        std::string n = i.param.Name;
        for (char& ch : n)
            if (ch == '.') ch = '_';
        return n;
    });

// One field in every data kind the loader gives: the same figures (colour
// on its luminance, a mosaic on its superpixels, floats with NaN blanks).
TEST(StarKinds, EveryKindMeasuresTheSameField) {
    TSynthOptions o;
    o.Width = 400;
    o.Height = 300;
    o.Stars = 60;
    o.Fwhm = 3.5;
    o.FluxMin = 2e4;
    o.FluxMax = 2e5;
    o.MinSeparation = 25;
    o.Gain = 0;
    const TSynthField f = MakeStarField(o);
    const std::size_t n = f.Pixels.size();
    // The 16-bit measurement is the reference every other kind is held to.
    const TFrameStars ref = MeasureStars(dkU16, o.Width, o.Height, ToU16(f.Pixels).data());
    ASSERT_GT(ref.Count, 40);
    // Each kind must give a valid result, a count within 5 % of the reference, and FWHM and HFR
    // within the given fraction.
    const auto same = [&](const TFrameStars& m, const std::string& what, double tol) {
        EXPECT_TRUE(m.Valid) << what;
        EXPECT_NEAR(double(m.Count), double(ref.Count), 0.05 * ref.Count) << what;
        EXPECT_NEAR(m.Fwhm, ref.Fwhm, tol * ref.Fwhm) << what;
        EXPECT_NEAR(m.Hfr, ref.Hfr, tol * ref.Hfr) << what;
    };
    {
        std::vector<float> v(f.Pixels);
        // Every 97th sample is a NaN blank; scaling by 65537 leaves those NaN and checks that the
        // figures do not depend on the data scale.
        for (std::size_t i = 0; i < n; i += 97) v[i] = std::numeric_limits<float>::quiet_NaN();
        for (float& x : v) x *= 65537.0f;
        same(MeasureStars(dkF32, o.Width, o.Height, v.data()), "float with NaN", 0.01);
    }
    {
        std::vector<double> v(f.Pixels.begin(), f.Pixels.end());
        same(MeasureStars(dkF64, o.Width, o.Height, v.data()), "double", 0.005);
        std::vector<std::int64_t> i64(n);
        // Subtracting 30000 makes the sky and faint pixels negative, so the signed path is tested.
        for (std::size_t i = 0; i < n; ++i) i64[i] = std::llround(v[i]) - 30000;
        same(MeasureStars(dkI64, o.Width, o.Height, i64.data()), "int64", 0.005);
        std::vector<std::uint32_t> u32(n);
        // Multiplying by 65536 puts the data in the upper half of the 32-bit range.
        for (std::size_t i = 0; i < n; ++i) u32[i] = std::uint32_t(std::llround(v[i])) * 65536u;
        same(MeasureStars(dkU32, o.Width, o.Height, u32.data()), "uint32", 0.005);
    }
    {
        // Interleaved triples at half, full and one and a half times the brightness, the last
        // capped at 65535, so each channel differs but the stars stay in place.
        std::vector<std::uint16_t> rgb(n * 3);
        const auto u16 = ToU16(f.Pixels);
        for (std::size_t i = 0; i < n; ++i) {
            rgb[3 * i] = std::uint16_t(u16[i] / 2);
            rgb[3 * i + 1] = u16[i];
            rgb[3 * i + 2] = std::uint16_t(std::min(65535, int(u16[i]) * 3 / 2));
        }
        same(MeasureStars(dkU16Rgb, o.Width, o.Height, rgb.data()), "16-bit RGB", 0.01);
        // The same interleaved buffer is read as a developed raw frame.
        same(MeasureStars(dkRawRgb16, o.Width, o.Height, rgb.data()), "developed raw", 0.01);
    }
    {
        std::vector<std::uint8_t> u8(n);
        // Dividing by 16 clips pixels above 4080 at 255, so the 8-bit case only checks FWHM,
        // within a looser 5 %.
        for (std::size_t i = 0; i < n; ++i) u8[i] = std::uint8_t(std::clamp(f.Pixels[i] / 16.0f, 0.0f, 255.0f));
        const TFrameStars m = MeasureStars(dkU8, o.Width, o.Height, u8.data());
        EXPECT_NEAR(m.Fwhm, ref.Fwhm, 0.05 * ref.Fwhm) << "8-bit";
    }
    {
        // A mosaic: every site of a 2 x 2 cell from the same field at twice
        // the size; measured on its superpixels, told in stored pixels.
        TSynthOptions o2 = o;
        // The field is doubled in size, FWHM and separation, so its 2 x 2 superpixels look like
        // the single-size field.
        o2.Width = 2 * o.Width;
        o2.Height = 2 * o.Height;
        o2.Fwhm = 2 * o.Fwhm;
        o2.MinSeparation = 50;
        const TSynthField f2 = MakeStarField(o2);
        const auto mosaic = ToU16(f2.Pixels);
        TStarOptions opt;
        opt.MosaicPattern = 1;
        const TFrameStars m = MeasureStars(dkU16, o2.Width, o2.Height, mosaic.data(), opt);
        ASSERT_GT(m.Count, 40);
        EXPECT_NEAR(m.Fwhm, f2.Fwhm, 0.05 * f2.Fwhm) << "mosaic";
        // The first true star must have a detection within 1 px in full-resolution coordinates,
        // not superpixel ones.
        const TStar* s = Nearest(m, f2.Stars[0].X, f2.Stars[0].Y, 1.0);
        EXPECT_NE(s, nullptr) << "mosaic: positions in stored pixels";
    }
    // This kind is refused: the result is not valid whatever the buffer holds.
    EXPECT_FALSE(MeasureStars(dkI64Special, o.Width, o.Height, f.Pixels.data()).Valid);
}

// Any number of workers gives the same stars, bit for bit.
TEST(StarSlices, AnyWorkerSplitGivesTheSameNumbers) {
    TSynthOptions o;
    // 701 and 433 do not split evenly among 2, 3 or 5 workers, so the slices have unequal edges.
    o.Width = 701;
    o.Height = 433;
    o.Stars = 200;
    o.Moffat = true;
    o.HotPixels = 10;
    o.CosmicRays = 5;
    o.Saturated = 2;
    const TSynthField f = MakeStarField(o);
    const auto u16 = ToU16(f.Pixels);
    const TFrameStars one = MeasureStars(dkU16, o.Width, o.Height, u16.data());
    ASSERT_GT(one.Stars.size(), 100u);
    // Each split is compared with the unpooled run: the same star count, the same TStar bytes and
    // exactly equal frame figures.
    for (int workers : {1, 2, 3, 5}) {
        RecomputePool pool("spust", "PrepocetDokoncen", workers);
        const TFrameStars m = MeasureStars(dkU16, o.Width, o.Height, u16.data(), {}, &pool);
        ASSERT_EQ(m.Stars.size(), one.Stars.size()) << workers;
        EXPECT_EQ(0, std::memcmp(m.Stars.data(), one.Stars.data(), m.Stars.size() * sizeof(TStar))) << workers;
        EXPECT_EQ(m.Fwhm, one.Fwhm);
        EXPECT_EQ(m.Hfr, one.Hfr);
        EXPECT_EQ(m.Background, one.Background);
        EXPECT_EQ(m.Noise, one.Noise);
    }
}

// Every build of the detection loops the processor runs gives the baseline's
// bytes, blank (NaN) and infinite samples included, at widths around the
// vector width.
TEST(StarSlices, EveryKernelBuildGivesTheBaselineBytes) {
    using namespace stars;
    // The baseline build is the reference; each runnable build must match it byte for byte.
    const DetectionKernelSet& base = BaselineDetectionKernels();
    std::uint32_t seed = 12345;
    // A linear congruential step whose top 24 bits give floats in [-300, 1700), so rows hold both
    // negative and positive samples.
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24) * 2000.0f - 300.0f;
    };
    // kern holds the centre tap and then one side for radius 3; down holds all seven taps.
    const float kern[] = {0.4f, 0.2f, 0.08f, 0.02f};  // rad 3, and the 7 rows down
    const float down[] = {0.02f, 0.08f, 0.2f, 0.4f, 0.2f, 0.08f, 0.02f};
    for (const DetectionKernelSet* set : RunnableDetectionKernels())
        for (int w : {1, 7, 8, 9, 17, 33, 1031}) {
            // Eight samples beyond w give the row a margin past the measured width.
            std::vector<float> raw(std::size_t(w) + 8), back(raw.size());
            for (std::size_t i = 0; i < raw.size(); ++i) {
                raw[i] = next();
                back[i] = next() * 0.1f;
            }
            // A NaN at the start, +inf at 5 and -inf at the last sample, each set only when the
            // row reaches it.
            raw[0] = std::numeric_limits<float>::quiet_NaN();
            if (w > 5) raw[5] = std::numeric_limits<float>::infinity();
            if (w > 8) raw[std::size_t(w) - 1] = -std::numeric_limits<float>::infinity();
            // SkyLessRow writes its row in place, so each build gets its own copy of the same
            // input.
            auto a = raw, b = raw;
            const float ma = base.SkyLessRow(a.data(), back.data(), w, true);
            const float mb = set->SkyLessRow(b.data(), back.data(), w, true);
            // The returned value is compared as bytes so that NaN results match too.
            EXPECT_EQ(0, std::memcmp(&ma, &mb, sizeof ma)) << set->Name << " " << w;
            EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float))) << set->Name << " " << w;

            // Filtering from 3 to w - 3 keeps the radius-3 taps inside the row, and the range is
            // non-empty only when w > 6.
            if (w > 6) {
                std::vector<float> fa(static_cast<std::size_t>(w)), fb(static_cast<std::size_t>(w));
                base.FilterInside(a.data(), fa.data(), kern, 3, w - 3);
                set->FilterInside(a.data(), fb.data(), kern, 3, w - 3);
                EXPECT_EQ(0, std::memcmp(fa.data(), fb.data(), fa.size() * sizeof(float))) << set->Name << " " << w;
            }
            // Seven fresh rows, one per vertical tap.
            std::vector<std::vector<float>> rows(7, std::vector<float>(std::size_t(w)));
            std::vector<const float*> rp;
            for (auto& r : rows) {
                for (float& v : r) v = next();
                rp.push_back(r.data());
            }
            std::vector<float> sa(static_cast<std::size_t>(w)), sb(static_cast<std::size_t>(w));
            base.FilterDown(rp.data(), down, 7, sa.data(), w);
            set->FilterDown(rp.data(), down, 7, sb.data(), w);
            EXPECT_EQ(0, std::memcmp(sa.data(), sb.data(), sa.size() * sizeof(float))) << set->Name << " " << w;
        }
}

// Hostile frames end with sane figures: nothing found, no division by zero,
// bounded work.
TEST(StarHostile, OddFramesGiveSaneFigures) {
    // Every figure must be finite, whatever the frame holds.
    const auto sane = [](const TFrameStars& m, const char* what) {
        for (double v : {m.Hfr, m.Fwhm, m.Eccentricity, m.Background, m.Noise, m.Score})
            EXPECT_TRUE(std::isfinite(v)) << what;
    };
    {
        std::vector<std::uint16_t> blank(300 * 200, 1234);
        const TFrameStars m = MeasureStars(dkU16, 300, 200, blank.data());
        EXPECT_TRUE(m.Valid);
        EXPECT_EQ(m.Count, 0);
        // A constant frame yields that constant as its background and no stars.
        EXPECT_EQ(m.Background, 1234);
        sane(m, "blank");
    }
    {
        const std::uint16_t one = 500;
        // A single pixel gives no stars; a single NaN pixel gives an invalid result.
        const TFrameStars m = MeasureStars(dkU16, 1, 1, &one);
        EXPECT_EQ(m.Count, 0);
        sane(m, "1 x 1");
        const float nan1 = std::numeric_limits<float>::quiet_NaN();
        EXPECT_FALSE(MeasureStars(dkF32, 1, 1, &nan1).Valid);
    }
    {
        // A frame made only of blanks gives an invalid result and no stars.
        std::vector<float> nan(256 * 256, std::numeric_limits<float>::quiet_NaN());
        const TFrameStars m = MeasureStars(dkF32, 256, 256, nan.data());
        EXPECT_FALSE(m.Valid);
        EXPECT_EQ(m.Count, 0);
        sane(m, "NaN everywhere");
    }
    {
        // Every pixel a star (a chequerboard of bright single pixels).
        std::vector<std::uint16_t> all(512 * 512);
        // Adjacent pixels alternate between 60000 and 100 by row plus column parity; none may
        // count as a star.
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = ((i / 512 + i % 512) % 2) ? 60000 : 100;
        const TFrameStars m = MeasureStars(dkU16, 512, 512, all.data());
        EXPECT_EQ(m.Count, 0);
        sane(m, "all stars");
    }
    {
        // 100,000 small stars, one per 100 pixels: measured (or refused as
        // crowded) in bounded time.
        TSynthOptions o;
        // Ten million pixels and 100,000 stars, one per 100 pixels.
        o.Width = 4000;
        o.Height = 2500;
        o.Stars = 100000;
        o.Fwhm = 2.2;
        o.FluxMin = 3e3;
        o.FluxMax = 3e4;
        o.Gain = 0;
        o.Subsamples = 1;
        const TSynthField f = MakeStarField(o);
        RecomputePool pool("spust", "PrepocetDokoncen", 2);
        const TFrameStars m = Measure16(f, o, &pool);
        // Touching stars join into regions: far fewer sources than stars.
        EXPECT_TRUE(m.Crowded || m.Detected > 10000) << m.Detected;
        // The stored list stays bounded near the number of true stars.
        EXPECT_LE(m.Stars.size(), 100000u + 1000u);
        sane(m, "100,000 stars");
    }
}

TEST(StarScale, PixelScaleFromTheCards) {
    const auto scale = [](std::vector<TFitHeaderLine> cards) { return PixelScaleFromHeader(cards); };
    // A CD matrix of 2e-4 degrees per pixel gives 0.72 arcseconds.
    EXPECT_NEAR(scale({{"CD1_1", "-2.0E-4", ""}, {"CD1_2", "0", ""}, {"CD2_1", "0", ""}, {"CD2_2", "2.0E-4", ""}}),
                0.72, 1e-9);
    // A CDELT value with a trailing "/ deg" still parses, and its sign is dropped: 0.0005 deg is
    // 1.8 arcseconds.
    EXPECT_NEAR(scale({{"CDELT1", "-0.0005 / deg", ""}, {"CDELT2", "0.0005", ""}}), 1.8, 1e-9);
    // Pixel size in micrometres and focal length in millimetres; 206.264806 is arcseconds per
    // radian divided by 1000, so 3.76 um at 400 mm gives about 1.94 arcseconds.
    EXPECT_NEAR(scale({{"XPIXSZ", "3.76", ""}, {"FOCALLEN", "400.0", ""}}), 206.264806 * 3.76 / 400, 1e-9);
    // Pixel size without a focal length gives no scale.
    EXPECT_EQ(scale({{"XPIXSZ", "3.76", ""}}), 0);
    // A quoted string in CDELT1 gives no scale even when CDELT2 is valid.
    EXPECT_EQ(scale({{"CDELT1", "'abc'", ""}, {"CDELT2", "1", ""}}), 0);
    TFrameStars f;
    f.Fwhm = 3;
    // FwhmArcsec becomes FWHM times the scale: 3 px at 1.5 arcseconds per pixel is 4.5.
    ApplyPixelScale(f, 1.5);
    EXPECT_DOUBLE_EQ(f.FwhmArcsec, 4.5);
}

}  // namespace
}  // namespace nebulka
