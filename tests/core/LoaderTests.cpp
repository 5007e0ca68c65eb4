#include <gtest/gtest.h>

#include "image/ImageModel.h"
#include "image/Loader.h"
#include "support/TempDir.h"

using namespace nebulka;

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
        EXPECT_EQ(LoadImageFile(dir.Path() + c.name, {}, img, header), c.code) << c.name;
        EXPECT_EQ(img.PixelCount, 0) << c.name;
        EXPECT_TRUE(img.Samples.Empty()) << c.name;
    }
}

TEST(Loader, FolderIsNotAFile) {
    test::TempDir dir;
    dir.MakeFolder("x.fts");
    LoadedImage img;
    std::vector<TFitHeaderLine> header;
    EXPECT_EQ(LoadImageFile(dir.Path() + "x.fts", {}, img, header), leCannotRead);
}

TEST(ImageModel, KindProperties) {
    EXPECT_EQ(BytesPerPixel(dkU16Rgb), 6);
    EXPECT_EQ(BytesPerPixel(dkF64), 8);
    EXPECT_EQ(BytesPerPixel(dkI64Special), 0);
    EXPECT_EQ(RangeClassOfKind(dkRawPreview8), 0);
    EXPECT_EQ(RangeClassOfKind(dkRawRgb16), 1);
    EXPECT_EQ(RangeClassOfKind(dkF32), 2);
    for (int k : {1, 4, 6, 9, 11, 16, 17}) EXPECT_TRUE(IsColourKind(k)) << k;
    for (int k : {0, 2, 3, 5, 7, 8, 10, 12, 14}) EXPECT_FALSE(IsColourKind(k)) << k;
    EXPECT_EQ(LoadErrorTextIndex(leCannotRead), 5);
    EXPECT_EQ(LoadErrorTextIndex(leExtendedData), 6);
}
