// Memory running out on the way from a file to its picture: every place that
// needs a large block ends as load error 5 (not enough memory), never as a
// corrupted file and never as a picture shown half made.
#include <gtest/gtest.h>

#include <cstring>

#include "core/app/StatusTexts.h"
#include "core/image/FitsReader.h"
#include "core/image/Loader.h"
#include "core/text/jazyk.h"
#include "core/view/ImageDocument.h"
#include "support/FitsAllocationProbe.h"
#include "support/FitsTestFile.h"
#include "support/TempDir.h"

using namespace nebulka;
using namespace nebulka::test;

namespace {

constexpr std::uint32_t kSide = 512;  // 512 x 512 pixels
constexpr std::size_t kPixels = std::size_t(kSide) * kSide;

/// A FITS file of kSide x kSide samples of the given BITPIX, with extra cards.
std::string FitsOf(int bitpix, std::vector<std::string> extra = {}) {
    auto cards = FitsImageCards(bitpix, kSide, kSide);
    cards.insert(cards.end(), extra.begin(), extra.end());
    const std::size_t bytes = kPixels * std::size_t(bitpix < 0 ? -bitpix : bitpix) / 8;
    std::string data(bytes, '\0');
    for (std::size_t i = 0; i < bytes; i += 7) data[i] = char(i / 7);
    return FitsHeader(cards) + FitsPadData(data);
}

class OutOfMemory : public ::testing::Test {
protected:
    void SetUp() override {
        if (!AllocationProbeActive()) GTEST_SKIP() << "allocations cannot be made to fail in this build";
    }
    TempDir dir_;
    RecomputePool recompute_{"spust", "PrepocetDokoncen", 2};
    AveragingPool averaging_{"prumeruj", "PrumerovaniDokonceno", 2};
};

}  // namespace

TEST_F(OutOfMemory, ReadersReportItAsItsOwnError) {
    struct Case {
        const char* name;
        std::string file;
        std::size_t failFrom;
        int allowed;
    };
    const Case cases[] = {
        // 16-bit samples: the 512 KiB sample buffer itself.
        {"sample buffer", FitsOf(16, {FitsCard("BZERO", "32768")}), kPixels * 2, 0},
        // 8-bit samples scaled to float: the 1 MiB buffer is had, the 256 KiB
        // scratch block of the conversion is not.
        {"conversion scratch", FitsOf(8, {FitsCard("BSCALE", "2.0")}), kPixels, 1},
    };
    for (const Case& c : cases) {
        const std::string path = dir_.WriteFile("frame.fits", c.file);
        LoadedImage image;
        std::vector<TFitHeaderLine> header;
        ASSERT_EQ(LoadImageFile(path, LoadOptions{}, image, header), leNone) << c.name << ": loads with memory";
        {
            AllocationFailure failure(c.failFrom, c.allowed);
            EXPECT_EQ(LoadImageFile(path, LoadOptions{}, image, header), leNoMemory) << c.name;
            EXPECT_GE(RefusedAllocations(), 1) << c.name;
        }
        {
            // The FITS loader called directly, as nebulka-cli info does.
            AllocationFailure failure(c.failFrom, c.allowed);
            std::vector<TFitHeaderLine> cards;
            const TLoadResult r = LoadFits(path, {}, cards);
            EXPECT_EQ(r.ErrorCode, leNoMemory) << c.name;
            EXPECT_TRUE(r.Data.Empty()) << c.name;
            EXPECT_TRUE(cards.empty()) << c.name;
        }
        EXPECT_EQ(image.PixelCount, 0) << c.name;
        EXPECT_TRUE(image.Samples.Empty()) << c.name;
        EXPECT_EQ(ReadWholeFile(path), c.file) << c.name << ": the file is untouched";
        ASSERT_EQ(LoadImageFile(path, LoadOptions{}, image, header), leNone) << c.name << ": and loads again";
    }
    // The header cards: a file with a few thousand of them.
    std::vector<std::string> many;
    for (int i = 0; i < 3000; ++i) many.push_back(FitsCard("HISTORY", "'card'"));
    const std::string path = dir_.WriteFile("cards.fits", FitsOf(16, many));
    LoadedImage image;
    std::vector<TFitHeaderLine> header;
    AllocationFailure failure(64 * 1024);
    EXPECT_EQ(LoadImageFile(path, LoadOptions{}, image, header), leNoMemory);
    EXPECT_TRUE(header.empty());
}

TEST_F(OutOfMemory, TheDocumentShowsNothingHalfMade) {
    const std::string big = dir_.WriteFile("big.fits", FitsOf(16, {FitsCard("BZERO", "32768")}));
    DisplaySettings settings;

    // The display picture (1 MiB) cannot be had: no picture, memory named.
    {
        ImageDocument doc(recompute_, averaging_);
        ASSERT_EQ(doc.Load(big, LoadOptions{}), leNone);
        ASSERT_TRUE(doc.StretchAfterLoad(StretchMode::Remember));
        AllocationFailure failure(kPixels * 4);
        EXPECT_FALSE(doc.Recompute(settings));
        EXPECT_TRUE(doc.OutOfMemory());
        EXPECT_FALSE(doc.HasPicture());
        EXPECT_TRUE(doc.Shown().Empty());
    }
    // The spare block of a quarter turn asked for by hand: nothing turns.
    {
        ImageDocument doc(recompute_, averaging_);
        ASSERT_EQ(doc.Load(big, LoadOptions{}), leNone);
        const std::uint16_t corner = doc.Image().Samples.As<std::uint16_t>()[1];
        AllocationFailure failure(kPixels * 2);
        EXPECT_FALSE(doc.Orient(TOrientationStep::RotateLeft));
        EXPECT_TRUE(doc.OutOfMemory());
        EXPECT_TRUE(doc.Orientation().IsIdentity());
        EXPECT_EQ(doc.Image().Samples.As<std::uint16_t>()[1], corner);
    }
    // The same turn kept for the next files: the load that cannot turn its
    // frame says so.
    {
        ImageDocument doc(recompute_, averaging_);
        const std::string small = dir_.WriteFile("small.fits", [] {
            auto cards = FitsImageCards(16, 8, 4);
            return FitsHeader(cards) + FitsPadData(std::string(64, '\1'));
        }());
        ASSERT_EQ(doc.Load(small, LoadOptions{}), leNone);
        ASSERT_TRUE(doc.Orient(TOrientationStep::RotateRight));
        ASSERT_EQ(doc.Load(big, LoadOptions{}), leNone);
        AllocationFailure failure(kPixels * 2);
        EXPECT_FALSE(doc.OrientAfterLoad(true, false, 0));
        EXPECT_TRUE(doc.OutOfMemory());
    }
    // With memory, the same steps make a picture.
    ImageDocument doc(recompute_, averaging_);
    ASSERT_EQ(doc.Load(big, LoadOptions{}), leNone);
    ASSERT_TRUE(doc.StretchAfterLoad(StretchMode::Automatic));
    EXPECT_TRUE(doc.Recompute(settings));
    EXPECT_FALSE(doc.OutOfMemory());
}

TEST(OutOfMemoryText, BothLanguagesNameIt) {
    EXPECT_STREQ(Text(kCzech, LoadErrorTextIndex(leNoMemory)), "Nedostatek paměti");
    EXPECT_STREQ(Text(kEnglish, LoadErrorTextIndex(leNoMemory)), "Not enough memory");
}
