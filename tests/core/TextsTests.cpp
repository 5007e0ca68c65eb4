/*
 * Checks the text table: every entry of every language is non-empty, sampled entries match
 * exactly, language codes map to indices and back, and English entries contain none of a list of
 * misspellings while the Czech ones beside them stay fixed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/text/jazyk.h"

using namespace nebulka;

// Covers every language and every index below kTextCount, so a missing translation fails with its
// language and index.
TEST(Texts, EveryEntryPresentAndSamplesExact) {
    for (int lang = 0; lang < kLanguageCount; ++lang)
        for (int i = 0; i < kTextCount; ++i) EXPECT_GT(std::strlen(Text(TLanguage(lang), i)), 0u) << lang << ":" << i;
    EXPECT_STREQ(Text(kCzech, 0), "Nebulka");
    EXPECT_STREQ(Text(kEnglish, 1), "File is corrupted or has an unsupported format!");
    EXPECT_STREQ(Text(kCzech, 80), "Počet souborů");
    // The doubled backslash means the stored text holds a backslash and an n as two characters,
    // not a line break.
    EXPECT_STREQ(Text(kEnglish, 116), "Cannot create destination folder:\\n\"%s\"");
    EXPECT_STREQ(Text(kEnglish, 152), "Median value for ");
    EXPECT_STREQ(Text(kCzech, 157), "Připraveno");
    EXPECT_STREQ(Text(kEnglish, kTextCount), "");  // past the last text
}

TEST(Texts, LanguageCodes) {
    // Matching is case sensitive: only upper-case "CZE" gives 0, while lower-case, empty and junk
    // codes all fall back to 1, the same index as "ENG".
    EXPECT_EQ(LanguageIndex("CZE"), 0);
    EXPECT_EQ(LanguageIndex("cze"), 1);
    EXPECT_EQ(LanguageIndex("ENG"), 1);
    EXPECT_EQ(LanguageIndex(""), 1);
    EXPECT_EQ(LanguageIndex("\x01junk"), 1);
    EXPECT_EQ(LanguageCode(kCzech), "CZE");
    // A language value outside the known ones maps to "ENG".
    EXPECT_EQ(LanguageCode(TLanguage(7)), "ENG");
    // A cs_CZ locale string gives "CZE"; the other locales tried here, the empty one included,
    // give "ENG".
    EXPECT_EQ(DefaultLanguageCode("cs_CZ.UTF-8"), "CZE");
    EXPECT_EQ(DefaultLanguageCode("en_US.UTF-8"), "ENG");
    EXPECT_EQ(DefaultLanguageCode(""), "ENG");
}

// English texts that read as typos are mended; the Czech beside them stays.
TEST(Texts, EnglishWithoutTypos) {
    const struct {
        int index;
        const char* czech;
        const char* english;
    } mended[] = {
        {10, "Nepamatovat (n)", "Don't remember (n)"},
        {28, "Automaticky roztáhnout histogram (a)", "Automatically stretch histogram (a)"},
        {36, "Přesunout vybrané soubory do smazaných (delete)", "Move selected files to the deleted folder (delete)"},
        {38, "Zobrazený výřez", "Current view"},
        {68, "Přednostní řazení", "Preferred order"},
        {77, "Nelze vytvořit soubor", "Cannot create file"},
        {78, "Nelze otevřít stávající soubor", "Cannot open the current file"},
        {79, "Nelze zapsat do souboru", "Cannot write to file"},
        {84, "Minimum", "Minimum"},
        {85, "Maximum", "Maximum"},
        {117, "Do adresáře nelze zapisovat!", "The folder is read-only!"},
    };
    for (const auto& m : mended) {
        EXPECT_STREQ(Text(kCzech, m.index), m.czech) << m.index;
        EXPECT_STREQ(Text(kEnglish, m.index), m.english) << m.index;
    }
    // Each misspelling is searched for as a substring of every English entry.
    for (int i = 0; i < kTextCount; ++i)
        for (const char* typo : {"Dont ", "Prefered", "Minimal", "Maximal", "Automaticaly", "Can not", "read only"})
            EXPECT_EQ(std::strstr(Text(kEnglish, i), typo), nullptr) << i << ": " << Text(kEnglish, i);
}
