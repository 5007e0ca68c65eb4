// The inspection aids' arithmetic: navigator scrolling and frame, magnifier
// rectangles and read-out, mosaic tiles, and the coordinates file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "core/text/TextIds.h"
#include "core/view/CoordinatesFile.h"
#include "core/view/Inspection.h"
#include "support/TempDir.h"

using namespace nebulka;

namespace {

/// An image of the kind with the given raw samples (one pixel per row of three, or w x h).
template <class T>
LoadedImage ImageOf(TDataKind kind, std::uint32_t width, std::uint32_t height, std::vector<T> samples) {
    // Builds the image by hand, with the pixel count as width times height in 64 bits and the
    // sample buffer holding exactly the given samples. That can be fewer samples than the count
    // claims, which lets a test check reads past the end of the buffer.
    LoadedImage image;
    image.DataKind = kind;
    image.ImageWidth = width;
    image.ImageHeight = height;
    image.PixelCount = std::int64_t(width) * height;
    EXPECT_TRUE(image.Samples.Allocate(samples.size() * sizeof(T)));
    std::memcpy(image.Samples.Data(), samples.data(), samples.size() * sizeof(T));
    return image;
}

// Each pixel's value encodes where it came from: y from bit 12 up, x in the low bits. A fixed high
// bit is set so that no pixel is 0, which keeps a copied pixel distinct from the black (0) the
// compositors fill in.
DisplayBitmap Numbered(std::uint32_t w, std::uint32_t h) {
    DisplayBitmap b;
    EXPECT_TRUE(b.Resize(w, h));
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) b.Pixels()[std::size_t(y) * w + x] = (y << 12) | x | 0x800000u;
    return b;
}

}  // namespace

// ---- navigator

TEST(Navigator, LargeFrameAt100PercentScrollsSoThePressedPointIsCentred) {
    // 330 x 200 box, 6000 x 4000 canvas: s = 20, thumbnail 300 x 200 from x = 15.
    const NavigatorGeometry g{6000, 4000, 330, 200, 800, 600};
    // Pressing the thumbnail's top-left corner at (15, 0) scrolls to the canvas origin.
    EXPECT_EQ(NavigatorScrollFor(g, 15, 0), (TPoint{0, 0}));
    // The press is clamped to the thumbnail before scaling, so a point in the left margin gives
    // the same result as its edge.
    EXPECT_EQ(NavigatorScrollFor(g, 0, 0), (TPoint{0, 0})) << "left of the thumbnail counts as its left edge";
    // The thumbnail's centre: the image centre in the middle of the 800 x 600 view.
    const TPoint centre = NavigatorScrollFor(g, 165, 100);
    // Thumbnail point (165, 100) is (150, 100) inside the thumbnail; times 20 that is canvas point
    // (3000, 2000). Half the view (400, 300) is subtracted, so the scroll is (2600, 1700).
    EXPECT_EQ(centre.X + 400, 3000);
    EXPECT_EQ(centre.Y + 300, 2000);
    // Far right: the scroll box limits it, the position is past the end.
    EXPECT_GE(NavigatorScrollFor(g, 400, 300).X, 6000 - 800);
    // The frame at that centre position: the 40 x 30 visible part around the thumbnail's centre.
    EXPECT_EQ(NavigatorFrame(g, 300, 200, centre.X, centre.Y), (TRect{145, 85, 185, 115}));
    // At scroll (0, 0) the 800 x 600 view divided by 20 gives a 40 x 30 frame, shifted right by
    // the 15-pixel margin: {15, 0, 55, 30}.
    EXPECT_EQ(NavigatorFrame(g, 300, 200, 0, 0), (TRect{15, 0, 55, 30}));
}

// When the canvas or the box has no size there is no scale. The scroll falls back to (0, 0), and a
// box of zero width yields an empty frame, whatever point is pressed.
TEST(Navigator, DegenerateSizesGivePositionZero) {
    EXPECT_EQ(NavigatorScrollFor({0, 0, 330, 200, 800, 600}, 100, 100), (TPoint{0, 0}));
    EXPECT_EQ(NavigatorScrollFor({6000, 4000, 0, 0, 800, 600}, 100, 100), (TPoint{0, 0}));
    EXPECT_TRUE(NavigatorFrame({6000, 4000, 0, 200, 800, 600}, 300, 200, 10, 10).Empty());
}

// ---- magnifier

TEST(Magnifier, RectanglesAtFullAndHalfZoomAndInSuperpixelView) {
    // Each case fixes the view scale and the superpixel flag. The expected frame side and the
    // magnifier's left edge are worked out in the table so the arithmetic stays visible.
    struct Case {
        const char* name;
        double scale;
        bool superpixel;
        int frame;          // side of SelectionRect on the view
        int displayLeft;    // MagnifierRect.left for a frame starting at view x = 1000 - frame / 2
    };
    // At 100 % the frame is 164 view pixels wide, centred on x = 1000, so it starts at 918; the
    // display rectangle starts one further, at 919. At 50 % a frame of 82 covers the same 164
    // display pixels, and its left edge 959 divided by 0.5 gives 1918, then + 1. Superpixel view
    // halves the scale once more, so superpixel 100 % matches plain 50 %.
    const Case cases[] = {
        {"100 %", 1.0, false, 164, 1000 - 82 + 1},
        {"50 %", 0.5, false, 82, int((1000 - 41) / 0.5) + 1},
        {"superpixel 100 %", 1.0, true, 82, int((1000 - 41) / 0.5) + 1},
        {"superpixel 50 %", 0.5, true, 42, int((1000 - 21) / 0.25) + 1},
    };
    for (const Case& c : cases) {
        MagnifierGeometry g;
        g.BoxWidth = g.BoxHeight = 330;
        g.ViewScale = c.scale;
        g.Superpixel = c.superpixel;
        // In superpixel view the shown picture is 3000 x 2000, half of the 6000 x 4000 normal
        // view.
        g.ShownWidth = c.superpixel ? 3000 : 6000;
        g.ShownHeight = c.superpixel ? 2000 : 4000;
        // The point (1000, 700) is far enough from every edge that no clamping happens.
        const MagnifierRects r = MoveMagnifier(g, 1000, 700);
        EXPECT_EQ(r.Selection.Width(), c.frame) << c.name;
        EXPECT_EQ(r.Selection.Height(), c.frame) << c.name;
        EXPECT_EQ(r.Selection.Left, 1000 - c.frame / 2) << c.name;
        // Always 164 x 164 display pixels, drawn into the box's 328 x 328 inner area.
        EXPECT_EQ(r.Magnifier.Left, c.displayLeft) << c.name;
        EXPECT_EQ(r.Magnifier.Width(), 164) << c.name;
        EXPECT_EQ(r.Magnifier.Height(), 164) << c.name;
    }
}

TEST(Magnifier, FrameStaysInsideThePictureOnTheView) {
    // The fields in order are a 330 x 330 box, scale 1, no superpixel view and a 1000 x 500
    // picture on the view.
    MagnifierGeometry g{330, 330, 1.0, false, 1000, 500};
    // Near the top-left corner the centred frame would start at negative coordinates, so it is
    // pushed to start at 0.
    EXPECT_EQ(MoveMagnifier(g, 3, 4).Selection, (TRect{0, 0, 164, 164}));
    // Near the far corner the frame is pushed back to end at the picture's edge: 1000 - 164 = 836
    // and 500 - 164 = 336.
    EXPECT_EQ(MoveMagnifier(g, 999, 499).Selection, (TRect{836, 336, 1000, 500}));
    // A picture smaller than the frame: the frame starts at its corner.
    g.ShownWidth = g.ShownHeight = 100;
    EXPECT_EQ(MoveMagnifier(g, 50, 50).Selection, (TRect{0, 0, 100, 100}));
    // The display rectangle keeps its full 164 x 164 size even though the picture is only 100 x
    // 100. CopyPart fills the part outside the picture with black.
    EXPECT_EQ(MoveMagnifier(g, 50, 50).Magnifier, (TRect{1, 1, 165, 165}));
    // No scale: the rectangles stay.
    g.ViewScale = 0;
    // With a zero scale, MoveMagnifier returns the rectangles passed in unchanged, so the
    // magnifier keeps showing its last position.
    const MagnifierRects before = MoveMagnifier({330, 330, 1.0, false, 1000, 500}, 500, 200);
    EXPECT_EQ(MoveMagnifier(g, 10, 10, before).Magnifier, before.Magnifier);
}

// Box pixels start at 1 and each display pixel is 2 box pixels wide, so x = Left + (bx - 1) / 2.
// For example, bx = 26 gives 100 + 12.5 = 112.5, and by = 15 gives 50 + 7 = 57.
TEST(Magnifier, BoxPointMapsToTheDisplayPixelDrawnThere) {
    const TRect m{100, 50, 264, 214};
    float x, y;
    // Box pixels 1 and 2 show display column 100, 3 and 4 column 101.
    for (auto [bx, column] : {std::pair{1, 100}, {2, 100}, {3, 101}, {4, 101}, {328, 263}}) {
        MagnifierImagePoint(m, bx, 1, x, y);
        EXPECT_EQ(int(std::floor(x)), column) << bx;
        EXPECT_EQ(int(std::floor(y)), 50);
    }
    MagnifierImagePoint(m, 26, 15, x, y);
    EXPECT_FLOAT_EQ(x, 112.5f);
    EXPECT_FLOAT_EQ(y, 57.0f);
}

// Pixel (1, 0) of a 2 x 1 image is sample 1 for a mono kind and samples 3 to 5 for an RGB kind.
// Colour text puts a space after each newline.
TEST(Magnifier, ReadoutTextForEveryDataKind) {
    struct Case {
        const char* name;
        LoadedImage image;
        std::string text;  // of pixel (1, 0)
    };
    std::vector<Case> cases;
    cases.push_back({"8-bit shifted / SER", ImageOf<std::uint8_t>(dkU8FitsShifted, 2, 1, {0, 200}), "200"});
    // Unsigned 8-bit samples above 127 are shown as they are, with no sign applied.
    cases.push_back({"8-bit BZERO 0 above 127", ImageOf<std::uint8_t>(dkU8, 2, 1, {0, 200}), "200"});
    cases.push_back({"8-bit RGB", ImageOf<std::uint8_t>(dkU8Rgb, 2, 1, {0, 0, 0, 1, 2, 255}), "R = 1\n G = 2\n B = 255"});
    cases.push_back({"raw preview", ImageOf<std::uint8_t>(dkRawPreview8, 2, 1, {0, 0, 0, 9, 8, 7}), "R = 9\n G = 8\n B = 7"});
    cases.push_back({"16-bit BZERO 32768", ImageOf<std::uint16_t>(dkU16Shifted, 2, 1, {0, 65535}), "65535"});
    // FITS 16 bit with BZERO 0 is signed; the loader keeps it with 32768 added.
    cases.push_back({"16-bit BZERO 0", ImageOf<std::uint16_t>(dkU16, 2, 1, {0, 32768 - 5}), "-5"});
    cases.push_back({"16-bit RGB shifted", ImageOf<std::uint16_t>(dkU16RgbShifted, 2, 1, {0, 0, 0, 1, 60000, 3}),
                     "R = 1\n G = 60000\n B = 3"});
    // These samples are stored with 32768 added, so 32769, 32768 and 0 read back as 1, 0 and
    // -32768.
    cases.push_back({"16-bit RGB BZERO 0", ImageOf<std::uint16_t>(dkU16Rgb, 2, 1, {0, 0, 0, 32769, 32768, 0}),
                     "R = 1\n G = 0\n B = -32768"});
    cases.push_back({"raw developed", ImageOf<std::uint16_t>(dkRawRgb16, 2, 1, {0, 0, 0, 4000, 5, 65535}),
                     "R = 4000\n G = 5\n B = 65535"});
    cases.push_back({"32-bit shifted", ImageOf<std::uint32_t>(dkU32Shifted, 2, 1, {0, 4000000000u}), "4000000000"});
    // The BZERO 0 32-bit kind is held as signed samples and read as such.
    cases.push_back({"32-bit BZERO 0", ImageOf<std::int32_t>(dkU32, 2, 1, {0, -7}), "-7"});
    cases.push_back({"32-bit RGB", ImageOf<std::uint32_t>(dkU32RgbShifted, 2, 1, {0, 0, 0, 1, 2, 4294967295u}),
                     "R = 1\n G = 2\n B = 4294967295"});
    // Mono floats and doubles show ten decimals and a NaN shows as "NaN". RGB floats show six
    // decimals.
    cases.push_back({"float", ImageOf<float>(dkF32, 2, 1, {0, 12.25f}), "12.2500000000"});
    cases.push_back({"float blank", ImageOf<float>(dkF32, 2, 1, {0, std::nanf("")}), "NaN"});
    cases.push_back({"float RGB", ImageOf<float>(dkF32Rgb, 2, 1, {0, 0, 0, 1.5f, 0.125f, 3e9f}),
                     "R = 1.500000\n G = 0.125000\n B = 3000000000.000000"});
    cases.push_back({"64-bit", ImageOf<std::int64_t>(dkI64, 2, 1, {0, -9000000000LL}), "-9000000000"});
    cases.push_back({"double", ImageOf<double>(dkF64, 2, 1, {0, -0.5}), "-0.5000000000"});
    // An unknown kind still returns true but shows only question marks.
    cases.push_back({"unknown", ImageOf<std::uint8_t>(dkUnknown, 2, 1, {0, 0}), "???"});
    for (const Case& c : cases) {
        std::string text;
        EXPECT_TRUE(SampleReadout(c.image, 1, 0, text)) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

// Each rejected point (negative, past the width or height, or far beyond the 64-bit range of the
// image) returns false and clears the text left from before.
TEST(Magnifier, NoReadoutOutsideTheImageOrBeyondTheSamples) {
    const LoadedImage image = ImageOf<std::uint16_t>(dkU16Shifted, 3, 2, {1, 2, 3, 4, 5, 6});
    std::string text = "old";
    for (auto [x, y] : {std::pair<std::int64_t, std::int64_t>{-1, 0}, {3, 0}, {0, 2}, {0, -1}, {1LL << 40, 0}}) {
        EXPECT_FALSE(SampleReadout(image, x, y, text)) << x << "," << y;
        EXPECT_TRUE(text.empty());
    }
    // Point (2, 1) is sample 1 x 3 + 2 = 5, the last one, which holds 6.
    EXPECT_TRUE(SampleReadout(image, 2, 1, text));
    EXPECT_EQ(text, "6");
    // Samples shorter than the size claims: nothing is read past them.
    LoadedImage short_ = ImageOf<std::uint16_t>(dkU16Shifted, 3, 2, {1, 2, 3});
    // Index 5 lies past the three samples actually held, so the read is refused even though the
    // point is inside the claimed 3 x 2 size.
    EXPECT_FALSE(SampleReadout(short_, 2, 1, text));
    EXPECT_FALSE(SampleReadout(LoadedImage{}, 0, 0, text));
}

// ---- mosaic

TEST(Mosaic, TilesOfALargeFrameAreCutFromTheCornersAndTheCentre) {
    // The 330 x 330 box is split into a 3 x 3 grid of 110-pixel cells. Five tiles come back in the
    // order top-left, top-right, centre, bottom-left, bottom-right.
    const auto tiles = MosaicTiles(330, 330, 6000, 4000);
    const TRect destinations[5] = {{0, 0, 110, 110}, {220, 0, 330, 110}, {110, 110, 220, 220},
                                   {0, 220, 110, 330}, {220, 220, 330, 330}};
    // The centre source starts at ((6000 - 110) / 2, (4000 - 110) / 2) = (2945, 1945). Each corner
    // source touches the matching corners of the picture.
    const TRect sources[5] = {{0, 0, 110, 110}, {5890, 0, 6000, 110}, {2945, 1945, 3055, 2055},
                              {0, 3890, 110, 4000}, {5890, 3890, 6000, 4000}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(tiles[std::size_t(k)].Destination, destinations[k]) << k;
        EXPECT_EQ(tiles[std::size_t(k)].Source, sources[k]) << k;
    }
}

// When the picture is smaller than a cell, each tile's source is the whole picture. It is placed
// against the cell's matching corner, or centred for the middle tile.
TEST(Mosaic, PictureSmallerThanATileGivesWhatItHoldsAndTheRestStaysBlack) {
    // 330 x 330 box (tiles of 110), 40 x 30 picture.
    const auto tiles = MosaicTiles(330, 330, 40, 30);
    EXPECT_EQ(tiles[0].Source, (TRect{0, 0, 40, 30}));
    EXPECT_EQ(tiles[0].Destination, (TRect{0, 0, 40, 30}));
    EXPECT_EQ(tiles[1].Source, (TRect{0, 0, 40, 30}));
    EXPECT_EQ(tiles[1].Destination, (TRect{290, 0, 330, 30}));
    EXPECT_EQ(tiles[2].Source, (TRect{0, 0, 40, 30}));
    // The centre cell starts at 110; (110 - 40) / 2 = 35 and (110 - 30) / 2 = 40 centre the 40 x
    // 30 picture in it.
    EXPECT_EQ(tiles[2].Destination, (TRect{110 + 35, 110 + 40, 110 + 75, 110 + 70}));
    EXPECT_EQ(tiles[4].Destination, (TRect{290, 300, 330, 330}));

    const DisplayBitmap picture = Numbered(40, 30);
    DisplayBitmap mosaic;
    ASSERT_TRUE(ComposeMosaic(picture, 330, 330, mosaic));
    ASSERT_EQ(mosaic.Width(), 330u);
    EXPECT_EQ(mosaic.At(0, 0), picture.At(0, 0));
    EXPECT_EQ(mosaic.At(39, 29), picture.At(39, 29));
    EXPECT_EQ(mosaic.At(40, 0), 0u) << "beside the small picture: black";
    // The box's last pixel belongs to the bottom-right tile, which is aligned to the box corner,
    // so it shows the picture's last pixel.
    EXPECT_EQ(mosaic.At(329, 329), picture.At(39, 29));
    EXPECT_EQ(mosaic.At(145, 150), picture.At(0, 0));
    // The top-middle cell holds no tile, so it stays black.
    EXPECT_EQ(mosaic.At(165, 20), 0u) << "edge cells stay black";
    // A box of zero width is refused.
    EXPECT_FALSE(ComposeMosaic(picture, 0, 330, mosaic));
}

TEST(Mosaic, ComposedTilesCopyThePixelsOneToOne) {
    const DisplayBitmap picture = Numbered(600, 400);
    DisplayBitmap mosaic;
    ASSERT_TRUE(ComposeMosaic(picture, 330, 330, mosaic));
    // A 600 x 400 picture is larger than a cell, so every tile is a full 110 x 110. The four
    // corners of each tile show that pixels are copied one to one, with no scaling.
    for (const MosaicTile& t : MosaicTiles(330, 330, 600, 400))
        for (int dy : {0, t.Source.Height() - 1})
            for (int dx : {0, t.Source.Width() - 1})
                EXPECT_EQ(mosaic.At(std::uint32_t(t.Destination.Left + dx), std::uint32_t(t.Destination.Top + dy)),
                          picture.At(std::uint32_t(t.Source.Left + dx), std::uint32_t(t.Source.Top + dy)));
}

TEST(Magnifier, CopyPartIsBlackOutsideThePicture) {
    const DisplayBitmap picture = Numbered(10, 10);
    DisplayBitmap part;
    // The part is the size of the rectangle, 10 x 10, even though only its top-left 5 x 4 lies
    // inside the picture.
    ASSERT_TRUE(CopyPart(picture, {5, 6, 15, 16}, part));
    EXPECT_EQ(part.Width(), 10u);
    EXPECT_EQ(part.At(0, 0), picture.At(5, 6));
    EXPECT_EQ(part.At(4, 3), picture.At(9, 9));
    // Columns from 5 and rows from 4 fall past the picture's 10 x 10 and come out black.
    EXPECT_EQ(part.At(5, 0), 0u);
    EXPECT_EQ(part.At(0, 4), 0u);
    // A rectangle starting at (-3, -3) has three black rows and columns before picture pixel (0,
    // 0).
    ASSERT_TRUE(CopyPart(picture, {-3, -3, 2, 2}, part));
    EXPECT_EQ(part.At(0, 0), 0u);
    EXPECT_EQ(part.At(3, 3), picture.At(0, 0));
}

// ---- coordinates file

TEST(Coordinates, LineFormatAndPath) {
    // Each line is the file name, a tab, x, a tab, y and a newline. Spaces in the name are kept,
    // and whole numbers still get one decimal.
    EXPECT_EQ(CoordinatesLine("m31.fits", 12.5f, 7.0f), "m31.fits\t12.5\t7.0\n");
    EXPECT_EQ(CoordinatesLine("a b.fit", 0.0f, 4095.5f), "a b.fit\t0.0\t4095.5\n");
    // The file name gets ".txt" and is appended straight to the folder, so the folder needs its
    // trailing slash.
    EXPECT_EQ(CoordinatesFilePath("/data/night/", "coordinates"), "/data/night/coordinates.txt");
    // Each failure result maps to its own message id.
    EXPECT_EQ(CoordinatesErrorText(CoordinatesResult::CannotCreate), txCannotCreateFile);
    EXPECT_EQ(CoordinatesErrorText(CoordinatesResult::CannotOpen), txCannotOpenCurrentFile);
    EXPECT_EQ(CoordinatesErrorText(CoordinatesResult::CannotWrite), txCannotWriteToFile);
}

TEST(Coordinates, LinesAreAppendedAndFailuresTellWhy) {
    test::TempDir dir;
    const std::string path = dir.Path() + "souradnice.txt";
    // The first call creates the file; the second appends after the earlier line instead of
    // replacing it.
    EXPECT_EQ(AppendCoordinatesLine(path, "a.fits\t1.0\t2.0\n"), CoordinatesResult::Saved);
    EXPECT_EQ(AppendCoordinatesLine(path, "b.fits\t3.5\t4.0\n"), CoordinatesResult::Saved);
    EXPECT_EQ(test::ReadWholeFile(path), "a.fits\t1.0\t2.0\nb.fits\t3.5\t4.0\n");
    // A file in a missing folder cannot be created.
    EXPECT_EQ(AppendCoordinatesLine(dir.Path() + "missing/c.txt", "x\n"), CoordinatesResult::CannotCreate);
    dir.MakeFolder("folder.txt");
    // A folder that has the file's name exists but cannot be opened for appending.
    EXPECT_EQ(AppendCoordinatesLine(dir.Path() + "folder.txt", "x\n"), CoordinatesResult::CannotOpen);
}

TEST(Coordinates, LineThatDoesNotFitIsTakenBackAndTheEarlierLinesStay) {
    test::TempDir dir;
    const std::string path = dir.Path() + "coordinates.txt";
    const std::string first = "a.fits\t1.0\t2.0\n";
    ASSERT_EQ(AppendCoordinatesLine(path, first), CoordinatesResult::Saved);
    // A child process whose files may not grow past 5 more bytes: the disk is "full".
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Without this, exceeding the limit would kill the child with SIGXFSZ; ignored, the write
        // fails with an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        // The file may grow by only 5 more bytes, fewer than the second line needs.
        const rlimit limit{rlim_t(first.size() + 5), rlim_t(first.size() + 5)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The exit code carries the result back, with 0 meaning the short write was reported as
        // CannotWrite.
        const CoordinatesResult r = AppendCoordinatesLine(path, "second-file.fits\t10.0\t20.0\n");
        ::_exit(r == CoordinatesResult::CannotWrite ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the short write is reported";
    // Only the first line remains: the partly written second line was cut away again.
    EXPECT_EQ(test::ReadWholeFile(path), first);
}
