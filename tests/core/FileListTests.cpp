/*
 * Tests the folder scan, the sort and the splitting of a start path. The scan gives TSoubor
 * records of name, modification time in days and slot. The sort reorders them by name or time, and
 * each record keeps its slot, so the slot shows which input entry ended where. The order of the
 * sort, ties included, is pinned to an exchange procedure written out in the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <utime.h>

#include "core/browse/FileList.h"
#include "support/TempDir.h"

using namespace nebulka;

namespace {
std::vector<std::string> Names(const std::vector<TSoubor>& files) {
    std::vector<std::string> n;
    for (const auto& f : files) n.push_back(f.Name);
    return n;
}
}  // namespace

TEST(ScanFolder, ListsOnlySupportedRegularFiles) {
    test::TempDir dir;
    // ".hidden.fits" is left out although its extension matches, so names beginning with a dot are
    // skipped.
    for (const char* n : {"image.Fits", "IMAGE.FIT", "a.b.cr2", "shot.rwl", "SHOT.RWL", "v.Ser", "notes.txt", "README",
                          "archive.fits.gz", ".hidden.fits", "photo.jpg"})
        dir.WriteFile(n, "x");
    dir.MakeFolder("x.fts");  // a folder with a supported extension is not a file
    auto files = ScanFolderEntries(dir.Path());
    auto names = Names(files);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"IMAGE.FIT", "SHOT.RWL", "a.b.cr2", "image.Fits", "shot.rwl", "v.Ser"}));
    // Only the copied names were sorted; the list is in scan order, and each slot is the entry's
    // index in it.
    for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(files[i].Slot, int(i));
}

TEST(ScanFolder, MissingOrEmptyFolderGivesNothing) {
    test::TempDir dir;
    EXPECT_TRUE(ScanFolderEntries(dir.Path()).empty());
    EXPECT_TRUE(ScanFolderEntries(dir.Path() + "nope/").empty());
}

TEST(ScanFolder, ModificationTimeIsLocalDays) {
    test::TempDir dir;
    const std::string p = dir.WriteFile("a.fits", "x");
    struct utimbuf t {86400 * 365, 86400 * 365};  // 1971-01-01 UTC
    ASSERT_EQ(utime(p.c_str(), &t), 0);
    auto files = ScanFolderEntries(dir.Path());
    // Days count from 1899-12-30, on which 1970-01-01 is day 25569.
    ASSERT_EQ(files.size(), 1u);
    // 1971-01-01 is day 25569 + 365; the local offset moves it by less than a day.
    EXPECT_NEAR(files[0].Modified, 25569.0 + 365.0, 1.0);
}

TEST(SortFiles, ByNameAndTime) {
    // Fields are name, modification time and slot; the slots follow input order.
    std::vector<TSoubor> files = {{"b.fits", 3, 0}, {"B.fits", 1, 1}, {"a.fits", 2, 2}, {"a.fit", 4, 3}};
    SortFiles(files, true, true);
    // Byte order: upper case first; "a.fit" is a prefix of "a.fits", so the two count as equal.
    EXPECT_EQ(Names(files)[0], "B.fits");
    EXPECT_EQ(Names(files)[3], "b.fits");
    // Descending by name puts "b" (98) first, the highest first byte.
    SortFiles(files, true, false);
    EXPECT_EQ(Names(files)[0], "b.fits");
    // By time, the times 1, 2, 3, 4 give B.fits, a.fits, b.fits, a.fit.
    SortFiles(files, false, true);
    EXPECT_EQ(Names(files), (std::vector<std::string>{"B.fits", "a.fits", "b.fits", "a.fit"}));
    SortFiles(files, false, false);
    EXPECT_EQ(Names(files), (std::vector<std::string>{"a.fit", "b.fits", "a.fits", "B.fits"}));
    // Each record keeps the slot it was built with: b.fits 0, B.fits 1, a.fits 2, a.fit 3.
    for (const auto& f : files) EXPECT_EQ(f.Slot, f.Name == "b.fits" ? 0 : f.Name == "B.fits" ? 1 : f.Name == "a.fits" ? 2 : 3);
}

TEST(SortFiles, NamesInByteOrder) {
    struct Case {
        std::vector<std::string> in;
        bool ascending;
        std::vector<std::string> out;
    };
    const Case cases[] = {
        {{"c.fit", "a.fit", "B.fit"}, true, {"B.fit", "a.fit", "c.fit"}},
        {{"c.fit", "a.fit", "B.fit"}, false, {"c.fit", "a.fit", "B.fit"}},
        {{"image10.fit", "image1.fit"}, true, {"image1.fit", "image10.fit"}},  // '.' (46) before '0' (48)
        {{"IMG2", "IMG"}, true, {"IMG2", "IMG"}},  // a prefix is never exchanged
        {{"IMG", "IMG2"}, false, {"IMG", "IMG2"}},
    };
    for (const Case& c : cases) {
        std::vector<TSoubor> files;
        for (const auto& n : c.in) files.push_back({n, 0.0, int(files.size())});
        SortFiles(files, true, c.ascending);
        EXPECT_EQ(Names(files), c.out) << c.in.front() << (c.ascending ? " ascending" : " descending");
    }
    // Descending by time puts the newest first.
    std::vector<TSoubor> byTime = {{"old", 1.0, 0}, {"new", 3.0, 1}, {"mid", 2.0, 2}};
    SortFiles(byTime, false, false);
    EXPECT_EQ(Names(byTime), (std::vector<std::string>{"new", "mid", "old"}));
}

TEST(SortFiles, LargeListsGiveTheOrderOfTheExchangeProcedure) {
    // The procedure the order is defined by: for each entry, every later
    // one that belongs before it is exchanged with it.
    auto exchangeSort = [](std::vector<TSoubor> files, bool byName, bool ascending) {
        // Strict: equal times, or names equal over the shorter length, are never out of order, so
        // such pairs are never exchanged.
        auto outOfOrder = [&](const TSoubor& a, const TSoubor& b) {
            if (!byName) return ascending ? a.Modified > b.Modified : a.Modified < b.Modified;
            for (std::size_t k = 0; k < std::min(a.Name.size(), b.Name.size()); ++k) {
                const auto ca = static_cast<unsigned char>(a.Name[k]), cb = static_cast<unsigned char>(b.Name[k]);
                if (ca != cb) return ascending ? ca > cb : ca < cb;
            }
            return false;
        };
        // An exchange can carry an entry past others equal to it, so equal entries need not keep
        // their input order, and the whole order is compared.
        for (std::size_t i = 0; i + 1 < files.size(); ++i)
            for (std::size_t j = i + 1; j < files.size(); ++j)
                if (outOfOrder(files[i], files[j])) std::swap(files[i], files[j]);
        return files;
    };
    struct Case {
        const char* what;
        bool ties;  // equal times, and names that begin other names
    };
    for (const Case c : {Case{"all different", false}, Case{"with ties", true}}) {
        std::vector<TSoubor> files;
        for (int i = 0; i < 600; ++i) {
            // Unsigned multiplication wraps modulo 2^32, scattering the 600 indices.
            const unsigned h = unsigned(i) * 2654435761u;
            std::string name = "light_" + std::to_string(h % 100000) + (h & 1 ? "_Ha" : "_OIII");
            // files.back() is the previous entry; its first 8 bytes, like "light_12", begin its
            // name and so compare equal to it.
            if (c.ties && i % 7 == 0 && i > 0) name = files.back().Name.substr(0, 8);  // a prefix of another name
            else if (!c.ties) name += "_" + std::to_string(i) + ".fits";
            // With ties, 600 times fall on 40 values; without, the fraction i * 1e-6, below 1,
            // makes every time distinct.
            const double time = c.ties ? double(h % 40) : double(h % 100000) + i * 1e-6;
            files.push_back({name, time, i});
        }
        for (bool byName : {true, false})
            for (bool ascending : {true, false}) {
                std::vector<TSoubor> sorted = files;
                SortFiles(sorted, byName, ascending);
                const std::vector<TSoubor> expected = exchangeSort(files, byName, ascending);
                // Entries with equal names or times can only be told apart by their slots.
                std::vector<int> slots, expectedSlots;
                for (std::size_t i = 0; i < sorted.size(); ++i) {
                    slots.push_back(sorted[i].Slot);
                    expectedSlots.push_back(expected[i].Slot);
                }
                EXPECT_EQ(slots, expectedSlots) << c.what << (byName ? " by name" : " by time")
                                                << (ascending ? " ascending" : " descending");
            }
    }
}

TEST(SplitStartPath, FileFolderAndRelative) {
    test::TempDir dir;
    dir.WriteFile("m.fits", "x");
    std::string folder, name;
    SplitStartPath(dir.Path() + "m.fits", folder, name);
    EXPECT_EQ(folder, dir.Path());
    EXPECT_EQ(name, "m.fits");
    // A folder path without its trailing slash gives that folder with the slash and an empty name.
    SplitStartPath(dir.Path().substr(0, dir.Path().size() - 1), folder, name);
    EXPECT_EQ(folder, dir.Path());
    EXPECT_EQ(name, "");
}
