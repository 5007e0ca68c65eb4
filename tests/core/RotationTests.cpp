/*
 * Checks the orientation code against a plain index-arithmetic model. Every step on every sample
 * kind is compared byte for byte with Reference, inverse sequences must restore the buffer, and
 * quarter turns must swap width and height. MakeImage builds the test images from a varying byte
 * pattern, and Bytes copies exactly width × height × element size bytes so buffers can be
 * compared. The second half checks the recorded TOrientation: that it stays normalised, and that
 * PlanFor and ApplyPlan rebuild any sequence from it. It also checks how loads, EXIF values and
 * the EXIF switch become plans.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/image/ImageModel.h"
#include "core/processing/Orientation.h"
#include "core/processing/Rotation.h"

using namespace nebulka;

namespace {

using Step = TOrientationStep;
// The sequence tests below index this array by base-5 digits, so this order fixes which step each
// digit means.
const Step kAllSteps[] = {Step::RotateLeft, Step::RotateRight, Step::Rotate180, Step::FlipHorizontal,
                          Step::FlipVertical};

// Used only to label failure messages; the fallback after the switch covers values outside the
// enumerators.
const char* Name(Step s) {
    switch (s) {
        case Step::RotateLeft: return "left";
        case Step::RotateRight: return "right";
        case Step::Rotate180: return "180";
        case Step::FlipHorizontal: return "flipH";
        case Step::FlipVertical: return "flipV";
    }
    return "?";
}

// An image whose every element has different bytes, so any misplaced byte shows.
LoadedImage MakeImage(TDataKind kind, std::uint32_t w, std::uint32_t h) {
    LoadedImage img;
    const std::size_t es = static_cast<std::size_t>(OrientationElementSize(kind));
    const std::size_t bytes = std::size_t{w} * h * es;
    EXPECT_TRUE(img.Samples.Allocate(bytes));
    // i * 7 alone repeats every 256 bytes; adding i / 251 shifts the pattern by one every 251
    // bytes, which breaks up that repeat in the larger images.
    for (std::size_t i = 0; i < bytes; ++i) img.Samples.Data()[i] = static_cast<std::uint8_t>(i * 7 + i / 251 + 1);
    img.ImageWidth = w;
    img.ImageHeight = h;
    img.DataKind = kind;
    // Raw kinds get SourceKind 2 and three values per pixel in PixelCount; every other kind gets
    // SourceKind 1 and one value per pixel.
    img.SourceKind = (kind == dkRawRgb16 || kind == dkRawPreview8) ? 2 : 1;
    img.PixelCount = std::int64_t{w} * h * ((kind == dkRawRgb16 || kind == dkRawPreview8) ? 3 : 1);
    return img;
}

std::vector<std::uint8_t> Bytes(const LoadedImage& img) {
    // Only the bytes the image size covers are compared, so a larger block taken over from a spare
    // cannot bring its unused tail into a comparison.
    const std::size_t n = std::size_t{img.ImageWidth} * img.ImageHeight *
                          static_cast<std::size_t>(OrientationElementSize(img.DataKind));
    return std::vector<std::uint8_t>(img.Samples.Data(), img.Samples.Data() + n);
}

// The step done by plain index arithmetic: where old (x, y) lands.
std::vector<std::uint8_t> Reference(const std::vector<std::uint8_t>& old, std::size_t w, std::size_t h,
                                    std::size_t es, Step s) {
    // out has the same size as old because each step only permutes elements; for quarter turns the
    // new row width nw is the old height.
    std::vector<std::uint8_t> out(old.size());
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            std::size_t nx = x, ny = y, nw = w;
            switch (s) {
                // For example, when a 3 x 2 image turns right, old (0, 1), its bottom-left
                // element, lands at (h - 1 - 1, 0) = (0, 0), which the three-by-two test checks on
                // the real code.
                case Step::RotateRight: nx = h - 1 - y; ny = x; nw = h; break;
                case Step::RotateLeft: nx = y; ny = w - 1 - x; nw = h; break;
                case Step::Rotate180: nx = w - 1 - x; ny = h - 1 - y; break;
                case Step::FlipHorizontal: nx = w - 1 - x; break;
                case Step::FlipVertical: ny = h - 1 - y; break;
            }
            // A whole element of es bytes is copied at once, so multi-byte and multi-channel kinds
            // move as units and are never split.
            std::memcpy(&out[(ny * nw + nx) * es], &old[(y * w + x) * es], es);
        }
    return out;
}

// Only kinds with samples are listed; a kind without samples such as dkI64Special is left out, and
// NothingHeldDoesNothing checks that such kinds are refused.
const TDataKind kKindsWithSamples[] = {dkU8FitsShifted, dkU8Rgb, dkU8, dkU16Shifted, dkU16RgbShifted, dkU16,
                                       dkU16Rgb, dkU32Shifted, dkU32, dkU32RgbShifted, dkF32, dkF32Rgb,
                                       dkI64, dkF64, dkRawRgb16, dkRawPreview8};

}  // namespace

TEST(Rotation, EveryStepOnEveryKindMatchesIndexArithmetic) {
    struct Size { std::uint32_t w, h; };
    // Non-square, odd sides, single rows and columns, and sizes spanning several tiles.
    const Size sizes[] = {{5, 3}, {4, 6}, {1, 4}, {4, 1}, {1, 1}, {130, 67}};
    for (TDataKind kind : kKindsWithSamples)
        for (const Size sz : sizes)
            for (Step s : kAllSteps) {
                LoadedImage img = MakeImage(kind, sz.w, sz.h);
                const std::size_t es = static_cast<std::size_t>(OrientationElementSize(kind));
                // The expectation is built from the untouched bytes before ApplyStep changes img
                // in place, and a fresh image per step keeps every case starting from the same
                // bytes.
                const auto expected = Reference(Bytes(img), sz.w, sz.h, es, s);
                ASSERT_TRUE(ApplyStep(img, s));
                const bool quarter = s == Step::RotateLeft || s == Step::RotateRight;
                EXPECT_EQ(img.ImageWidth, quarter ? sz.h : sz.w);
                EXPECT_EQ(img.ImageHeight, quarter ? sz.w : sz.h);
                EXPECT_EQ(Bytes(img), expected)
                    << "kind " << kind << " " << sz.w << "x" << sz.h << " " << Name(s);
            }
}

TEST(Rotation, ElementSizesOfTheKinds) {
    // Expected OrientationElementSize for each kind value 0 to 18, in bytes, indexed by the kind's
    // integer value; a zero means the function returns 0 for that kind.
    const int expected[] = {1, 3, 1, 2, 6, 2, 6, 4, 4, 12, 4, 12, 8, 0, 8, 10, 6, 3, 0};
    for (std::int32_t kind = 0; kind <= 18; ++kind)
        EXPECT_EQ(OrientationElementSize(TDataKind(kind)), expected[kind]) << "kind " << kind;
}

TEST(Rotation, InversesRestoreTheBuffer) {
    struct Case { std::vector<Step> steps; };
    // Each sequence composes to the identity; the last one shows that a horizontal flip and a
    // vertical flip together equal a half turn.
    const Case cases[] = {
        {{Step::RotateRight, Step::RotateRight, Step::RotateRight, Step::RotateRight}},
        {{Step::RotateLeft, Step::RotateRight}},
        {{Step::Rotate180, Step::Rotate180}},
        {{Step::FlipHorizontal, Step::FlipHorizontal}},
        {{Step::FlipVertical, Step::FlipVertical}},
        {{Step::FlipHorizontal, Step::FlipVertical, Step::Rotate180}},
    };
    // Kinds are given as raw integers. 7 x 4 is not square, so each quarter turn leaves a 4 x 7
    // image for the next step, and the sequence must end at 7 x 4 again.
    for (std::int32_t kind : {0, 4, 9, 14})
        for (const auto& c : cases) {
            LoadedImage img = MakeImage(TDataKind(kind), 7, 4);
            const auto original = Bytes(img);
            for (Step s : c.steps) ASSERT_TRUE(ApplyStep(img, s));
            EXPECT_EQ(img.ImageWidth, 7u);
            EXPECT_EQ(img.ImageHeight, 4u);
            EXPECT_EQ(Bytes(img), original) << "kind " << kind << ", first step " << Name(c.steps[0]);
        }
}

// Quarter turns with a spare buffer ping-pong between the two blocks.
TEST(Rotation, SpareBufferIsReused) {
    LoadedImage img = MakeImage(dkU16Rgb, 5, 3);
    const auto original = Bytes(img);
    const std::uint8_t* first = img.Samples.Data();
    SampleBuffer spare;
    // RotujObraz with 1 matches RotateRight in the Reference check below, and with 0 matches
    // RotateLeft in the check on small. After a turn the old block moves into spare and img takes
    // another block, which is what the pointer checks follow.
    ASSERT_TRUE(RotujObraz(img, 1, &spare));
    const std::uint8_t* second = img.Samples.Data();
    EXPECT_EQ(spare.Data(), first);
    EXPECT_EQ(Bytes(img), Reference(original, 5, 3, 6, Step::RotateRight));
    ASSERT_TRUE(RotujObraz(img, 0, &spare));
    EXPECT_EQ(img.Samples.Data(), first);
    EXPECT_EQ(spare.Data(), second);
    EXPECT_EQ(Bytes(img), original);
    // Size still equals the image's own byte count after the blocks are exchanged.
    EXPECT_EQ(img.Samples.Size(), original.size());

    // A spare too small for the image is replaced; a larger one is used.
    LoadedImage big = MakeImage(dkU16, 8, 8);
    // spare now holds the 5 x 3 block of 6-byte elements, 90 bytes, which is less than the 8 x 8 x
    // 2 = 128 bytes needed, so a 128-byte block is used.
    ASSERT_TRUE(RotujObraz(big, 1, &spare));
    EXPECT_EQ(big.Samples.Size(), 128u);
    LoadedImage small = MakeImage(dkU8, 2, 3);
    const auto smallOriginal = Bytes(small);
    // spare now holds a block of at least 128 bytes, more than the 6 needed; Size still reports 6,
    // the image's own size.
    ASSERT_TRUE(RotujObraz(small, 0, &spare));
    EXPECT_EQ(small.Samples.Size(), 6u);
    EXPECT_EQ(Bytes(small), Reference(smallOriginal, 2, 3, 1, Step::RotateLeft));
}

TEST(Rotation, ThreeByTwoTurnedRightStartsWithOldBottomLeft) {
    LoadedImage img = MakeImage(dkU8, 3, 2);
    // Index 3 is row 1, column 0 of the 3-wide image, that is, its bottom-left sample.
    const std::uint8_t bottomLeft = img.Samples.Data()[3];
    ASSERT_TRUE(RotujObraz(img, 1));
    EXPECT_EQ(img.ImageWidth, 2u);
    EXPECT_EQ(img.ImageHeight, 3u);
    EXPECT_EQ(img.Samples.Data()[0], bottomLeft);
}

TEST(Rotation, NothingHeldDoesNothing) {
    LoadedImage none;  // SourceKind 0
    // Every operation reports false on an image that holds nothing, instead of succeeding as a
    // no-op.
    EXPECT_FALSE(RotujObraz(none, 0));
    EXPECT_FALSE(RotujObraz180(none));
    EXPECT_FALSE(FlipHorizontally(none));
    EXPECT_FALSE(FlipVertically(none));

    LoadedImage noKind = MakeImage(dkU8, 4, 4);
    noKind.DataKind = dkI64Special;  // a kind without samples
    EXPECT_FALSE(RotujObraz(noKind, 1));
    // The width stays 4, so a refused turn leaves the image as it was.
    EXPECT_EQ(noKind.ImageWidth, 4u);

    LoadedImage tooSmall = MakeImage(dkU8, 4, 4);
    tooSmall.ImageHeight = 5;  // promises more than the buffer holds
    EXPECT_FALSE(RotujObraz180(tooSmall));
    EXPECT_FALSE(FlipVertically(tooSmall));

    // The in-place helpers take a raw buffer, width, height and element size, and refuse a null
    // buffer.
    EXPECT_FALSE(Rotate180InPlace(nullptr, 3, 3, 1));
    std::uint8_t b[8] = {};
    EXPECT_FALSE(FlipHorizontalInPlace(b, 2, 2, 5));  // unsupported element size
}

// ---- The accumulated orientation ----

TEST(Orientation, UpdateFollowsTheOperations) {
    TOrientation o;
    // -90 followed by 90 cancel out, leaving the default state.
    UpdateOrientation(o, -90, fcNone);
    UpdateOrientation(o, 90, fcNone);
    EXPECT_EQ(o, TOrientation{});

    // A horizontal flip then a vertical flip are recorded as a half turn with no flips.
    UpdateOrientation(o, 0, fcHorizontal);
    UpdateOrientation(o, 0, fcVertical);
    EXPECT_EQ(o, (TOrientation{180, 0, 0}));

    o = {};
    UpdateOrientation(o, 0, fcVertical);
    EXPECT_EQ(o, (TOrientation{0, 0, 1}));
    // With a vertical flip already recorded, adding a horizontal one also collapses to a half
    // turn, so both flips are never set together.
    UpdateOrientation(o, 0, fcHorizontal);
    EXPECT_EQ(o, (TOrientation{180, 0, 0}));

    o = {};
    // A left quarter turn is stored as 270, keeping the angle non-negative.
    UpdateOrientation(o, -90, fcNone);
    EXPECT_EQ(o.RotationAngle, 270);
}

// Whatever sequence the user applies, re-applying the remembered state to the
// original samples (as the load does with "apply to all") gives the same
// samples, and the state stays normalised.
TEST(Orientation, StateReproducesEverySequence) {
    // Tries every sequence of one to four steps: 5 + 25 + 125 + 625 = 780 sequences.
    for (int len = 1; len <= 4; ++len) {
        int total = 1;
        for (int i = 0; i < len; ++i) total *= 5;
        for (int code = 0; code < total; ++code) {
            LoadedImage img = MakeImage(dkU8, 3, 2);
            TOrientation o;
            std::string names;
            // code is read as base-5 digits, lowest first. For example, code 7 with len 2 gives
            // digits 2 then 1, that is, Rotate180 then RotateRight.
            for (int i = 0, c = code; i < len; ++i, c /= 5) {
                const Step s = kAllSteps[c % 5];
                ASSERT_TRUE(ApplyStep(img, s));
                RecordStep(o, s);
                names += std::string(Name(s)) + " ";
            }
            EXPECT_FALSE(o.FlippedHorizontally && o.FlippedVertically) << names;
            EXPECT_TRUE(o.RotationAngle == 0 || o.RotationAngle == 90 || o.RotationAngle == 180 ||
                        o.RotationAngle == 270)
                << names;
            LoadedImage again = MakeImage(dkU8, 3, 2);
            // PlanFor turns the recorded state into steps; applied to fresh samples, they must
            // give the same size and bytes as the real sequence did.
            ASSERT_TRUE(ApplyPlan(again, PlanFor(o)));
            EXPECT_EQ(again.ImageWidth, img.ImageWidth) << names;
            EXPECT_EQ(Bytes(again), Bytes(img)) << names;
        }
    }
}

TEST(Orientation, MenuCommandRecordsOnlyWhatWasDone) {
    LoadedImage img = MakeImage(dkU16, 4, 2);
    TOrientation o;
    // OrientImage both applies the step and records it; RotateLeft is recorded as 270.
    EXPECT_TRUE(OrientImage(img, o, Step::RotateLeft));
    EXPECT_EQ(o, (TOrientation{270, 0, 0}));
    EXPECT_EQ(img.ImageWidth, 2u);
    LoadedImage none;
    // On an empty image the step fails, and o keeps its previous value.
    EXPECT_FALSE(OrientImage(none, o, Step::FlipHorizontal));
    EXPECT_EQ(o, (TOrientation{270, 0, 0}));
}

TEST(Orientation, OnLoad) {
    TOrientationPlan none;
    TOrientationPlan right;
    right.Add(Step::RotateRight);
    TOrientationPlan left;
    left.Add(Step::RotateLeft);
    // A copy of right, so this plan holds RotateRight then FlipHorizontal, the plan expected for
    // the state {90, 1, 0}.
    TOrientationPlan rightThenFlipH = right;
    rightThenFlipH.Add(Step::FlipHorizontal);
    TOrientationPlan flipV;
    flipV.Add(Step::FlipVertical);
    TOrientationPlan half;
    half.Add(Step::Rotate180);

    struct Case {
        const char* what;
        TOrientation remembered;
        bool applyToAll, isSer, applyExif;
        std::uint8_t exif;
        TOrientationPlan plan;
        TOrientation after;
    };
    // Each case gives the remembered state, the apply-to-all, SER and apply-EXIF flags, and the
    // EXIF value, followed by the plan OrientationOnLoad must return and the state it must leave.
    // With apply to all, the state is kept and re-applied except for SER files; otherwise it is
    // reset, and here only EXIF values 6, 8 and 3 produce a turn.
    const Case cases[] = {
        {"apply to all re-applies", {90, 1, 0}, true, false, false, 0, rightThenFlipH, {90, 1, 0}},
        {"apply to all ignores exif", {0, 0, 1}, true, false, true, 6, flipV, {0, 0, 1}},
        {"apply to all skips SER", {90, 1, 0}, true, true, false, 0, none, {}},
        {"not applied resets", {270, 0, 1}, false, false, false, 6, none, {}},
        {"exif 6 turns right", {180, 0, 0}, false, false, true, 6, right, {}},
        {"exif 8 turns left", {0, 1, 0}, false, false, true, 8, left, {}},
        {"exif 3 turns half", {90, 0, 0}, false, false, true, 3, half, {}},
        {"exif 1 does nothing", {90, 0, 0}, false, false, true, 1, none, {}},
    };
    for (const auto& c : cases) {
        TOrientation o = c.remembered;
        EXPECT_EQ(OrientationOnLoad(o, c.applyToAll, c.isSer, c.applyExif, c.exif), c.plan) << c.what;
        EXPECT_EQ(o, c.after) << c.what;
    }
    // The EXIF item is enabled for false and disabled for true.
    EXPECT_TRUE(ExifItemEnabled(false));
    EXPECT_FALSE(ExifItemEnabled(true));
}

// Every EXIF orientation: a picture stored as the value says (row 0 and
// column 0 at the sides the EXIF definition names) comes out upright.
TEST(Orientation, EveryExifValueShowsThePictureUpright) {
    const std::uint32_t W = 3, H = 2;  // upright size
    auto upright = [](std::uint32_t x, std::uint32_t y) { return static_cast<std::uint8_t>(10 * y + x + 1); };
    for (int v = 1; v <= 8; ++v) {
        SCOPED_TRACE(v);
        // Values 5 to 8 store the picture with rows and columns swapped, so the stored frame is H
        // x W, here 2 x 3.
        const bool swapped = v >= 5;
        const std::uint32_t sw = swapped ? H : W, sh = swapped ? W : H;
        LoadedImage img;
        ASSERT_TRUE(img.Samples.Allocate(std::size_t{W} * H));
        img.ImageWidth = sw;
        img.ImageHeight = sh;
        img.DataKind = dkU8;
        img.PixelCount = W * H;
        img.SourceKind = 2;
        for (std::uint32_t r = 0; r < sh; ++r)
            for (std::uint32_t c = 0; c < sw; ++c) {
                std::uint32_t x = c, y = r;  // the upright pixel stored at (r, c)
                switch (v) {
                    case 2: x = W - 1 - c; break;
                    case 3: x = W - 1 - c; y = H - 1 - r; break;
                    case 4: y = H - 1 - r; break;
                    case 5: x = r; y = c; break;
                    // For value 6, stored (r 0, c 0) holds upright (W - 1 - 0, 0) = (2, 0), the
                    // upright top-right pixel.
                    case 6: x = W - 1 - r; y = c; break;
                    case 7: x = W - 1 - r; y = H - 1 - c; break;
                    case 8: x = r; y = H - 1 - c; break;
                    default: break;
                }
                img.Samples.Data()[r * sw + c] = upright(x, y);
            }
        // Whatever the value, the plan must restore the upright 3 x 2 size and every pixel.
        ASSERT_TRUE(ApplyPlan(img, ExifOrientationPlan(static_cast<std::uint8_t>(v))));
        ASSERT_EQ(img.ImageWidth, W);
        ASSERT_EQ(img.ImageHeight, H);
        for (std::uint32_t y = 0; y < H; ++y)
            for (std::uint32_t x = 0; x < W; ++x) EXPECT_EQ(img.Samples.Data()[y * W + x], upright(x, y)) << x << "," << y;
    }
    // Values outside 1 to 8 give an empty plan.
    EXPECT_EQ(ExifOrientationPlan(0).Count, 0);
    EXPECT_EQ(ExifOrientationPlan(9).Count, 0);
}

// The EXIF item switched while a picture is shown, after any turns of the
// user's: the samples end as a new load would show them, for every value.
TEST(Orientation, ExifSwitchGivesWhatALoadShows) {
    for (int v = 1; v <= 8; ++v) {
        const auto exif = static_cast<std::uint8_t>(v);
        for (const bool applyExif : {true, false}) {
            // Code 0 means no turn, codes 1 to 5 a single step, and codes 6 to 30 two steps read
            // as the base-5 digits of code - 6.
            for (int code = 0; code < 1 + 5 + 25; ++code) {  // no turn, one, two
                const int len = code == 0 ? 0 : code <= 5 ? 1 : 2;
                LoadedImage shown = MakeImage(dkU8, 3, 2);  // as the file stores it
                // With applyExif false the switch turns EXIF off, so the picture starts as a load
                // with EXIF applied; with true, it starts as the file stores it.
                if (!applyExif) {
                    ASSERT_TRUE(ApplyPlan(shown, ExifOrientationPlan(exif)));  // loaded upright
                }
                TOrientation manual;
                std::string names = "exif " + std::to_string(v) + (applyExif ? " on:" : " off:");
                for (int i = 0, c = code <= 5 ? code - 1 : code - 6; i < len; ++i, c /= 5) {
                    ASSERT_TRUE(OrientImage(shown, manual, kAllSteps[c % 5]));
                    names += std::string(" ") + Name(kAllSteps[c % 5]);
                }
                // The switch plan must also undo the user's turns, because the reference load
                // below has none of them.
                ASSERT_TRUE(ApplyPlan(shown, ExifSwitchPlan(manual, exif, applyExif)));
                LoadedImage loaded = MakeImage(dkU8, 3, 2);
                if (applyExif) {
                    ASSERT_TRUE(ApplyPlan(loaded, ExifOrientationPlan(exif)));
                }
                EXPECT_EQ(shown.ImageWidth, loaded.ImageWidth) << names;
                EXPECT_EQ(Bytes(shown), Bytes(loaded)) << names;
            }
        }
    }
}
