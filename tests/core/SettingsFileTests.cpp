/*
 * Checks how the settings file is found, loaded and saved under a home folder. Missing, unreadable
 * or garbled files load as defaults, and a save merges with keys others wrote. Files read only in
 * part or made read-only are not rewritten, links are followed without creating folders,
 * unparsable files get a copy first, and a failed write leaves the old file intact. FileSizeLimit
 * lowers the whole process's file-size limit to imitate a full disk, and ReturnsWithoutAWriter
 * frees loads that could block on a FIFO. Most tests build their own TempDir home and derive paths
 * through SettingsFilePath and SettingsFolder.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <filesystem>
#include <vector>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

#include "core/app/IniFile.h"
#include "core/app/SettingsFile.h"
#include "support/TempDir.h"

using namespace nebulka;

namespace {

/// Limits the size of files this process may write, as a full disk would.
class FileSizeLimit {
public:
    // The old limit is saved first for the destructor. SIGXFSZ is ignored because its default
    // action ends the process; ignored, a write past the limit fails with EFBIG instead. Only the
    // soft limit is lowered, and ok_ records whether setrlimit took it.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // The limit is restored before the handler, so no write between the two steps can raise
    // SIGXFSZ with its default action.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    bool ok() const { return ok_; }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
    bool ok_ = false;
};

}  // namespace

TEST(SettingsFile, PathUnderHome) {
    EXPECT_EQ(SettingsFilePath("/home/pozorovatel"), "/home/pozorovatel/.config/nebulka/nastaveni.ini");
    EXPECT_EQ(SettingsFilePath("/home/pozorovatel/"), "/home/pozorovatel/.config/nebulka/nastaveni.ini");
    EXPECT_EQ(SettingsFolder("/"), "/.config/nebulka/");
    EXPECT_EQ(SettingsFilePath(""), "");
    // An empty home gives an empty path: saving fails, and loading still gives defaults, with
    // language 0 for the Czech locale.
    EXPECT_FALSE(SaveSettings("", Settings{}));
    EXPECT_EQ(LoadSettings("", "cs_CZ.UTF-8").language, 0);
}

TEST(SettingsFile, FirstSaveCreatesTheWholeFolderPath) {
    test::TempDir home;  // a fresh account: no ~/.config at all
    const std::string path = SettingsFilePath(home.Path());
    // No file yet: the load gives plain defaults.
    EXPECT_EQ(LoadSettings(path, "en_US.UTF-8"), Settings{});

    Settings s;
    s.gamma = 1.8;
    s.window.maximized = true;
    ASSERT_TRUE(SaveSettings(path, s));
    struct stat st {};
    ASSERT_EQ(::stat((home.Path() + ".config").c_str(), &st), 0);
    // The created ~/.config is private to its owner, mode 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(LoadSettings(path, ""), s);

    // A file standing where a folder should be makes saving fail, not crash.
    test::TempDir other;
    other.WriteFile(".config", "not a folder");
    // A regular file named .config blocks the folder path, and SaveSettings reports false.
    EXPECT_FALSE(SaveSettings(SettingsFilePath(other.Path()), s));
}

TEST(SettingsFile, SavingKeepsWhatOthersWroteMeanwhile) {
    test::TempDir home;
    const std::string path = SettingsFilePath(home.Path());
    ASSERT_TRUE(CreateFolderPath(SettingsFolder(home.Path())));
    // nova_volba is a key no Settings field covers; it has to survive the save at close.
    home.WriteFile(".config/nebulka/nastaveni.ini", "[nastaveni]\nnova_volba=5\ngamma=3\n");

    Settings s = LoadSettings(path, "");  // at start
    EXPECT_EQ(s.gamma, 3.0);
    // The sort list is written between load and save, so the final save, made from values loaded
    // before it, must still keep it.
    ASSERT_TRUE(SaveSortList(path, "EXPTIME;FILTER"));  // the sort dialog, during the run
    EXPECT_EQ(LoadSortList(path), "EXPTIME;FILTER");
    s.gamma = 1.0;
    ASSERT_TRUE(SaveSettings(path, s));  // at close

    IniFile ini;
    ASSERT_TRUE(ini.Load(path));
    EXPECT_EQ(ReadSortList(ini), "EXPTIME;FILTER");
    EXPECT_EQ(ini.ReadInt("nastaveni", "nova_volba", 0), 5);
    EXPECT_EQ(ReadSettings(ini, ""), s);
}

TEST(SettingsFile, GarbageStartsWithDefaultsAndTheNextSaveIsClean) {
    test::TempDir home;
    const std::string path = SettingsFilePath(home.Path());
    ASSERT_TRUE(CreateFolderPath(SettingsFolder(home.Path())));
    std::string junk = "\x7f" "ELF\x02\x01\x01";
    junk += std::string(3000, '\0');
    // None of this parses: a key without '=', a 200 000-digit height, bytes that are no number,
    // and a kvalita_kom value too large for any integer type. Only bayer=3 reads.
    junk += "\n[okno]\nsirka\nvyska=" + std::string(200000, '9') + "\n[nastaveni]\ngamma=\xff\xfe\n";
    junk += "bayer=3\nkvalita_kom=99999999999999999999999\n";
    home.WriteFile(".config/nebulka/nastaveni.ini", junk);

    Settings expected;
    expected.bayer = 3;  // the one readable value
    const Settings s = LoadSettings(path, "");
    EXPECT_EQ(s, expected);

    ASSERT_TRUE(SaveSettings(path, s));
    const std::string text = test::ReadWholeFile(path);
    // The rewritten file holds only printable bytes and newlines, drops the key without '=', and
    // stays under 1000 bytes.
    for (unsigned char c : text) ASSERT_TRUE(c >= 0x20 || c == '\n') << int(c);
    EXPECT_EQ(text.find("sirka\n"), std::string::npos);
    EXPECT_LT(text.size(), 1000u);
    EXPECT_EQ(LoadSettings(path, ""), s);
}

TEST(SettingsFile, AFailedSaveLeavesTheOldFileIntact) {
    test::TempDir home;
    const std::string path = SettingsFilePath(home.Path());
    Settings old;
    old.gamma = 1.5;
    ASSERT_TRUE(SaveSettings(path, old));
    const std::string before = test::ReadWholeFile(path);
    // The old file must exceed the 64-byte limit below, so the failed save is cut off partway.
    ASSERT_GT(before.size(), 200u);

    Settings changed = old;
    changed.gamma = 3.0;
    {
        // The limit lives only in this block, so the reads after it run unrestricted.
        FileSizeLimit full(64);  // writing stops after 64 bytes, as on a full disk
        ASSERT_TRUE(full.ok());
        EXPECT_FALSE(SaveSettings(path, changed));
    }
    EXPECT_EQ(test::ReadWholeFile(path), before);
    EXPECT_EQ(LoadSettings(path, ""), old);

    // No temporary file is left behind.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(SettingsFolder(home.Path())))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"nastaveni.ini"});

    // With the limit gone, the same save succeeds.
    ASSERT_TRUE(SaveSettings(path, changed));
    EXPECT_EQ(LoadSettings(path, ""), changed);
}

namespace {
/// Runs `load` on another thread and waits at most five seconds for it. A
/// load that blocks is freed by opening the FIFO for writing once, so that
/// the test ends either way; true when the load returned in time.
template <class Load>
bool ReturnsWithoutAWriter(const std::string& fifo, Load load) {
    // done is atomic because the worker sets it while this thread polls it.
    std::atomic<bool> done{false};
    std::thread t([&] {
        load();
        done = true;
    });
    // 500 polls of 10 ms give the five seconds.
    for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool inTime = done;
    while (!done) {
        // On a FIFO a non-blocking open for writing fails while no reader has it open, so this
        // retries until the blocked load is reading; opening and closing once gives that reader
        // end of file and lets it return.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Joined only after done, so the lambda's references to this frame's locals stay valid.
    t.join();
    return inTime;
}
}  // namespace

TEST(SettingsFile, AFifoOrALinkToOneGivesTheDefaultsAtOnce) {
    test::TempDir dir;
    const std::string fifo = dir.Path() + "nastaveni.ini";
    // The FIFO takes the settings file's name and link.ini points to it, so a direct path and a
    // link are both tried.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = dir.Path() + "link.ini";
    ASSERT_EQ(::symlink(fifo.c_str(), link.c_str()), 0);
    for (const std::string& path : {fifo, link}) {
        Settings read;
        // gamma 0 differs from the defaults, so the equality below shows the load assigned read.
        read.gamma = 0;  // overwritten by the load
        EXPECT_TRUE(ReturnsWithoutAWriter(fifo, [&] { read = LoadSettings(path, "en_US.UTF-8"); })) << path;
        EXPECT_EQ(read, Settings{}) << path;
        IniFile ini;
        bool loaded = true;
        EXPECT_TRUE(ReturnsWithoutAWriter(fifo, [&] { loaded = ini.Load(path); })) << path;
        // IniFile::Load reports false for a FIFO instead of reading from it.
        EXPECT_FALSE(loaded) << path;
    }
}

namespace {
unsigned ModeOf(const std::string& path) {
    struct stat st {};
    // lstat describes a link itself, not its target. A missing path gives 0, so every S_IS test is
    // false and the mode bits read 0.
    return ::lstat(path.c_str(), &st) == 0 ? unsigned(st.st_mode) : 0u;
}
}  // namespace

TEST(SettingsFile, ALinkIsWrittenThroughAndTheFileStaysPrivate) {
    test::TempDir home, elsewhere;
    ASSERT_TRUE(CreateFolderPath(SettingsFolder(home.Path())));
    const std::string path = SettingsFilePath(home.Path());
    Settings s;
    s.gamma = 1.7;

    struct Case {
        const char* name;
        unsigned targetMode;  // 0: no target file yet
        bool relative;
        unsigned wantMode;
    };
    // A world-readable target is narrowed to 0600, a 0600 target keeps its mode, and a dangling
    // link whose folder exists gets a new 0600 file.
    const Case cases[] = {
        {"readable by all: made private", 0644, false, 0600},
        {"stricter than 0600: kept", 0600 & ~0040u, true, 0600},
        {"dangling link into an existing folder: created private", 0, true, 0600},
    };
    for (const Case& c : cases) {
        const std::string target = elsewhere.Path() + "real.ini";
        // Both ends are removed first so the previous row's file or link does not carry over.
        std::remove(target.c_str());
        std::remove(path.c_str());
        if (c.targetMode) {
            elsewhere.WriteFile("real.ini", "[jine]\nklic=1\n");
            ASSERT_EQ(::chmod(target.c_str(), c.targetMode), 0);
        }
        const std::string linkText =
            c.relative ? std::filesystem::relative(target, SettingsFolder(home.Path())).string() : target;
        ASSERT_EQ(::symlink(linkText.c_str(), path.c_str()), 0) << c.name;
        ASSERT_TRUE(SaveSettings(path, s)) << c.name;
        EXPECT_TRUE(S_ISLNK(ModeOf(path))) << c.name << ": the link stays a link";
        EXPECT_TRUE(S_ISREG(ModeOf(target))) << c.name;
        EXPECT_EQ(ModeOf(target) & 07777, c.wantMode) << c.name;
        EXPECT_EQ(LoadSettings(target, ""), s) << c.name;
        if (c.targetMode) {
            IniFile ini;
            ASSERT_TRUE(ini.Load(target));
            // Saving through the link merges into the target, keeping its other section.
            EXPECT_EQ(ini.ReadInt("jine", "klic", 0), 1) << c.name << ": the target's other keys stay";
        }
    }

    // A new file is private whatever the umask.
    std::remove(path.c_str());
    // With umask 0 nothing is masked, so the 0600 has to come from the save itself.
    const mode_t oldMask = ::umask(0);
    EXPECT_TRUE(SaveSettings(path, s));
    ::umask(oldMask);
    EXPECT_EQ(ModeOf(path) & 07777, 0600u);

    // A link to something that is not a regular file: nothing is written,
    // neither the link nor its target is replaced.
    std::remove(path.c_str());
    const std::string fifo = elsewhere.Path() + "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(fifo.c_str(), path.c_str()), 0);
    // A link to a FIFO: the save fails and leaves both the link and the FIFO in place.
    EXPECT_FALSE(SaveSettings(path, s));
    EXPECT_TRUE(S_ISLNK(ModeOf(path)));
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
    std::remove(path.c_str());
    ASSERT_EQ(::rename(fifo.c_str(), path.c_str()), 0);
    // The FIFO standing at the settings path itself is refused too.
    EXPECT_FALSE(SaveSettings(path, s));
    EXPECT_TRUE(S_ISFIFO(ModeOf(path)));
    // A loop of links is not followed forever.
    std::remove(path.c_str());
    // A link to itself cannot be resolved; the save has to return false instead of looping.
    ASSERT_EQ(::symlink(path.c_str(), path.c_str()), 0);
    EXPECT_FALSE(SaveSettings(path, s));
}

TEST(SettingsFile, AFileNotReadWholeIsNotRewritten) {
    test::TempDir home;
    ASSERT_TRUE(CreateFolderPath(SettingsFolder(home.Path())));
    const std::string path = SettingsFilePath(home.Path());
    std::string big = "[nastaveni]\ngamma=3\n[velka]\n";
    while (big.size() < IniFile::kMaxFileSize + 100) big += "k=" + std::string(1000, 'v') + "\n";
    big += "[nastaveni2]\nposledni=1\n";  // beyond the part that is read
    home.WriteFile(".config/nebulka/nastaveni.ini", big);

    Settings s = LoadSettings(path, "");
    EXPECT_EQ(s.gamma, 3.0);  // what was read is used
    s.gamma = 1.0;
    // Saving would lose the unread tail, so both saves refuse and the bytes stay identical.
    EXPECT_FALSE(SaveSettings(path, s));
    EXPECT_FALSE(SaveSortList(path, "EXPTIME"));
    EXPECT_EQ(test::ReadWholeFile(path), big);

    // An unreadable file is not replaced either (root may read it anyway).
    const std::string small = "[nastaveni]\ngamma=3\n";
    home.WriteFile(".config/nebulka/nastaveni.ini", small);
    // Mode 0 makes the file unreadable except to root, so the check runs only when the probe
    // cannot load it.
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    IniFile probe;
    if (!probe.Load(path)) {
        EXPECT_FALSE(SaveSettings(path, s));
        EXPECT_EQ(ModeOf(path) & 07777, 0u);
    }
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(test::ReadWholeFile(path), probe.ReadWhole() ? test::ReadWholeFile(path) : small);
}

TEST(SettingsFile, AMissingHomeIsNotCreated) {
    test::TempDir base;
    const std::string home = base.Path() + "gone/";
    // A missing home makes both saves fail, and nothing is created at gone.
    EXPECT_FALSE(SaveSettings(SettingsFilePath(home), Settings{}));
    EXPECT_FALSE(SaveSortList(SettingsFilePath(home), "A"));
    EXPECT_EQ(ModeOf(base.Path() + "gone"), 0u);
    EXPECT_EQ(LoadSettings(SettingsFilePath(home), "en_US.UTF-8"), Settings{});
    // An existing home gets the folders below it.
    EXPECT_TRUE(SaveSettings(SettingsFilePath(base.Path()), Settings{}));
    EXPECT_TRUE(S_ISDIR(ModeOf(base.Path() + ".config/nebulka")));
}

namespace {
// A small file that parses cleanly: the content that refused saves must leave in place.
const std::string kClean = "[nastaveni]\ngamma=3\n";
}  // namespace

TEST(SettingsFile, AFileMadeReadOnlyIsNeverRewritten) {
    test::TempDir home, elsewhere;
    ASSERT_TRUE(CreateFolderPath(SettingsFolder(home.Path())));
    const std::string path = SettingsFilePath(home.Path());
    Settings s;
    s.gamma = 1.0;
    // The file itself, and a file a link names: owner read-only, and
    // read-only to all.
    const std::string target = elsewhere.Path() + "real.ini";
    for (const bool viaLink : {false, true}) {
        // None of these modes gives the owner write permission; 0500 adds only execute.
        for (const unsigned mode : {0400u, 0444u, 0500u}) {
            std::remove(path.c_str());
            std::remove(target.c_str());
            const std::string& file = viaLink ? target : path;
            if (viaLink) {
                elsewhere.WriteFile("real.ini", kClean);
                ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
            } else {
                home.WriteFile(".config/nebulka/nastaveni.ini", kClean);
            }
            ASSERT_EQ(::chmod(file.c_str(), mode), 0);
            EXPECT_FALSE(SaveSettings(path, s)) << mode << viaLink;
            EXPECT_FALSE(SaveSortList(path, "EXPTIME")) << mode << viaLink;
            EXPECT_EQ(test::ReadWholeFile(file), kClean) << mode << viaLink;
            // The refused save does not change the mode either.
            EXPECT_EQ(ModeOf(file) & 07777, mode) << viaLink;
            EXPECT_EQ(LoadSettings(path, "").gamma, 3.0) << "still read";
            ::chmod(file.c_str(), 0600);
        }
    }
    // Given write permission back, the next save writes it.
    EXPECT_TRUE(SaveSettings(path, s));
    // After the loop path is still the link to target, set back to 0600, so this save and load go
    // through the link.
    EXPECT_EQ(LoadSettings(path, "").gamma, 1.0);
}

TEST(SettingsFile, AFileThatCannotBeParsedIsKeptBeforeItIsRewritten) {
    struct Case {
        const char* name;
        std::string text;
        bool kept;
    };
    // A comment above the first section counts as unparsable, while comments and unknown keys
    // inside sections are clean; an empty file needs no copy.
    const Case cases[] = {
        {"binary", std::string("\x7f" "ELF\x02\x01\x01", 7) + std::string(3, '\0') + "\n[nastaveni]\ngamma=3\n", true},
        {"keys without a section", "gamma=3\nbayer=2\n", true},
        {"a line without '='", "[nastaveni]\ngamma 3\n", true},
        {"a broken section header", "[nastaveni\ngamma=3\n", true},
        {"a comment above the first section", "; mine\n[nastaveni]\ngamma=3\n", true},
        {"clean, with comments and unknown keys", "[nastaveni]\n; mine\ngamma=3\nbudouci=1\n\n[jine]\nx=y\n", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        test::TempDir home;
        ASSERT_TRUE(CreateFolderPath(SettingsFolder(home.Path())));
        const std::string path = SettingsFilePath(home.Path());
        home.WriteFile(".config/nebulka/nastaveni.ini", c.text);
        Settings s = LoadSettings(path, "");
        s.gamma = 1.25;
        ASSERT_TRUE(SaveSettings(path, s)) << c.name;
        EXPECT_EQ(LoadSettings(path, ""), s) << c.name;
        // A .bak copy exists exactly for the rows marked kept.
        EXPECT_EQ(std::filesystem::exists(path + ".bak"), c.kept) << c.name;
        if (!c.kept) continue;
        EXPECT_EQ(test::ReadWholeFile(path + ".bak"), c.text) << c.name;
        // The copy is private, 0600, like the settings file.
        EXPECT_EQ(ModeOf(path + ".bak") & 07777, 0600u) << c.name;
        // The rewritten file is clean: the next save keeps nothing more.
        ASSERT_TRUE(SaveSortList(path, "EXPTIME")) << c.name;
        int files = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(SettingsFolder(home.Path()))) ++files;
        // Only the settings file and its one copy: the clean rewrite led to no second copy.
        EXPECT_EQ(files, 2) << c.name;
    }

    // An older copy is not replaced: the next one gets a number; the same
    // bytes are not kept twice.
    test::TempDir home;
    ASSERT_TRUE(CreateFolderPath(SettingsFolder(home.Path())));
    const std::string path = SettingsFilePath(home.Path());
    home.WriteFile(".config/nebulka/nastaveni.ini.bak", "older copy");
    home.WriteFile(".config/nebulka/nastaveni.ini", "junk\n");
    // The existing .bak is left alone, and the new copy takes .bak.2.
    ASSERT_TRUE(SaveSettings(path, Settings{}));
    EXPECT_EQ(test::ReadWholeFile(path + ".bak"), "older copy");
    EXPECT_EQ(test::ReadWholeFile(path + ".bak.2"), "junk\n");
    home.WriteFile(".config/nebulka/nastaveni.ini", "junk\n");
    ASSERT_TRUE(SaveSettings(path, Settings{}));
    // The same junk bytes a second time get no new copy: no .bak.3.
    EXPECT_FALSE(std::filesystem::exists(path + ".bak.3"));

    // A copy that cannot be made leaves the file as it is.
    test::TempDir locked;
    ASSERT_TRUE(CreateFolderPath(SettingsFolder(locked.Path())));
    const std::string lockedPath = SettingsFilePath(locked.Path());
    locked.WriteFile(".config/nebulka/nastaveni.ini", "junk\n");
    {
        // A 2-byte limit stops the 5-byte copy of junk, so the save fails, the file is unchanged
        // and no partial copy is left.
        FileSizeLimit full(2);
        ASSERT_TRUE(full.ok());
        EXPECT_FALSE(SaveSettings(lockedPath, Settings{}));
    }
    EXPECT_EQ(test::ReadWholeFile(lockedPath), "junk\n");
    EXPECT_FALSE(std::filesystem::exists(lockedPath + ".bak"));
}

TEST(SettingsFile, ADanglingLinkMakesNoFolders) {
    test::TempDir home, elsewhere;
    ASSERT_TRUE(CreateFolderPath(SettingsFolder(home.Path())));
    const std::string path = SettingsFilePath(home.Path());
    // The settings file a link into folders that do not exist (also one
    // that looks like another home's settings folder).
    for (const char* missing : {"sub/real.ini", ".config/nebulka/nastaveni.ini", "a/b/c/real.ini"}) {
        std::remove(path.c_str());
        // The link names a path inside missing folders; elsewhere staying empty shows the save
        // created none of them.
        ASSERT_EQ(::symlink((elsewhere.Path() + missing).c_str(), path.c_str()), 0);
        EXPECT_FALSE(SaveSettings(path, Settings{})) << missing;
        EXPECT_FALSE(SaveSortList(path, "EXPTIME")) << missing;
        EXPECT_TRUE(S_ISLNK(ModeOf(path))) << missing;
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path())) << missing;
        EXPECT_EQ(LoadSettings(path, "en_US.UTF-8"), Settings{}) << missing;
    }
    // The settings folder, or ~/.config, a link to nowhere.
    std::remove(path.c_str());
    for (const char* link : {".config/nebulka", ".config"}) {
        test::TempDir other;
        // For the nebulka case .config must exist so the link can be placed inside it.
        if (std::string(link) == ".config/nebulka") ASSERT_TRUE(CreateFolderPath(other.Path() + ".config"));
        ASSERT_EQ(::symlink((elsewhere.Path() + "gone").c_str(), (other.Path() + link).c_str()), 0);
        // Either folder being a dangling link makes the save fail without creating its target.
        EXPECT_FALSE(SaveSettings(SettingsFilePath(other.Path()), Settings{})) << link;
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path())) << link;
    }
}
