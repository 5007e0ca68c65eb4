/*
 * Tests how settings are read from and written to an INI file: defaults when the file is empty, a
 * round trip of every field, fall-back for unusable values, the language taken from LANG, unknown
 * keys and the sort list kept in place, panel widths under interface scaling, and how decimals are
 * written. ReadText and RoundTrip pass every check through the same path. Text is parsed into an
 * IniFile, ReadSettings builds a Settings from it, and WriteSettings updates that IniFile or a
 * fresh one, which ToText turns back into text.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "core/app/IniFile.h"
#include "core/app/Settings.h"

using namespace nebulka;

namespace {

// Parses the text into a fresh IniFile and reads settings from it. lang stands in for the LANG
// value, and when it is empty and nothing is stored the language comes out as 1, as
// LanguageFromLangUnlessStored shows.
Settings ReadText(const std::string& text, const std::string& lang = "") {
    IniFile ini;
    ini.Parse(text);
    return ReadSettings(ini, lang);
}

/// Every field different from its default (and from the value a fall-back gives).
Settings NonDefault() {
    Settings s;
    // Per the text checked below, these five values are written as maximalizovano, shora, zleva,
    // sirka and vyska in that order. The negative and large positions check that a window placed
    // partly off one screen keeps its place.
    s.window = {true, -20, 1930, 1600, 900};
    s.language = kCzech;
    s.panelWidth = 301;
    s.customLimit = true;
    s.limit1Max = 4095;
    s.limit1Position = 3000;
    s.limit2Position = -5;
    s.limitsRangeClass = 2;
    s.gamma = 0.1;
    s.gammaCorrection = true;
    s.rememberMode = 1;
    s.percentileMin = 0.3;
    s.percentileMax = 99.95;
    s.scaleToWindow = true;
    s.inverted = true;
    s.showInformation = true;
    s.informationWidth = 333;
    s.sortByName = false;
    s.sortAscending = false;
    s.jpegQuality = 6;
    s.interpolation = 2;
    s.redrawMethod = 0;
    s.viewMode = 2;
    s.exifRotation = true;
    s.firstRowAtBottom = true;
    s.colourScheme = 1;
    // The mix of -1, 0 and 0x1FFFFFFF covers a negative, a zero and a large positive colour. The
    // last one is written as b4=536870911, its decimal value.
    s.schemeColours = {0x00FF00, -1, 0, 0x1FFFFFFF};
    s.bayer = 4;
    s.autoStretchMethod = 1;
    s.midtones = 0.0123;
    s.fileUnits = true;
    s.channelsSeparately = true;
    return s;
}

// Reads back with a Czech LANG. Because jazyk is always written, an English setting only survives
// this if the stored key overrides LANG.
Settings RoundTrip(const Settings& s) {
    IniFile ini;
    WriteSettings(ini, s);
    return ReadText(ini.ToText(), "cs_CZ.UTF-8");
}

}  // namespace

// An empty text means no file at all. Every field must come out as its default, with language 1
// because lang is empty too.
TEST(Settings, DefaultsWithoutAFile) {
    const Settings s = ReadText("");
    EXPECT_EQ(s.window, (WindowPlacement{false, 100, 100, 1000, 650}));
    EXPECT_EQ(s.language, 1);
    EXPECT_EQ(s.panelWidth, 275);
    EXPECT_FALSE(s.customLimit);
    EXPECT_EQ(s.limit1Max, 65535);
    EXPECT_EQ(s.limit1Position, 65535);
    EXPECT_EQ(s.limit2Position, 0);
    EXPECT_EQ(s.limitsRangeClass, 1);
    EXPECT_EQ(s.gamma, 2.2);
    EXPECT_FALSE(s.gammaCorrection);
    EXPECT_EQ(s.rememberMode, 3);  // a new user's first frame is stretched
    EXPECT_EQ(s.percentileMin, 1.0);
    EXPECT_EQ(s.percentileMax, 99.0);
    EXPECT_FALSE(s.scaleToWindow);
    EXPECT_FALSE(s.inverted);
    EXPECT_FALSE(s.showInformation);
    EXPECT_EQ(s.informationWidth, 270);
    EXPECT_TRUE(s.sortByName);
    EXPECT_TRUE(s.sortAscending);
    EXPECT_EQ(s.jpegQuality, 4);     // "90%"
    EXPECT_EQ(s.interpolation, 1);   // after a click
    EXPECT_EQ(s.redrawMethod, 2);    // averaging
    EXPECT_EQ(s.viewMode, 0);
    EXPECT_FALSE(s.exifRotation);
    EXPECT_FALSE(s.firstRowAtBottom);  // FITS frames as before: first row at the top
    EXPECT_EQ(s.colourScheme, 0);
    EXPECT_EQ(s.schemeColours, (std::array<std::int32_t, 4>{30, 90, 90, 41160}));
    EXPECT_EQ(s.bayer, 0);
    // Ties ReadSettings' defaults to Settings' own member defaults, so a default-built Settings
    // and a settings-less file always agree.
    EXPECT_EQ(s, Settings{});
}

TEST(Settings, EveryKeyRoundTripsWithNonDefaultValues) {
    const Settings s = NonDefault();
    // The comparison of whole Settings objects only proves every key survives if Settings'
    // equality covers every field.
    ASSERT_EQ(RoundTrip(s), s);

    // A maximized window keeps the geometry it returns to.
    IniFile ini;
    WriteSettings(ini, s);
    const std::string text = ini.ToText();
    // The maximized flag and the geometry are written side by side, so restoring the window keeps
    // the size it returns to when it is no longer maximized.
    EXPECT_NE(text.find("[okno]\nmaximalizovano=1\nshora=-20\nzleva=1930\nsirka=1600\nvyska=900\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\njazyk=CZE\n"), std::string::npos);
    EXPECT_NE(text.find("\ngamma=0.1\n"), std::string::npos);
    EXPECT_NE(text.find("\nb4=536870911\n"), std::string::npos);
    // Only these two sections are written, in this order.
    EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"okno", "nastaveni"}));
    EXPECT_NE(text.find("\nlimit_trida=2\n"), std::string::npos);
    // 34 is the number of fields set in NonDefault outside window, with the four scheme colours
    // counted as four keys.
    EXPECT_EQ(ini.Keys("nastaveni").size(), 34u);

    // The other end of every range survives as well.
    Settings t = s;
    // Each value here is the other end of a range accepted on reading. Gamma goes from 0.1 in s to
    // 9.9 here, and the int64 extremes show the limit positions keep 64 bits.
    t.language = kEnglish;
    t.gamma = 9.9;
    t.rememberMode = 1;
    // A minimum above the maximum is still read back unchanged, so reading does not reorder or
    // reject the pair.
    t.percentileMin = 99.9;
    t.percentileMax = 0.1;
    t.jpegQuality = 0;
    t.interpolation = 0;
    t.redrawMethod = 1;
    t.viewMode = 1;
    t.bayer = 1;
    t.limit1Max = kLargestLimit;
    t.limit1Position = INT64_MAX;
    t.limit2Position = INT64_MIN;
    t.limitsRangeClass = 0;
    EXPECT_EQ(RoundTrip(t), t);
}

TEST(Settings, ValuesThatCannotBeUsedFallBackToTheDefault) {
    struct Case {
        const char* line;  // in section "nastaveni" unless it names "okno"
        bool (*holds)(const Settings&);
    };
    // Each case holds one line of text and a check of the field it should affect. Gamma outside
    // 0.1 to 9.9 or NaN falls back to 2.2, and a decimal comma is read, so 0,5 gives 0.5. A
    // pamatovat key that is present but unusable gives 2, while a file without the key gives 3, as
    // for a new user.
    const Case cases[] = {
        {"gamma=0.05", [](const Settings& s) { return s.gamma == 2.2; }},
        {"gamma=9.91", [](const Settings& s) { return s.gamma == 2.2; }},
        {"gamma=-1", [](const Settings& s) { return s.gamma == 2.2; }},
        {"gamma=nan", [](const Settings& s) { return s.gamma == 2.2; }},
        {"gamma=0,5", [](const Settings& s) { return s.gamma == 0.5; }},
        {"pamatovat=7", [](const Settings& s) { return s.rememberMode == 2; }},
        {"pamatovat=0", [](const Settings& s) { return s.rememberMode == 2; }},
        {"pamatovat=", [](const Settings& s) { return s.rememberMode == 2; }},
        // A file of an earlier run keeps the mode it stores; one that never
        // stored a mode is as new.
        {"pamatovat=2", [](const Settings& s) { return s.rememberMode == 2; }},
        {"pamatovat=1", [](const Settings& s) { return s.rememberMode == 1; }},
        {"gamma_korekce=1", [](const Settings& s) { return s.rememberMode == 3; }},
        {"kvalita_kom=7", [](const Settings& s) { return s.jpegQuality == 4; }},
        {"interpolace=-1", [](const Settings& s) { return s.interpolation == 1; }},
        {"metoda_prekresleni=3", [](const Settings& s) { return s.redrawMethod == 2; }},
        {"zobrazeni=5", [](const Settings& s) { return s.viewMode == 0; }},
        {"bayer=6", [](const Settings& s) { return s.bayer == 0; }},
        {"auto_metoda=2", [](const Settings& s) { return s.autoStretchMethod == 0; }},
        {"stredni_tony=1", [](const Settings& s) { return s.midtones == 0.5; }},
        {"barevne_schema=2", [](const Settings& s) { return s.colourScheme == 0; }},
        {"proMinimum=100", [](const Settings& s) { return s.percentileMin == 1.0; }},
        {"proMaximum=0", [](const Settings& s) { return s.percentileMax == 99.0; }},
        {"sirkapanelu=0", [](const Settings& s) { return s.panelWidth == 275; }},
        {"sirkainformaci=-3", [](const Settings& s) { return s.informationWidth == 270; }},
        {"sirkapanelu=99999999999", [](const Settings& s) { return s.panelWidth == 275; }},
        // The stored maximum counts only when it was set by hand.
        {"limit1max=1000", [](const Settings& s) { return s.limit1Max == 65535; }},
        {"limit1max=1000\nvlastnilimit=1", [](const Settings& s) { return s.customLimit && s.limit1Max == 1000; }},
        {"limit1max=0\nvlastnilimit=1", [](const Settings& s) { return s.limit1Max == 65535; }},
        {"limit1max=4294967296\nvlastnilimit=1", [](const Settings& s) { return s.limit1Max == 65535; }},
        {"limit1pozice=abc\nlimit2pozice=1e3", [](const Settings& s) {
             // Text and exponent notation are both refused, so 1e3 does not read as 1000 and each
             // position keeps its default.
             return s.limit1Position == 65535 && s.limit2Position == 0;
         }},
        {"[okno]\nsirka=0\nvyska=-650\nshora=x\nzleva=-50", [](const Settings& s) {
             // Width 0 and height -650 fall back to 1000 and 650, and the unreadable top falls
             // back to 100. The left position of -50 is kept, because negative positions are
             // allowed.
             return s.window == WindowPlacement{false, 100, -50, 1000, 650};
         }},
        {"[okno]\nmaximalizovano=ano", [](const Settings& s) { return !s.window.maximized; }},
        {"limit_trida=3", [](const Settings& s) { return s.limitsRangeClass == 1; }},
        {"limit_trida=-1", [](const Settings& s) { return s.limitsRangeClass == 1; }},
        {"limit_trida=wide", [](const Settings& s) { return s.limitsRangeClass == 1; }},
        {"limit_trida=0", [](const Settings& s) { return s.limitsRangeClass == 0; }},
    };
    for (const Case& c : cases) {
        const std::string line = c.line;
        // rfind with start position 0 tests whether the line begins with [okno]. Only such lines
        // are left as they are; all others go under [nastaveni].
        const std::string text = line.rfind("[okno]", 0) == 0 ? line : "[nastaveni]\n" + line;
        EXPECT_TRUE(c.holds(ReadText(text))) << line;
    }

    // A stored gamma of 0.05 is written back as 2.2.
    IniFile ini;
    ini.Parse("[nastaveni]\ngamma=0.05\n");
    // The fall-back value, not the stored one, is what gets written back.
    WriteSettings(ini, ReadSettings(ini, ""));
    EXPECT_EQ(ini.ReadString("nastaveni", "gamma", ""), "2.2");
}

// When nothing is stored, a LANG containing CZ in any case gives Czech (0) and anything else gives
// English (1). A stored jazyk wins over LANG, and only the exact text CZE counts as Czech. An
// empty jazyk counts as not stored. Section and key names match without regard to case.
TEST(Settings, LanguageFromLangUnlessStored) {
    struct Case {
        const char* file;
        const char* lang;
        int language;
    };
    const Case cases[] = {
        {"", "cs_CZ.UTF-8", 0},
        {"", "en_US.UTF-8", 1},
        {"", "", 1},
        {"", "sk_cz", 0},  // "CZ" anywhere, in any case
        {"[nastaveni]\njazyk=ENG\n", "cs_CZ.UTF-8", 1},
        {"[nastaveni]\njazyk=CZE\n", "en_US.UTF-8", 0},
        {"[nastaveni]\njazyk=CZE\n", "", 0},
        {"[nastaveni]\njazyk=\n", "cs_CZ.UTF-8", 0},      // empty counts as not stored
        {"[nastaveni]\njazyk=cze\n", "cs_CZ.UTF-8", 1},   // only "CZE" exactly is Czech
        {"[NASTAVENI]\nJAZYK=CZE\n", "en_US.UTF-8", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadText(c.file, c.lang).language, c.language) << c.file << " LANG=" << c.lang;
}

// Writing into an IniFile that was read from a file updates existing keys in place, keeping their
// spelling, so SIRKA stays upper case. Keys it lacks are appended after the existing ones.
// Comments, unknown keys and other sections stay where they were.
TEST(Settings, UnknownKeysAndTheSortListArePreserved) {
    const std::string text =
        "[okno]\nmonitor=2\nSIRKA=1200\n\n"
        "[nastaveni]\nbudouci_volba=ano\ngamma=3.5\n; poznamka\n\n"
        "[RAZENI]\nseznam=EXPTIME;DATE-OBS;FILTER\n\n"
        "[jine]\nx=1\n";
    IniFile ini;
    ini.Parse(text);
    Settings s = ReadSettings(ini, "");
    EXPECT_EQ(s.window.width, 1200);
    EXPECT_EQ(s.gamma, 3.5);
    EXPECT_EQ(ReadSortList(ini), "EXPTIME;DATE-OBS;FILTER");
    s.window.width = 800;
    WriteSettings(ini, s);
    const std::string out = ini.ToText();
    EXPECT_EQ(out.find("[okno]\nmonitor=2\nSIRKA=800\nmaximalizovano=0\n"), 0u) << out;
    EXPECT_NE(out.find("[nastaveni]\nbudouci_volba=ano\ngamma=3.5\n; poznamka\nsirkapanelu=275\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("\n[RAZENI]\nseznam=EXPTIME;DATE-OBS;FILTER\n\n[jine]\nx=1\n"), std::string::npos) << out;
    // The six keys are monitor, SIRKA, maximalizovano, shora, zleva and vyska. A second,
    // lower-case sirka would make seven.
    EXPECT_EQ(ini.Keys("okno").size(), 6u);  // no key written twice

    // The sort list lives in its own section, so rewriting it leaves the settings as they read
    // before.
    WriteSortList(ini, "FILTER");
    EXPECT_EQ(ReadSortList(ini), "FILTER");
    EXPECT_EQ(ReadSettings(ini, ""), s);
}

// ScaledWidth turns a stored width into pixels for a scale, and StoredWidth turns pixels back.
// ScaledWidth rounds half to even: 275 * 1.25 = 343.75 gives 344, while 5 * 0.5 = 2.5 gives 2.
TEST(Settings, PanelWidthsFollowTheInterfaceScale) {
    EXPECT_EQ(StoredWidth(550, 2.0), 275);
    EXPECT_EQ(ScaledWidth(275, 2.0), 550);
    EXPECT_EQ(ScaledWidth(275, 1.0), 275);
    EXPECT_EQ(ScaledWidth(275, 1.25), 344);  // 343.75 rounds up
    EXPECT_EQ(ScaledWidth(5, 0.5), 2);       // 2.5 rounds half to even

    // A width survives any number of runs: the stored value does not creep.
    for (double scale : {1.0, 1.1, 1.25, 4.0 / 3.0, 1.5, 1.75, 2.0, 2.6, 3.0})
        for (int stored = 1; stored <= 2000; ++stored)
            ASSERT_EQ(StoredWidth(ScaledWidth(stored, scale), scale), stored) << stored << " at " << scale;
    // Below 1 several stored widths share a pixel width; one run settles it.
    for (double scale : {0.5, 0.75, 0.9})
        for (int stored = 1; stored <= 2000; ++stored) {
            // Below scale 1 a pixel width can stand for several stored widths. At 0.5, stored 4
            // and 5 both become 2 pixels, so only the settled value has to be stable.
            const int settled = StoredWidth(ScaledWidth(stored, scale), scale);
            ASSERT_EQ(StoredWidth(ScaledWidth(settled, scale), scale), settled) << stored << " at " << scale;
        }

    // Nonsense never overflows or gives an empty panel.
    EXPECT_EQ(ScaledWidth(INT_MAX, 3.0), INT_MAX);
    // A width at or below zero is raised to 1, and a scale that is zero, negative or NaN counts as
    // 1. Results too large for int stay at INT_MAX instead of overflowing.
    EXPECT_EQ(ScaledWidth(-5, 2.0), 1);
    EXPECT_EQ(ScaledWidth(275, 0.0), 275);
    EXPECT_EQ(ScaledWidth(275, -2.0), 275);
    EXPECT_EQ(ScaledWidth(275, std::numeric_limits<double>::quiet_NaN()), 275);
    EXPECT_EQ(StoredWidth(0, 2.0), 1);
    EXPECT_EQ(StoredWidth(INT_MAX, 0.001), INT_MAX);

    // The whole way: 550 pixels at scale 2 are stored as 275 and come back as 550.
    Settings s;
    // 550 pixels at scale 2 are stored as 275, and 540 pixels as their stored equivalent. The
    // round trip then has to give the same pixels back.
    s.panelWidth = StoredWidth(550, 2.0);
    s.informationWidth = StoredWidth(540, 2.0);
    const Settings back = RoundTrip(s);
    EXPECT_EQ(ScaledWidth(back.panelWidth, 2.0), 550);
    EXPECT_EQ(ScaledWidth(back.informationWidth, 2.0), 540);
}

// Gamma is checked for every tenth from 0.1 to 9.9, and whole values are expected without a
// decimal point.
TEST(Settings, DecimalsAreStoredAsTheShortestTextThatReadsBackExactly) {
    // Every gamma of one decimal (0.1 ... 9.9) is written as that decimal
    // ("5.2", "3"), never as a long neighbour like 5.199999999999999.
    for (int tenths = 1; tenths <= 99; ++tenths) {
        Settings s;
        s.gamma = tenths / 10.0;
        IniFile ini;
        WriteSettings(ini, s);
        // Eight bytes are enough for the longest expected text, such as 9.9, plus its terminator.
        char expected[8];
        if (tenths % 10 == 0)
            std::snprintf(expected, sizeof expected, "%d", tenths / 10);
        else
            std::snprintf(expected, sizeof expected, "%d.%d", tenths / 10, tenths % 10);
        EXPECT_EQ(ini.ReadString("nastaveni", "gamma", ""), expected) << tenths;
        EXPECT_EQ(RoundTrip(s).gamma, s.gamma) << tenths;
    }
    // The field's value after stepping 2.2 up thirty times by 0.1 is not
    // quite 5.2; the file says what the field shows.
    Settings s;
    s.gamma = 2.2;
    // Thirty additions of 0.1 leave a double that differs from 5.2 in its last bits, which the
    // ASSERT_NE below confirms.
    for (int i = 0; i < 30; ++i) s.gamma += 0.1;
    ASSERT_NE(s.gamma, 5.2);
    IniFile ini;
    WriteSettings(ini, s);
    // Gamma is written with fewer digits than it would take to restore that exact double. The
    // value read back is therefore 5.2, not the field's old value.
    EXPECT_EQ(ini.ReadString("nastaveni", "gamma", ""), "5.2");
    EXPECT_EQ(RoundTrip(s).gamma, 5.2);
    // Other decimals keep every digit that brings back the same double.
    s.percentileMin = 0.1 + 0.2;
    EXPECT_EQ(RoundTrip(s).percentileMin, s.percentileMin);
}
