// The image HDUs of multi-extension FITS files: listed from the headers,
// each one loaded on request, and hostile files (many empty HDUs, cut
// extensions, headers that promise more than the file holds) listed within
// bounds and refused without large allocations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/image/FitsHdus.h"
#include "core/image/Loader.h"
#include "core/processing/Recompute.h"
#include "core/processing/Resamplers.h"
#include "core/view/ImageDocument.h"
#include "support/FitsAllocationProbe.h"
#include "support/FitsTestFile.h"
#include "support/TempDir.h"

using namespace nebulka;
using namespace nebulka::test;

namespace {

std::string Extension(const std::string& xtension, int bitpix, long long width, long long height,
                      std::vector<std::string> extra = {}) {
    std::vector<std::string> cards = {FitsCard("XTENSION", "'" + xtension + "'"), FitsCard("BITPIX", std::to_string(bitpix)),
                                      FitsCard("NAXIS", "2"), FitsCard("NAXIS1", std::to_string(width)),
                                      FitsCard("NAXIS2", std::to_string(height)), FitsCard("PCOUNT", "0"),
                                      FitsCard("GCOUNT", "1")};
    cards.insert(cards.end(), extra.begin(), extra.end());
    return FitsHeader(cards);
}

std::string EmptyExtension() {
    return FitsHeader({FitsCard("XTENSION", "'IMAGE'"), FitsCard("BITPIX", "8"), FitsCard("NAXIS", "0"),
                       FitsCard("PCOUNT", "0"), FitsCard("GCOUNT", "1")});
}

/// Three images of different sizes and kinds around a table: HDU 0 (4 x 3,
/// 16 bit), HDU 1 a binary table, HDU 2 (5 x 2 float, "SCI"), HDU 3 (3 x 7
/// bytes, "ERR").
std::string ThreeImages() {
    std::vector<std::int16_t> a(12);
    for (int i = 0; i < 12; ++i) a[std::size_t(i)] = std::int16_t(100 * i - 500);
    std::vector<std::string> primary = FitsImageCards(16, 4, 3);
    primary.push_back(FitsCard("EXTEND", "T"));
    std::string file = FitsHeader(primary) + FitsPadData(BigEndianBytes(a));
    file += Extension("BINTABLE", 8, 4, 2, {FitsCard("TFIELDS", "1"), FitsCard("TFORM1", "'1J'")}) +
            FitsPadData(std::string(8, '\1'));
    std::vector<float> b = {-1.5f, 0.f, 1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.5f};
    file += Extension("IMAGE", -32, 5, 2, {FitsCard("EXTNAME", "'SCI'")}) + FitsPadData(BigEndianBytes(b));
    std::string c(21, '\0');
    for (int i = 0; i < 21; ++i) c[std::size_t(i)] = char(10 + i);
    file += Extension("IMAGE", 8, 3, 7, {FitsCard("EXTNAME", "'ERR'")}) + FitsPadData(c);
    return file;
}

std::uint8_t LoadHdu(const std::string& path, int hdu, LoadedImage& image, std::vector<TFitHeaderLine>& header) {
    LoadOptions o;
    o.FitsHdu = hdu;
    return LoadImageFile(path, o, image, header);
}

}  // namespace

TEST(FitsHdus, EveryImageHduIsListedAndLoadsOnRequest) {
    TempDir dir;
    const std::string path = dir.WriteFile("three.fits", ThreeImages());
    const THduScan scan = ScanImageHdus(path);
    EXPECT_FALSE(scan.Stopped);
    EXPECT_EQ(scan.HdusSeen, 4);
    ASSERT_EQ(scan.Images.size(), 3u);
    struct Row {
        int index;
        std::int64_t width, height;
        int bitpix;
        const char* name;
    } rows[] = {{0, 4, 3, 16, ""}, {2, 5, 2, -32, "SCI"}, {3, 3, 7, 8, "ERR"}};
    for (std::size_t i = 0; i < 3; ++i) {
        const TImageHdu& h = scan.Images[i];
        const Row& r = rows[i];
        EXPECT_EQ(h.Index, r.index);
        EXPECT_EQ(h.Width, r.width) << r.index;
        EXPECT_EQ(h.Height, r.height) << r.index;
        EXPECT_EQ(h.Bitpix, r.bitpix) << r.index;
        EXPECT_EQ(h.ExtName, r.name) << r.index;
        EXPECT_TRUE(h.DataInFile) << r.index;
        EXPECT_FALSE(h.Compressed) << r.index;

        LoadedImage image;
        std::vector<TFitHeaderLine> header;
        ASSERT_EQ(LoadHdu(path, r.index, image, header), leNone) << "HDU " << r.index;
        EXPECT_EQ(image.ImageWidth, std::uint32_t(r.width)) << r.index;
        EXPECT_EQ(image.ImageHeight, std::uint32_t(r.height)) << r.index;
        EXPECT_EQ(image.FitsHdu, r.index);
    }
    // The samples of each: 16-bit stored + 32768, bytes as stored, floats in order.
    LoadedImage image;
    std::vector<TFitHeaderLine> header;
    ASSERT_EQ(LoadHdu(path, 0, image, header), leNone);
    EXPECT_EQ(image.Samples.As<std::uint16_t>()[11], std::uint16_t(1100 - 500 + 32768));
    ASSERT_EQ(LoadHdu(path, 3, image, header), leNone);
    EXPECT_EQ(image.Samples.As<std::uint8_t>()[20], 30);
    EXPECT_EQ(header.front().Key, "HDU");
    EXPECT_EQ(header.front().Value, "3 ERR");
    ASSERT_EQ(LoadHdu(path, 2, image, header), leNone);
    const float* f = image.Samples.As<float>();
    EXPECT_LT(f[0], f[1]);
    EXPECT_LT(f[8], f[9]);

    // Without a choice: the primary, as always; a table or a missing HDU is refused.
    ASSERT_EQ(LoadHdu(path, -1, image, header), leNone);
    EXPECT_EQ(image.FitsHdu, 0);
    EXPECT_EQ(image.ImageWidth, 4u);
    EXPECT_EQ(LoadHdu(path, 1, image, header), leCorrupted);
    EXPECT_EQ(LoadHdu(path, 9, image, header), leCorrupted);
    EXPECT_EQ(image.PixelCount, 0);

    // The header of any HDU as stored.
    std::vector<std::string> cards;
    ASSERT_TRUE(ReadHduCards(path, 1, cards));
    ASSERT_FALSE(cards.empty());
    EXPECT_EQ(cards.front().substr(0, 20), "XTENSION= 'BINTABLE'");
    EXPECT_EQ(cards.back().substr(0, 6), "TFORM1");
    EXPECT_FALSE(ReadHduCards(path, 4, cards));
}

TEST(FitsHdus, TheDocumentKnowsWhichImageHduItShows) {
    TempDir dir;
    // No image in the primary: the first extension image is shown first.
    const std::string primary =
        FitsHeader({FitsCard("SIMPLE", "T"), FitsCard("BITPIX", "8"), FitsCard("NAXIS", "0"), FitsCard("EXTEND", "T")});
    std::string file = primary;
    for (int i = 0; i < 3; ++i)
        file += Extension("IMAGE", 16, 2 + i, 2, {FitsCard("BZERO", "32768")}) + FitsPadData(std::string(8 + 4 * i, '\2'));
    const std::string path = dir.WriteFile("ext.fits", file);
    RecomputePool recompute("hdu_r", "hdu_rd", 1);
    AveragingPool averaging("hdu_a", "hdu_ad", 1);
    ImageDocument doc(recompute, averaging);
    ASSERT_EQ(doc.Load(path, {}), leNone);
    ASSERT_EQ(doc.ImageHdus().size(), 3u);
    EXPECT_EQ(doc.ShownHdu(), 1);
    EXPECT_EQ(doc.ShownHduPosition(), 0);
    LoadOptions o;
    o.FitsHdu = 3;
    ASSERT_EQ(doc.Load(path, o), leNone);
    EXPECT_EQ(doc.ShownHduPosition(), 2);
    EXPECT_EQ(doc.Width(), 4u);
    // A failed read keeps the list, so that another HDU can be chosen.
    o.FitsHdu = 0;
    EXPECT_NE(doc.Load(path, o), leNone);
    EXPECT_EQ(doc.ImageHdus().size(), 3u);
    EXPECT_EQ(doc.ShownHduPosition(), -1);
    // A plain file lists its one image.
    const std::string plain = dir.WriteFile("plain.fits", FitsHeader(FitsImageCards(8, 2, 2)) + FitsPadData("abcd"));
    ASSERT_EQ(doc.Load(plain, {}), leNone);
    ASSERT_EQ(doc.ImageHdus().size(), 1u);
    EXPECT_EQ(doc.ShownHduPosition(), 0);
}

// Hostile files: the scan reads headers only, stops at the first thing it
// cannot step over, and keeps to its limits.
TEST(FitsHdus, HostileFilesAreListedWithinBounds) {
    TempDir dir;
    const std::string primary =
        FitsHeader({FitsCard("SIMPLE", "T"), FitsCard("BITPIX", "8"), FitsCard("NAXIS", "0"), FitsCard("EXTEND", "T")});
    const std::string tiny = Extension("IMAGE", 8, 1, 1) + FitsPadData("x");
    const std::string good = Extension("IMAGE", 16, 3, 2) + FitsPadData(std::string(12, '\0'));
    std::string manyEmpty = primary;
    for (int i = 0; i < 500; ++i) manyEmpty += EmptyExtension();
    std::string manyTiny = primary;
    for (int i = 0; i < 50; ++i) manyTiny += tiny;
    // An image whose data the file does not hold (cut), one that promises
    // gigabytes, a header without END, sizes past 64 bits, garbage after
    // the last HDU.
    const std::string cut = primary + good + Extension("IMAGE", 16, 300, 200) + std::string(2880, '\0');
    const std::string huge = primary + good + Extension("IMAGE", -64, 100000, 100000) + FitsPadData("x");
    const std::string noEnd = primary + good + FitsHeader({FitsCard("XTENSION", "'IMAGE'"), FitsCard("NAXIS", "2")}, false);
    const std::string overflow = primary + good + Extension("IMAGE", 16, 4611686018427387904ll, 4) + good;
    const std::string garbage = primary + good + std::string(2880, 'z');

    THduScanLimits small;
    small.MaxHdus = 100;
    small.MaxImages = 10;
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t images;
        int seen;
        bool stopped;
        bool lastInFile;
    } cases[] = {
        {"500 empty HDUs, 100 looked at", manyEmpty, 0, 100, true, true},
        {"50 image HDUs, 10 listed", manyTiny, 10, 11, true, true},
        {"cut extension", cut, 2, 3, true, false},
        {"extension promising 80 GB", huge, 2, 3, true, false},
        {"extension without END", noEnd, 1, 2, true, true},
        {"sizes past 64 bits", overflow, 2, 3, true, false},
        {"garbage after the last HDU", garbage, 1, 2, false, true},
    };
    for (const Case& c : cases) {
        const std::string path = dir.WriteFile("hostile.fits", c.bytes);
        const THduScan scan = ScanImageHdus(path, small);
        EXPECT_EQ(scan.Images.size(), c.images) << c.what;
        EXPECT_EQ(scan.HdusSeen, c.seen) << c.what;
        EXPECT_EQ(scan.Stopped, c.stopped) << c.what;
        if (!scan.Images.empty()) EXPECT_EQ(scan.Images.back().DataInFile, c.lastInFile) << c.what;

        // Every listed HDU loads or is refused, without allocating more
        // than the file holds.
        for (const TImageHdu& h : scan.Images) {
            ResetLargestAllocation();
            LoadedImage image;
            std::vector<TFitHeaderLine> header;
            const std::uint8_t code = LoadHdu(path, h.Index, image, header);
            EXPECT_EQ(code == leNone, h.DataInFile) << c.what << ", HDU " << h.Index;
            if (AllocationProbeActive()) EXPECT_LE(LargestAllocation(), c.bytes.size()) << c.what;
        }
    }
    // The default limits: a file of many empty HDUs is looked through to the end.
    const std::string path = dir.WriteFile("empty.fits", manyEmpty + good);
    const THduScan scan = ScanImageHdus(path);
    EXPECT_FALSE(scan.Stopped);
    ASSERT_EQ(scan.Images.size(), 1u);
    EXPECT_EQ(scan.Images[0].Index, 501);
}
