// The values shown in the file's own units: the magnifier read-out, the limit
// labels and the limit dialog's entry, for the scalings users meet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/image/Loader.h"
#include "core/view/FileUnits.h"
#include "core/view/Inspection.h"
#include "support/FitsTestFile.h"
#include "support/TempDir.h"

using namespace nebulka;
using namespace nebulka::test;

namespace {

struct Case {
    const char* what;
    int bitpix;
    std::vector<std::string> extraCards;
    std::string data;                    // one row of four big-endian samples
    std::vector<std::string> readout;    // each sample in the file's units
    std::vector<std::string> heldReadout;  // the same with the units off (as before)
    double valueForLimit;                // entered in the dialog ...
    std::string limitLabel;              // ... and shown again on the label
};

}  // namespace

TEST(FileUnits, ReadoutLabelsAndLimitEntryInTheFilesValues) {
    TempDir dir;
    const Case cases[] = {
        {"16 bit BZERO 32768", 16, {FitsCard("BZERO", "32768")},
         BigEndianBytes<std::int16_t>({-32768, -1, 0, 32767}), {"0", "32767", "32768", "65535"},
         {"0", "32767", "32768", "65535"}, 1200, "1200"},
        {"16 bit BZERO 1000", 16, {FitsCard("BZERO", "1000")}, BigEndianBytes<std::int16_t>({-5, 0, 7, 100}),
         {"995", "1000", "1007", "1100"}, {"32763", "32768", "32775", "32868"}, 1050, "1050"},
        {"16 bit BSCALE 0.5", 16, {FitsCard("BSCALE", "0.5")}, BigEndianBytes<std::int16_t>({-4, 0, 10, 3}),
         {"-2", "0", "5", "1.5"}, {}, 1.5, "1.5"},
        {"float", -32, {}, BigEndianBytes<float>({-1.0f, 0.25f, 1.0f, 0.5f}), {"-1", "0.25", "1", "0.5"}, {}, 0.25,
         "0.25"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> cards = FitsImageCards(c.bitpix, 4, 1);
        cards.insert(cards.end(), c.extraCards.begin(), c.extraCards.end());
        const std::string path = dir.WriteFile("u.fits", FitsHeader(cards) + FitsPadData(c.data));
        LoadedImage image;
        std::vector<TFitHeaderLine> header;
        ASSERT_EQ(LoadImageFile(path, {}, image, header), leNone) << c.what;

        std::string text;
        for (std::size_t i = 0; i < 4; ++i) {
            ASSERT_TRUE(SampleReadout(image, std::int64_t(i), 0, text, true)) << c.what;
            EXPECT_EQ(text, c.readout[i]) << c.what << " sample " << i;
            if (c.heldReadout.empty()) continue;
            ASSERT_TRUE(SampleReadout(image, std::int64_t(i), 0, text, false)) << c.what;
            EXPECT_EQ(text, c.heldReadout[i]) << c.what << " sample " << i << " units off";
        }

        const FileUnits on = FileUnitsOf(image, {}, image.RangeClass, true);
        ASSERT_TRUE(on.On) << c.what;
        // The value entered in the dialog becomes the position that stands
        // for it, and the label shows that value again.
        std::uint64_t position = 0;
        ASSERT_TRUE(ParseLimitInUnits(" " + FileValueText(c.valueForLimit) + " ", on, position)) << c.what;
        EXPECT_EQ(LimitText(on, double(position)), c.limitLabel) << c.what;
        // A sample held at that position reads as the same value.
        EXPECT_NEAR(on.OfSample(double(position)), c.valueForLimit, 1e-6) << c.what;
        EXPECT_FALSE(ParseLimitInUnits("abc", on, position)) << c.what;
        EXPECT_FALSE(ParseLimitInUnits("1e30", on, position)) << c.what;

        // Off: positions as they are, the dialog takes whole positions only.
        const FileUnits off = FileUnitsOf(image, {}, image.RangeClass, false);
        EXPECT_EQ(LimitText(off, 1234.7), "1234") << c.what;
        EXPECT_FALSE(ParseLimitInUnits("1.5", off, position)) << c.what;
        // Limits still counted in another range class are not converted.
        EXPECT_FALSE(FileUnitsOf(image, {}, image.RangeClass == 1 ? 2 : 1, true).On) << c.what;
    }
}

TEST(FileUnits, LimitRangeAndCommaEntry) {
    LoadedImage image;
    image.PixelCount = 1;
    image.DataKind = dkU16;  // BZERO 0: signed 16-bit samples held + 32768
    image.RangeClass = 1;
    image.Physical.SourceKind = skFits;
    const FileUnits u = FileUnitsOf(image, {}, 1, true);
    EXPECT_EQ(LimitRangeText(u), "(-32767..32767)");
    std::uint64_t position = 0;
    ASSERT_TRUE(ParseLimitInUnits("-100,0", u, position));
    EXPECT_EQ(position, 32668u);
    EXPECT_FALSE(ParseLimitInUnits("-32768", u, position));  // position 0 is no limit
    EXPECT_EQ(LimitRangeText(FileUnitsOf(image, {}, 1, false)), "(1..65535)");
}
