// Header writing: unchanged cards stay byte for byte, changed and added cards
// follow the FITS rules, the data after the header is carried over
// unchanged, and no failure ever damages the original.
#include <gtest/gtest.h>

#include <fitsio.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/editor/CardFormat.h"
#include "core/editor/HeaderCards.h"
#include "core/editor/HeaderMessages.h"
#include "core/editor/HeaderWriter.h"
#include "core/image/FitsReader.h"
#include "core/platform/SafeFile.h"
#include "core/text/jazyk.h"
#include "support/FitsCfitsio.h"
#include "support/FitsTestFile.h"
#include "support/TempDir.h"

#ifndef NEBULKA_FITSVERIFY
#define NEBULKA_FITSVERIFY ""
#endif

using namespace nebulka;
using namespace nebulka::test;

namespace {

// Passes the text through FitsRawCard, for cards given as whole lines such as XTENSION, COMMENT
// and HISTORY.
std::string Card(const std::string& text) { return FitsRawCard(text); }

/// fitsverify's totals of a file: warnings * 1000 + errors; -1 when it did not run.
int VerifyTotals(const std::string& path, std::string* report = nullptr) {
    const std::string out = FitsverifyReport(NEBULKA_FITSVERIFY, path);
    if (report) *report = out;
    // The regex is compiled once, on the first call, and kept for later calls.
    static const std::regex total(R"(Verification found (\d+) warning\(s\) and (\d+) error\(s\))");
    int result = -1;
    // Only the last match counts when the report holds several totals lines; for example, 2
    // warnings and 1 error give 2001, and no match leaves -1.
    for (auto it = std::sregex_iterator(out.begin(), out.end(), total); it != std::sregex_iterator(); ++it)
        result = std::stoi((*it)[1]) * 1000 + std::stoi((*it)[2]);
    return result;
}

/// The value cfitsio reads for `key` as a string, "<missing>" when absent.
std::string CfitsioValue(const std::string& path, const std::string& key) {
    fitsfile* f = nullptr;
    int st = 0;
    // Failures come back as marker strings, so callers compare every outcome as a string.
    if (fits_open_diskfile(&f, path.c_str(), READONLY, &st)) return "<cannot open>";
    char value[FLEN_VALUE] = {}, comment[FLEN_COMMENT] = {};
    // A TSTRING read hands back the text without its quotes and trailing blanks, so 'M 42    '
    // compares as M 42.
    fits_read_key(f, TSTRING, key.c_str(), value, comment, &st);
    // KEY_NO_EXIST gives "<missing>", any other nonzero status gives "<error n>", and a status of
    // 0 gives the value.
    std::string out = st == KEY_NO_EXIST ? "<missing>" : st ? "<error " + std::to_string(st) + ">" : value;
    // The close gets its own zero status, kept apart from the read's status.
    int closeStatus = 0;
    fits_close_file(f, &closeStatus);
    return out;
}

/// A primary image of 7 x 5 bytes (an odd data size) with `extra` cards.
std::string PrimaryImage(const std::vector<std::string>& extra, bool extend = false) {
    // Bitpix 8 with 7 x 5 makes 35 data bytes, an odd count, so the padding of the last block is
    // part of what must be carried over.
    auto cards = FitsImageCards(8, 7, 5);
    if (extend) cards.push_back(FitsCard("EXTEND", "T"));
    cards.insert(cards.end(), extra.begin(), extra.end());
    std::string data;
    // i * 7 wraps around in the char conversion, so every one of the 35 bytes is distinct.
    for (int i = 0; i < 35; ++i) data += char(i * 7);
    return FitsHeader(cards) + FitsPadData(data);
}

/// An image extension of 3 x 5 16-bit samples.
std::string ImageExtension() {
    // XTENSION goes in as a raw card, and EXTNAME makes the extension recognisable in the written
    // file.
    std::vector<std::string> cards = {Card("XTENSION= 'IMAGE   '"), FitsCard("BITPIX", "16"), FitsCard("NAXIS", "2"),
                                      FitsCard("NAXIS1", "3"),       FitsCard("NAXIS2", "5"),  FitsCard("PCOUNT", "0"),
                                      FitsCard("GCOUNT", "1"),       FitsCard("EXTNAME", "'SECOND'")};
    std::vector<std::int16_t> v;
    // Samples run from -9000 (i = 0) to 6554 (i = 14), so both signs appear in the big-endian
    // data.
    for (int i = 0; i < 15; ++i) v.push_back(std::int16_t(i * 1111 - 9000));
    return FitsHeader(cards) + FitsPadData(BigEndianBytes(v));
}

/// `n` numbered cards KEYnnn = nnn.
std::vector<std::string> Numbered(int n) {
    std::vector<std::string> cards;
    // Keys start at KEY100, and each value is the offset from 100, so KEY110 holds 10 and KEY128
    // holds 28.
    for (int i = 0; i < n; ++i) cards.push_back(FitsCard("KEY" + std::to_string(100 + i), std::to_string(i)));
    return cards;
}

// Matches on PuvodniKlic rather than Klic, returns the first match and gives -1 when no card has
// the key.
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
    // 34 cards plus END still fit in one block of 36, so the freed card slot becomes padding and
    // the size stays 2880.
    cases.push_back({"35 cards, one deleted (padding card)", PrimaryImage(Numbered(30)),
                     [](THlavickaSouboru& h) { h.Zaznamy[IndexOf(h, "KEY105")].Smazat = true; },
                     {{"KEY105", "<missing>"}, {"KEY106", "6"}}, 2880});
    // The lower-case key must come out as OBSERVER, and the apostrophe in the value must read back
    // as a single quote.
    cases.push_back({"a card added before END", PrimaryImage({FitsCard("OBJECT", "'M 31'")}),
                     [](THlavickaSouboru& h) { PridejZaznam(h, "observer", "O'Brien"); },
                     {{"OBSERVER", "O'Brien"}, {"OBJECT", "M 31"}}, 2880});
    cases.push_back({"a deletion only", PrimaryImage({FitsCard("OBJECT", "'M 31'"), FitsCard("EXPTIME", "30")}),
                     [](THlavickaSouboru& h) { h.Zaznamy[IndexOf(h, "OBJECT")].Smazat = true; },
                     {{"OBJECT", "<missing>"}, {"EXPTIME", "30"}}, 2880});
    // EXTEND is set and an image extension follows, so the written file must carry the second HDU
    // over unchanged after the new header.
    cases.push_back({"extensions and odd-sized data",
                     PrimaryImage({FitsCard("FILTER", "'R'"), Card("COMMENT   a comment"), Card("HISTORY   made")}, true) +
                         ImageExtension(),
                     [](THlavickaSouboru& h) {
                         // A bare word given as a value is written as a quoted string, which
                         // cfitsio then reads back as Ha.
                         h.Zaznamy[IndexOf(h, "FILTER")].Hodnota = "Ha";
                         h.Zaznamy[IndexOf(h, "COMMENT")].Hodnota = "a changed comment";
                         PridejZaznam(h, "DATE-OBS", "2024-01-02T03:04:05");
                         // A number followed by " / seconds" becomes a value with a comment, and
                         // cfitsio reads only 120.5.
                         PridejZaznam(h, "EXPTIME", "120.5 / seconds");
                     },
                     {{"FILTER", "Ha"}, {"DATE-OBS", "2024-01-02T03:04:05"}, {"EXPTIME", "120.5"}}, 2880});
    // 5 + 29 = 34 cards plus END fill 35 slots, and 5 more make 40, past the 36 of one block, so
    // the header grows to 5760 bytes.
    cases.push_back({"a header that grows by a block", PrimaryImage(Numbered(29)),
                     [](THlavickaSouboru& h) {
                         for (int i = 0; i < 5; ++i) PridejZaznam(h, "NEW" + std::to_string(i), std::to_string(i) + ".5");
                     },
                     {{"NEW0", "0.5"}, {"NEW4", "4.5"}, {"KEY128", "28"}}, 5760});
    // 5 + 33 = 38 cards plus END need two blocks; deleting 3 leaves 35 plus END, exactly 36, so
    // the header shrinks to 2880 bytes.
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
        // Each case reads the header fresh from its own source file in a new temporary folder.
        ASSERT_EQ(NactiHlavicku(src, h), HeaderReadProblem::None);
        c.Edit(h);
        // Changed() must be true, so every case is an edit the writer actually has to write.
        ASSERT_TRUE(h.Changed());
        const std::string out = dir.Path() + "out.fits";
        // The destination differs from the source, so this is a copy and InPlace must be false.
        const HeaderWriteResult r = WriteHeaderFile(src, out, h);
        ASSERT_TRUE(r.Ok()) << WriteProblemText(r, kEnglish);
        EXPECT_FALSE(r.InPlace);
        EXPECT_EQ(ReadWholeFile(src), c.Source) << "the source is never touched";

        const std::string written = ReadWholeFile(out);
        TFitsReader back(out);
        back.ReadHeader();
        // The written header's size is read back from the file itself, not assumed.
        ASSERT_EQ(back.DataOffset, std::int64_t(c.HeaderBytes));
        TFitsReader orig(src);
        orig.ReadHeader();
        // The source's data is taken from its own DataOffset, so a header that grows or shrinks
        // still lines its data up with the written file's data, including any extension HDU.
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
            // The written file must match the source's totals rather than reach zero, and a
            // negative before value means fitsverify did not run.
            const int before = VerifyTotals(src);
            const int after = VerifyTotals(out, &report);
            ASSERT_GE(before, 0);
            EXPECT_EQ(after, before) << report;
        }
    }
    // The skip comes after the loop, so every other check in the cases has already run and
    // counted.
    if (!haveVerify) GTEST_SKIP() << "fitsverify is not installed (Debian package fitsverify); validity not checked";
}

TEST(HeaderWriter, CardFormatting) {
    // Each row gives a key and a value, the problem FormatCard must report, and, when there is
    // none, how the card must begin.
    struct Row {
        const char* Key;
        std::string Value;
        CardProblem Problem;
        const char* Start;  ///< the card's beginning (trailing blanks cut)
    };
    // The rows cover the rules for keys and values. Keys are upper-cased. Short strings are padded
    // to 8 characters inside the quotes, and quotes are doubled. Numbers and logicals are
    // right-aligned in column 30. Text already in quotes with a comment is kept as is. A lone
    // quote turns the whole text into a string. An empty value leaves an undefined value. A slash
    // without blanks around it, as in 2024/01/02, stays inside the string.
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
        // FormatCard reports the problem and fills card only when there is none.
        ASSERT_EQ(FormatCard(row.Key, row.Value, card), row.Problem);
        if (row.Problem != CardProblem::None) continue;
        // Every accepted card is exactly 80 bytes, whatever its kind.
        ASSERT_EQ(card.size(), 80u);
        EXPECT_EQ(card.rfind(row.Start, 0), 0u) << "[" << card << "]";
        // A quoted value without a comment must end at its closing quote, with only blanks after
        // it.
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
    // Each edit touches a structural card, renames a card onto one, adds EXTEND, or sets a
    // 75-character string past the 68 a card holds, and each must be refused before anything is
    // written.
    const std::vector<std::function<void(THlavickaSouboru&)>> edits = {
        [](THlavickaSouboru& h) { h.Zaznamy[IndexOf(h, "NAXIS1")].Hodnota = "8"; },
        [](THlavickaSouboru& h) { h.Zaznamy[IndexOf(h, "BITPIX")].Smazat = true; },
        [](THlavickaSouboru& h) { h.Zaznamy[IndexOf(h, "OBJECT")].Klic = "NAXIS3"; },
        [](THlavickaSouboru& h) { PridejZaznam(h, "EXTEND", "T"); },
        [](THlavickaSouboru& h) { h.Zaznamy[IndexOf(h, "OBJECT")].Hodnota = std::string(75, 'x'); },
    };
    for (const auto& edit : edits) {
        // Each edit starts from a fresh copy of base, so edits never pile up.
        THlavickaSouboru h = base;
        edit(h);
        const HeaderWriteResult r = WriteHeaderFile(src, src, h);
        EXPECT_EQ(r.Problem, WriteProblem::BadCard);
        // Every refusal must have Czech text as well as English.
        EXPECT_FALSE(WriteProblemText(r, kCzech).empty());
        EXPECT_EQ(ReadWholeFile(src), source);
    }
    // Only a.fits may remain, so a refused write must not leave its temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary file left";
}

namespace {

/// Runs `body` in a child process (as the unprivileged user "nobody" when
/// the tests run as root, so that permissions count) and returns its exit code.
int InChild(bool dropPrivileges, const std::function<int()>& body) {
    // Flushing before fork keeps buffered output from being written twice, once by the parent and
    // once by the child.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Dropping to user 65534 happens only under root, because otherwise permissions already
        // apply. The group goes first, since after setuid the process can no longer change it. A
        // failed drop exits with 90, and _exit keeps the child out of gtest's exit handlers.
        if (dropPrivileges && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal reports 100 plus the signal number, so SIGALRM (14) gives 114.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

/// A folder the unprivileged child can read.
void OpenToAll(const std::string& path) { ::chmod(path.c_str(), 0755); }

}  // namespace

TEST(HeaderWriter, FailuresLeaveTheOriginalWhole) {
    TempDir dir;
    OpenToAll(dir.Path());
    std::string big = PrimaryImage({FitsCard("OBJECT", "'M 31'")});
    // The 20 extra blocks make the file far larger than the 4-block size limit set below, so the
    // copy must fail partway through.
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
            // Ignoring SIGXFSZ turns a write past the limit into an EFBIG error instead of killing
            // the child.
            std::signal(SIGXFSZ, SIG_IGN);
            // The limit of 11520 bytes covers the header block but not the data that follows it.
            rlimit lim{2880 * 4, 2880 * 4};
            if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 91;
            const HeaderWriteResult r = WriteHeaderFile(src, src, h);
            // The child reports 0 only for WriteFailed with EFBIG; any other outcome gives 1.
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
            // 10 plus the problem's number shows which problem came instead of CannotCreate.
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
        // The folder would allow a new file to be made, but the 0444 mode of the file itself must
        // still make the writer refuse.
        const int rc = InChild(true, [&] { return WriteHeaderFile(src, src, h).Problem == WriteProblem::ReadOnlyFile ? 0 : 1; });
        ::chmod(src.c_str(), 0644);
        ::chmod(dir.Path().c_str(), 0755);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(ReadWholeFile(src), big);
        EXPECT_TRUE(onlyFile());
    }
    {
        SCOPED_TRACE("the file changed on disk after it was read");
        // Changing Obraz of OBJECT makes the cards as read differ from the bytes on disk, which
        // the writer must detect as SourceChanged.
        THlavickaSouboru stale = h;
        stale.Zaznamy[IndexOf(stale, "OBJECT")].Obraz = FitsCard("OBJECT", "'M 1'");
        EXPECT_EQ(WriteHeaderFile(src, src, stale).Problem, WriteProblem::SourceChanged);
        EXPECT_EQ(ReadWholeFile(src), big);
    }
    {
        SCOPED_TRACE("the file vanished");
        // A missing source gives SourceUnreadable with ENOENT, and the English text must say "does
        // not exist".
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
    // The relative link target resolves inside dir, next to the file.
    ASSERT_EQ(::symlink("m31.fit", link.c_str()), 0);
    THlavickaSouboru h;
    ASSERT_EQ(NactiHlavicku(link, h), HeaderReadProblem::None);
    h.Zaznamy[IndexOf(h, "OBJECT")].Hodnota = "M 42";

    // A copy with no prefix and no suffix into the source's own folder is the
    // source itself: an update, never a file replaced by its own copy.
    SaveTarget target;
    target.Copies = true;
    target.Folder = dir.Path();
    // Copies with no prefix and no suffix into the same folder name the link itself.
    const std::string dest = DestinationPath(dir.Path(), "link.fit", target);
    EXPECT_EQ(dest, link);
    // Writing through the link must update m31.fit in place, keep the link a link and keep the
    // file's 0640 mode.
    const HeaderWriteResult r = WriteHeaderFile(link, dest, h);
    ASSERT_TRUE(r.Ok()) << WriteProblemText(r, kEnglish);
    EXPECT_TRUE(r.InPlace);
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
    struct stat st {};
    ASSERT_EQ(::stat(src.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(CfitsioValue(src, "OBJECT"), "M 42");
    const std::string written = ReadWholeFile(src);
    // One card changed within the first block, so the size and everything after byte 2880 stay the
    // same.
    EXPECT_EQ(written.size(), source.size());
    EXPECT_TRUE(written.substr(2880) == source.substr(2880));
    // Exactly two entries, the file and the link, so no temporary file remains.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

TEST(HeaderWriter, DestinationNames) {
    SaveTarget t;
    // Without Copies, the source folder and name are joined.
    EXPECT_EQ(DestinationPath("/data", "x.fit", t), "/data/x.fit");
    t.Copies = true;
    t.Folder = "/out";
    t.Prefix = " a ";
    t.Suffix = "b";
    // Blanks around the prefix and suffix are trimmed, each is joined with an underscore, the
    // suffix goes before the extension, a blank suffix is dropped, a trailing slash on the folder
    // is not doubled, and a name without an extension takes the suffix at its end.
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
    // EnsureFolder creates every missing level, and returns false for an empty path or a path
    // under a regular file.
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
    // An existing OBJECT is updated where it stands, while COMMENT adds a card even though one
    // exists, so the count grows by one.
    SetOrAddCard(h, "OBJECT", "M 42");
    SetOrAddCard(h, "COMMENT", "two");  // commentary cards add up
    EXPECT_EQ(h.Zaznamy.size(), read + 1);
    EXPECT_EQ(h.Zaznamy[std::size_t(IndexOf(h, "OBJECT"))].Hodnota, "M 42");
    h.Zaznamy[std::size_t(IndexOf(h, "OBJECT"))].Smazat = true;
    // A card marked Smazat counts as absent, so a new OBJECT is added and the count reaches read +
    // 2.
    SetOrAddCard(h, "OBJECT", "M 1");  // the deleted card is replaced by a new one
    EXPECT_EQ(h.Zaznamy.size(), read + 2);
    const HeaderWriteResult r = WriteHeaderFile(src, src, h);
    ASSERT_TRUE(r.Ok()) << WriteProblemText(r, kEnglish);
    EXPECT_EQ(CfitsioValue(src, "OBJECT"), "M 1");
    if (!std::string(NEBULKA_FITSVERIFY).empty()) {
        std::string report;
        // The in-place result must pass fitsverify with no warnings and no errors.
        EXPECT_EQ(VerifyTotals(src, &report), 0) << report;
    }
}

namespace {

/// The names in a folder (hidden ones too).
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // Sorting makes the list comparable to a fixed vector, whatever the directory order.
    std::sort(names.begin(), names.end());
    return names;
}

/// A 16-bit frame of `width` x `height` with OBJECT = `object`; the samples
/// are a pattern that tells any misplaced byte.
std::string Frame16(long long width, long long height, const std::string& object) {
    auto cards = FitsImageCards(16, width, height);
    cards.push_back(FitsCard("OBJECT", "'" + object + "'"));
    std::string data(std::size_t(width * height * 2), '\0');
    // i * 131 alone repeats every 256 bytes; the i / 4093 term shifts it as i grows, so the
    // sequence does not repeat at that period.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = char((i * 131 + i / 4093) & 0xFF);
    return FitsHeader(cards) + FitsPadData(data);
}

/// The cards of `path` with OBJECT set to `object`.
THlavickaSouboru WithObject(const std::string& path, const std::string& object) {
    THlavickaSouboru h;
    // When the read fails, the empty header is returned as it is.
    if (NactiHlavicku(path, h) != HeaderReadProblem::None) return h;
    h.Zaznamy[std::size_t(IndexOf(h, "OBJECT"))].Hodnota = object;
    return h;
}

/// The data of a FITS file: everything after its header.
std::string DataOf(const std::string& path) {
    TFitsReader r(path);
    r.ReadHeader();
    // A file without a readable header returns a marker, so comparisons fail visibly instead of
    // substr throwing.
    if (r.DataOffset <= 0) return "<no header>";
    return ReadWholeFile(path).substr(std::size_t(r.DataOffset));
}

}  // namespace

TEST(HeaderWriter, CopiesNeverReplaceFiles) {
    TempDir dir;
    const std::string n1 = dir.MakeFolder("n1"), n2 = dir.MakeFolder("n2"), out = dir.Path() + "out/";
    const std::string mine = Frame16(4, 3, "M 31"), theirs = Frame16(4, 3, "someone else's");
    dir.WriteFile("n1/m31.fits", mine);
    dir.WriteFile("n1/x.fits", mine);
    dir.WriteFile("n1/a_x.fits", mine);
    dir.WriteFile("n2/m31.fits", theirs);
    // alias is a link to n1, so a path through it names the same files by another path.
    ASSERT_EQ(::symlink(n1.c_str(), (dir.Path() + "alias").c_str()), 0);

    struct Row {
        const char* Name;
        std::vector<SaveItem> Items;
        std::vector<std::string> Existing, SameTarget, Originals;
    };
    // The rows cover each clash. An unrelated file at the destination is Existing. Two sources
    // with one destination is SameTarget. A destination that is the source itself, directly or
    // through alias, is an Originals clash. So is one that is another source of the same save, as
    // x.fits onto a_x.fits.
    const std::vector<Row> rows = {
        {"a free name", {{n1 + "m31.fits", out + "m31.fits"}}, {}, {}, {}},
        {"an unrelated file of that name", {{n1 + "m31.fits", n2 + "m31.fits"}}, {n2 + "m31.fits"}, {}, {}},
        {"two sources, one name",
         {{n1 + "m31.fits", out + "m31.fits"}, {n2 + "m31.fits", out + "m31.fits"}}, {}, {out + "m31.fits"}, {}},
        {"into the own folder without prefix and suffix", {{n1 + "m31.fits", n1 + "m31.fits"}}, {}, {}, {n1 + "m31.fits"}},
        {"into the own folder through a link", {{n1 + "m31.fits", dir.Path() + "alias/m31.fits"}}, {}, {},
         {dir.Path() + "alias/m31.fits"}},
        {"onto another file of the save",
         {{n1 + "x.fits", n1 + "a_x.fits"}, {n1 + "a_x.fits", n1 + "a_a_x.fits"}}, {}, {}, {n1 + "a_x.fits"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const SaveClashes c = FindSaveClashes(row.Items, true);
        EXPECT_EQ(c.Existing, row.Existing);
        EXPECT_EQ(c.SameTarget, row.SameTarget);
        EXPECT_EQ(c.Originals, row.Originals);
        // With false, as for updates in place, the same items must report no clash.
        EXPECT_FALSE(FindSaveClashes(row.Items, false).Any()) << "updates in place have no clashes";
    }

    // The writer itself never replaces a file with a copy, even one that
    // appeared after the save was planned ...
    const THlavickaSouboru h = WithObject(n1 + "m31.fits", "M 42");
    // The destination exists, so the writer refuses by itself, even without a planned clash check,
    // and neither file changes.
    HeaderWriteResult r = WriteHeaderFile(n1 + "m31.fits", n2 + "m31.fits", h);
    EXPECT_EQ(r.Problem, WriteProblem::DestinationExists);
    EXPECT_NE(WriteProblemText(r, kEnglish).find("exists"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(n2 + "m31.fits"), theirs);
    EXPECT_EQ(ReadWholeFile(n1 + "m31.fits"), mine);
    EXPECT_EQ(Names(n2), std::vector<std::string>{"m31.fits"}) << "nothing left behind";
    // ... unless the user said it may.
    HeaderWriteOptions replace;
    replace.ReplaceExisting = true;
    // With ReplaceExisting, n2's file is replaced by the edited copy, and the source stays as it
    // was.
    r = WriteHeaderFile(n1 + "m31.fits", n2 + "m31.fits", h, replace);
    ASSERT_TRUE(r.Ok()) << WriteProblemText(r, kEnglish);
    EXPECT_FALSE(r.InPlace);
    EXPECT_EQ(CfitsioValue(n2 + "m31.fits", "OBJECT"), "M 42");
    EXPECT_EQ(ReadWholeFile(n1 + "m31.fits"), mine);
}

TEST(HeaderWriter, RefusesASourceChangedWhileItIsWritten) {
    // Another program acts on the file while its data is being carried over.
    struct Row {
        const char* Name;
        std::function<void(const std::string& path)> Meanwhile;
    };
    // Restores the access and change times after the change, so only the content tells the
    // difference.
    auto keepTimes = [](const std::string& path, const std::function<void()>& change) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        change();
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    };
    const std::vector<Row> rows = {
        {"the file grows (a copy still running)",
         [](const std::string& p) {
             std::FILE* f = std::fopen(p.c_str(), "ab");
             std::fputs("more", f);
             std::fclose(f);
         }},
        {"a card is rewritten in place, size and time kept",
         [&](const std::string& p) {
             keepTimes(p, [&] {
                 std::FILE* f = std::fopen(p.c_str(), "r+b");
                 // Offset 5 * 80 is the sixth card, the OBJECT card that follows the five image
                 // cards in Frame16. The overwrite keeps the size the same.
                 std::fseek(f, 5 * 80, SEEK_SET);
                 const std::string card = FitsCard("OBJECT", "'theirs'");
                 std::fwrite(card.data(), 1, card.size(), f);
                 std::fclose(f);
             });
         }},
        {"the data is rewritten in place",
         [](const std::string& p) {
             std::FILE* f = std::fopen(p.c_str(), "r+b");
             // Ten bytes into the data, which starts after the one-block header.
             std::fseek(f, 2880 + 10, SEEK_SET);
             std::fputs("XYZ", f);
             std::fclose(f);
         }},
        {"the file is replaced by another editor's save",
         [](const std::string& p) {
             // The copy has the same bytes but is a new file renamed over the source, so only the
             // file's identity changes.
             const std::string other = p + ".other";
             std::FILE* f = std::fopen(other.c_str(), "wb");
             const std::string bytes = ReadWholeFile(p);
             std::fwrite(bytes.data(), 1, bytes.size(), f);
             std::fclose(f);
             std::rename(other.c_str(), p.c_str());
         }},
    };
    for (bool copy : {false, true}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.Name) + (copy ? " (copy)" : " (update)"));
            TempDir dir;
            const std::string src = dir.WriteFile("m31.fits", Frame16(40, 30, "M 31"));
            const THlavickaSouboru h = WithObject(src, "M 42");
            std::string changed;
            HeaderWriteOptions options;
            // The first progress call, made while the data is carried over, runs the change once
            // and records the result. Returning true lets the write go on, so the writer itself
            // must notice the change.
            options.Progress = [&](std::int64_t, std::int64_t) {
                if (changed.empty()) {
                    row.Meanwhile(src);
                    changed = ReadWholeFile(src);
                }
                return true;
            };
            const std::string dest = copy ? dir.Path() + "copy.fits" : src;
            const HeaderWriteResult r = WriteHeaderFile(src, dest, h, options);
            EXPECT_EQ(r.Problem, WriteProblem::SourceChanged);
            // The source must equal the snapshot taken right after the other program's change, so
            // the writer must not have overwritten it.
            EXPECT_EQ(ReadWholeFile(src), changed) << "the other program's file stays as it made it";
            // Only m31.fits may remain, in both modes, so neither a copy nor a temporary file is
            // left behind.
            EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"m31.fits"});
        }
    }
}

TEST(HeaderWriter, RefusesAFileStillBeingWrittenOrLocked) {
    TempDir dir;
    const std::string whole = Frame16(100, 100, "M 31");
    // 6 KB of the 20,000 bytes the header announces.
    const std::string part = whole.substr(0, 2880 + 6000);
    const std::string src = dir.WriteFile("m31.fits", part);
    THlavickaSouboru h = WithObject(src, "M 42");
    // The file holds fewer bytes than its header announces, so the writer refuses it and leaves it
    // unchanged.
    HeaderWriteResult r = WriteHeaderFile(src, src, h);
    EXPECT_EQ(r.Problem, WriteProblem::StillBeingWritten);
    EXPECT_NE(WriteProblemText(r, kEnglish).find("still being written"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(src), part);

    // A whole file without the padding of its last block is complete.
    dir.WriteFile("m31.fits", whole.substr(0, 2880 + 20000));
    h = WithObject(src, "M 42");
    {
        // Another process updates it (holds the lock): refused, in place and as a copy.
        const int other = ::open(src.c_str(), O_RDONLY);
        // An exclusive flock held on another descriptor must make both an update and a copy report
        // Busy.
        ASSERT_EQ(::flock(other, LOCK_EX), 0);
        EXPECT_EQ(WriteHeaderFile(src, src, h).Problem, WriteProblem::Busy);
        EXPECT_EQ(WriteHeaderFile(src, dir.Path() + "copy.fits", h).Problem, WriteProblem::Busy);
        ::close(other);
    }
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"m31.fits"});
    // Once the lock is released, the same update succeeds.
    r = WriteHeaderFile(src, src, h);
    ASSERT_TRUE(r.Ok()) << WriteProblemText(r, kEnglish);
    EXPECT_EQ(CfitsioValue(src, "OBJECT"), "M 42");

    struct Row {
        std::vector<std::string> Cards;
        std::int64_t Bytes;
    };
    // AnnouncedDataBytes is |BITPIX| / 8 times (product of NAXISn + PCOUNT) times GCOUNT. -32
    // gives 4 * 60 = 240, NAXIS 0 gives 0, and 2 * (20 + 4) * 3 gives 144. A missing NAXIS2 gives
    // -1, and so does 4e9 * 4e9 * 8, which is past the int64 range.
    const std::vector<Row> rows = {
        {{FitsCard("BITPIX", "-32"), FitsCard("NAXIS", "3"), FitsCard("NAXIS1", "5"), FitsCard("NAXIS2", "4"),
          FitsCard("NAXIS3", "3")},
         5 * 4 * 3 * 4},
        {{FitsCard("BITPIX", "8"), FitsCard("NAXIS", "0")}, 0},
        {{FitsCard("BITPIX", "16"), FitsCard("NAXIS", "2"), FitsCard("NAXIS1", "10"), FitsCard("NAXIS2", "2"),
          FitsCard("PCOUNT", "4"), FitsCard("GCOUNT", "3")},
         (10 * 2 + 4) * 3 * 2},
        {{FitsCard("BITPIX", "16"), FitsCard("NAXIS", "2"), FitsCard("NAXIS1", "10")}, -1},
        {{FitsCard("BITPIX", "64"), FitsCard("NAXIS", "2"), FitsCard("NAXIS1", "4000000000"),
          FitsCard("NAXIS2", "4000000000")},
         -1},
    };
    for (const auto& row : rows) {
        TempDir d;
        std::vector<std::string> cards = {FitsCard("SIMPLE", "T")};
        cards.insert(cards.end(), row.Cards.begin(), row.Cards.end());
        // The files hold a header and no data, since only the header is read.
        TFitsReader reader(d.WriteFile("a.fits", FitsHeader(cards)));
        reader.ReadHeader();
        EXPECT_EQ(AnnouncedDataBytes(reader.Header), row.Bytes) << row.Cards[1];
    }
}

TEST(HeaderWriter, OnlyRegularFilesAreOpenedWithoutWaiting) {
    TempDir dir;
    OpenToAll(dir.Path());
    const std::string fifo = dir.Path() + "f.fits";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    THlavickaSouboru cards;
    PridejZaznam(cards, "OBJECT", "M 42");
    // In a child that an alarm ends, so that a wait fails the test instead of hanging it.
    const int rc = InChild(false, [&] {
        ::alarm(10);
        THlavickaSouboru h;
        if (NactiHlavicku(fifo, h) != HeaderReadProblem::CannotOpen) return 1;
        // A fifo must be refused as NotFits, both for an update and for a copy.
        if (WriteHeaderFile(fifo, fifo, cards).Problem != WriteProblem::NotFits) return 2;
        if (WriteHeaderFile(fifo, dir.Path() + "copy.fits", cards).Problem != WriteProblem::NotFits) return 3;
        return 0;
    });
    EXPECT_EQ(rc, 0) << "100 + 14: it waited for a writer";
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"f.fits"});
}

TEST(HeaderWriter, UpdateKeepsOwnerGroupModeAndSplitsHardLinks) {
    TempDir dir;
    const std::string source = Frame16(4, 3, "M 31");
    const std::string src = dir.WriteFile("m31.fits", source);
    const std::string other = dir.Path() + "linked.fits";
    // A hard link gives the same file a second name.
    ASSERT_EQ(::link(src.c_str(), other.c_str()), 0);
    const bool root = ::geteuid() == 0;
    // Under root, the owner is first moved to another user, so keeping it proves something.
    if (root) ASSERT_EQ(::chown(src.c_str(), 65534, 65534), 0);
    ::chmod(src.c_str(), 0664);
    struct stat before {};
    ASSERT_EQ(::stat(src.c_str(), &before), 0);

    // The in-place update must keep owner, group and mode 0664, while linked.fits keeps the old
    // bytes, so the update ends up as a separate file under src.
    const HeaderWriteResult r = WriteHeaderFile(src, src, WithObject(src, "M 42"));
    ASSERT_TRUE(r.Ok()) << WriteProblemText(r, kEnglish);
    EXPECT_TRUE(r.InPlace);
    struct stat after {};
    ASSERT_EQ(::stat(src.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, 0664u);
    EXPECT_EQ(CfitsioValue(src, "OBJECT"), "M 42");
    // The other name of the file keeps the file as it was (the README says so).
    EXPECT_EQ(ReadWholeFile(other), source);
    EXPECT_EQ(DataOf(src), DataOf(other));
    // The skip comes last, so every other check has already run.
    if (!root) GTEST_SKIP() << "not run as root: the owner could not be set to another user first";
}

TEST(HeaderWriter, NamesUpToTheFileSystemsLimitStayEditable) {
    for (bool namedOnly : {false, true}) {
        SCOPED_TRACE(namedOnly ? "named temporary file" : "unnamed temporary file");
        SafeFileWriter::UseNamedTemporaryOnly(namedOnly);
        TempDir dir;
        // 250 bytes, and one of 251 with two-byte characters (U+0148) where a
        // temporary name would cut it.
        std::string czech = std::string(97, 'a');
        for (int i = 0; i < 75; ++i) czech += "\xc5\x88";
        czech += ".fit";
        for (const std::string& n : {"m31_" + std::string(241, 'x') + ".fits", czech}) {
            const std::string src = dir.WriteFile(n, Frame16(4, 3, "M 31"));
            const HeaderWriteResult r = WriteHeaderFile(src, src, WithObject(src, "M 42"));
            EXPECT_TRUE(r.Ok()) << n.size() << ": " << WriteProblemText(r, kEnglish);
            EXPECT_EQ(CfitsioValue(src, "OBJECT"), "M 42");
            // With 251 bytes, at most 244 can be kept. Byte 244 is the second half of a character
            // (244 - 97 is odd), so the cut must keep 243 bytes, giving a name of 254.
            const std::string t = TemporaryName(n, "XXXXXX");
            EXPECT_LE(t.size(), 255u);
            const std::size_t kept = t.size() - 11;  // "." + kept + ".tmp" + 6
            // The first byte dropped must not be a UTF-8 continuation byte (10xxxxxx), so no
            // character is split.
            if (kept < n.size()) EXPECT_NE(static_cast<unsigned char>(n[kept]) & 0xC0, 0x80u) << "cut between characters";
        }
        // Only the two files remain, so no temporary file is left in either mode.
        EXPECT_EQ(Names(dir.Path()).size(), 2u) << "no temporary file left";
    }
    SafeFileWriter::UseNamedTemporaryOnly(false);
}

TEST(HeaderWriter, KilledWritesLeaveTheOldOrTheNewFileAndNothingElse) {
    TempDir dir;
    // 2000 x 2000 16-bit samples make 8,000,000 data bytes, so a write lasts long enough to be
    // interrupted.
    const std::string original = Frame16(2000, 2000, "M 31");  // 8 MB of data
    const std::string src = dir.WriteFile("m31.fits", original);
    const std::string data = DataOf(src);

    // How long one update takes here, to spread the kills over it.
    const auto t0 = std::chrono::steady_clock::now();
    // The timed run also sets OBJECT to START, the value was begins with.
    ASSERT_TRUE(WriteHeaderFile(src, src, WithObject(src, "START")).Ok());
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);

    // A fixed seed makes the kill times repeat from run to run.
    std::mt19937 random(20261217);
    // Delays run up to 1.2 times one update, with a floor of 1000 us, so some signals land after
    // the write has ended and those runs must finish cleanly.
    std::uniform_int_distribution<long> at(0, std::max<long>(1000, long(span.count() * 6 / 5)));
    struct Row {
        int Signal;
        bool NamedOnly;  ///< the named temporary file of file systems without unnamed ones
    };
    const std::vector<Row> rows = {{SIGKILL, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGINT, false},
                                   {SIGTERM, true},  {SIGHUP, true},   {SIGINT, true}};
    int finished = 0, killed = 0;
    std::string was = "START";
    for (const auto& row : rows) {
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE("signal " + std::to_string(row.Signal) + (row.NamedOnly ? " named" : "") + " round " +
                         std::to_string(round));
            const std::string next = "RUN " + std::to_string(killed + finished);
            // Every other run grows the header by a block, so that the data moves.
            THlavickaSouboru h = WithObject(src, next);
            if ((killed + finished) % 2 == 0)
                for (int i = 0; i < 40; ++i) PridejZaznam(h, "HISTORY", "padding " + std::to_string(i));
            std::fflush(nullptr);
            const pid_t pid = ::fork();
            if (pid == 0) {
                // The child sets its own temporary-file mode, so the parent's setting stays
                // untouched.
                SafeFileWriter::UseNamedTemporaryOnly(row.NamedOnly);
                ::_exit(WriteHeaderFile(src, src, h).Ok() ? 0 : 1);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(at(random)));
            ::kill(pid, row.Signal);
            int status = 0;
            ::waitpid(pid, &status, 0);
            // A normal exit must be success, and a run ended by a signal must end by the very
            // signal sent, not by an exit after cleaning up.
            if (WIFEXITED(status)) {
                EXPECT_EQ(WEXITSTATUS(status), 0);
                ++finished;
            } else {
                EXPECT_EQ(WTERMSIG(status), row.Signal) << "ended by the signal it was sent";
                ++killed;
            }
            // After every run, whether killed or finished, the folder holds only the file, OBJECT
            // is either the old or the new value, and the data is unchanged.
            EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"m31.fits"}) << "no temporary file left";
            const std::string now = CfitsioValue(src, "OBJECT");
            EXPECT_TRUE(now == was || now == next) << now << " is neither " << was << " nor " << next;
            EXPECT_TRUE(DataOf(src) == data) << "the data is the same";
            was = now;
        }
    }
    // At least one signal must land during a write, or the loop tested nothing.
    EXPECT_GT(killed, 0) << "every write had finished before its signal: " << span.count() << " us";
}
