// Header writing: unchanged cards stay byte for byte, changed and added cards
// follow the FITS rules, the data after the header is carried over
// unchanged, and no failure ever damages the original.
#include <gtest/gtest.h>

#include <fitsio.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/jazyk.h"
#include "editor/CardFormat.h"
#include "editor/HeaderCards.h"
#include "editor/HeaderMessages.h"
#include "editor/HeaderWriter.h"
#include "image/FitsReader.h"
#include "support/FitsCfitsio.h"
#include "support/FitsTestFile.h"
#include "support/TempDir.h"

#ifndef NEBULKA_FITSVERIFY
#define NEBULKA_FITSVERIFY ""
#endif

using namespace nebulka;
using namespace nebulka::test;

namespace {

std::string Card(const std::string& text) { return FitsRawCard(text); }

/// fitsverify's totals of a file: warnings * 1000 + errors; -1 when it did not run.
int VerifyTotals(const std::string& path, std::string* report = nullptr) {
    const std::string out = FitsverifyReport(NEBULKA_FITSVERIFY, path);
    if (report) *report = out;
    static const std::regex total(R"(Verification found (\d+) warning\(s\) and (\d+) error\(s\))");
    int result = -1;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), total); it != std::sregex_iterator(); ++it)
        result = std::stoi((*it)[1]) * 1000 + std::stoi((*it)[2]);
    return result;
}

/// The value cfitsio reads for `key` as a string, "<missing>" when absent.
std::string CfitsioValue(const std::string& path, const std::string& key) {
    fitsfile* f = nullptr;
    int st = 0;
    if (fits_open_diskfile(&f, path.c_str(), READONLY, &st)) return "<cannot open>";
    char value[FLEN_VALUE] = {}, comment[FLEN_COMMENT] = {};
    fits_read_key(f, TSTRING, key.c_str(), value, comment, &st);
    std::string out = st == KEY_NO_EXIST ? "<missing>" : st ? "<error " + std::to_string(st) + ">" : value;
    int closeStatus = 0;
    fits_close_file(f, &closeStatus);
    return out;
}

/// A primary image of 7 x 5 bytes (an odd data size) with `extra` cards.
std::string PrimaryImage(const std::vector<std::string>& extra, bool extend = false) {
    auto cards = FitsImageCards(8, 7, 5);
    if (extend) cards.push_back(FitsCard("EXTEND", "T"));
    cards.insert(cards.end(), extra.begin(), extra.end());
    std::string data;
    for (int i = 0; i < 35; ++i) data += char(i * 7);
    return FitsHeader(cards) + FitsPadData(data);
}

/// An image extension of 3 x 5 16-bit samples.
std::string ImageExtension() {
    std::vector<std::string> cards = {Card("XTENSION= 'IMAGE   '"), FitsCard("BITPIX", "16"), FitsCard("NAXIS", "2"),
                                      FitsCard("NAXIS1", "3"),       FitsCard("NAXIS2", "5"),  FitsCard("PCOUNT", "0"),
                                      FitsCard("GCOUNT", "1"),       FitsCard("EXTNAME", "'SECOND'")};
    std::vector<std::int16_t> v;
    for (int i = 0; i < 15; ++i) v.push_back(std::int16_t(i * 1111 - 9000));
    return FitsHeader(cards) + FitsPadData(BigEndianBytes(v));
}

/// `n` numbered cards KEYnnn = nnn.
std::vector<std::string> Numbered(int n) {
    std::vector<std::string> cards;
    for (int i = 0; i < n; ++i) cards.push_back(FitsCard("KEY" + std::to_string(100 + i), std::to_string(i)));
    return cards;
}

int IndexOf(const THlavickaSouboru& h, const std::string& key) {
    for (std::size_t i = 0; i < h.Zaznamy.size(); ++i)
        if (h.Zaznamy[i].PuvodniKlic == key) return int(i);
    return -1;
}

struct WriterCase {
    const char* Name;
    std::string Source;
    std::function<void(THlavickaSouboru&)> Edit;
    std::vector<std::pair<std::string, std::string>> Expect;  ///< key -> cfitsio's value ("<missing>": gone)
    std::size_t HeaderBytes;                                  ///< of the written file
};

std::vector<WriterCase> WriterCases() {
    std::vector<WriterCase> cases;
    // 5 mandatory cards + 30 = 35 cards: with END exactly one block.
    cases.push_back({"35 cards, a value changed", PrimaryImage(Numbered(30)),
                     [](THlavickaSouboru& h) { h.Zaznamy[IndexOf(h, "KEY110")].Hodnota = "'M 42' / the object"; },
                     {{"KEY110", "M 42"}, {"KEY111", "11"}}, 2880});
    cases.push_back({"35 cards, one deleted (padding card)", PrimaryImage(Numbered(30)),
                     [](THlavickaSouboru& h) { h.Zaznamy[IndexOf(h, "KEY105")].Smazat = true; },
                     {{"KEY105", "<missing>"}, {"KEY106", "6"}}, 2880});
    cases.push_back({"a card added before END", PrimaryImage({FitsCard("OBJECT", "'M 31'")}),
                     [](THlavickaSouboru& h) { PridejZaznam(h, "observer", "O'Brien"); },
                     {{"OBSERVER", "O'Brien"}, {"OBJECT", "M 31"}}, 2880});
    cases.push_back({"a deletion only", PrimaryImage({FitsCard("OBJECT", "'M 31'"), FitsCard("EXPTIME", "30")}),
                     [](THlavickaSouboru& h) { h.Zaznamy[IndexOf(h, "OBJECT")].Smazat = true; },
                     {{"OBJECT", "<missing>"}, {"EXPTIME", "30"}}, 2880});
    cases.push_back({"extensions and odd-sized data",
                     PrimaryImage({FitsCard("FILTER", "'R'"), Card("COMMENT   a comment"), Card("HISTORY   made")}, true) +
                         ImageExtension(),
                     [](THlavickaSouboru& h) {
                         h.Zaznamy[IndexOf(h, "FILTER")].Hodnota = "Ha";
                         h.Zaznamy[IndexOf(h, "COMMENT")].Hodnota = "a changed comment";
                         PridejZaznam(h, "DATE-OBS", "2024-01-02T03:04:05");
                         PridejZaznam(h, "EXPTIME", "120.5 / seconds");
                     },
                     {{"FILTER", "Ha"}, {"DATE-OBS", "2024-01-02T03:04:05"}, {"EXPTIME", "120.5"}}, 2880});
    cases.push_back({"a header that grows by a block", PrimaryImage(Numbered(29)),
                     [](THlavickaSouboru& h) {
                         for (int i = 0; i < 5; ++i) PridejZaznam(h, "NEW" + std::to_string(i), std::to_string(i) + ".5");
                     },
                     {{"NEW0", "0.5"}, {"NEW4", "4.5"}, {"KEY128", "28"}}, 5760});
    cases.push_back({"a header that shrinks by a block", PrimaryImage(Numbered(33)),
                     [](THlavickaSouboru& h) {
                         for (const char* k : {"KEY100", "KEY101", "KEY102"}) h.Zaznamy[IndexOf(h, k)].Smazat = true;
                     },
                     {{"KEY100", "<missing>"}, {"KEY103", "3"}, {"KEY132", "32"}}, 2880});
    return cases;
}

}  // namespace

TEST(HeaderWriter, CasesStayValidAndKeepTheData) {
    const bool haveVerify = !std::string(NEBULKA_FITSVERIFY).empty();
    for (const auto& c : WriterCases()) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        const std::string src = dir.WriteFile("src.fits", c.Source);
        THlavickaSouboru h;
        ASSERT_EQ(NactiHlavicku(src, h), HeaderReadProblem::None);
        c.Edit(h);
        ASSERT_TRUE(h.Changed());
        const std::string out = dir.Path() + "out.fits";
        const HeaderWriteResult r = WriteHeaderFile(src, out, h);
        ASSERT_TRUE(r.Ok()) << WriteProblemText(r, kEnglish);
        EXPECT_FALSE(r.InPlace);
        EXPECT_EQ(ReadWholeFile(src), c.Source) << "the source is never touched";

        const std::string written = ReadWholeFile(out);
        TFitsReader back(out);
        back.ReadHeader();
        ASSERT_EQ(back.DataOffset, std::int64_t(c.HeaderBytes));
        TFitsReader orig(src);
        orig.ReadHeader();
        EXPECT_TRUE(written.substr(c.HeaderBytes) == c.Source.substr(std::size_t(orig.DataOffset)))
            << "everything after the header is byte-identical";
        // The unchanged cards are the source's bytes.
        for (const auto& line : back.Header) {
            for (const auto& was : orig.Header) {
                if (was.Key != line.Key) continue;
                if (was.Value == line.Value) {
                    EXPECT_EQ(line.Card, was.Card) << "an unchanged card is written as read";
                }
                break;
            }
        }
        for (const auto& [key, value] : c.Expect) EXPECT_EQ(CfitsioValue(out, key), value) << key;
        if (haveVerify) {
            std::string report;
            const int before = VerifyTotals(src);
            const int after = VerifyTotals(out, &report);
            ASSERT_GE(before, 0);
            EXPECT_EQ(after, before) << report;
        }
    }
    if (!haveVerify) GTEST_SKIP() << "fitsverify is not installed (Debian package fitsverify); validity not checked";
}

TEST(HeaderWriter, CardFormatting) {
    struct Row {
        const char* Key;
        std::string Value;
        CardProblem Problem;
        const char* Start;  ///< the card's beginning (trailing blanks cut)
    };
    const std::vector<Row> rows = {
        {"object", "M 42", CardProblem::None, "OBJECT  = 'M 42    '"},
        {"OBSERVER", "O'Brien", CardProblem::None, "OBSERVER= 'O''Brien'"},
        {"EXPTIME", "30.5 / seconds", CardProblem::None, "EXPTIME =                 30.5 / seconds"},
        {"GAIN", "-1.5E+03", CardProblem::None, "GAIN    =             -1.5E+03"},
        {"FLAG", "T", CardProblem::None, "FLAG    =                    T"},
        {"DATE", "2024/01/02", CardProblem::None, "DATE    = '2024/01/02'"},
        {"OBJECT", "'M31' / name", CardProblem::None, "OBJECT  = 'M31' / name"},
        {"OBJECT", "'M31", CardProblem::None, "OBJECT  = '''M31   '"},
        {"UNDEF", "", CardProblem::None, "UNDEF   ="},
        {"COMMENT", "free text", CardProblem::None, "COMMENT free text"},
        {"HISTORY", std::string(72, 'h'), CardProblem::None, "HISTORY hhhh"},
        {"HISTORY", std::string(73, 'h'), CardProblem::TooLong, ""},
        {"OBJECT", std::string(68, 'x'), CardProblem::None, "OBJECT  = 'xxxx"},
        {"OBJECT", std::string(69, 'x'), CardProblem::TooLong, ""},
        {"OBJECT", "it's" + std::string(64, 'x'), CardProblem::TooLong, ""},  // the doubled quote counts
        {"TOOLONGKEY", "1", CardProblem::KeyTooLong, ""},
        {"BAD KEY", "1", CardProblem::KeyCharacters, ""},
        {"naxis1", "5", CardProblem::KeyStructural, ""},
        {"END", "", CardProblem::KeyStructural, ""},
        {"OBJECT", "M\xc4\x9bs\xc3\xad""c", CardProblem::TextCharacters, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.Key) + " = " + row.Value);
        std::string card;
        ASSERT_EQ(FormatCard(row.Key, row.Value, card), row.Problem);
        if (row.Problem != CardProblem::None) continue;
        ASSERT_EQ(card.size(), 80u);
        EXPECT_EQ(card.rfind(row.Start, 0), 0u) << "[" << card << "]";
        if (std::string(row.Start).find("'") != std::string::npos && row.Value.find('/') == std::string::npos) {
            EXPECT_EQ(card.find_last_not_of(' '), card.rfind('\'')) << "the closing quote is the last character";
        }
    }
}

TEST(HeaderWriter, StructuralCardsAndBadCardsAreRefusedUnwritten) {
    TempDir dir;
    const std::string source = PrimaryImage({FitsCard("OBJECT", "'M 31'")});
    const std::string src = dir.WriteFile("a.fits", source);
    THlavickaSouboru base;
    ASSERT_EQ(NactiHlavicku(src, base), HeaderReadProblem::None);
    const std::vector<std::function<void(THlavickaSouboru&)>> edits = {
        [](THlavickaSouboru& h) { h.Zaznamy[IndexOf(h, "NAXIS1")].Hodnota = "8"; },
        [](THlavickaSouboru& h) { h.Zaznamy[IndexOf(h, "BITPIX")].Smazat = true; },
        [](THlavickaSouboru& h) { h.Zaznamy[IndexOf(h, "OBJECT")].Klic = "NAXIS3"; },
        [](THlavickaSouboru& h) { PridejZaznam(h, "EXTEND", "T"); },
        [](THlavickaSouboru& h) { h.Zaznamy[IndexOf(h, "OBJECT")].Hodnota = std::string(75, 'x'); },
    };
    for (const auto& edit : edits) {
        THlavickaSouboru h = base;
        edit(h);
        const HeaderWriteResult r = WriteHeaderFile(src, src, h);
        EXPECT_EQ(r.Problem, WriteProblem::BadCard);
        EXPECT_FALSE(WriteProblemText(r, kCzech).empty());
        EXPECT_EQ(ReadWholeFile(src), source);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary file left";
}

namespace {

/// Runs `body` in a child process (as the unprivileged user "nobody" when
/// the tests run as root, so that permissions count) and returns its exit code.
int InChild(bool dropPrivileges, const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (dropPrivileges && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

/// A folder the unprivileged child can read.
void OpenToAll(const std::string& path) { ::chmod(path.c_str(), 0755); }

}  // namespace

TEST(HeaderWriter, FailuresLeaveTheOriginalWhole) {
    TempDir dir;
    OpenToAll(dir.Path());
    std::string big = PrimaryImage({FitsCard("OBJECT", "'M 31'")});
    big += std::string(2880 * 20, '\x5a');  // bytes after the image, carried over as they are
    const std::string src = dir.WriteFile("night.fits", big);
    ::chmod(src.c_str(), 0644);
    THlavickaSouboru h;
    ASSERT_EQ(NactiHlavicku(src, h), HeaderReadProblem::None);
    h.Zaznamy[IndexOf(h, "OBJECT")].Hodnota = "M 42";
    auto onlyFile = [&] { return std::distance(std::filesystem::directory_iterator(dir.Path()), {}) == 1; };

    {
        SCOPED_TRACE("a full file system (the file size limit)");
        const int rc = InChild(false, [&] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit lim{2880 * 4, 2880 * 4};
            if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 91;
            const HeaderWriteResult r = WriteHeaderFile(src, src, h);
            return r.Problem == WriteProblem::WriteFailed && r.Errno == EFBIG ? 0 : 1;
        });
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(ReadWholeFile(src), big);
        EXPECT_TRUE(onlyFile());
    }
    {
        SCOPED_TRACE("a folder that may not be written");
        ::chmod(src.c_str(), 0666);  // only the folder stands in the way
        ::chmod(dir.Path().c_str(), 0555);
        const int rc = InChild(true, [&] {
            const HeaderWriteResult r = WriteHeaderFile(src, src, h);
            return r.Problem == WriteProblem::CannotCreate && r.Errno == EACCES ? 0 : 10 + int(r.Problem);
        });
        ::chmod(dir.Path().c_str(), 0755);
        ::chmod(src.c_str(), 0644);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(ReadWholeFile(src), big);
        EXPECT_TRUE(onlyFile());
    }
    {
        SCOPED_TRACE("a read-only file in a writable folder");
        ::chmod(dir.Path().c_str(), 0777);
        ::chmod(src.c_str(), 0444);
        const int rc = InChild(true, [&] { return WriteHeaderFile(src, src, h).Problem == WriteProblem::ReadOnlyFile ? 0 : 1; });
        ::chmod(src.c_str(), 0644);
        ::chmod(dir.Path().c_str(), 0755);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(ReadWholeFile(src), big);
        EXPECT_TRUE(onlyFile());
    }
    {
        SCOPED_TRACE("the file changed on disk after it was read");
        THlavickaSouboru stale = h;
        stale.Zaznamy[IndexOf(stale, "OBJECT")].Obraz = FitsCard("OBJECT", "'M 1'");
        EXPECT_EQ(WriteHeaderFile(src, src, stale).Problem, WriteProblem::SourceChanged);
        EXPECT_EQ(ReadWholeFile(src), big);
    }
    {
        SCOPED_TRACE("the file vanished");
        const HeaderWriteResult r = WriteHeaderFile(dir.Path() + "gone.fits", dir.Path() + "gone.fits", h);
        EXPECT_EQ(r.Problem, WriteProblem::SourceUnreadable);
        EXPECT_EQ(r.Errno, ENOENT);
        EXPECT_NE(WriteProblemText(r, kEnglish).find("does not exist"), std::string::npos);
        EXPECT_TRUE(onlyFile());
    }
}

TEST(HeaderWriter, UpdateInPlaceKeepsModeLinksAndData) {
    TempDir dir;
    const std::string source = PrimaryImage({FitsCard("OBJECT", "'M 31'")});
    const std::string src = dir.WriteFile("m31.fit", source);
    ::chmod(src.c_str(), 0640);
    const std::string link = dir.Path() + "link.fit";
    ASSERT_EQ(::symlink("m31.fit", link.c_str()), 0);
    THlavickaSouboru h;
    ASSERT_EQ(NactiHlavicku(link, h), HeaderReadProblem::None);
    h.Zaznamy[IndexOf(h, "OBJECT")].Hodnota = "M 42";

    // A copy with no prefix and no suffix into the source's own folder is the
    // source itself: an update, never a file replaced by its own copy.
    SaveTarget target;
    target.Copies = true;
    target.Folder = dir.Path();
    const std::string dest = DestinationPath(dir.Path(), "link.fit", target);
    EXPECT_EQ(dest, link);
    const HeaderWriteResult r = WriteHeaderFile(link, dest, h);
    ASSERT_TRUE(r.Ok()) << WriteProblemText(r, kEnglish);
    EXPECT_TRUE(r.InPlace);
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
    struct stat st {};
    ASSERT_EQ(::stat(src.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(CfitsioValue(src, "OBJECT"), "M 42");
    const std::string written = ReadWholeFile(src);
    EXPECT_EQ(written.size(), source.size());
    EXPECT_TRUE(written.substr(2880) == source.substr(2880));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

TEST(HeaderWriter, DestinationNames) {
    SaveTarget t;
    EXPECT_EQ(DestinationPath("/data", "x.fit", t), "/data/x.fit");
    t.Copies = true;
    t.Folder = "/out";
    t.Prefix = " a ";
    t.Suffix = "b";
    EXPECT_EQ(DestinationPath("/data", "x.fit", t), "/out/a_x_b.fit");
    t.Prefix = "new";
    t.Suffix = "  ";
    EXPECT_EQ(DestinationPath("/data", "m31.fits", t), "/out/new_m31.fits");
    t.Prefix = "";
    t.Suffix = "dark";
    t.Folder = "/out/";
    EXPECT_EQ(DestinationPath("/data", "m31.fits", t), "/out/m31_dark.fits");
    EXPECT_EQ(DestinationPath("/data", "noext", t), "/out/noext_dark");

    TempDir dir;
    EXPECT_TRUE(EnsureFolder(dir.Path() + "a/b/c"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() + "a/b/c"));
    EXPECT_FALSE(EnsureFolder(""));
    dir.WriteFile("file", "x");
    EXPECT_FALSE(EnsureFolder(dir.Path() + "file/sub"));
}

TEST(HeaderCards, AddingAKeywordTheFileHasSetsIt) {
    TempDir dir;
    const std::string src = dir.WriteFile("a.fits", PrimaryImage({FitsCard("OBJECT", "'M 31'"), Card("COMMENT   one")}));
    THlavickaSouboru h;
    ASSERT_EQ(NactiHlavicku(src, h), HeaderReadProblem::None);
    const std::size_t read = h.Zaznamy.size();
    SetOrAddCard(h, "OBJECT", "M 42");
    SetOrAddCard(h, "COMMENT", "two");  // commentary cards add up
    EXPECT_EQ(h.Zaznamy.size(), read + 1);
    EXPECT_EQ(h.Zaznamy[std::size_t(IndexOf(h, "OBJECT"))].Hodnota, "M 42");
    h.Zaznamy[std::size_t(IndexOf(h, "OBJECT"))].Smazat = true;
    SetOrAddCard(h, "OBJECT", "M 1");  // the deleted card is replaced by a new one
    EXPECT_EQ(h.Zaznamy.size(), read + 2);
    const HeaderWriteResult r = WriteHeaderFile(src, src, h);
    ASSERT_TRUE(r.Ok()) << WriteProblemText(r, kEnglish);
    EXPECT_EQ(CfitsioValue(src, "OBJECT"), "M 1");
    if (!std::string(NEBULKA_FITSVERIFY).empty()) {
        std::string report;
        EXPECT_EQ(VerifyTotals(src, &report), 0) << report;
    }
}
