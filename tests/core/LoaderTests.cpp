/*
 * Tests LoadImageFile on files that cannot load, checking the error code and that the image stays
 * empty, and pins the ImageModel helpers for data kinds and load errors.
 */
#include <gtest/gtest.h>

#include "core/app/StatusTexts.h"
#include "core/image/ImageModel.h"
#include "core/image/Loader.h"
#include "support/TempDir.h"

using namespace nebulka;

// A missing file is the one case expected to give leCannotRead; files that exist but hold unusable
// bytes give leCorrupted, whatever their extension.
TEST(Loader, ErrorCodesByBranch) {
    test::TempDir dir;
    dir.WriteFile("photo.jpg", "\xff\xd8\xff");
    dir.WriteFile("empty.ser", "");
    dir.WriteFile("junk.fits", std::string(100, 'x'));
    struct Case { std::string name; std::uint8_t code; };
    const Case cases[] = {
        {"missing.fits", leCannotRead},
        {"photo.jpg", leCorrupted},
        {"empty.ser", leCorrupted},
        {"junk.fits", leCorrupted},
    };
    for (const auto& c : cases) {
        LoadedImage img;
        std::vector<TFitHeaderLine> header;
        // Empty braces pass default load options; streaming c.name tags a failure with the case it
        // came from.
        EXPECT_EQ(LoadImageFile(dir.Path() + c.name, {}, img, header), c.code) << c.name;
        // A failed load must leave the output image without pixels or samples, not half filled.
        EXPECT_EQ(img.PixelCount, 0) << c.name;
        EXPECT_TRUE(img.Samples.Empty()) << c.name;
    }
}

TEST(Loader, FolderIsNotAFile) {
    test::TempDir dir;
    // A folder under an image file name counts as unreadable, not as a corrupted file.
    dir.MakeFolder("x.fts");
    LoadedImage img;
    std::vector<TFitHeaderLine> header;
    EXPECT_EQ(LoadImageFile(dir.Path() + "x.fts", {}, img, header), leCannotRead);
}

TEST(ImageModel, KindProperties) {
    EXPECT_EQ(BytesPerPixel(dkU16Rgb), 6);
    EXPECT_EQ(BytesPerPixel(dkF64), 8);
    // dkI64Special carries no samples, so its pixel size is 0.
    EXPECT_EQ(BytesPerPixel(dkI64Special), 0);
    EXPECT_EQ(RangeClassOfKind(dkRawPreview8), 0);
    EXPECT_EQ(RangeClassOfKind(dkRawRgb16), 1);
    EXPECT_EQ(RangeClassOfKind(dkF32), 2);
    for (TDataKind k : {dkU8Rgb, dkU16RgbShifted, dkU16Rgb, dkU32RgbShifted, dkF32Rgb, dkRawRgb16, dkRawPreview8})
        EXPECT_TRUE(IsColourKind(k)) << k;
    for (TDataKind k : {dkU8FitsShifted, dkU8, dkU16Shifted, dkU16, dkU32Shifted, dkU32, dkF32, dkI64, dkF64})
        EXPECT_FALSE(IsColourKind(k)) << k;
    // Load error codes map to text indices: leCannotRead to 5, leExtendedData to 6.
    EXPECT_EQ(LoadErrorTextIndex(leCannotRead), 5);
    EXPECT_EQ(LoadErrorTextIndex(leExtendedData), 6);
}

TEST(ImageModel, DataKindTextInBothLanguages) {
    struct Case { std::int32_t kind; const char* cz; const char* en; };
    const Case cases[] = {
        {0, "8 bit celočíselný", "8 bit integer"},        {1, "8 bit RGB celočíselný", "8 bit RGB integer"},
        {2, "8 bit celočíselný", "8 bit integer"},        {3, "16 bit celočíselný", "16 bit integer"},
        {4, "16 bit RGB celočíselný", "16 bit RGB integer"}, {5, "16 bit celočíselný", "16 bit integer"},
        {6, "16 bit RGB celočíselný", "16 bit RGB integer"}, {7, "32 bit celočíselný", "32 bit integer"},
        {8, "32 bit celočíselný", "32 bit integer"},      {9, "32 bit RGB celočíselný", "32 bit RGB integer"},
        {10, "32 bit desetinný", "32 bit float"},          {11, "32 bit RGB desetinný", "32 bit RGB float"},
        {12, "64 bit celočíselný", "64 bit integer"},      {13, "64 bit celočíselný", "64 bit integer"},
        {14, "64 bit desetinný", "64 bit float"},          {15, "80 bit desetinný", "80 bit float"},
        {16, "16 bit celočíselný", "16 bit integer"},      {17, "8 bit celočíselný", "8 bit integer"},
        {18, "???", "???"},                                 {-1, "???", "???"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DataKindText(TDataKind(c.kind), kCzech), c.cz) << c.kind;
        EXPECT_EQ(DataKindText(TDataKind(c.kind), kEnglish), c.en) << c.kind;
    }
}
