// The colour-filter pattern a file declares: the header keys and their
// corrections, and the colours of a mosaic shown with "From the file".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecomputeTestSupport.h"
#include "core/processing/BayerFromFile.h"
#include "core/processing/Recompute.h"
#include "core/view/ImageDocument.h"

using namespace nebulka;

namespace {

// Every header starts with SIMPLE and BITPIX 16; the given keys follow with empty comments.
std::vector<TFitHeaderLine> Cards(std::initializer_list<std::pair<const char*, const char*>> cards) {
    std::vector<TFitHeaderLine> h = {{"SIMPLE", "T", ""}, {"BITPIX", "16", ""}};
    for (const auto& [k, v] : cards) h.push_back({k, v, ""});
    return h;
}

// Indexed by pattern id: 0 none, then 1 RGGB to 4 BGGR, the ids the checks expect.
constexpr const char* kPatternNames[5] = {"", "RGGB", "GRBG", "GBRG", "BGGR"};

}  // namespace

TEST(BayerFromFile, HeaderKeysAndTheirCorrections) {
    struct Case { std::vector<TFitHeaderLine> header; std::uint32_t height; std::int32_t expected; const char* what; };
    const Case cases[] = {
        {Cards({}), 30, 0, "nothing declared"},
        {Cards({{"BAYERPAT", "'RGGB    '           / Bayer colour pattern"}}), 30, 1, "quoted with a comment"},
        {Cards({{"BAYERPAT", "'bggr'"}}), 30, 4, "lower case"},
        {Cards({{"COLORTYP", "'GBRG'"}}), 30, 3, "COLORTYP without BAYERPAT"},
        {Cards({{"BAYERPAT", "'GRBG'"}, {"COLORTYP", "'RGGB'"}}), 30, 2, "BAYERPAT before COLORTYP"},
        {Cards({{"BAYERPAT", "'XYZW'"}}), 30, 0, "unknown pattern"},
        {Cards({{"BAYERPAT", "'RGGB'"}, {"XBAYROFF", "1"}}), 30, 2, "one column in: GRBG"},
        {Cards({{"BAYERPAT", "'RGGB'"}, {"YBAYROFF", "1 / rows"}}), 30, 3, "one row in: GBRG"},
        {Cards({{"BAYERPAT", "'RGGB'"}, {"XBAYROFF", "1"}, {"YBAYROFF", "1"}}), 30, 4, "both: BGGR"},
        {Cards({{"BAYERPAT", "'RGGB'"}, {"XBAYROFF", "2"}}), 30, 1, "even offsets change nothing"},
        {Cards({{"BAYERPAT", "'RGGB'"}, {"ROWORDER", "'BOTTOM-UP'"}}), 30, 3, "bottom-up, even height"},
        {Cards({{"BAYERPAT", "'RGGB'"}, {"ROWORDER", "'BOTTOM-UP'"}}), 31, 1, "bottom-up, odd height"},
        {Cards({{"BAYERPAT", "'RGGB'"}, {"ROWORDER", "'TOP-DOWN'"}}), 30, 1, "top-down"},
    };
    // The value is read through quotes, case and trailing comments, and BAYERPAT wins over
    // COLORTYP. An odd XBAYROFF swaps columns (RGGB to GRBG), an odd YBAYROFF swaps rows (to
    // GBRG), and both together give BGGR. BOTTOM-UP swaps rows only when the height is even: with
    // 31 rows the last row has the first row's parity, so RGGB stays.
    for (const Case& c : cases) EXPECT_EQ(BayerPatternFromFits(c.header, c.height), c.expected) << c.what;
    for (std::int32_t id = 0; id <= 101; ++id)
        EXPECT_EQ(BayerPatternFromSerColorId(id), id >= 8 && id <= 11 ? id - 7 : 0) << "ColorID " << id;
    // SER: the ColorID is the third header row.
    const std::vector<TFitHeaderLine> ser = {{"FileID", "LUCAM-RECORDER", ""}, {"LuID", "0", ""}, {"ColorID", "10", ""}};
    // ColorID 10 gives 3, GBRG; a raw source ignores FITS pattern keys entirely and gives none.
    EXPECT_EQ(BayerPatternOfFile(skSer, ser, 30), 3);
    EXPECT_EQ(BayerPatternOfFile(skRaw, Cards({{"BAYERPAT", "'RGGB'"}}), 30), 0);
}

// For each pattern, each row order and both an even and an odd height, a flat field is recorded as
// a mosaic. The pattern is declared in the header, and the debayered display must keep red over
// green over blue at the centre.
TEST(BayerFromFile, EveryPatternWithAndWithoutBottomUpShowsTheRightColours) {
    // A flat orange field seen through a mosaic: R 3000, G 2000, B 1000.
    AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", 1);
    for (const std::uint32_t h : {30u, 31u}) {
        const std::uint32_t w = 40;
        for (std::int32_t pattern = 1; pattern <= 4; ++pattern) {
            for (const bool bottomUp : {false, true}) {
                const std::string what = std::string(kPatternNames[pattern]) + (bottomUp ? " bottom-up" : "") +
                                         " height " + std::to_string(h);
                // The capture's rows top-down: letter (row parity, column parity) of the pattern.
                const char* name = kPatternNames[pattern];
                std::vector<std::uint16_t> s(std::size_t(w) * h);
                for (std::uint32_t y = 0; y < h; ++y)
                    for (std::uint32_t x = 0; x < w; ++x) {
                        // The letter is indexed by (row parity, column parity): in RGGB, row 1 and
                        // column 0 give index 2, 'G'.
                        const char c = name[(y % 2) * 2 + (x % 2)];
                        const std::uint16_t v = c == 'R' ? 3000 : c == 'G' ? 2000 : 1000;
                        // Bottom-up storage puts the capture's top row y at row h − 1 − y, and the
                        // header's ROWORDER then tells the reader so.
                        const std::uint32_t row = bottomUp ? h - 1 - y : y;  // stored from the bottom
                        s[std::size_t(row) * w + x] = v;
                    }
                std::vector<TFitHeaderLine> header =
                    Cards({{"BAYERPAT", (std::string("'") + name + "'").c_str()}});
                if (bottomUp) header.push_back({"ROWORDER", "'BOTTOM-UP'", ""});
                ImageDocument doc(test::SharedPool(3), averaging);
                doc.Adopt(test::MakeImage(dkU16, w, h, s), header);
                ASSERT_TRUE(doc.StretchAfterLoad(StretchMode::DontRemember)) << what;
                doc.SetUpperLimit(4000);
                DisplaySettings settings;
                // kBayerFromFile makes the recompute take the pattern from the document's header.
                settings.BayerPattern = kBayerFromFile;
                ASSERT_TRUE(doc.Recompute(settings)) << what;
                // The two points lie one step apart diagonally, so they cover sites of different
                // parity.
                for (const auto& [x, y] : {std::pair{w / 2, h / 2}, std::pair{w / 2 + 1, h / 2 + 1}}) {
                    const std::uint32_t p = doc.Display().At(x, y);
                    // The display pixel holds blue in the low byte, then green, then red.
                    const int b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
                    EXPECT_GT(r, g) << what;
                    EXPECT_GT(g, b) << what;
                    EXPECT_GT(b, 0) << what;
                }
            }
        }
    }
}
