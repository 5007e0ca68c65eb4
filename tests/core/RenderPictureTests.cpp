// Pictures written by the core (PNG, JPEG) read back, and the navigator picture.
#include <gtest/gtest.h>

#include <png.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/processing/Recompute.h"
#include "core/view/Navigator.h"
#include "core/view/PictureWriter.h"
#include "support/TempDir.h"

using namespace nebulka;

namespace {

// Each pixel packs x * 255 / w into the low byte, y * 255 / h into the next, and (x + y) * 127 /
// (w + h) into the third. The top byte is zero, so each channel varies smoothly and stays below
// 256.
std::vector<std::uint32_t> Gradient(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint32_t> px(std::size_t(w) * h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            px[y * w + x] = (x * 255 / w) | ((y * 255 / h) << 8) | (((x + y) * 127 / (w + h)) << 16);
    return px;
}

TEST(RenderPicture, PngAndJpegReadBack) {
    test::TempDir dir;
    const std::uint32_t w = 33, h = 20;
    const auto px = Gradient(w, h);
    // The view is pixel data, width, height, and a row stride of four bytes per pixel.
    const PictureView view{reinterpret_cast<const std::uint8_t*>(px.data()), w, h, std::size_t(w) * 4};

    const std::string png = dir.Path() + "a.png";
    ASSERT_TRUE(WritePictureFile(png, view));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, png.c_str()));
    EXPECT_EQ(image.width, w);
    EXPECT_EQ(image.height, h);
    // BGRA reads the bytes back in the order they are stored in each 0x00RRGGBB word on a
    // little-endian host, so the words can be compared directly.
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> back(std::size_t(w) * h);
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
    // PNG is lossless, so every pixel must come back exactly.
    for (std::size_t i = 0; i < back.size(); ++i) ASSERT_EQ(back[i] & 0x00FFFFFFu, px[i]) << i;

    // The extension is uppercase here, and the writer still recognises it as JPEG.
    const std::string jpg = dir.Path() + "a.JPG";
    ASSERT_TRUE(WritePictureFile(jpg, view, 95));
    const std::string bytes = test::ReadWholeFile(jpg);
    tjhandle d = tjInitDecompress();
    int jw = 0, jh = 0, sub = 0, space = 0;
    ASSERT_EQ(tjDecompressHeader3(d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &jw, &jh, &sub,
                                  &space), 0);
    EXPECT_EQ(jw, int(w));
    EXPECT_EQ(jh, int(h));
    std::vector<std::uint32_t> dec(std::size_t(w) * h);
    ASSERT_EQ(tjDecompress2(d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                            reinterpret_cast<unsigned char*>(dec.data()), jw, 0, jh, TJPF_BGRX, 0), 0);
    tjDestroy(d);
    for (std::size_t i = 0; i < dec.size(); ++i)
        for (int c = 0; c < 3; ++c) {
            const int a = int((dec[i] >> (8 * c)) & 0xFF), b = int((px[i] >> (8 * c)) & 0xFF);
            // JPEG is lossy, so each channel may differ by up to 12 levels at quality 95.
            ASSERT_LE(std::abs(a - b), 12) << i << " channel " << c;
        }

    // An unsupported extension and a path through a missing directory both make the write fail.
    EXPECT_FALSE(WritePictureFile(dir.Path() + "a.bmp", view));
    EXPECT_FALSE(WritePictureFile(dir.Path() + "missing/a.png", view));
}

TEST(RenderPicture, NavigatorPicture) {
    AveragingPool pool("prumeruj", "PrumerovaniDokonceno", 3);
    DisplayBitmap src, nav;
    // 1000 x 500 into a 200 x 200 box: f = 5, picture 200 x 100 of 5 x 5 averages.
    ASSERT_TRUE(src.Resize(1000, 500));
    for (std::uint32_t y = 0; y < 500; ++y)
        for (std::uint32_t x = 0; x < 1000; ++x) src.Pixels()[y * 1000 + x] = (x / 5 % 2) ? 0x00C8C8C8u : 0x00646464u;
    ASSERT_TRUE(BuildNavigatorPicture(pool, src, 200, 200, nav));
    EXPECT_EQ(nav.Width(), 200u);
    EXPECT_EQ(nav.Height(), 100u);
    EXPECT_EQ(nav.At(0, 0), 0x00646464u);
    EXPECT_EQ(nav.At(1, 50), 0x00C8C8C8u);
    // A source smaller than the box: n = 1 and the picture is larger than the source.
    ASSERT_TRUE(src.Resize(50, 40));
    // The left 25 columns are one colour and the right 25 another, so the corners of the enlarged
    // picture show each colour unmixed.
    for (std::uint32_t i = 0; i < 50 * 40; ++i) src.Pixels()[i] = i % 50 < 25 ? 0x00102030u : 0x00A0B0C0u;
    ASSERT_TRUE(BuildNavigatorPicture(pool, src, 200, 200, nav));
    EXPECT_EQ(nav.Width(), 200u);
    EXPECT_EQ(nav.Height(), 160u);
    EXPECT_EQ(nav.At(0, 159), 0x00102030u);
    EXPECT_EQ(nav.At(199, 0), 0x00A0B0C0u);
    // Nothing to show: the navigator is cleared.
    DisplayBitmap empty;
    // An empty source makes the build fail and leaves the navigator empty.
    EXPECT_FALSE(BuildNavigatorPicture(pool, empty, 200, 200, nav));
    EXPECT_TRUE(nav.Empty());
}

}  // namespace

#include "RecomputeTestSupport.h"
#include "core/image/Synth.h"
#include "core/view/ImageDocument.h"

namespace {

TEST(ImageDocument, GivenLimitsAndReductionToAWidth) {
    // 300 x 200 16-bit image: left half 1000, right half 3000; limits 1000..3000.
    std::vector<std::uint16_t> s(300 * 200);
    // The two halves are 150 x 200 = 30000 pixels each. That count is what the display histogram
    // must show in bins 0 and 255 once the limits map 1000 to black and 3000 to white.
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = (i % 300) < 150 ? 1000 : 3000;
    RecomputePool recompute("spust", "PrepocetDokoncen", 2);
    AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", 2);
    ImageDocument doc(recompute, averaging);
    doc.Adopt(test::MakeImage(dkU16, 300, 200, s));
    // DontRemember leaves the limits to be set by hand; the upper limit is set before the lower
    // one.
    ASSERT_TRUE(doc.StretchAfterLoad(StretchMode::DontRemember));
    doc.SetUpperLimit(3000);
    doc.SetLowerLimit(1000);
    DisplaySettings settings;
    ASSERT_TRUE(doc.Recompute(settings));
    DisplayBitmap out;
    ReduceTimings t;
    // 300 / 70 gives an averaging step of 4 (75 x 50). Lanczos then scales to 70 wide, and the
    // height rounds from 46.7 to 47.
    ASSERT_TRUE(doc.ReduceToWidth(70, out, &t));  // average by 4 to 75 x 50, then Lanczos to 70 x 47
    EXPECT_EQ(out.Width(), 70u);
    EXPECT_EQ(out.Height(), 47u);
    EXPECT_EQ(out.At(0, 0), 0x00000000u);
    EXPECT_EQ(out.At(69, 46), 0x00FFFFFFu);
    EXPECT_EQ(doc.Histograms().Display[0][0], 30000u);
    EXPECT_EQ(doc.Histograms().Display[0][255], 30000u);
    // Inverted, automatic: still a two-tone picture, now dark on the right.
    settings.Inverted = true;
    // After an automatic stretch with inversion, the left half, which holds the lower samples,
    // must come out brighter than the right half.
    ASSERT_TRUE(doc.AutoStretch(StretchMode::Automatic));
    ASSERT_TRUE(doc.Recompute(settings));
    const DisplayBitmap& shown = doc.Shown();
    EXPECT_EQ(shown.Width(), 300u);
    EXPECT_GT(shown.At(0, 0) & 0xFF, shown.At(299, 0) & 0xFF);
}

// Decodes a JPEG's header and its pixels as grey bytes.
struct DecodedJpeg {
    // Subsampling and Colourspace stay -1 unless the header is read.
    int Width = 0, Height = 0, Subsampling = -1, Colourspace = -1;
    std::vector<std::uint8_t> Grey;
};
// If the header cannot be read, Width and Height stay 0 and Grey stays empty. If decoding fails,
// Grey is cleared. The decompressor handle is destroyed in every case.
DecodedJpeg DecodeJpeg(const std::vector<std::uint8_t>& jpeg) {
    DecodedJpeg d;
    tjhandle h = tjInitDecompress();
    if (tjDecompressHeader3(h, jpeg.data(), jpeg.size(), &d.Width, &d.Height, &d.Subsampling, &d.Colourspace) == 0) {
        d.Grey.resize(std::size_t(d.Width) * std::size_t(d.Height));
        if (tjDecompress2(h, jpeg.data(), jpeg.size(), d.Grey.data(), d.Width, 0, d.Height, TJPF_GRAY, 0) != 0)
            d.Grey.clear();
    }
    tjDestroy(h);
    return d;
}

// A grey picture held in one byte a pixel is written to the very same JPEG
// and PNG files as in four bytes a pixel.
TEST(RenderPicture, OneBytePicturesWriteTheSameFiles) {
    test::TempDir dir;
    // The sizes include a large odd-sized frame and a single-column one.
    for (const auto& [w, h] : {std::pair{33u, 20u}, std::pair{640u, 427u}, std::pair{1u, 9u}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const std::size_t stride = w + 5;  // padded rows
        std::vector<std::uint8_t> plane(stride * h, 0);
        std::vector<std::uint32_t> wide(std::size_t(w) * h);
        // A linear congruential step gives reproducible pseudo-random bits per size.
        std::uint32_t s = w * 7 + h;
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                s = s * 1664525u + 1013904223u;
                // When the top byte of s is below 16 (about one pixel in sixteen), v takes noisy
                // bits from s. Otherwise it is the gradient x * 200 / w + y % 50, which peaks at
                // 248 and fits in a byte.
                const std::uint8_t v = std::uint8_t((s >> 24) < 16 ? s >> 16 : (x * 200 / w + y % 50));
                plane[y * stride + x] = v;
                wide[std::size_t(y) * w + x] = v * 0x010101u | (s & 0xFF000000u);  // the fourth byte is not shown
            }
        // The last constructor argument marks the view grey. The plane's rows are 5 bytes longer
        // than the picture, so the writer must honour the stride.
        PictureView one{plane.data(), w, h, stride, true};
        one.OneByte = true;
        const PictureView four{reinterpret_cast<const std::uint8_t*>(wide.data()), w, h, std::size_t(w) * 4, true};
        for (const char* name : {"a.jpg", "a.png"})
            for (int quality : {92, 40}) {
                ASSERT_TRUE(WritePictureFile(dir.Path() + "one_" + name, one, quality));
                ASSERT_TRUE(WritePictureFile(dir.Path() + "four_" + name, four, quality));
                // The files written from the one-byte view and from the four-byte view must be
                // byte-for-byte identical.
                EXPECT_EQ(test::ReadWholeFile(dir.Path() + "one_" + name), test::ReadWholeFile(dir.Path() + "four_" + name))
                    << name << " at quality " << quality;
            }
    }
    // One byte a pixel is for grey pictures only.
    std::uint8_t byte = 7;
    // The view is marked not grey but one byte per pixel, which both the JPEG encoder and the PNG
    // writer refuse.
    PictureView colour{&byte, 1, 1, 1, false};
    colour.OneByte = true;
    std::vector<std::uint8_t> jpeg;
    EXPECT_FALSE(EncodeJpeg(colour, 90, jpeg));
    EXPECT_FALSE(WritePictureFile(dir.Path() + "c.png", colour));
}

// Grey pictures must encode as single-channel JPEGs that decode close to the picture. Colour and
// debayered pictures must encode as 4:2:0 YCbCr.
TEST(ImageDocument, GreyPicturesMakeOneChannelJpegs) {
    struct Case {
        TDataKind kind;
        std::uint32_t width;  // of the picture written; 0: the image's own
        std::int32_t bayer;
        bool grey;
    };
    const Case cases[] = {
        {dkU16, 0, 0, true},       // the full-size picture of a mono frame
        {dkU16, 60, 0, true},      // reduced as render --width does it
        {dkU16, 180, 0, true},     // render --width of the image's own width: a grey copy
        {dkF32, 45, 0, true},
        {dkU8Rgb, 60, 0, false},   // colour stays colour
        {dkU16, 60, 1, false},     // and so does a debayered mosaic
    };
    const std::uint32_t w = 180, h = 120;
    RecomputePool recompute("spust", "PrepocetDokoncen", 2);
    AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", 2);
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " to " + std::to_string(c.width));
        const std::size_t n = std::size_t(w) * h * (IsColourKind(c.kind) ? 3 : 1);
        ImageDocument doc(recompute, averaging);
        // A smooth gradient, so the decoded grey levels stay close to the picture's.
        if (c.kind == dkU8Rgb) {
            std::vector<std::uint8_t> s(n);
            // In the colour ramp, channel 1 is 20 and channel 2 is 40 above channel 0, so the
            // image is not grey.
            for (std::size_t i = 0; i < n; ++i) s[i] = std::uint8_t((i / 3) % w + i % 3 * 20);
            doc.Adopt(test::MakeImage(c.kind, w, h, s));
        } else if (c.kind == dkF32) {
            std::vector<float> s(n);
            for (std::size_t i = 0; i < n; ++i) s[i] = float(i % w) * 1000.0f + float(i / w) * 50.0f;
            doc.Adopt(test::MakeImage(c.kind, w, h, s));
        } else {
            std::vector<std::uint16_t> s(n);
            // The largest value is 179 * 300 + 119 * 20 = 56080, which fits in 16 bits.
            for (std::size_t i = 0; i < n; ++i) s[i] = std::uint16_t(i % w * 300 + i / w * 20);
            doc.Adopt(test::MakeImage(c.kind, w, h, s));
        }
        ASSERT_TRUE(doc.StretchAfterLoad(StretchMode::Automatic));
        DisplaySettings settings;
        settings.BayerPattern = c.bayer;
        DisplayBitmap reduced;
        const DisplayBitmap* picture = &reduced;
        if (c.width) {
            ASSERT_TRUE(doc.RecomputeToWidth(settings, c.width, reduced));
        } else {
            ASSERT_TRUE(doc.Recompute(settings));
            picture = &doc.Shown();
        }
        EXPECT_EQ(picture->Grey(), c.grey);
        std::vector<std::uint8_t> jpeg;
        ASSERT_TRUE(EncodeJpeg(ViewOf(*picture), 95, jpeg));
        const DecodedJpeg d = DecodeJpeg(jpeg);
        EXPECT_EQ(d.Width, int(picture->Width()));
        EXPECT_EQ(d.Height, int(picture->Height()));
        // A grey picture must give TJSAMP_GRAY with TJCS_GRAY, and a colour one TJSAMP_420 with
        // TJCS_YCbCr.
        EXPECT_EQ(d.Subsampling, c.grey ? TJSAMP_GRAY : TJSAMP_420);
        EXPECT_EQ(d.Colourspace, c.grey ? TJCS_GRAY : TJCS_YCbCr);
        if (!c.grey) continue;
        ASSERT_EQ(d.Grey.size(), std::size_t(picture->Width()) * picture->Height());
        int worst = 0;
        for (std::size_t i = 0; i < d.Grey.size(); ++i)
            worst = std::max(worst, std::abs(int(d.Grey[i]) - int(picture->Pixels()[i] & 0xFF)));
        // After JPEG at quality 95, each decoded grey level must stay within 3 of the picture's
        // low byte.
        EXPECT_LE(worst, 3);
    }
}

TEST(ImageDocument, SuperpixelOfAMosaicKeepsItsColoursAndFollowsATurn) {
    // A flat orange field seen through an RGGB mosaic: R 3000, G 2000, B 1000.
    const std::uint32_t w = 40, h = 30;
    std::vector<std::uint16_t> s(w * h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            s[y * w + x] = (y % 2 == 0) ? (x % 2 == 0 ? 3000 : 2000) : (x % 2 == 0 ? 2000 : 1000);
    RecomputePool recompute("spust", "PrepocetDokoncen", 3);
    AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", 3);
    ImageDocument doc(recompute, averaging);
    doc.Adopt(test::MakeImage(dkU16, w, h, s));
    ASSERT_TRUE(doc.StretchAfterLoad(StretchMode::DontRemember));
    // An upper limit of 4000 keeps all three levels below white, so red > green > blue > 0 can be
    // told apart.
    doc.SetUpperLimit(4000);
    DisplaySettings settings;
    settings.BayerPattern = 1;
    settings.Superpixel = true;
    auto expectOrange = [&](std::uint32_t width, std::uint32_t height) {
        ASSERT_TRUE(doc.Recompute(settings));
        ASSERT_TRUE(doc.SuperpixelShown());
        const DisplayBitmap& out = doc.Shown();
        EXPECT_EQ(out.Width(), width);
        EXPECT_EQ(out.Height(), height);
        const std::uint32_t p = out.At(width / 2, height / 2);
        const int b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
        EXPECT_GT(r, g);
        EXPECT_GT(g, b);
        EXPECT_GT(b, 0);
    };
    // The superpixel picture halves both sides: 40 x 30 becomes 20 x 15.
    expectOrange(w / 2, h / 2);
    // Turned right, the pattern of the file's samples still gives orange.
    ASSERT_TRUE(doc.Orient(TOrientationStep::RotateRight));
    // After the turn the picture is 15 x 20, and the test still expects orange.
    expectOrange(h / 2, w / 2);
    // The superpixel view off: the display picture is shown again.
    settings.Superpixel = false;
    ASSERT_TRUE(doc.Recompute(settings));
    EXPECT_FALSE(doc.SuperpixelShown());
    // With the superpixel view off, the turned display is the full 30 pixels wide.
    EXPECT_EQ(doc.Shown().Width(), h);
}

TEST(ImageDocument, LimitsFollowTheRangeClassAndFailedLoadsHoldNothing) {
    RecomputePool recompute("spust", "PrepocetDokoncen", 2);
    AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", 2);
    ImageDocument doc(recompute, averaging);
    DisplaySettings settings;
    // Nothing loaded: no picture, and limits are entered on the 16-bit scale.
    EXPECT_FALSE(doc.Recompute(settings));
    // With nothing loaded, the range class for limits is 1.
    EXPECT_EQ(doc.RangeClassForLimits(), 1);

    std::vector<std::uint16_t> s(64 * 64, 2000);
    doc.Adopt(test::MakeImage(dkU16, 64, 64, s));
    ASSERT_TRUE(doc.StretchAfterLoad(StretchMode::Remember));
    doc.SetUpperLimit(9000);
    ASSERT_TRUE(doc.Recompute(settings));
    // A float frame next: the remembered limits are carried into its units.
    std::vector<float> f(64 * 64, 1e6f);
    doc.Adopt(test::MakeImage(dkF32, 64, 64, f));
    ASSERT_TRUE(doc.StretchAfterLoad(StretchMode::Remember));
    EXPECT_EQ(doc.LimitsRangeClass(), 2);
    EXPECT_EQ(doc.Stretch().Limits.UpperMax, 4294967295.0);
    // The remembered upper limit of 9000 is multiplied by 65535 when it is carried into the float
    // frame's range class 2, whose ceiling is 4294967295.
    EXPECT_EQ(doc.Stretch().Limits.Upper, 9000.0 * 65535);
    ASSERT_TRUE(doc.Recompute(settings));

    // A picture file: one frame, and no other frame to step to.
    test::TempDir dir;
    StarFieldOptions field;
    field.Width = 40;
    field.Height = 30;
    // The star field is written as a 40 x 30 FITS file with 16 bits per sample.
    ASSERT_TRUE(WriteStarFieldFits(dir.Path() + "one.fits", GenerateStarField(field), 40, 30, 16));
    ASSERT_EQ(doc.Load(dir.Path() + "one.fits", LoadOptions{}), leNone);
    EXPECT_EQ(doc.FrameCount(), 1);
    EXPECT_FALSE(doc.Header().empty());
    // With a frame count of 1, SetFrame(1) and SetFrame(0) both return leCorrupted, and the loaded
    // image remains.
    EXPECT_EQ(doc.SetFrame(1), leCorrupted);
    EXPECT_EQ(doc.SetFrame(0), leCorrupted);
    EXPECT_TRUE(doc.HasImage());

    // A file that is not there: error 3, no samples, no header, no picture after Free.
    EXPECT_EQ(doc.Load(dir.Path() + "missing.fits", LoadOptions{}), leCannotRead);
    EXPECT_FALSE(doc.HasImage());
    EXPECT_TRUE(doc.Header().empty());
    EXPECT_FALSE(doc.Recompute(settings));
    // Free(true) has to leave neither a picture nor a shown bitmap behind.
    doc.Free(true);
    EXPECT_FALSE(doc.HasPicture());
    EXPECT_TRUE(doc.Shown().Empty());
}

}  // namespace
