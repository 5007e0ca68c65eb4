// Where a FITS frame's first stored row is shown: the ROWORDER card, the
// setting, the samples, the read-out's row numbers and the mosaic pattern.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecomputeTestSupport.h"
#include "core/browse/Thumbnails.h"
#include "core/processing/Debayer.h"
#include "core/processing/Recompute.h"
#include "core/processing/RowOrder.h"
#include "core/view/ImageDocument.h"
#include "support/FitsTestFile.h"
#include "support/TempDir.h"

using namespace nebulka;

namespace {

// nullptr leaves the header without a ROWORDER card; any other value goes in as written, with its
// quotes and any comment.
std::vector<TFitHeaderLine> WithRowOrder(const char* value) {
    std::vector<TFitHeaderLine> h = {{"SIMPLE", "T", ""}, {"BITPIX", "16", ""}};
    if (value) h.push_back({"ROWORDER", value, ""});
    return h;
}

/// A w x h 16-bit frame whose every sample tells its stored place: row * 100 + column.
LoadedImage Numbered(std::uint32_t w, std::uint32_t h, std::int32_t sourceKind = skFits) {
    // Row * 100 + column lets a test read the stored place back from a sample: the stored row is
    // sample / 100.
    std::vector<std::uint16_t> s(std::size_t(w) * h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) s[std::size_t(y) * w + x] = std::uint16_t(y * 100 + x);
    LoadedImage im = test::MakeImage(dkU16, w, h, s);
    // SourceKind is set after building, so a test can pass a SER or raw source instead of FITS.
    im.SourceKind = sourceKind;
    return im;
}

std::uint16_t SampleAt(const ImageDocument& doc, std::uint32_t x, std::uint32_t y) {
    // Reads the document's shown samples as 16-bit values, so it suits only the dkU16 frames built
    // here.
    return reinterpret_cast<const std::uint16_t*>(doc.Image().Samples.Data())[std::size_t(y) * doc.Width() + x];
}

/// Every shown row read out is the stored row it shows.
void ExpectReadoutNamesStoredRows(const ImageDocument& doc, const std::string& what) {
    // ReadoutRow maps a shown row to the row number the read-out reports; with rows from the
    // bottom and height 4, shown row 0 must report stored row 3.
    for (std::uint32_t y = 0; y < doc.Height(); ++y)
        EXPECT_EQ(ReadoutRow(std::int64_t(y), doc.Height(), doc.RowsFromBottom()), SampleAt(doc, 0, y) / 100)
            << what << ", shown row " << y;
}

}  // namespace

TEST(RowOrder, TheCardDecidesAndTheSettingFillsIn) {
    struct Case { const char* card; std::int32_t source; bool setting; bool atBottom; const char* what; };
    // A card decides when it names an order, in any case and with trailing blanks or a comment.
    // Without a card, or with a value naming no order, the setting decides, and SER and raw
    // sources stay top-down whatever the setting.
    const Case cases[] = {
        {nullptr, skFits, false, false, "no card, setting top: as before"},
        {nullptr, skFits, true, true, "no card, setting bottom"},
        {"'BOTTOM-UP'", skFits, false, true, "BOTTOM-UP over the setting"},
        {"'bottom-up '         / rows from the bottom", skFits, false, true, "any case, blanks, a comment"},
        {"'TOP-DOWN'", skFits, true, false, "TOP-DOWN over the setting"},
        {"TOP-DOWN", skFits, true, false, "without quotes"},
        {"'SIDEWAYS'", skFits, true, true, "a value naming no order: the setting"},
        {"'SIDEWAYS'", skFits, false, false, "a value naming no order: the setting (top)"},
        {nullptr, skSer, true, false, "a SER video keeps its top-down rows"},
        {"'BOTTOM-UP'", skRaw, true, false, "camera raw keeps its rows"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstRowAtBottom(c.source, WithRowOrder(c.card), c.setting), c.atBottom) << c.what;
    // The last card counts.
    std::vector<TFitHeaderLine> two = WithRowOrder("'TOP-DOWN'");
    two.push_back({"ROWORDER", "'BOTTOM-UP'", ""});
    // With two ROWORDER cards, the later one wins.
    EXPECT_EQ(RowOrderCard(two), TRowOrderCard::BottomUp);
}

TEST(RowOrder, FramesAreFlippedAndRowsNumberedAsStored) {
    AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", 1);
    struct Case { const char* card; bool setting; std::int32_t source; bool flipped; const char* what; };
    const Case cases[] = {
        {nullptr, false, skFits, false, "default"},
        {nullptr, true, skFits, true, "setting bottom"},
        {"'BOTTOM-UP'", false, skFits, true, "card bottom-up"},
        {"'TOP-DOWN'", true, skFits, false, "card top-down"},
        {nullptr, true, skSer, false, "SER"},
    };
    // Heights 4 and 5 cover even and odd row counts.
    for (const std::uint32_t h : {4u, 5u}) {
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + ", height " + std::to_string(h);
            ImageDocument doc(test::SharedPool(2), averaging);
            // The setting is set before Adopt, so the adopted frame is placed under it.
            doc.SetFirstRowAtBottom(c.setting);
            doc.Adopt(Numbered(3, h, c.source), WithRowOrder(c.card));
            EXPECT_EQ(doc.RowsFromBottom(), c.flipped) << what;
            // The top row shown is the last stored row when flipped, columns untouched.
            EXPECT_EQ(SampleAt(doc, 0, 0), c.flipped ? (h - 1) * 100 : 0) << what;
            // The bottom-right shown sample is stored row 0, column 2 when flipped, or the last
            // stored row otherwise, so columns keep their order.
            EXPECT_EQ(SampleAt(doc, 2, h - 1), c.flipped ? 2 : (h - 1) * 100 + 2) << what;
            ExpectReadoutNamesStoredRows(doc, what);
        }
    }
}

TEST(RowOrder, ReadoutRowKeepsTheFractionWithinTheRow) {
    // For whole rows the flip is h - 1 - y, so height 10 maps 0 to 9 and 9 to 0.
    EXPECT_EQ(ReadoutRow(std::int64_t(0), 10, false), 0);
    EXPECT_EQ(ReadoutRow(std::int64_t(0), 10, true), 9);
    EXPECT_EQ(ReadoutRow(std::int64_t(9), 10, true), 0);
    EXPECT_FLOAT_EQ(ReadoutRow(2.5f, 10, false), 2.5f);
    // For fractional rows the whole part is flipped and the fraction kept: 2.5 in height 10
    // becomes 9 - 2 + 0.5 = 7.5, and 9.5 becomes 0.5.
    EXPECT_FLOAT_EQ(ReadoutRow(2.5f, 10, true), 7.5f);
    EXPECT_FLOAT_EQ(ReadoutRow(2.0f, 10, true), 7.0f);  // the whole part is the row read out
    EXPECT_FLOAT_EQ(ReadoutRow(9.5f, 10, true), 0.5f);
}

TEST(RowOrder, ChangingTheSettingFlipsTheShownFrameUnderTheUserTurns) {
    AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", 1);
    // The sequences mix quarter turns and flips, so the row flip has to act beneath the user's
    // turns, not on top of them.
    const TOrientationStep turns[][2] = {
        {TOrientationStep::RotateRight, TOrientationStep::RotateRight},  // twice: a half turn
        {TOrientationStep::RotateRight, TOrientationStep::FlipHorizontal},
        {TOrientationStep::FlipVertical, TOrientationStep::RotateLeft},
    };
    for (const auto& steps : turns) {
        for (const bool toBottom : {true, false}) {
            // Switched while shown ...
            ImageDocument a(test::SharedPool(2), averaging);
            // a starts under the opposite setting and is switched after the turns; b is loaded
            // under the new setting and turned the same way. The two must then agree sample by
            // sample.
            a.SetFirstRowAtBottom(!toBottom);
            a.Adopt(Numbered(4, 3));
            for (const TOrientationStep s : steps) ASSERT_TRUE(a.Orient(s));
            const TOrientation turned = a.Orientation();
            // Returns true here because the new setting changes the shown frame.
            EXPECT_TRUE(a.SetFirstRowAtBottom(toBottom));
            EXPECT_EQ(a.RowsFromBottom(), toBottom);
            EXPECT_EQ(a.Orientation(), turned) << "the user's turns stay";
            // ... shows what a load under the new setting, turned the same way, shows.
            ImageDocument b(test::SharedPool(2), averaging);
            b.SetFirstRowAtBottom(toBottom);
            b.Adopt(Numbered(4, 3));
            for (const TOrientationStep s : steps) ASSERT_TRUE(b.Orient(s));
            ASSERT_EQ(a.Width(), b.Width());
            ASSERT_EQ(a.Height(), b.Height());
            for (std::uint32_t y = 0; y < a.Height(); ++y)
                for (std::uint32_t x = 0; x < a.Width(); ++x)
                    ASSERT_EQ(SampleAt(a, x, y), SampleAt(b, x, y)) << x << "," << y << " to bottom " << toBottom;
        }
    }
    // A card decides: the setting changes nothing for that frame.
    ImageDocument c(test::SharedPool(2), averaging);
    c.Adopt(Numbered(4, 3), WithRowOrder("'TOP-DOWN'"));
    // With a TOP-DOWN card the setting changes nothing, and the call reports false.
    EXPECT_FALSE(c.SetFirstRowAtBottom(true));
    EXPECT_FALSE(c.RowsFromBottom());
}

TEST(RowOrder, TheMosaicPatternFollowsTheFlip) {
    // The pattern names the file's stored top-left cell; the shown top-left
    // cell of a flipped frame starts on the last stored row: for an even
    // height that row is the pattern's second, for an odd one its first.
    for (std::int32_t p = 1; p <= 4; ++p) {
        static constexpr std::int32_t kRowsSwapped[5] = {0, 3, 4, 1, 2};
        // kRowsSwapped maps each pattern to its rows exchanged; in kNames order, RGGB (1) becomes
        // GBRG (3) and GRBG (2) becomes BGGR (4). Height 30 puts the last stored row, 29, on an
        // odd index, whereas height 31 puts row 30 on an even one, so the pattern stays.
        EXPECT_EQ(CorrectMosaicPattern(p, StoredToShown({}, true), 40, 30), kRowsSwapped[p]) << p;
        EXPECT_EQ(CorrectMosaicPattern(p, StoredToShown({}, true), 40, 31), p) << p;
        EXPECT_EQ(CorrectMosaicPattern(p, StoredToShown({}, false), 40, 30), p) << p;
    }
    // End to end: a flat orange field (R 3000, G 2000, B 1000) through each
    // chosen pattern, shown with the first row at the top and at the bottom,
    // also turned by the user, stays orange.
    AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", 1);
    constexpr const char* kNames[5] = {"", "RGGB", "GRBG", "GBRG", "BGGR"};
    const std::uint32_t w = 40;
    for (const std::uint32_t h : {30u, 31u}) {
        for (std::int32_t pattern = 1; pattern <= 4; ++pattern) {
            std::vector<std::uint16_t> s(std::size_t(w) * h);
            for (std::uint32_t y = 0; y < h; ++y)
                for (std::uint32_t x = 0; x < w; ++x) {
                    // kNames[pattern] lists the 2 x 2 cell row by row, so (y % 2) * 2 + x % 2
                    // picks the colour at (x, y).
                    const char c = kNames[pattern][(y % 2) * 2 + (x % 2)];
                    s[std::size_t(y) * w + x] = c == 'R' ? 3000 : c == 'G' ? 2000 : 1000;
                }
            for (const bool atBottom : {false, true}) {
                for (const bool turned : {false, true}) {
                    const std::string what = std::string(kNames[pattern]) + " height " + std::to_string(h) +
                                             (atBottom ? " first row at the bottom" : " at the top") +
                                             (turned ? ", turned right" : "");
                    ImageDocument doc(test::SharedPool(3), averaging);
                    doc.SetFirstRowAtBottom(atBottom);
                    // There is no card, so the setting alone decides the flip.
                    doc.Adopt(test::MakeImage(dkU16, w, h, s), WithRowOrder(nullptr));
                    if (turned) {
                        ASSERT_TRUE(doc.Orient(TOrientationStep::RotateRight));
                    }
                    ASSERT_TRUE(doc.StretchAfterLoad(StretchMode::DontRemember)) << what;
                    // The upper limit of 4000 lies above the largest sample, 3000.
                    doc.SetUpperLimit(4000);
                    DisplaySettings settings;
                    settings.BayerPattern = pattern;
                    ASSERT_TRUE(doc.Recompute(settings)) << what;
                    // The centre, the next column and the next row fall on different cells of the
                    // mosaic.
                    const std::uint32_t cx = doc.Width() / 2, cy = doc.Height() / 2;
                    for (const auto& [x, y] : {std::pair{cx, cy}, std::pair{cx + 1, cy}, std::pair{cx, cy + 1}}) {
                        const std::uint32_t px = doc.Display().At(x, y);
                        // Display pixels hold blue in the low byte, green in the next and red in
                        // the next; orange means red above green, and green above a nonzero blue.
                        const int b = px & 0xFF, g = (px >> 8) & 0xFF, r = (px >> 16) & 0xFF;
                        EXPECT_GT(r, g) << what << " at " << x << "," << y;
                        EXPECT_GT(g, b) << what << " at " << x << "," << y;
                        EXPECT_GT(b, 0) << what << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(RowOrder, AFitsFileIsReadWithItsCard) {
    // A 2 x 3 16-bit file, rows 0, 1, 2 stored as 10, 20, 30.
    test::TempDir dir;
    // With BZERO 32768, a stored value v reads as v + 32768, so these give 10, 20 and 30, two
    // columns each.
    const std::vector<std::int16_t> rows = {10 - 32768, 10 - 32768, 20 - 32768, 20 - 32768, 30 - 32768, 30 - 32768};
    for (const char* card : {"'BOTTOM-UP'", "'TOP-DOWN'"}) {
        std::vector<std::string> cards = test::FitsImageCards(16, 2, 3);
        cards.push_back(test::FitsCard("BZERO", "32768"));
        cards.push_back(test::FitsCard("ROWORDER", card));
        const std::string path =
            dir.WriteFile("frame.fits", test::FitsHeader(cards) + test::FitsPadData(test::BigEndianBytes(rows)));
        AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", 1);
        ImageDocument doc(test::SharedPool(2), averaging);
        ASSERT_EQ(doc.Load(path, {}), leNone) << card;
        // card[1] is the first character after the opening quote.
        const bool bottomUp = card[1] == 'B';
        EXPECT_EQ(doc.RowsFromBottom(), bottomUp) << card;
        // Bottom-up shows stored row 2 (30) at the top and stored row 0 (10) at the bottom.
        EXPECT_EQ(SampleAt(doc, 0, 0), bottomUp ? 30 : 10) << card;
        EXPECT_EQ(SampleAt(doc, 1, 2), bottomUp ? 10 : 30) << card;
    }
}

TEST(RowOrder, ThumbnailsShowTheRowsAsTheMainViewDoes) {
    // A 4 x 6 frame, each row brighter than the one before it.
    test::TempDir dir;
    std::vector<std::int16_t> samples;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x) samples.push_back(std::int16_t(y * 12000 + x * 100 - 32768));
    struct Case { const char* card; bool flippedAtTop; bool flippedAtBottom; };
    // Without a card the setting decides; a card fixes the order whatever the setting.
    const Case cases[] = {{nullptr, false, true}, {"'TOP-DOWN'", false, false}, {"'BOTTOM-UP'", true, true}};
    for (const Case& c : cases) {
        std::vector<std::string> cards = test::FitsImageCards(16, 4, 6);
        cards.push_back(test::FitsCard("BZERO", "32768"));
        if (c.card) cards.push_back(test::FitsCard("ROWORDER", c.card));
        const std::string path =
            dir.WriteFile("thumb.fits", test::FitsHeader(cards) + test::FitsPadData(test::BigEndianBytes(samples)));
        TStrukturaSouboru slot;
        BuildThumbnail(path, slot);
        ASSERT_TRUE(slot.Built()) << (c.card ? c.card : "no card");
        std::vector<std::uint64_t> scratch;
        ThumbnailStretch stretch;
        stretch.Individual = true;
        stretch.PercentMin = 0;
        stretch.PercentMax = 100;
        for (const bool atBottom : {false, true}) {
            stretch.FirstRowAtBottom = atBottom;
            RenderThumbnail(slot, stretch, scratch);
            // A 4 x 6 frame gives 24 pixels; index 20 below is the first pixel of the last row, 5
            // * 4.
            ASSERT_EQ(slot.Picture.size(), 24u);
            const bool flipped = atBottom ? c.flippedAtBottom : c.flippedAtTop;
            // The top row of the picture is the darkest (the file's first) unless flipped.
            const int top = slot.Picture[0] & 0xFF, bottom = slot.Picture[20] & 0xFF;
            EXPECT_EQ(top < bottom, !flipped) << (c.card ? c.card : "no card") << ", at bottom " << atBottom;
        }
    }
}
