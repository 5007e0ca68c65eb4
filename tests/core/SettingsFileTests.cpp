#include <gtest/gtest.h>

#include <csignal>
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
