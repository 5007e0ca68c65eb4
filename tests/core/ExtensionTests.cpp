/*
 * Checks the extension table, the three name predicates built on it, and the open dialog's filter
 * made from the same table: one group each for FITS, RAW and SER, then one group of all
 * extensions.
 */
#include <gtest/gtest.h>

#include "core/image/Extensions.h"

using namespace nebulka;

TEST(Extensions, TableShape) {
    EXPECT_EQ(SupportedExtensions.size(), 44u);
    EXPECT_STREQ(SupportedExtensions[0], "FIT");
    EXPECT_STREQ(SupportedExtensions[3], "3FR");
    EXPECT_STREQ(SupportedExtensions[41], "X3F");
    EXPECT_STREQ(SupportedExtensions[42], "SER");
    EXPECT_STREQ(SupportedExtensions[43], "FZ");
}

TEST(Extensions, Predicates) {
    struct Case { const char* name; bool fits, ser, raw; };
    // Only the last extension counts and case is ignored; FZ counts as FITS alone or after a FITS
    // extension; a name without a dot, or ending in one, matches nothing.
    const Case cases[] = {
        {"a.fts", true, false, false},   {"B.FTS", true, false, false},   {"image.Fits", true, false, false},
        {"IMAGE.FIT", true, false, false}, {"video.Ser", false, true, false}, {"shot.rwl", false, false, true},
        {"SHOT.RWL", false, false, true}, {"a.b.cr2", false, false, true},  {"archive.fits.gz", false, false, false},
        {"notes.txt", false, false, false}, {"README", false, false, false}, {"fits", false, false, false},
        {"x.", false, false, false},      {".fits", true, false, false},   {"photo.jpg", false, false, false},
        {"m31.fits.fz", true, false, false}, {"M31.FIT.FZ", true, false, false}, {"m.fts.fz", true, false, false},
        {"bare.fz", true, false, false},  {"a.fz.txt", false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsFitsFile(c.name), c.fits) << c.name;
        EXPECT_EQ(IsSerFile(c.name), c.ser) << c.name;
        EXPECT_EQ(IsRawFile(c.name), c.raw) << c.name;
    }
}

TEST(Extensions, OpenDialogFilter) {
    const std::string f = OpenDialogFilter();
    // rfind from position 0 only tests that the filter starts with this text.
    EXPECT_EQ(f.rfind("FITS|*.FIT;*.FITS;*.FTS;*.FZ|RAW|*.3FR;*.ARI;", 0), 0u);
    EXPECT_NE(f.find(";*.X3F|SER|*.SER|Podporované|*.FIT;*.FITS;*.FTS;*.3FR;"), std::string::npos);
    // 17 characters are ";*.X3F" (6), ";*.SER" (6) and ";*.FZ" (5), so the combined group ends
    // with FZ and has no separator after it.
    EXPECT_EQ(f.substr(f.size() - 17), ";*.X3F;*.SER;*.FZ");
    // The last entry is named in the shown language.
    EXPECT_NE(OpenDialogFilter("Supported").find("|SER|*.SER|Supported|*.FIT;"), std::string::npos);
}
