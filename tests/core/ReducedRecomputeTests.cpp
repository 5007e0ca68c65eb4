// The recompute straight into a reduced picture against the full chain
// (recompute of the full-size picture, then the averaging resampler), and the
// document's reduction to a width made either way.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "RecomputeTestSupport.h"
#include "core/processing/Recompute.h"
#include "core/processing/Resamplers.h"
#include "core/view/ImageDocument.h"

using namespace nebulka;

namespace {

// Uniform values in [lo, hi) cast to T from a fixed seed, so two documents built from the same
// seed hold identical samples.
template <class T>
std::vector<T> Noise(std::size_t n, double lo, double hi, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(lo, hi);
    std::vector<T> v(n);
    for (auto& x : v) x = T(u(rng));
    return v;
}

// Random samples over (a little beyond) the kind's range; float kinds get a
// NaN and an infinity too.
LoadedImage NoiseImage(TDataKind kind, std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
    // Colour kinds hold three samples per pixel.
    const std::size_t n = std::size_t(w) * h * (IsColourKind(kind) ? 3 : 1);
    switch (kind) {
        case dkU8FitsShifted: case dkU8: case dkU8Rgb: case dkRawPreview8:
            // The upper bound 255.99, and 65535.99 below, lets the truncating cast reach the top
            // value of the type.
            return test::MakeImage(kind, w, h, Noise<std::uint8_t>(n, 0, 255.99, seed));
        case dkU16Shifted: case dkU16: case dkU16RgbShifted: case dkU16Rgb: case dkRawRgb16:
            return test::MakeImage(kind, w, h, Noise<std::uint16_t>(n, 0, 65535.99, seed));
        case dkU32Shifted: case dkU32: case dkU32RgbShifted:
            return test::MakeImage(kind, w, h, Noise<std::uint32_t>(n, 0, 4294967295.0, seed));
        case dkF32: case dkF32Rgb: {
            // The NaN sits at n / 3 and the infinity at n / 2, both inside the image for every
            // size used.
            auto f = Noise<float>(n, -1e8, 4.4e9, seed);
            f[n / 3] = std::numeric_limits<float>::quiet_NaN();
            f[n / 2] = std::numeric_limits<float>::infinity();
            return test::MakeImage(kind, w, h, f);
        }
        // The 64-bit integer samples run from well below zero to well above the 32-bit range.
        case dkI64: return test::MakeImage(kind, w, h, Noise<std::int64_t>(n, -5e12, 9e12, seed));
        case dkF64: {
            auto d = Noise<double>(n, -3, 7, seed);
            d[n / 2] = std::numeric_limits<double>::quiet_NaN();
            return test::MakeImage(kind, w, h, d);
        }
        // Any other kind gives an empty image; the test asserts non-empty, so every kind in kKinds
        // must be handled above.
        default: return {};
    }
}

// Every kind that NoiseImage builds, so each reduced case is tried on all of them.
const TDataKind kKinds[] = {dkU8FitsShifted, dkU8,       dkU8Rgb,     dkRawPreview8,   dkU16Shifted, dkU16,
                               dkU16RgbShifted, dkU16Rgb,   dkRawRgb16,  dkU32Shifted,    dkU32,        dkU32RgbShifted,
                               dkF32,           dkF32Rgb,   dkI64,       dkF64};

// The same noise image in each document, stretched automatically.
void AdoptStretched(std::initializer_list<ImageDocument*> documents, TDataKind kind, std::uint32_t w,
                    std::uint32_t h, std::uint32_t seed) {
    // Each document gets its own NoiseImage from the same seed, so their samples are equal without
    // being shared. ASSERT_TRUE inside this void helper only leaves the helper, which is why
    // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    for (ImageDocument* doc : documents) {
        doc->Adopt(NoiseImage(kind, w, h, seed));
        ASSERT_TRUE(doc->StretchAfterLoad(StretchMode::Automatic));
    }
}

// Display settings the document cases go through.
struct Variants {
    // Each variant changes one setting from the defaults. Superpixel starts as a copy of Mosaic so
    // that it keeps the Bayer pattern it needs.
    DisplaySettings Gamma, Inverted, Mosaic, Superpixel;
    Variants() {
        Gamma.GammaEnabled = true;
        Gamma.Gamma = 0.6;
        Inverted.Inverted = true;
        Mosaic.BayerPattern = 1;
        Superpixel = Mosaic;
        Superpixel.Superpixel = true;
    }
};

// For every case and kind, the one-pass reduced recompute must equal a full-size Recompute
// followed by ResampleAveraging with the same step. This must hold pixel for pixel in the low 24
// bits, and the display histogram must match too.
TEST(RecomputeReduced, SameAsRecomputeThenAveragingForEveryKind) {
    struct Case {
        std::uint32_t w, h;
        int step, workers;
        bool gamma, inverted;
        bool unlinked = false;  // colour channels stretched separately
    };
    // Odd sizes, steps that do not divide them, more workers than output rows,
    // and the largest step.
    const Case cases[] = {
        {37, 23, 2, 2, false, false}, {37, 23, 3, 3, true, false}, {101, 67, 7, 2, false, true},
        {16, 9, 4, 1, true, true},    {50, 11, 5, 7, false, false}, {257, 256, 255, 2, false, false},
        {9, 40, 9, 3, false, false},  {37, 23, 1, 2, false, true},  {37, 23, 3, 2, true, true, true},
        {50, 11, 5, 3, false, false, true},
    };
    AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", 2);
    // The seed advances for every kind in every case, so no two images repeat.
    std::uint32_t seed = 1;
    for (const Case& c : cases) {
        for (TDataKind kind : kKinds) {
            SCOPED_TRACE("kind " + std::to_string(kind) + ", " + std::to_string(c.w) + "x" + std::to_string(c.h) +
                         " by " + std::to_string(c.step) + ", " + std::to_string(c.workers) + " workers" +
                         (c.gamma ? ", gamma" : "") + (c.inverted ? ", inverted" : "") + (c.unlinked ? ", unlinked" : ""));
            const LoadedImage im = NoiseImage(kind, c.w, c.h, seed++);
            ASSERT_FALSE(im.Samples.Empty());
            RecomputePool& pool = test::SharedPool(c.workers);
            StretchState st;
            SetGamma(st, c.gamma, 1.7);
            st.Inverted = c.inverted;
            const double full = FullScale(im.RangeClass);
            st.Limits.Lower = std::trunc(full * 0.15);
            st.Limits.Upper = std::trunc(full * 0.8);
            // Unlinked mode gives red a raised lower and upper offset, leaves green at zero and
            // lowers blue, each with its own midtone. The channels are therefore mapped
            // differently.
            if (c.unlinked) {
                st.Unlinked = true;
                st.Channels.Valid = true;
                st.Channels.RangeClass = im.RangeClass;
                st.Channels.LowerOffset = {std::trunc(full * 0.05), 0.0, -std::trunc(full * 0.1)};
                st.Channels.UpperOffset = {std::trunc(full * 0.1), 0.0, -std::trunc(full * 0.2)};
                SetChannelMidtones(st, {0.3, 0.5, 0.7});
            }

            // Separate histogram states, each filled by its own pass, keep the full and fused runs
            // from sharing counts before their display histograms are compared.
            HistogramState fullHist, fusedHist;
            ASSERT_TRUE(ComputeSourceHistogram(pool, im, fullHist));
            ASSERT_TRUE(ComputeSourceHistogram(pool, im, fusedHist));
            DisplayBitmap display, expected, reduced;
            ASSERT_TRUE(Recompute(pool, im, st, fullHist, display));
            // Integer division drops the leftover rows and columns: 37 x 23 by 3 gives 12 x 7, 257
            // x 256 by 255 gives 1 x 1, and 9 x 40 by 9 gives 1 x 4.
            const std::uint32_t ow = c.w / std::uint32_t(c.step), oh = c.h / std::uint32_t(c.step);
            ASSERT_TRUE(expected.Resize(ow, oh));
            // The resampler is given the output rows and columns, the step, and the source width
            // as the row length of the full-size display.
            ResampleAveraging(averaging, expected.Bytes(), display.Bytes(), int(oh), int(ow), c.step, int(c.w),
                              display.Grey());

            ASSERT_TRUE(RecomputeReduced(pool, im, st, fusedHist, c.step, reduced));
            ASSERT_EQ(reduced.Width(), ow);
            ASSERT_EQ(reduced.Height(), oh);
            EXPECT_EQ(reduced.Grey(), !IsColourKind(kind));
            EXPECT_EQ(reduced.Grey(), display.Grey());
            std::size_t differing = 0, first = 0;
            for (std::size_t i = 0; i < std::size_t(ow) * oh; ++i)
                if ((reduced.Pixels()[i] & 0x00FFFFFFu) != (expected.Pixels()[i] & 0x00FFFFFFu) && differing++ == 0)
                    first = i;
            EXPECT_EQ(differing, 0u) << "first at pixel " << first << ": " << std::hex
                                     << reduced.Pixels()[first] << " instead of " << expected.Pixels()[first];
            // The reduced run must fill the display histogram with the same counts as the
            // full-size recompute, even though it writes fewer pixels.
            EXPECT_EQ(fusedHist.Display, fullHist.Display);
            EXPECT_EQ(fusedHist.DisplayMax, fullHist.DisplayMax);
            // One byte a pixel: the grey byte of the same picture; refused for colour.
            GreyBitmap grey;
            HistogramState greyHist;
            ASSERT_TRUE(ComputeSourceHistogram(pool, im, greyHist));
            // The one-byte variant succeeds for mono kinds only and returns false for colour
            // kinds.
            ASSERT_EQ(RecomputeReducedGrey(pool, im, st, greyHist, c.step, grey), !IsColourKind(kind));
            if (IsColourKind(kind)) continue;
            ASSERT_EQ(grey.Width(), ow);
            ASSERT_EQ(grey.Height(), oh);
            for (std::size_t i = 0; i < std::size_t(ow) * oh; ++i)
                ASSERT_EQ(grey.Bytes()[i], expected.Pixels()[i] & 0xFFu) << "pixel " << i;
            EXPECT_EQ(greyHist.Display, fullHist.Display);
        }
    }
}

// Each refusal tests one precondition: a source histogram pass must have run, the step must be
// between 1 and 255 and no taller than the image, and the image must not be empty.
TEST(RecomputeReduced, RefusesWhatItCannotDo) {
    RecomputePool& pool = test::SharedPool(2);
    const LoadedImage im = NoiseImage(dkU16, 20, 10, 3);
    StretchState st;
    st.Limits.Upper = 60000;
    HistogramState hist;
    DisplayBitmap out;
    EXPECT_FALSE(RecomputeReduced(pool, im, st, hist, 2, out));  // no histogram pass yet
    ASSERT_TRUE(ComputeSourceHistogram(pool, im, hist));
    EXPECT_FALSE(RecomputeReduced(pool, im, st, hist, 0, out));
    EXPECT_FALSE(RecomputeReduced(pool, im, st, hist, 256, out));
    EXPECT_FALSE(RecomputeReduced(pool, im, st, hist, 11, out));  // taller than the image
    // A step of 10 is the image height, so it is allowed: 20 / 10 by 10 / 10 gives a 2 x 1
    // picture.
    EXPECT_TRUE(RecomputeReduced(pool, im, st, hist, 10, out));
    EXPECT_EQ(out.Width(), 2u);
    EXPECT_EQ(out.Height(), 1u);
    EXPECT_FALSE(RecomputeReduced(pool, LoadedImage{}, st, hist, 2, out));
}

TEST(ImageDocument, RecomputeToWidthGivesTheFullChainsPicture) {
    struct Case {
        TDataKind kind;
        std::uint32_t w, h, width;
        DisplaySettings settings;
    };
    const Variants v;
    const DisplaySettings &gamma = v.Gamma, &inverted = v.Inverted, &mosaic = v.Mosaic, &superpixel = v.Superpixel;
    const Case cases[] = {
        {dkU16, 301, 203, 100, {}},        // step 3 (one pass), Lanczos for the rest
        {dkU16, 301, 203, 150, inverted},  // step 2
        {dkU16, 301, 203, 151, {}},        // step 1: the full chain
        {dkU16, 301, 203, 301, {}},        // its own width: a copy
        {dkU16, 301, 203, 420, {}},        // an enlargement
        {dkF32, 333, 111, 70, gamma},      // step 4
        {dkU8Rgb, 64, 48, 20, inverted},   // step 3, colour
        {dkU16, 120, 80, 30, mosaic},      // debayered: the full chain
        {dkU16, 120, 80, 15, superpixel},  // the superpixel picture: the full chain
        {dkF64, 97, 75, 31, {}},
    };
    RecomputePool recompute("spust", "PrepocetDokoncen", 2);
    AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", 2);
    std::uint32_t seed = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + ", " + std::to_string(c.w) + "x" + std::to_string(c.h) +
                     " to " + std::to_string(c.width));
        // Two documents share the same pools and get the same samples. One takes the full chain
        // and the other the direct reduction.
        ImageDocument full(recompute, averaging), direct(recompute, averaging);
        ASSERT_NO_FATAL_FAILURE(AdoptStretched({&full, &direct}, c.kind, c.w, c.h, seed++));
        DisplayBitmap expected, got;
        ASSERT_TRUE(full.Recompute(c.settings));
        ASSERT_TRUE(full.ReduceToWidth(c.width, expected));
        ASSERT_TRUE(direct.RecomputeToWidth(c.settings, c.width, got));
        ASSERT_EQ(got.Width(), expected.Width());
        ASSERT_EQ(got.Height(), expected.Height());
        EXPECT_EQ(got.Grey(), expected.Grey());
        for (std::size_t i = 0; i < std::size_t(got.Width()) * got.Height(); ++i)
            ASSERT_EQ(got.Pixels()[i] & 0x00FFFFFFu, expected.Pixels()[i] & 0x00FFFFFFu) << "pixel " << i;
        // The direct reduction must leave the same display histogram as the full recompute.
        EXPECT_EQ(direct.Histograms().Display, full.Histograms().Display);
        // A Recompute afterwards gives the full-size picture again.
        ASSERT_TRUE(direct.Recompute(c.settings));
        EXPECT_TRUE(direct.HasPicture());
        EXPECT_EQ(direct.Shown().Width(), full.Shown().Width());
    }
}

// The picture written once: what Recompute or RecomputeToWidth gives, one byte
// a pixel for a grey picture, and the document lets its samples go.
TEST(ImageDocument, RenderAndReleaseGivesThePictureOfTheFullChain) {
    // grey is whether the rendered picture is expected in one byte per pixel.
    struct Case {
        TDataKind kind;
        std::uint32_t w, h, width;
        DisplaySettings settings;
        bool grey;
    };
    const Variants v;
    const DisplaySettings &gamma = v.Gamma, &inverted = v.Inverted, &mosaic = v.Mosaic, &superpixel = v.Superpixel;
    const Case cases[] = {
        {dkU16, 301, 203, 100, {}, true},            // averaged by 3 from the samples
        {dkU16, 301, 203, 151, inverted, true},      // step 1: mapped only, then Lanczos
        {dkU16, 301, 203, 301, {}, true},            // its own width
        {dkU16, 301, 203, 0, gamma, true},           // no width: the picture itself
        {dkU16, 301, 203, 420, {}, true},            // an enlargement
        {dkU8, 97, 75, 31, {}, true},
        {dkF32, 333, 111, 70, gamma, true},
        {dkF64, 97, 75, 0, {}, true},
        {dkU32, 120, 80, 50, inverted, true},
        {dkU8Rgb, 64, 48, 20, inverted, false},      // colour, averaged from the samples
        {dkU16Rgb, 64, 48, 40, {}, false},           // colour, step 1
        {dkU16Rgb, 64, 48, 0, {}, false},
        {dkU16, 120, 80, 30, mosaic, false},         // debayered
        {dkU16, 120, 80, 0, mosaic, false},
        {dkU16, 120, 80, 60, superpixel, false},     // the superpixel picture at its own width
        {dkU16, 120, 80, 120, superpixel, false},    // and enlarged to the image's own width
    };
    RecomputePool recompute("spust", "PrepocetDokoncen", 2);
    AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", 2);
    std::uint32_t seed = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + ", " + std::to_string(c.w) + "x" + std::to_string(c.h) +
                     " to " + std::to_string(c.width));
        ImageDocument full(recompute, averaging), once(recompute, averaging);
        ASSERT_NO_FATAL_FAILURE(AdoptStretched({&full, &once}, c.kind, c.w, c.h, seed++));
        DisplayBitmap reduced;
        // The expected picture is either the reduced bitmap or, when width is 0, the full
        // document's shown picture.
        const DisplayBitmap* expected = &reduced;
        if (c.width != 0) {
            ASSERT_TRUE(full.RecomputeToWidth(c.settings, c.width, reduced));
        } else {
            ASSERT_TRUE(full.Recompute(c.settings));
            expected = &full.Shown();
        }
        RenderedPicture got;
        // After RenderAndRelease the document holds neither samples nor a picture, as the next two
        // checks assert.
        ASSERT_TRUE(once.RenderAndRelease(c.settings, c.width, got));
        EXPECT_FALSE(once.HasImage());
        EXPECT_FALSE(once.HasPicture());
        ASSERT_EQ(got.Width(), expected->Width());
        ASSERT_EQ(got.Height(), expected->Height());
        EXPECT_EQ(got.Grey.Empty(), !c.grey);
        // The rendered view counts as grey when the expected picture is grey, or when the result
        // is held in one byte per pixel.
        EXPECT_EQ(got.View().Grey, expected->Grey() || c.grey);
        for (std::size_t i = 0; i < std::size_t(got.Width()) * got.Height(); ++i) {
            const std::uint32_t want = expected->Pixels()[i] & 0x00FFFFFFu;
            // A grey byte is spread over three channels by multiplying by 0x010101, so 0x5A
            // becomes 0x5A5A5A for the comparison.
            const std::uint32_t have = c.grey ? got.Grey.Bytes()[i] * 0x010101u : got.Colour.Pixels()[i] & 0x00FFFFFFu;
            ASSERT_EQ(have, want) << "pixel " << i;
        }
        EXPECT_EQ(once.Histograms().Display, full.Histograms().Display);
    }
}

// The window's reduced view: with a view step the recompute fills only the
// averaged picture, and the full-size picture (magnifier, mosaic, whole-image
// export, 100 % view) and the navigator come out as the full chain makes them.
TEST(ImageDocument, ViewStepRecomputeGivesTheFullChainsPictures) {
    struct Case {
        TDataKind kind;
        std::uint32_t w, h;
        int step;
        DisplaySettings settings;
        // averagedInOnePass is whether the view step lets the recompute fill only the averaged
        // picture and leave the full-size one pending.
        bool averagedInOnePass;
    };
    DisplaySettings gamma;
    gamma.GammaEnabled = true;
    gamma.Gamma = 0.6;
    DisplaySettings mosaic;
    mosaic.BayerPattern = 1;
    const Case cases[] = {
        {dkU16, 301, 203, 3, {}, true},
        {dkU16, 300, 200, 2, gamma, true},
        {dkF32, 333, 111, 4, {}, true},
        {dkU8Rgb, 64, 48, 5, {}, true},
        {dkU16, 120, 80, 3, mosaic, false},  // debayered: the full picture at once
        {dkU16, 120, 80, 1, {}, false},      // not reduced
    };
    RecomputePool recompute("spust", "PrepocetDokoncen", 2);
    AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", 2);
    const auto expectSame = [](const DisplayBitmap& got, const DisplayBitmap& expected) {
        ASSERT_EQ(got.Width(), expected.Width());
        ASSERT_EQ(got.Height(), expected.Height());
        EXPECT_EQ(got.Grey(), expected.Grey());
        for (std::size_t i = 0; i < std::size_t(got.Width()) * got.Height(); ++i)
            ASSERT_EQ(got.Pixels()[i] & 0x00FFFFFFu, expected.Pixels()[i] & 0x00FFFFFFu) << "pixel " << i;
    };
    std::uint32_t seed = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + ", " + std::to_string(c.w) + "x" + std::to_string(c.h) +
                     " step " + std::to_string(c.step));
        ImageDocument full(recompute, averaging), view(recompute, averaging);
        // The view step is set once and must carry over from one adopted frame to the next.
        view.SetViewStep(c.step);
        // Two frames one after the other, as a folder is stepped through.
        for (int frame = 0; frame < 2; ++frame, ++seed) {
            full.Adopt(NoiseImage(c.kind, c.w, c.h, seed));
            view.Adopt(NoiseImage(c.kind, c.w, c.h, seed));
            ASSERT_TRUE(full.StretchAfterLoad(StretchMode::Automatic));
            ASSERT_TRUE(view.StretchAfterLoad(StretchMode::Automatic));
            ASSERT_TRUE(full.Recompute(c.settings));
            // On the second frame the address of the full-size display is recorded, to check later
            // that the next full picture reuses that memory.
            const std::uint8_t* memoryBefore = frame == 0 ? nullptr : view.Display().Bytes();
            ASSERT_TRUE(view.Recompute(c.settings));
            EXPECT_TRUE(view.HasPicture());
            // After a one-pass recompute the full picture is pending and the view picture's step
            // is the case's step. Otherwise nothing is pending and the step is 0.
            EXPECT_EQ(view.FullPicturePending(), c.averagedInOnePass);
            EXPECT_EQ(view.ViewPictureStep(), c.averagedInOnePass ? c.step : 0);
            EXPECT_EQ(view.ShownWidth(), full.ShownWidth());
            EXPECT_EQ(view.ShownHeight(), full.ShownHeight());
            EXPECT_EQ(view.Histograms().Display, full.Histograms().Display);
            if (c.averagedInOnePass) {
                DisplayBitmap expected;
                // The averaged view picture must match the full document reduced by the same step
                // with AveragePixels.
                ASSERT_TRUE(full.ReduceByStep(RedrawMethod::AveragePixels, c.step, expected));
                expectSame(view.ViewPicture(), expected);
            }
            // The navigator, then the full picture, asked for after the reduced recompute.
            DisplayBitmap navigator, expectedNavigator;
            ASSERT_TRUE(full.BuildNavigator(20, 15, expectedNavigator));
            ASSERT_TRUE(view.BuildNavigator(20, 15, navigator));
            expectSame(navigator, expectedNavigator);
            EXPECT_EQ(view.FullPicturePending(), c.averagedInOnePass);  // the navigator did not need it
            // The smooth redraw at the view's step and at another one (3 x 2
            // blocks: averaged by 2) needs it neither.
            for (const auto& [sw, sh] : {std::pair{c.w / std::uint32_t(c.step) - 1, c.h / std::uint32_t(c.step) - 1},
                                         std::pair{c.w / 3, c.h / 2}}) {
                DisplayBitmap smooth, expectedSmooth;
                ASSERT_TRUE(full.SmoothReduce(sw, sh, expectedSmooth));
                ASSERT_TRUE(view.SmoothReduce(sw, sh, smooth));
                expectSame(smooth, expectedSmooth);
                EXPECT_EQ(view.FullPicturePending(), c.averagedInOnePass);
            }
            EXPECT_EQ(view.Histograms().Display, full.Histograms().Display);
            // Asking for Display and Shown brings the full-size picture into being, after which
            // nothing is pending.
            expectSame(view.Display(), full.Display());
            expectSame(view.Shown(), full.Shown());
            EXPECT_FALSE(view.FullPicturePending());
            // The full picture of the next frame goes into the same memory.
            if (memoryBefore) {
                // The full picture of the second frame must land at the address recorded before
                // its recompute.
                EXPECT_EQ(view.Display().Bytes(), memoryBefore);
            }
        }
    }
}

}  // namespace
