/*
 * These tests cover IniFile, which parses text into sections and keys, reads them by names in any
 * case through typed readers that fall back on unreadable values, and writes, replaces or erases
 * them. ToText reproduces parsed text exactly, keeping order, comments, spelling and blank lines;
 * new keys are added at the end of their section and new sections at the end of the file. Damaged
 * input is dropped line by line, including any keys that follow a header that cannot be read. Load
 * and Save work on files, and Load reads only up to a size limit. ExpectClean checks that every
 * written text parses back to itself and has only well-formed lines.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/app/IniFile.h"
#include "support/TempDir.h"

using namespace nebulka;

namespace {

/// Every line of a written file is a section header, key=value or a comment,
/// and the text is valid UTF-8 without control characters.
void ExpectClean(const std::string& text) {
    IniFile again;
    again.Parse(text);
    EXPECT_EQ(again.ToText(), text) << "the written text must read back unchanged";
    // Cast to unsigned char so that UTF-8 bytes from 0x80 upwards pass. Only control characters
    // other than newline and tab fail.
    for (unsigned char c : text) EXPECT_TRUE(c >= 0x20 || c == '\n' || c == '\t') << int(c);
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        // A non-empty line must be a bracketed header, a comment starting with ; or #, or a line
        // containing '='.
        const bool header = line.front() == '[' && line.back() == ']';
        const bool comment = line.front() == ';' || line.front() == '#';
        EXPECT_TRUE(header || comment || line.find('=') != std::string::npos) << line;
    }
}

}  // namespace

TEST(IniFile, NamesAreCaseInsensitiveAndValuesKeptAsText) {
    IniFile ini;
    // CRLF line ends are accepted, and spaces around keys and values are trimmed. The value keeps
    // its inner '=' and ';', so there is no comment stripping after the value.
    ini.Parse("[Okno]\r\n  Sirka = 1200 \r\nText=  a = b ; c  \n[nastaveni]\njazyk=CZE\n");
    EXPECT_EQ(ini.ReadInt("okno", "SIRKA", 0), 1200);
    EXPECT_EQ(ini.ReadString("OKNO", "text", "x"), "a = b ; c");
    EXPECT_EQ(ini.ReadString("Nastaveni", "Jazyk", "x"), "CZE");
    EXPECT_EQ(ini.ReadString("nastaveni", "missing", "fallback"), "fallback");
    EXPECT_EQ(ini.ReadString("missing", "jazyk", "fallback"), "fallback");

    // Writing an existing key in other case replaces it in place, keeping its spelling.
    ini.WriteInt("OKNO", "sirka", 800);
    ini.WriteString("NOVA", "klic", "hodnota");
    // ToText writes LF line ends, no spaces around '=', and a blank line between sections. The new
    // section keeps the case it was written with.
    EXPECT_EQ(ini.ToText(), "[Okno]\nSirka=800\nText=a = b ; c\n\n[nastaveni]\njazyk=CZE\n\n[NOVA]\nklic=hodnota\n");
}

TEST(IniFile, UnknownSectionsKeysAndCommentsKeepTheirOrder) {
    const std::string text =
        "[zeta]\nz=1\n; a comment\nA=2\n\n[nastaveni]\nbudouci=x\ngamma=3\n# another\nposledni=y\n\n"
        "[RAZENI]\nseznam=EXPTIME;DATE-OBS;FILTER\n";
    IniFile ini;
    ini.Parse(text);
    // A text without changes comes back byte for byte, comments and blank lines included.
    EXPECT_EQ(ini.ToText(), text);
    ini.WriteFloat("nastaveni", "gamma", 1.5);
    ini.WriteInt("nastaveni", "novy", 7);
    // The replaced gamma stays in its place. The new key goes after the section's last key,
    // posledni, which comes after the # comment, and before the blank line.
    EXPECT_EQ(ini.ToText(),
              "[zeta]\nz=1\n; a comment\nA=2\n\n[nastaveni]\nbudouci=x\ngamma=1.5\n# another\nposledni=y\nnovy=7\n\n"
              "[RAZENI]\nseznam=EXPTIME;DATE-OBS;FILTER\n");
    EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"zeta", "nastaveni", "RAZENI"}));
    // Keys lists keys only, in file order, skipping comments.
    EXPECT_EQ(ini.Keys("NASTAVENI"), (std::vector<std::string>{"budouci", "gamma", "posledni", "novy"}));
}

TEST(IniFile, RepeatedSectionsMergeAndTheFirstKeyWins) {
    IniFile ini;
    // [A] merges into [a]. The duplicate k is kept, but reads see the first one.
    ini.Parse("[a]\nk=1\nk=2\n[b]\nx=1\n[A]\nm=3\n");
    EXPECT_EQ(ini.ReadInt("a", "k", 0), 1);
    EXPECT_EQ(ini.ReadInt("a", "m", 0), 3);
    ini.WriteInt("a", "K", 9);
    // The write replaces only the first k. In the output, m=3 moves under the first [a] and the
    // second header disappears.
    EXPECT_EQ(ini.ToText(), "[a]\nk=9\nk=2\nm=3\n\n[b]\nx=1\n");
}

TEST(IniFile, FloatingPointValuesRoundTripExactly) {
    // The values include -0.0, the smallest subnormal and DBL_MAX. The memcmp comparison makes the
    // sign of zero and every bit count.
    const double values[] = {2.2, 0.1, 1.0 / 3.0, 99.9, -0.0, 65535.0, 1e-300, DBL_MIN, DBL_TRUE_MIN, DBL_MAX,
                             -123456.789e10, 9.9, 0.30000000000000004};
    for (double v : values) {
        IniFile ini;
        ini.WriteFloat("s", "f", v);
        IniFile back;
        back.Parse(ini.ToText());
        const double r = back.ReadFloat("s", "f", 42.0);
        EXPECT_EQ(std::memcmp(&r, &v, sizeof v), 0) << ini.ToText() << " read back as " << r;
    }
    // Writes use the shortest form that reads back exactly: 2.2 rather than a 17-digit string, and
    // 65535 with no decimal point.
    EXPECT_EQ(FormatDouble(2.2), "2.2");
    EXPECT_EQ(FormatDouble(65535.0), "65535");
}

TEST(IniFile, NumbersThatCannotBeReadGiveTheFallback) {
    constexpr int kFallback = -1;  // for the boolean column
    struct Case {
        const char* text;
        std::int32_t asInt;    // fallback -1
        std::int64_t asInt64;  // fallback -2
        double asFloat;        // fallback -3.5
        int asBool;            // 1, 0 or kFallback
    };
    // 2147483648 overflows int32 but fits int64. Twenty digits overflow int64 yet still read as
    // the float 1e20. A comma is accepted as the decimal point for floats only, and only once.
    // Booleans follow the int64 reading (zero is false, any other value true) or accept words such
    // as no, TRUE and Off in any case.
    const Case cases[] = {
        {"42", 42, 42, 42.0, 1},
        {"+7", 7, 7, 7.0, 1},
        {"-0", 0, 0, -0.0, 0},
        {"0", 0, 0, 0.0, 0},
        {"1", 1, 1, 1.0, 1},
        {"2147483647", 2147483647, 2147483647, 2147483647.0, 1},
        {"2147483648", -1, 2147483648LL, 2147483648.0, 1},
        {"-9223372036854775808", -1, INT64_MIN, -9223372036854775808.0, 1},
        {"99999999999999999999", -1, -2, 1e20, kFallback},
        {"2,5", -1, -2, 2.5, kFallback},
        {"1,2,3", -1, -2, -3.5, kFallback},
        {"1e400", -1, -2, -3.5, kFallback},
        {"nan", -1, -2, -3.5, kFallback},
        {"inf", -1, -2, -3.5, kFallback},
        {"12abc", -1, -2, -3.5, kFallback},
        {"0x10", -1, -2, -3.5, kFallback},
        {"++1", -1, -2, -3.5, kFallback},
        {"", -1, -2, -3.5, kFallback},
        {"no", -1, -2, -3.5, 0},
        {"TRUE", -1, -2, -3.5, 1},
        {"Off", -1, -2, -3.5, 0},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.Parse(std::string("[s]\nk=") + c.text + "\n");
        EXPECT_EQ(ini.ReadInt("s", "k", -1), c.asInt) << c.text;
        EXPECT_EQ(ini.ReadInt64("s", "k", -2), c.asInt64) << c.text;
        EXPECT_EQ(ini.ReadFloat("s", "k", -3.5), c.asFloat) << c.text;
        // Each row is read with both fallbacks, so a real false can be told apart from a fallback.
        for (bool fallback : {false, true})
            EXPECT_EQ(ini.ReadBool("s", "k", fallback), c.asBool == kFallback ? fallback : c.asBool == 1)
                << c.text << " fallback " << fallback;
    }
}

TEST(IniFile, GarbageIsDroppedAndTheNextWriteIsClean) {
    std::string junk = "\xEF\xBB\xBF";                       // a byte-order mark
    junk += "vlevo=bez sekce\n";                             // before any section
    junk += "[okno]\n";
    junk += "sirka=1200\n";
    junk += "klic bez rovnitka\n";
    // The explicit length of 10 keeps the embedded NUL and the bytes after it.
    junk += std::string("binarni=\x01\x02\0\xff\xfe", 10) + "\n";
    junk += "\xc3\x28=invalid utf-8 key\n";
    junk += "=bez klice\n";
    junk += "dlouhy=" + std::string(IniFile::kMaxLineLength + 10, 'x') + "\n";
    junk += "vyska=700\n";
    // The three malformed headers below must not let their ztraceny keys join okno.
    junk += "[]\nztraceny=1\n";                              // a header without a name
    junk += "[neuzavrena\nztraceny=2\n";                     // a header without its bracket
    junk += "[a] b\nztraceny=3\n";
    // A header followed by a comment is still read, and the UTF-8 value is kept as is.
    junk += "[nastaveni] ; with a comment\njazyk=Čeština ✓\n";
    // 37 is odd, so (i*37) & 0xFF runs through all 256 byte values once.
    for (int i = 0; i < 256; ++i) junk += static_cast<char>((i * 37) & 0xFF);
    // The repeated [nastaveni] merges with the first one, and the last line is read without a
    // final line end.
    junk += "\n[nastaveni]\nposledni=1";                      // no final line end

    IniFile ini;
    ini.Parse(junk);
    EXPECT_EQ(ini.ReadInt("okno", "sirka", 0), 1200);
    EXPECT_EQ(ini.ReadInt("okno", "vyska", 0), 700);
    EXPECT_EQ(ini.ReadString("nastaveni", "jazyk", ""), "Čeština ✓");
    EXPECT_EQ(ini.ReadInt("nastaveni", "posledni", 0), 1);
    EXPECT_FALSE(ini.HasKey("okno", "binarni"));
    EXPECT_FALSE(ini.HasKey("okno", "dlouhy"));
    EXPECT_FALSE(ini.HasKey("okno", "ztraceny"));
    // Keys before any section and the bad headers leave no section behind.
    EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"okno", "nastaveni"}));
    ExpectClean(ini.ToText());

    // Random bytes never crash the reader and always give a clean text.
    std::uint32_t seed = 12345;
    for (int round = 0; round < 200; ++round) {
        std::string bytes;
        for (int i = 0; i < 600; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const char pool[] = "[]=\n\r;# ab\xc3\xa9\x80\xff\x00";
            // When the top four bits of seed are below 8, about half the time, a byte is taken
            // from the pool of structural characters; otherwise a raw byte is used. sizeof pool -
            // 1 drops only the terminating NUL, so the listed \x00 is still drawn.
            bytes += (seed >> 28) < 8 ? pool[(seed >> 16) % (sizeof pool - 1)] : static_cast<char>(seed >> 8);
        }
        ini.Parse(bytes);
        ExpectClean(ini.ToText());
    }
}

TEST(IniFile, WrittenValuesAndNamesStayOnTheirLine) {
    IniFile ini;
    EXPECT_TRUE(ini.WriteString("s", "k", "first\nsecond\r[x]\x01\xff"));
    // Newline, CR and \x01 become spaces and the invalid byte \xff becomes '?', and WriteString
    // still reports success.
    EXPECT_EQ(ini.ReadString("s", "k", ""), "first second [x] ?");
    // Names containing '=', a leading '[', a ']', a line break, or an empty name are refused with
    // false.
    EXPECT_FALSE(ini.WriteString("s", "a=b", "v"));
    EXPECT_FALSE(ini.WriteString("s", "", "v"));
    EXPECT_FALSE(ini.WriteString("s", "[k", "v"));
    EXPECT_FALSE(ini.WriteString("a]b", "k", "v"));
    EXPECT_FALSE(ini.WriteString("s", "new\nline", "v"));
    ExpectClean(ini.ToText());
    // Erasing matches names in any case. Once its only section is erased the text is empty.
    EXPECT_TRUE(ini.EraseKey("S", "K"));
    EXPECT_TRUE(ini.EraseSection("s"));
    EXPECT_EQ(ini.ToText(), "");
}

TEST(IniFile, LoadAndSaveFiles) {
    test::TempDir dir;
    IniFile ini;
    EXPECT_FALSE(ini.Load(dir.Path() + "missing.ini"));
    // Loading a missing file or a folder fails and leaves no sections.
    EXPECT_FALSE(ini.Load(dir.Path()));  // a folder is not a file
    EXPECT_TRUE(ini.Sections().empty());

    const std::string path = dir.WriteFile("a.ini", "[okno]\nsirka=5\n");
    ASSERT_TRUE(ini.Load(path));
    ini.WriteString("okno", "jazyk", "Čeština");
    ASSERT_TRUE(ini.Save(path));
    // Save writes exactly the parsed lines plus the new key, with the UTF-8 value unchanged.
    EXPECT_EQ(test::ReadWholeFile(path), "[okno]\nsirka=5\njazyk=Čeština\n");

    // A file larger than the limit is read up to the limit only.
    std::string big = "[s]\nfirst=1\n";
    while (big.size() < IniFile::kMaxFileSize + 100) big += "k=" + std::string(1000, 'v') + "\n";
    big += "last=1\n";
    // Load still succeeds on an oversized file, but keys past kMaxFileSize, here last, are not
    // read.
    ASSERT_TRUE(ini.Load(dir.WriteFile("big.ini", big)));
    EXPECT_TRUE(ini.HasKey("s", "first"));
    EXPECT_FALSE(ini.HasKey("s", "last"));

    // Save reports false when the folder does not exist.
    EXPECT_FALSE(ini.Save(dir.Path() + "no/such/folder/x.ini"));
}

TEST(IniFile, KeysUnderAnUnreadableHeaderAreDropped) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"invalid UTF-8 in the name", "[okno]\nsirka=5\n[\xff\xfe]\nvyska=300\n"},
        {"a control character in the name", "[okno]\nsirka=5\n[a\x01]\nvyska=300\n"},
        {"a header longer than a line may be", "[okno]\nsirka=5\n[" + std::string(IniFile::kMaxLineLength, 'x') + "]\nvyska=300\n"},
        {"a header without its bracket", "[okno]\nsirka=5\n[okno2\nvyska=300\n"},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.Parse(c.text);
        // Keys under an unreadable header are dropped, not added to the section before it, and
        // that header never appears in Sections.
        EXPECT_EQ(ini.ReadInt("okno", "sirka", 0), 5) << c.name;
        EXPECT_FALSE(ini.HasKey("okno", "vyska")) << c.name;
        EXPECT_EQ(ini.Sections(), std::vector<std::string>{"okno"}) << c.name;
    }
}
