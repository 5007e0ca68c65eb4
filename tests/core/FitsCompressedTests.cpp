// Tile-compressed FITS (made by fpack from our own frames) and multi-extension
// files: the same samples as the plain originals, the first image HDU shown,
// hostile files refused with error 1, and the header editor's refusal.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/browse/Thumbnails.h"
#include "core/editor/HeaderCards.h"
#include "core/image/FitsReader.h"
#include "core/image/FitsUnpack.h"
#include "core/image/TileChecks.h"
#include "core/image/Loader.h"
#include "core/image/Synth.h"
#include "support/FitsAllocationProbe.h"
#include "support/FitsTestFile.h"
#include "support/TempDir.h"

using namespace nebulka;
using namespace nebulka::test;

namespace {

std::string FindFpack() {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
        const std::string p = std::string(dir) + "fpack";
        if (std::filesystem::exists(p)) return p;
    }
    return {};
}

/// fpack `src` into `dst` with the given options; "" on success, else why not.
std::string Fpack(const std::string& src, const std::string& dst, const std::string& options) {
    const std::string fpack = FindFpack();
    if (fpack.empty()) return "fpack not found (Debian package libcfitsio-bin, scripts/install-deps --test)";
    const std::string cmd = fpack + " " + options + " -O '" + dst + "' '" + src + "' 2>&1";
    if (std::system(cmd.c_str()) != 0) return "fpack failed: " + cmd;
    return {};
}

StarFieldOptions SmallField(std::uint32_t width, std::uint32_t height, int stars) {
    StarFieldOptions o;
    o.Width = width;
    o.Height = height;
    o.Stars = stars;
    return o;
}

struct Loaded {
    TLoadResult r;
    std::vector<TFitHeaderLine> header;
};

Loaded Load(const std::string& path) {
    Loaded l;
    l.r = LoadFits(path, {}, l.header);
    return l;
}

void ExpectSameImage(const Loaded& a, const Loaded& b, const std::string& what) {
    ASSERT_EQ(a.r.ErrorCode, leNone) << what;
    ASSERT_EQ(b.r.ErrorCode, leNone) << what;
    EXPECT_EQ(a.r.Kind, b.r.Kind) << what;
    EXPECT_EQ(a.r.Width, b.r.Width) << what;
    EXPECT_EQ(a.r.Height, b.r.Height) << what;
    EXPECT_EQ(a.r.Bzero, b.r.Bzero) << what;
    EXPECT_EQ(a.r.Bscale, b.r.Bscale) << what;
    ASSERT_EQ(a.r.Data.Size(), b.r.Data.Size()) << what;
    EXPECT_EQ(std::memcmp(a.r.Data.Data(), b.r.Data.Data(), a.r.Data.Size()), 0) << what << ": samples differ";
}

/// The value of a card without its comment.
std::string Value(const std::vector<TFitHeaderLine>& header, const std::string& key) {
    for (const auto& h : header)
        if (h.Key == key) {
            std::string v = h.Value.substr(0, h.Value.find(" /"));
            while (!v.empty() && v.back() == ' ') v.pop_back();
            return v;
        }
    return "<none>";
}

}  // namespace

TEST(FitsCompressed, FpackOfEveryBitpixGivesTheOriginalSamples) {
    TempDir dir;
    const StarFieldOptions o = SmallField(97, 61, 20);  // odd sizes: partial last tiles and rows
    const auto field = GenerateStarField(o);
    struct Case { int bitpix; const char* options; };
    const Case cases[] = {{8, "-r"}, {16, "-r"}, {32, "-r"}, {16, "-g"}, {-32, "-g -q 0"}, {-64, "-g -q 0"}};
    for (const Case& c : cases) {
        const std::string what = "BITPIX " + std::to_string(c.bitpix) + " fpack " + c.options;
        const std::string plain = dir.Path() + "f" + std::to_string(c.bitpix) + ".fits";
        const std::string packed = plain + (c.options[1] == 'g' ? ".g.fz" : ".fz");
        std::filesystem::remove(packed);
        ASSERT_TRUE(WriteStarFieldFits(plain, field, o.Width, o.Height, c.bitpix)) << what;
        const std::string problem = Fpack(plain, packed, c.options);
        ASSERT_EQ(problem, "") << what;
        const Loaded original = Load(plain), compressed = Load(packed);
        ExpectSameImage(original, compressed, what);
        // The cards of the image HDU, led by a row naming it.
        ASSERT_FALSE(compressed.header.empty()) << what;
        EXPECT_EQ(compressed.header.front().Key, "HDU") << what;
        EXPECT_NE(compressed.header.front().Value.find("1"), std::string::npos) << what;
        EXPECT_EQ(Value(compressed.header, "BITPIX"), std::to_string(c.bitpix)) << what;
        EXPECT_EQ(Value(compressed.header, "NAXIS1"), "97") << what;
        EXPECT_EQ(Value(compressed.header, "ZBITPIX"), "<none>") << what;
    }
}

TEST(FitsCompressed, ColourPlanesAndTheLoaderThumbnailAndEditorPaths) {
    TempDir dir;
    const StarFieldOptions o = SmallField(40, 30, 8);
    const std::string plain = dir.Path() + "rgb.fits", packed = plain + ".fz";
    ASSERT_TRUE(WriteColourFits(plain, GenerateColourStarField(o), o.Width, o.Height));
    ASSERT_EQ(Fpack(plain, packed, "-r"), "");
    const Loaded original = Load(plain), compressed = Load(packed);
    ExpectSameImage(original, compressed, "three planes");
    EXPECT_EQ(compressed.r.IsColour, 1);

    // The program's own load by name, the thumbnail and the header editor.
    LoadedImage image;
    std::vector<TFitHeaderLine> header;
    EXPECT_EQ(LoadImageFile(packed, {}, image, header), leNone);
    EXPECT_EQ(image.SourceKind, skFits);
    TStrukturaSouboru slot;
    BuildThumbnail(packed, slot);
    EXPECT_TRUE(slot.Built());
    THlavickaSouboru cards;
    EXPECT_EQ(NactiHlavicku(packed, cards), HeaderReadProblem::ImageInExtension);
    EXPECT_EQ(NactiHlavicku(plain, cards), HeaderReadProblem::None);
}

TEST(FitsCompressed, MultiExtensionFileShowsItsFirstImageHdu) {
    TempDir dir;
    const std::vector<std::int16_t> samples = {-32768, -1, 0, 1, 2, 32767};
    const std::string data = FitsPadData(BigEndianBytes(samples));
    const std::string primary =
        FitsHeader({FitsCard("SIMPLE", "T"), FitsCard("BITPIX", "8"), FitsCard("NAXIS", "0"), FitsCard("EXTEND", "T")});
    // A table first (no image), then the image; a second image is not taken.
    const std::string table = FitsHeader({FitsCard("XTENSION", "'BINTABLE'"), FitsCard("BITPIX", "8"),
                                          FitsCard("NAXIS", "2"), FitsCard("NAXIS1", "4"), FitsCard("NAXIS2", "2"),
                                          FitsCard("PCOUNT", "0"), FitsCard("GCOUNT", "1"), FitsCard("TFIELDS", "1"),
                                          FitsCard("TFORM1", "'1J'")}) +
                              FitsPadData(std::string(8, '\1'));
    auto image = [](const char* name) {
        return FitsHeader({FitsCard("XTENSION", "'IMAGE'"), FitsCard("BITPIX", "16"), FitsCard("NAXIS", "2"),
                           FitsCard("NAXIS1", "3"), FitsCard("NAXIS2", "2"), FitsCard("PCOUNT", "0"),
                           FitsCard("GCOUNT", "1"), FitsCard("BZERO", "32768"), FitsCard("EXTNAME", name),
                           FitsCard("EXPTIME", "120.0")});
    };
    const std::string mef =
        dir.WriteFile("mef.fits", primary + table + image("'SCI'") + data + image("'ERR'") + FitsPadData("xx"));
    std::vector<std::string> cards = FitsImageCards(16, 3, 2);
    cards.push_back(FitsCard("BZERO", "32768"));
    const std::string plain = dir.WriteFile("plain.fits", FitsHeader(cards) + data);

    const Loaded original = Load(plain), fromMef = Load(mef);
    ExpectSameImage(original, fromMef, "image in extension 2");
    ASSERT_FALSE(fromMef.header.empty());
    EXPECT_EQ(fromMef.header.front().Key, "HDU");
    EXPECT_EQ(fromMef.header.front().Value, "2 SCI");
    EXPECT_EQ(Value(fromMef.header, "EXPTIME"), "120.0");
    EXPECT_EQ(Value(fromMef.header, "XTENSION"), "'IMAGE'");
    THlavickaSouboru editorCards;
    EXPECT_EQ(NactiHlavicku(mef, editorCards), HeaderReadProblem::ImageInExtension);

    // Extensions without any image: still "File contains extended data".
    const std::string tablesOnly = dir.WriteFile("tables.fits", primary + table);
    EXPECT_EQ(Load(tablesOnly).r.ErrorCode, leExtendedData);
}

// A tile whose descriptor names more bytes than the table's heap holds (or
// lies past it) is refused before the library sizes a buffer by it: a file
// of a few kilobytes made it allocate half a gigabyte.
TEST(FitsCompressed, TilesBeyondTheHeapAreRefusedBeforeAnythingIsAllocated) {
    TempDir dir;
    const StarFieldOptions o = SmallField(64, 48, 10);
    const std::string plain = dir.Path() + "t.fits", packed = plain + ".fz";
    ASSERT_TRUE(WriteStarFieldFits(plain, GenerateStarField(o), o.Width, o.Height, 16));
    ASSERT_EQ(Fpack(plain, packed, "-r"), "");
    const std::string good = ReadWholeFile(packed);
    // The table's rows: 1PB descriptors (element count, heap offset), 8 bytes each.
    const std::size_t table = good.find("XTENSION= 'BINTABLE'");
    ASSERT_NE(table, std::string::npos);
    std::size_t end = table;
    while (end < good.size() && good.compare(end, 8, "END     ") != 0) end += 80;
    const std::size_t rows = (end / 2880 + 1) * 2880;
    ASSERT_LT(rows + 8, good.size());
    auto put32 = [](std::string& bytes, std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes[at + std::size_t(k)] = char(v >> (24 - 8 * k));
    };
    std::string tooLong = good, pastTheHeap = good;
    put32(tooLong, rows, 0x20202020);          // the first tile's length
    put32(pastTheHeap, rows + 12, 0x7ffffff0);  // the second tile's offset
    ASSERT_EQ(Load(packed).r.ErrorCode, leNone);
    for (const auto& [name, bytes] : {std::pair{"a tile of 539 MB", tooLong}, std::pair{"a tile past the heap", pastTheHeap}}) {
        const std::string path = dir.WriteFile("bad.fits.fz", bytes);
        EXPECT_EQ(Load(path).r.ErrorCode, leCorrupted) << name;
        // Again in a child process whose address space has 256 MiB to spare
        // (not in a sanitized build, whose shadow memory needs far more): a
        // buffer sized by the descriptor would not fit, and the load would
        // end for want of memory instead.
        if (!AllocationProbeActive()) continue;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            long long pages = 0;
            if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(f, "%lld", &pages) != 1) pages = 0;
                std::fclose(f);
            }
            const rlim_t spare = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
            const rlimit limit{spare, spare};
            if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(100);
            ::_exit(Load(path).r.ErrorCode);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << name;
        EXPECT_EQ(WEXITSTATUS(status), int(leCorrupted)) << name;
    }
}

// A gzip tile whose length in its descriptor ends before its stream does
// (cut anywhere, also in the 8-byte trailer) is refused: the library would
// keep enlarging its buffer for the rest of that stream for minutes. The
// load runs in a child process that an alarm ends, so that a hang fails the
// test instead of stalling it.
TEST(FitsCompressed, GzipTilesCutShortAreRefusedAtOnce) {
    TempDir dir;
    const StarFieldOptions o = SmallField(40, 24, 8);
    const std::string grey = dir.Path() + "g.fits", colour = dir.Path() + "c.fits";
    ASSERT_TRUE(WriteStarFieldFits(grey, GenerateStarField(o), o.Width, o.Height, 16));
    ASSERT_TRUE(WriteColourFits(colour, GenerateColourStarField(o), o.Width, o.Height));
    struct Case {
        const char* name;
        const std::string& plain;
        const char* options;
        int tile;       // 0-based row of the table; -1 the last
        int shortenBy;  // bytes taken off its length; 0: half of it
    };
    const Case cases[] = {
        {"GZIP_1, first tile 3 bytes short", grey, "-g", 0, 3},
        {"GZIP_1, last tile without its last byte", grey, "-g", -1, 1},
        {"GZIP_2, a tile half its length", grey, "-g2", 5, 0},
        {"GZIP_1, three planes, last tile of the third", colour, "-g", -1, 4},
    };
    for (const Case& c : cases) {
        const std::string packed = dir.Path() + "p.fits.fz";
        std::filesystem::remove(packed);
        ASSERT_EQ(Fpack(c.plain, packed, c.options), "") << c.name;
        ASSERT_EQ(Load(packed).r.ErrorCode, leNone) << c.name << ": the file as written";
        std::string bytes = ReadWholeFile(packed);
        // The table: one 1PB column, so a row is its descriptor (length, heap offset).
        const std::size_t table = bytes.find("XTENSION= 'BINTABLE'");
        ASSERT_NE(table, std::string::npos) << c.name;
        std::size_t end = table;
        while (end < bytes.size() && bytes.compare(end, 8, "END     ") != 0) end += 80;
        const std::string head = bytes.substr(table, end - table);
        auto number = [&head](const char* key) {
            const std::size_t at = head.find(key);
            return at == std::string::npos ? -1 : std::stoi(head.substr(at + 10, 20));
        };
        ASSERT_EQ(number("TFIELDS ="), 1) << c.name;
        const int rows = number("NAXIS2  =");
        const int tile = c.tile < 0 ? rows - 1 : c.tile;
        ASSERT_LT(tile, rows) << c.name;
        const std::size_t at = (end / 2880 + 1) * 2880 + std::size_t(tile) * 8;
        std::uint32_t length = 0;
        for (int k = 0; k < 4; ++k) length = length << 8 | static_cast<unsigned char>(bytes[at + std::size_t(k)]);
        ASSERT_GT(length, 20u) << c.name;
        length = c.shortenBy ? length - std::uint32_t(c.shortenBy) : length / 2;
        for (int k = 0; k < 4; ++k) bytes[at + std::size_t(k)] = char(length >> (24 - 8 * k));
        const std::string path = dir.WriteFile("cut.fits.fz", bytes);

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(30);
            ::_exit(Load(path).r.ErrorCode);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status)) << c.name << ": the load did not end (signal "
                                       << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
        if (!WIFEXITED(status)) continue;
        EXPECT_EQ(WEXITSTATUS(status), int(leCorrupted)) << c.name;
        EXPECT_EQ(ReadWholeFile(path), bytes) << c.name << ": the file changed";
    }
}

TEST(FitsCompressed, HostileCompressedFilesAreRefusedWithError1) {
    TempDir dir;
    const StarFieldOptions o = SmallField(64, 48, 10);
    const std::string plain = dir.Path() + "s.fits", packed = plain + ".fz";
    ASSERT_TRUE(WriteStarFieldFits(plain, GenerateStarField(o), o.Width, o.Height, 16));
    ASSERT_EQ(Fpack(plain, packed, "-r"), "");
    const std::string good = ReadWholeFile(packed);
    ASSERT_GT(good.size(), 2u * 2880u);

    auto replaceCard = [&good](const std::string& key, const std::string& value) {
        std::string bytes = good;
        const std::size_t at = bytes.find(key);
        if (at == std::string::npos) return std::string();
        const std::string card = FitsCard(key, value);
        bytes.replace(at - at % 80, 80, card);
        return bytes;
    };
    std::vector<std::pair<std::string, std::string>> files = {
        {"empty", ""},
        {"header only", good.substr(0, 2880)},
        {"truncated in the table", good.substr(0, 2 * 2880 + 100)},
        {"truncated in the heap", good.substr(0, good.size() - 3000)},
        {"width of 2^31", replaceCard("ZNAXIS1 ", "2147483647")},
        {"height of 2^40", replaceCard("ZNAXIS2 ", "1099511627776")},
        {"tile of a million rows", replaceCard("ZTILE2  ", "1000000")},
        {"unknown compression", replaceCard("ZCMPTYPE", "'NONSENSE'")},
        {"no tiles", replaceCard("NAXIS2  ", "0")},
        {"plain text", std::string(6000, 'x')},
    };
    // A compression parameter whose name card lost its name: the header
    // cannot be listed (and the listing's memory must still be given back,
    // which the sanitizer build checks).
    std::string renamed = good;
    ASSERT_NE(renamed.find("ZNAME2  ="), std::string::npos);
    renamed.replace(renamed.find("ZNAME2  ="), 9, "ZNAEM2  =");
    files.push_back({"a compression parameter without its name", renamed});
    // Every byte of the heap's start turned over: tiles that do not decode.
    std::string flipped = good;
    for (std::size_t i = 2 * 2880 + 400; i < flipped.size() && i < 2 * 2880 + 1400; ++i) flipped[i] = char(~flipped[i]);
    files.push_back({"heap overwritten", flipped});
    for (const auto& [name, bytes] : files) {
        ASSERT_FALSE(bytes.empty() && name != "empty") << name << ": card not found in the fpack output";
        const std::string path = dir.WriteFile("h.fits.fz", bytes);
        const Loaded l = Load(path);
        // A damaged tile may decode to other values; what matters is no crash,
        // no allocation beyond the file, and error 1 for what cannot be read.
        if (name == "heap overwritten") {
            EXPECT_TRUE(l.r.ErrorCode == leCorrupted || l.r.ErrorCode == leNone) << name;
        } else {
            EXPECT_EQ(l.r.ErrorCode, leCorrupted) << name;
        }
        EXPECT_EQ(ReadWholeFile(path), bytes) << name << ": the file changed";
    }
}

// The bounded walk over a Rice tile, on tiles made by hand: the first sample
// as stored, then per block a code of 3/4/5 bits (0: all differences zero,
// the highest: raw differences, otherwise unary high parts and low bits).
TEST(FitsCompressed, RiceTileWalkEndsWithinTheTile) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::int64_t pixels;
        int bytePix, blockSize;
        bool decodes;
    };
    std::vector<std::uint8_t> raw32(4 + 129, 0);
    raw32[4] = 26 << 3;  // a block of raw 32-bit differences: 5 + 32 * 32 bits
    std::vector<std::uint8_t> rawShort(raw32.begin(), raw32.end() - 1);
    const Case cases[] = {
        {"one 16-bit sample, a zero block", {0x12, 0x34, 0x00}, 1, 2, 32, true},
        {"first sample only, no block code", {0x12, 0x34}, 1, 2, 32, false},
        {"less than the first sample", {0x12}, 1, 2, 32, false},
        {"8-bit, code 1: one-bit unary per sample", {0x05, 0b00111111, 0b11100000}, 8, 1, 32, true},
        {"8-bit, code 1, one sample too many", {0x05, 0b00111111, 0b11100000}, 10, 1, 32, false},
        {"8-bit, raw block of 2", {0x05, 0b11100000, 0x00, 0x00}, 2, 1, 32, true},
        {"8-bit, raw block of 2, cut", {0x05, 0b11100000, 0x00}, 2, 1, 32, false},
        {"32-bit raw block, whole", raw32, 32, 4, 32, true},
        {"32-bit raw block, a byte short", rawShort, 32, 4, 32, false},
        {"32-bit, a code beyond the raw one", {0, 0, 0, 0, 27 << 3, 0xff}, 1, 4, 32, false},
        {"a unary part that never ends", {0, 0, 0x10, 0, 0, 0, 0}, 1, 2, 32, false},
        {"two blocks of 4, the second cut", {0x05, 0b00111110}, 8, 1, 4, false},
        {"two blocks of 4, both zero", {0x05, 0x00}, 8, 1, 4, true},
    };
    for (const Case& c : cases) {
        // An exact copy on the heap, so that a read past it is seen by the sanitizer.
        std::vector<std::uint8_t> bytes(c.bytes);
        EXPECT_EQ(RiceTileDecodesWithin(bytes.data(), bytes.size(), c.pixels, c.bytePix, c.blockSize), c.decodes)
            << c.name;
    }
}

// Rice tiles the library would read past: the bytes-per-sample value
// missing (its key damaged into a second ZVAL1; the library then decodes
// with 4 bytes) or wrong, another block size, a tile cut short; a block
// size or a tile size of 0, on which the library divides by zero as it
// opens the file. Each file is refused with error 1 before the library
// decodes it; the load runs in a child process, so a crash fails the case.
TEST(FitsCompressed, RiceTilesThatEndEarlyAreRefused) {
    TempDir dir;
    const StarFieldOptions o = SmallField(40, 24, 8);
    const auto field = GenerateStarField(o);
    std::string packed[3];  // by bytes per sample: 1, 2, 4
    for (int k = 0; k < 3; ++k) {
        const int bitpix = 8 << k;
        const std::string plain = dir.Path() + "r" + std::to_string(bitpix) + ".fits";
        ASSERT_TRUE(WriteStarFieldFits(plain, field, o.Width, o.Height, bitpix));
        ASSERT_EQ(Fpack(plain, plain + ".fz", "-r"), "");
        packed[k] = ReadWholeFile(plain + ".fz");
    }
    const std::string colourPlain = dir.Path() + "rc.fits";
    ASSERT_TRUE(WriteColourFits(colourPlain, GenerateColourStarField(o), o.Width, o.Height));
    ASSERT_EQ(Fpack(colourPlain, colourPlain + ".fz", "-r"), "");
    const std::string colour = ReadWholeFile(colourPlain + ".fz");

    // A table header card replaced (key and all), or a tile's length changed.
    auto withCard = [](std::string bytes, const std::string& key, const std::string& card) {
        const std::size_t at = bytes.find(key, bytes.find("XTENSION= 'BINTABLE'"));
        if (at == std::string::npos || at % 80 != 0) return std::string();
        bytes.replace(at, 80, card);
        return bytes;
    };
    auto withTileLength = [](std::string bytes, int tile, int shortenBy) {
        const std::size_t table = bytes.find("XTENSION= 'BINTABLE'");
        std::size_t end = table;
        while (end < bytes.size() && bytes.compare(end, 8, "END     ") != 0) end += 80;
        const std::size_t naxis2 = bytes.find("NAXIS2  =", table);
        const int rows = std::stoi(bytes.substr(naxis2 + 10, 20));
        // One 1PB column: a row is its descriptor (length, heap offset).
        const std::size_t at = (end / 2880 + 1) * 2880 + std::size_t(tile < 0 ? rows + tile : tile) * 8;
        std::uint32_t length = 0;
        for (int k = 0; k < 4; ++k) length = length << 8 | static_cast<unsigned char>(bytes[at + std::size_t(k)]);
        length = shortenBy ? length - std::uint32_t(shortenBy) : length / 2;
        for (int k = 0; k < 4; ++k) bytes[at + std::size_t(k)] = char(length >> (24 - 8 * k));
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
        TLoadError expected;
    };
    const Case cases[] = {
        {"8-bit, bytes per sample missing", withCard(packed[0], "ZVAL2   ", FitsCard("ZVAL1", "1")), leCorrupted},
        {"16-bit, bytes per sample missing", withCard(packed[1], "ZVAL2   ", FitsCard("ZVAL1", "2")), leCorrupted},
        {"16-bit, read as 4 bytes", withCard(packed[1], "ZVAL2   ", FitsCard("ZVAL2", "4")), leCorrupted},
        {"16-bit, bytes per sample 3", withCard(packed[1], "ZVAL2   ", FitsCard("ZVAL2", "3")), leCorrupted},
        {"16-bit, blocks of 16", withCard(packed[1], "ZVAL1   ", FitsCard("ZVAL1", "16")), leCorrupted},
        {"16-bit, blocks of 0", withCard(packed[1], "ZVAL1   ", FitsCard("ZVAL1", "0")), leCorrupted},
        {"16-bit, tiles of 0 rows", withCard(packed[1], "ZTILE2  ", FitsCard("ZTILE2", "0")), leCorrupted},
        {"8-bit, tiles of 0 columns", withCard(packed[0], "ZTILE1  ", FitsCard("ZTILE1", "0")), leCorrupted},
        {"16-bit, a second tile size after a control character",
         withCard(packed[1], "ZTILE2  ", std::string("ZTILE1  = \x16                 40").append(50, ' ')),
         leCorrupted},
        {"16-bit, the tile width given twice", withCard(packed[1], "ZTILE2  ", FitsCard("ZTILE1", "8")), leCorrupted},
        {"16-bit, tiles of 0 rows, text after END",
         withCard(withCard(packed[1], "ZTILE2  ", FitsCard("ZTILE2", "0")), "END     ",
                  std::string("END    ZVAL1   = 3").append(62, ' ')),
         leCorrupted},
        // Integer parameters the library cannot read: its error message
        // overran its buffer and the process was ended.
        {"16-bit, axis count not a number", withCard(packed[1], "ZNAXIS  ", FitsCard("ZNAXIS", std::string(40, 'A'))),
         leCorrupted},
        {"16-bit, sample size beyond any integer",
         withCard(packed[1], "ZBITPIX ", FitsCard("ZBITPIX", std::string(60, '9'))), leCorrupted},
        {"8-bit, image height beyond any integer",
         withCard(packed[0], "ZNAXIS2 ", FitsCard("ZNAXIS2", std::string(60, '9'))), leCorrupted},
        {"16-bit, blank value not a number", withCard(packed[1], "EXTNAME ", FitsCard("ZBLANK", std::string(35, 'B'))),
         leCorrupted},
        {"16-bit, dither seed beyond any integer",
         withCard(packed[1], "EXTNAME ", FitsCard("ZDITHER0", std::string(60, '9'))), leCorrupted},
        // "END" after blanks does not end a header for the library: a tile
        // size of 0 after it divided by zero.
        {"16-bit, tiles of 0 rows after an indented END",
         withCard(withCard(withCard(packed[1], "ZTILE2  ", FitsCard("COMMENT", "x")), "EXTNAME ",
                           std::string("   END").append(74, ' ')),
                  "ZSIMPLE ", FitsCard("ZTILE2", "0")),
         leCorrupted},
        {"16-bit, first tile half its length", withTileLength(packed[1], 0, 0), leCorrupted},
        {"8-bit, last tile a byte short", withTileLength(packed[0], -1, 1), leCorrupted},
        {"three planes, last tile of the third half its length", withTileLength(colour, -1, 0), leCorrupted},
        // 4 bytes is what the library takes without the card: such a file is whole.
        {"32-bit, bytes per sample missing", withCard(packed[2], "ZVAL2   ", FitsCard("ZVAL1", "4")), leNone},
        {"32-bit as written", packed[2], leNone},
        {"three planes as written", colour, leNone},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.name << ": card not found in the fpack output";
        const std::string path = dir.WriteFile("rice.fits.fz", c.bytes);
        // The error code offset by 100: a sanitizer ending the child exits with 1.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(30);
            ::_exit(100 + Load(path).r.ErrorCode);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status)) << c.name << ": the load ended by signal "
                                       << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 100 + int(c.expected)) << c.name << " (1: the load crashed)";
        }
        EXPECT_EQ(ReadWholeFile(path), c.bytes) << c.name << ": the file changed";
    }
}
