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

#include "app/IniFile.h"
#include "app/SettingsFile.h"
#include "support/TempDir.h"

using namespace nebulka;

namespace {

/// Limits the size of files this process may write, as a full disk would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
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
    EXPECT_FALSE(SaveSettings("", Settings{}));
    EXPECT_EQ(LoadSettings("", "cs_CZ.UTF-8").language, 0);
}

TEST(SettingsFile, FirstSaveCreatesTheWholeFolderPath) {
    test::TempDir home;  // a fresh account: no ~/.config at all
    const std::string path = SettingsFilePath(home.Path());
    EXPECT_EQ(LoadSettings(path, "en_US.UTF-8"), Settings{});

    Settings s;
    s.gamma = 1.8;
    s.window.maximized = true;
    ASSERT_TRUE(SaveSettings(path, s));
    struct stat st {};
    ASSERT_EQ(::stat((home.Path() + ".config").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(LoadSettings(path, ""), s);

    // A file standing where a folder should be makes saving fail, not crash.
    test::TempDir other;
    other.WriteFile(".config", "not a folder");
    EXPECT_FALSE(SaveSettings(SettingsFilePath(other.Path()), s));
}

TEST(SettingsFile, SavingKeepsWhatOthersWroteMeanwhile) {
    test::TempDir home;
    const std::string path = SettingsFilePath(home.Path());
    ASSERT_TRUE(CreateFolderPath(SettingsFolder(home.Path())));
    home.WriteFile(".config/nebulka/nastaveni.ini", "[nastaveni]\nnova_volba=5\ngamma=3\n");

    Settings s = LoadSettings(path, "");  // at start
    EXPECT_EQ(s.gamma, 3.0);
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
    junk += "\n[okno]\nsirka\nvyska=" + std::string(200000, '9') + "\n[nastaveni]\ngamma=\xff\xfe\n";
    junk += "bayer=3\nkvalita_kom=99999999999999999999999\n";
    home.WriteFile(".config/nebulka/nastaveni.ini", junk);

    Settings expected;
    expected.bayer = 3;  // the one readable value
    const Settings s = LoadSettings(path, "");
    EXPECT_EQ(s, expected);

    ASSERT_TRUE(SaveSettings(path, s));
    const std::string text = test::ReadWholeFile(path);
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
    ASSERT_GT(before.size(), 200u);

    Settings changed = old;
    changed.gamma = 3.0;
    {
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

    ASSERT_TRUE(SaveSettings(path, changed));
    EXPECT_EQ(LoadSettings(path, ""), changed);
}

namespace {
/// Runs `load` on another thread and waits at most five seconds for it. A
/// load that blocks is freed by opening the FIFO for writing once, so that
/// the test ends either way; true when the load returned in time.
template <class Load>
bool ReturnsWithoutAWriter(const std::string& fifo, Load load) {
    std::atomic<bool> done{false};
    std::thread t([&] {
        load();
        done = true;
    });
    for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool inTime = done;
    while (!done) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    t.join();
    return inTime;
}
}  // namespace

TEST(SettingsFile, AFifoOrALinkToOneGivesTheDefaultsAtOnce) {
    test::TempDir dir;
    const std::string fifo = dir.Path() + "nastaveni.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = dir.Path() + "link.ini";
    ASSERT_EQ(::symlink(fifo.c_str(), link.c_str()), 0);
    for (const std::string& path : {fifo, link}) {
        Settings read;
        read.gamma = 0;  // overwritten by the load
        EXPECT_TRUE(ReturnsWithoutAWriter(fifo, [&] { read = LoadSettings(path, "en_US.UTF-8"); })) << path;
        EXPECT_EQ(read, Settings{}) << path;
        IniFile ini;
        bool loaded = true;
        EXPECT_TRUE(ReturnsWithoutAWriter(fifo, [&] { loaded = ini.Load(path); })) << path;
        EXPECT_FALSE(loaded) << path;
    }
}
