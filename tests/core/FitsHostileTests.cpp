// Broken and hostile FITS files: each is refused with its load error, without
// a crash, without an allocation the file cannot justify, and without any
// change to the file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/image/FitsReader.h"
#include "core/image/SampleBuffer.h"
#include "support/FitsAllocationProbe.h"
#include "support/FitsTestFile.h"
#include "support/TempDir.h"

using namespace nebulka;
using namespace nebulka::test;

namespace {

// One case: a label for the trace, the complete file contents, and the load error LoadFits is
// expected to return for them.
struct Hostile {
    const char* name;
    std::string bytes;
    std::uint8_t code;
};

// Header cards followed by data. The default data is one 2880-byte block of zeros, enough for the
// 200 bytes of the 10 x 10 image.
std::string WithCards(std::vector<std::string> cards, const std::string& data = std::string(2880, '\0')) {
    return FitsHeader(cards) + data;
}

// The cards are taken by value, so the caller's list stays as it was. The trailing space in the
// prefix keeps key "NAXIS" from matching the NAXIS1 and NAXIS2 cards. If no card matches, the list
// comes back unchanged.
std::vector<std::string> Replace(std::vector<std::string> cards, const std::string& key, const std::string& card) {
    for (auto& c : cards)
        if (c.rfind(key + " ", 0) == 0) c = card;
    return cards;
}

std::vector<std::string> Plus(std::vector<std::string> cards, const std::string& card) {
    cards.push_back(card);
    return cards;
}

std::vector<Hostile> HostileFiles() {
    // 10 x 10 samples at 16 bits is 100 x 2 = 200 bytes.
    const auto img = FitsImageCards(16, 10, 10);  // 200 data bytes
    std::string blankCards;
    // 36 cards of 80 characters fill exactly one 2880-byte block.
    for (int i = 0; i < 36; ++i) blankCards += FitsRawCard("COMMENT no end here");
    std::string noEndAnywhere;  // 300 blocks of cards and never an END
    for (int i = 0; i < 300; ++i) noEndAnywhere += blankCards;
    // Keeps the first 255 blocks without END and then appends a whole valid header. The END card
    // therefore exists, but only after 255 blocks, and the case still expects leCorrupted.
    std::string endTooLate = noEndAnywhere.substr(0, 255 * 2880) + FitsHeader(img) + std::string(2880, '\0');
    std::string garbage(2880, '\0');
    // Fills the block with a fixed pattern, so every run tests the same bytes.
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919 + 13) % 256);
    // Besides its use as a base, this file supplies the "2879 bytes" case: one byte short of a
    // single block.
    const std::string good = WithCards(img);

    // Some worked sizes for the cases below. Axes of 4294967295 give a pixel count just under
    // 2^64, but times 8 bytes it overflows. 200000 x 100000 x 4 bytes is 80 GB against 7000 bytes
    // present. One 40 x 40 plane at 16 bits is 3200 bytes, so three planes need 9600. NAXIS 0 is
    // refused unless EXTEND marks extensions, which gives leExtendedData instead.
    return {
        {"empty", "", leCorrupted},
        {"2879 bytes", good.substr(0, 2879), leCorrupted},
        {"garbage block", garbage, leCorrupted},
        {"no END", FitsHeader(img, false) + std::string(2880, '\0'), leCorrupted},
        {"no END in 300 blocks", noEndAnywhere, leCorrupted},
        {"END after 255 blocks", endTooLate, leCorrupted},
        {"NAXIS 0 with EXTEND",
         WithCards({FitsCard("SIMPLE", "T"), FitsCard("BITPIX", "8"), FitsCard("NAXIS", "0"), FitsCard("EXTEND", "T")}),
         leExtendedData},
        {"NAXIS 0", WithCards({FitsCard("SIMPLE", "T"), FitsCard("BITPIX", "8"), FitsCard("NAXIS", "0")}), leCorrupted},
        {"NAXIS 1", WithCards(Replace(img, "NAXIS", FitsCard("NAXIS", "1"))), leCorrupted},
        {"NAXIS 4", WithCards(Replace(img, "NAXIS", FitsCard("NAXIS", "4"))), leCorrupted},
        {"NAXIS1 0", WithCards(Replace(img, "NAXIS1", FitsCard("NAXIS1", "0"))), leCorrupted},
        {"NAXIS1 negative", WithCards(Replace(img, "NAXIS1", FitsCard("NAXIS1", "-10"))), leCorrupted},
        {"NAXIS1 text", WithCards(Replace(img, "NAXIS1", FitsCard("NAXIS1", "'ten'"))), leCorrupted},
        {"NAXIS2 missing", WithCards({img[0], img[1], img[2], img[3]}), leCorrupted},
        {"NAXIS3 0", WithCards(Plus(Replace(img, "NAXIS", FitsCard("NAXIS", "3")), FitsCard("NAXIS3", "0"))),
         leCorrupted},
        {"BSCALE 0", WithCards(Plus(img, FitsCard("BSCALE", "0"))), leCorrupted},
        {"BSCALE negative", WithCards(Plus(img, FitsCard("BSCALE", "-1.0"))), leCorrupted},
        {"BSCALE text", WithCards(Plus(img, FitsCard("BSCALE", "'one'"))), leCorrupted},
        {"BZERO overflowing", WithCards(Plus(img, FitsCard("BZERO", "1E999"))), leCorrupted},
        {"BITPIX garbage", WithCards(Replace(img, "BITPIX", FitsCard("BITPIX", "XX"))), leCorrupted},
        {"BITPIX 12", WithCards(Replace(img, "BITPIX", FitsCard("BITPIX", "12"))), leCorrupted},
        {"BITPIX 80", WithCards(Replace(img, "BITPIX", FitsCard("BITPIX", "80"))), leCorrupted},
        {"BITPIX 64 with BZERO 2^47",
         WithCards(Plus(Replace(img, "BITPIX", FitsCard("BITPIX", "64")), FitsCard("BZERO", "140737488355328"))),
         leCorrupted},
        {"NAXIS1 x NAXIS2 beyond 64 bits", WithCards(FitsImageCards(-64, 4294967295ll, 4294967295ll)), leCorrupted},
        {"NAXIS1 beyond 32 bits", WithCards(FitsImageCards(8, 9223372036854775807ll, 1)), leCorrupted},
        {"NAXIS1 beyond 64 bits",
         WithCards(Replace(FitsImageCards(8, 1, 1), "NAXIS1", FitsCard("NAXIS1", "99999999999999999999999"))),
         leCorrupted},
        {"80 GB promised in 10 KB", WithCards(FitsImageCards(32, 200000, 100000), std::string(7000, '\0')),
         leCorrupted},
        {"three planes promised, one present", WithCards(FitsImageCards(16, 40, 40, 3), std::string(3200, '\0')),
         leCorrupted},
        {"data one byte short", FitsHeader(FitsImageCards(16, 40, 40)) + std::string(3199, '\0'), leCorrupted},
    };
}

}  // namespace

// For each case: load once, then check the error code, that nothing was returned, and that the
// file kept its bytes and modification time.
TEST(FitsHostile, RefusedCleanlyAndFileUnchanged) {
    TempDir dir;
    int n = 0;
    for (const Hostile& h : HostileFiles()) {
        SCOPED_TRACE(h.name);
        std::string name = "hostile";
        // A counter in the name gives each case its own file.
        name += std::to_string(n++);
        const std::string path = dir.WriteFile(name + ".fits", h.bytes);
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        // Resets the probe, so the largest allocation reflects this load alone.
        ResetLargestAllocation();

        std::vector<TFitHeaderLine> header;
        const TLoadResult r = LoadFits(path, {}, header);

        EXPECT_EQ(int(r.ErrorCode), int(h.code));
        // A refused load must leave no samples, no pixel count and no header lines.
        EXPECT_TRUE(r.Data.Empty());
        EXPECT_EQ(r.PixelCount, 0);
        EXPECT_TRUE(header.empty());
        // Never more memory than a few times the file's own size.
        if (AllocationProbeActive()) {
            // For example, an empty file allows 4096 bytes, and a 2880-byte file allows 27136.
            EXPECT_LE(LargestAllocation(), 8 * h.bytes.size() + 4096);
        }
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        // The file is reread and compared byte for byte with what was written.
        EXPECT_EQ(ReadWholeFile(path), h.bytes);
        // st_mtim is the POSIX modification time, compared here to the nanosecond.
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
}

// The same header with exactly enough data loads: the size check is exact,
// and the 8-byte output of 1-byte data is the largest allocation it makes.
TEST(FitsHostile, ExactSizeLoadsAndAllocatesOnlyTheSamples) {
    TempDir dir;
    auto cards = FitsImageCards(8, 40, 40);
    // With BSCALE 2, the 8-bit data is loaded as 64-bit integer samples (dkI64).
    cards.push_back(FitsCard("BSCALE", "2"));  // integral scaling: 64-bit samples
    // 40 x 40 at one byte is exactly the 1600 bytes written here: not one more.
    const std::string path = dir.WriteFile("exact.fits", FitsHeader(cards) + std::string(1600, '\x05'));
    ResetLargestAllocation();
    std::vector<TFitHeaderLine> header;
    const TLoadResult r = LoadFits(path, {}, header);
    ASSERT_EQ(r.ErrorCode, leNone);
    EXPECT_EQ(r.Kind, dkI64);
    // The last stored byte, 5, scaled by 2.
    EXPECT_EQ(r.Data.As<std::int64_t>()[1599], 10);
    if (AllocationProbeActive()) {
        // 1600 samples x 8 bytes = 12800. It must be the largest single allocation, not just a
        // bound.
        EXPECT_EQ(LargestAllocation(), 1600u * 8u);
    }
}

// A frame large enough for mapped memory is seen by the probe as well: the
// samples plus at most the 2 MiB alignment.
TEST(FitsHostile, LargeFrameAllocatesOnlyTheSamples) {
    TempDir dir;
    // Spare memory is released before the measured load.
    SampleBuffer::ReleaseSpare();
    // 2048 x 1100 samples x 2 bytes = 4505600 bytes.
    const std::size_t bytes = std::size_t(2048) * 1100 * 2;
    const std::string path =
        dir.WriteFile("large.fits", FitsHeader(FitsImageCards(16, 2048, 1100)) + std::string(bytes, '\x01'));
    ResetLargestAllocation();
    std::vector<TFitHeaderLine> header;
    const TLoadResult r = LoadFits(path, {}, header);
    ASSERT_EQ(r.ErrorCode, leNone);
    if (AllocationProbeActive()) {
        EXPECT_GE(LargestAllocation(), bytes);
        // The upper bound allows the samples plus 4 MiB (4 << 20 = 4194304 bytes).
        EXPECT_LE(LargestAllocation(), bytes + (std::size_t(4) << 20));
    }
}

// A missing file and a folder cannot be read.
TEST(FitsHostile, UnreadablePaths) {
    TempDir dir;
    std::vector<TFitHeaderLine> header;
    // Both a path that does not exist and a folder give leCannotRead rather than leCorrupted.
    EXPECT_EQ(LoadFits(dir.Path() + "missing.fits", {}, header).ErrorCode, leCannotRead);
    dir.MakeFolder("folder.fits");
    // The folder carries a .fits name, so only its kind can make the read fail.
    EXPECT_EQ(LoadFits(dir.Path() + "folder.fits", {}, header).ErrorCode, leCannotRead);
}
