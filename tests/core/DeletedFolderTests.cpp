/*
 * Checks moving a chosen frame, with its companion files, into the kDeletedFolderName subfolder
 * and taking such moves back. The helpers list a folder's non-folder entries and count every
 * file's contents across the folder and its deleted folder together. Comparing those counts before
 * and after a move shows that nothing was lost, overwritten or duplicated. Results of
 * MoveToDeleted are gathered in a TMoveRecord, tested by CheckMoveRecord and reversed by UndoMove.
 * Several tests depend on POSIX behaviour: permissions, fork and setuid, and a second file system
 * under /dev/shm.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/browse/DeletedFolder.h"
#include "support/TempDir.h"

using namespace nebulka;

namespace {

// Returns the sorted names of the non-directory entries. The error_code overload yields an empty
// list for a missing folder instead of throwing.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (!e.is_directory()) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Every file's contents with the number of times they occur, in the folder
// and in its deleted folder together.
std::map<std::string, int> Contents(const std::string& folder) {
    std::map<std::string, int> out;
    // Both paths are built by plain appending, so `folder` must end in a separator.
    for (const std::string& where : {folder, folder + kDeletedFolderName + "/"})
        for (const std::string& name : Entries(where)) ++out[test::ReadWholeFile(where + name)];
    return out;
}

using Names = std::vector<std::string>;

}  // namespace

TEST(DeletedFolder, CompanionsAreTheSameFramesFiles) {
    // The cases show the rule: a companion starts with the frame's name up to its last dot,
    // followed by a dot. This holds for m31.txt and m31.fit.bak, but not for m31b.fit, m31 or
    // "m31.". Entries that are frames themselves, such as m31.fits or m31.cr2, are never
    // companions.
    const struct {
        const char* entry;
        const char* file;
        bool companion;
    } cases[] = {
        {"m31.txt", "m31.fit", true},       {"m31.fit.bak", "m31.fit", true}, {"m31.xmp", "m31.fit", true},
        {"m31.fits", "m31.fit", false},     {"m31b.fit", "m31.fit", false},   {"m31.fit", "m31.fit", false},
        // Files the list shows as frames are frames of their own, never notes of another.
        {"m31.FIT", "m31.fit", false},      {"m31.cr2", "m31.fit", false},    {"m31.ser", "m31.fit", false},
        {"m31.fits.fz", "m31.fit", false},  {"m31.fit.jpg", "m31.fit", true}, {"m31.fz.bak", "m31.fit", true},
        {"light_10.fit", "light_1.fit", false}, {"light_1.txt", "light_1.fit", true},
        {"m31", "m31.fit", false},          {"m31.", "m31.fit", false},       {"a.b.c", "a.b.fit", true},
        {"README.md", "README", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsCompanionName(c.entry, c.file), c.companion) << c.entry << " of " << c.file;
    // Number 1 keeps the name. From 2 on, " (n)" is inserted after the frame's part before its
    // last dot. For example, "m31.fit.bak" with 3 becomes "m31 (3).fit.bak".
    EXPECT_EQ(NumberedName("m31.fit", "m31.fit", 1), "m31.fit");
    EXPECT_EQ(NumberedName("m31.fit", "m31.fit", 2), "m31 (2).fit");
    EXPECT_EQ(NumberedName("m31.fit.bak", "m31.fit", 3), "m31 (3).fit.bak");
}

TEST(DeletedFolder, ExactlyTheFrameAndItsCompanionsMove) {
    test::TempDir dir;
    for (const char* n : {"m31.fit", "m31.txt", "m31.fit.bak", "m31b.fit", "light_1.fit", "light_10.fit", "light_1.xmp"})
        dir.WriteFile(n, n);
    dir.MakeFolder("m31.d");  // a folder is never taken along
    ASSERT_TRUE(EnsureDeletedFolder(dir.Path()));
    // The snapshot is taken after the deleted folder exists, so it covers both folders.
    const auto before = Contents(dir.Path());

    TMoveResult r = MoveToDeleted(dir.Path(), "m31.fit");
    ASSERT_TRUE(r.Moved);
    EXPECT_EQ(r.NewName, "m31.fit");
    // The companions are sorted before comparing, so the order in which they are found does not
    // matter.
    std::sort(r.Companions.begin(), r.Companions.end());
    EXPECT_EQ(r.Companions, (Names{"m31.fit.bak", "m31.txt"}));
    r = MoveToDeleted(dir.Path(), "light_1.fit");
    ASSERT_TRUE(r.Moved);
    // light_10.fit does not start with "light_1.", so only light_1.xmp goes along.
    EXPECT_EQ(r.Companions, (Names{"light_1.xmp"}));

    EXPECT_EQ(Entries(dir.Path()), (Names{"light_10.fit", "m31b.fit"}));
    EXPECT_EQ(Entries(dir.Path() + kDeletedFolderName),
              (Names{"light_1.fit", "light_1.xmp", "m31.fit", "m31.fit.bak", "m31.txt"}));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() + "m31.d"));
    // Every file's contents still exist exactly once across the two folders.
    EXPECT_EQ(Contents(dir.Path()), before);
}

TEST(DeletedFolder, AClashKeepsBothFilesUnderAFreeName) {
    test::TempDir dir;
    const std::string deleted = dir.MakeFolder(kDeletedFolderName);
    // Earlier moves: the frame, and a companion name of a second number.
    std::string d = deleted;
    ASSERT_EQ(test::ReadWholeFile(dir.WriteFile(std::string(kDeletedFolderName) + "/m31.fit", "first frame")),
              "first frame");
    dir.WriteFile(std::string(kDeletedFolderName) + "/m31.txt", "first notes");
    dir.WriteFile(std::string(kDeletedFolderName) + "/m31 (2).txt", "older notes");
    dir.WriteFile("m31.fit", "second frame");
    dir.WriteFile("m31.txt", "second notes");
    const auto before = Contents(dir.Path());

    // The frame and its companion share one number. m31 (2).fit would be free, but m31 (2).txt is
    // taken, so both use 3.
    const TMoveResult r = MoveToDeleted(dir.Path(), "m31.fit");
    ASSERT_TRUE(r.Moved);
    EXPECT_EQ(r.NewName, "m31 (3).fit");  // 2 is taken by a companion's name
    EXPECT_EQ(test::ReadWholeFile(d + "m31.fit"), "first frame");
    EXPECT_EQ(test::ReadWholeFile(d + "m31.txt"), "first notes");
    EXPECT_EQ(test::ReadWholeFile(d + "m31 (2).txt"), "older notes");
    EXPECT_EQ(test::ReadWholeFile(d + "m31 (3).fit"), "second frame");
    EXPECT_EQ(test::ReadWholeFile(d + "m31 (3).txt"), "second notes");
    EXPECT_EQ(Entries(dir.Path()), Names{});
    EXPECT_EQ(Contents(dir.Path()), before);
}

// MoveToDeleted as a user without the superuser's rights: in a child process
// that drops them when the test runs as root. Returns the move's errno (0 moved).
int MoveAsOrdinaryUser(const std::string& folder, const std::string& name) {
    // When the test is not running as root, the move runs in this process.
    if (::geteuid() != 0) {
        const TMoveResult r = MoveToDeleted(folder, name);
        return r.Moved ? 0 : r.Error;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is dropped before the user, because after setuid the process may no longer
        // change its group. If either call fails, the child exits with 255.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(255);
        const TMoveResult r = MoveToDeleted(folder, name);
        ::_exit(r.Moved ? 0 : r.Error);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that did not exit normally is reported as 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

TEST(DeletedFolder, ARefusedMoveLeavesEverythingInPlace) {
    test::TempDir dir;
    dir.WriteFile("m31.fit", "frame");
    dir.WriteFile("m31.txt", "notes");
    ASSERT_TRUE(EnsureDeletedFolder(dir.Path()));
    const auto before = Contents(dir.Path());
    // A read-only folder: its entries cannot be renamed.
    ::chmod((dir.Path() + kDeletedFolderName).c_str(), 0777);
    ::chmod(dir.Path().c_str(), 0555);
    const int error = MoveAsOrdinaryUser(dir.Path(), "m31.fit");
    ::chmod(dir.Path().c_str(), 0755);
    EXPECT_EQ(error, EACCES);
    // The refused move is all or nothing: the companion stays as well.
    EXPECT_EQ(Entries(dir.Path()), (Names{"m31.fit", "m31.txt"}));
    EXPECT_EQ(Entries(dir.Path() + kDeletedFolderName), Names{});
    EXPECT_EQ(Contents(dir.Path()), before);
}

TEST(DeletedFolder, WithoutTheDeletedFolderNothingMoves) {
    test::TempDir dir;
    dir.WriteFile("m31.fit", "frame");
    // A regular file under the deleted folder's name keeps the folder from being created.
    dir.WriteFile(kDeletedFolderName, "a file where the folder should be");
    EXPECT_FALSE(EnsureDeletedFolder(dir.Path()));
    const TMoveResult r = MoveToDeleted(dir.Path(), "m31.fit");
    EXPECT_FALSE(r.Moved);
    EXPECT_NE(r.Error, 0);
    EXPECT_EQ(test::ReadWholeFile(dir.Path() + "m31.fit"), "frame");
    // A file that is gone is reported, not taken for moved.
    test::TempDir other;
    ASSERT_TRUE(EnsureDeletedFolder(other.Path()));
    // A frame that is not there fails with ENOENT.
    EXPECT_EQ(MoveToDeleted(other.Path(), "gone.fit").Error, ENOENT);
}

TEST(DeletedFolder, EveryFileExistsExactlyOnceAfterManyMoves) {
    test::TempDir dir;
    ASSERT_TRUE(EnsureDeletedFolder(dir.Path()));
    // The same names again and again, as after several nights in one folder.
    int serial = 0;
    // Each round writes the same six names. The serial number makes every file's contents unique
    // across rounds, so a count of 1 proves nothing was overwritten.
    for (int round = 0; round < 4; ++round) {
        for (const char* n : {"a.fit", "a.txt", "a.fit.bak", "ab.fit", "b.fits", "b.fit"})
            dir.WriteFile(n, std::string(n) + " #" + std::to_string(serial++));
        const auto before = Contents(dir.Path());
        // a.txt and a.fit.bak go with a.fit. b.fits is a frame of its own and is moved by its own
        // call.
        for (const char* n : {"a.fit", "b.fit", "b.fits", "ab.fit"}) MoveToDeleted(dir.Path(), n);
        EXPECT_EQ(Entries(dir.Path()), Names{});
        EXPECT_EQ(Contents(dir.Path()), before);
        for (const auto& [content, count] : Contents(dir.Path())) EXPECT_EQ(count, 1) << content;
    }
    // 4 rounds × 6 files = 24 files, all kept side by side under numbered names.
    EXPECT_EQ(Entries(dir.Path() + kDeletedFolderName).size(), 24u);
}

TEST(DeletedFolder, ListedFramesThatWereNotChosenStay) {
    test::TempDir dir;
    for (const char* n : {"m31.fit", "m31.fits", "m31.txt"}) dir.WriteFile(n, n);
    ASSERT_TRUE(EnsureDeletedFolder(dir.Path()));
    // The predicate marks m31.fits as a listed frame, so only m31.txt goes with m31.fit.
    const TMoveResult r = MoveToDeleted(dir.Path(), "m31.fit", [](const std::string& e) { return e == "m31.fits"; });
    ASSERT_TRUE(r.Moved);
    EXPECT_EQ(r.Companions, Names{"m31.txt"});
    EXPECT_EQ(Entries(dir.Path()), Names{"m31.fits"});
}

TEST(DeletedFolder, NeverCopiedToAnotherFileSystem) {
    // "_smazano_" on another file system (a link to a folder in /dev/shm):
    // the rename is refused and nothing is copied.
    test::TempDir dir;
    // Device ids are compared, and the test is skipped when /dev/shm is on the same file system.
    struct stat here {}, shm {};
    if (::stat(dir.Path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    char other[] = "/dev/shm/nebulka-test-XXXXXX";
    if (!::mkdtemp(other)) GTEST_SKIP() << "/dev/shm is not writable";
    // The deleted folder's name is a symbolic link into the other file system.
    ASSERT_EQ(::symlink(other, (dir.Path() + kDeletedFolderName).c_str()), 0);
    dir.WriteFile("m31.fit", "frame");
    dir.WriteFile("m31.txt", "notes");
    const TMoveResult r = MoveToDeleted(dir.Path(), "m31.fit");
    EXPECT_FALSE(r.Moved);
    // EXDEV: the rename fails and the move does not fall back to copying.
    EXPECT_EQ(r.Error, EXDEV);
    EXPECT_EQ(Entries(dir.Path()), (Names{"m31.fit", "m31.txt"}));
    EXPECT_EQ(Entries(other), Names{});
    std::filesystem::remove_all(other);
}

TEST(DeletedFolder, AFrameThatCameLaterIsNeverTakenAlong) {
    // m31.fit was listed; m31.fits, m31.cr2 and m31.fits.fz were copied in afterwards.
    test::TempDir dir;
    for (const char* n : {"m31.fit", "m31.fits", "m31.cr2", "m31.fits.fz", "m31.txt"}) dir.WriteFile(n, n);
    ASSERT_TRUE(EnsureDeletedFolder(dir.Path()));
    // Only the text file goes along; none of the frame files written afterwards do.
    const TMoveResult r = MoveToDeleted(dir.Path(), "m31.fit");
    ASSERT_TRUE(r.Moved);
    EXPECT_EQ(r.Companions, Names{"m31.txt"});
    EXPECT_EQ(Entries(dir.Path()), (Names{"m31.cr2", "m31.fits", "m31.fits.fz"}));
    EXPECT_EQ(Entries(dir.Path() + kDeletedFolderName), (Names{"m31.fit", "m31.txt"}));
}

namespace {

// Moves `names` as one Delete does and returns the record.
TMoveRecord MoveAll(const std::string& folder, const Names& names) {
    // The result of EnsureDeletedFolder is ignored; a failed move is still added to the record.
    EnsureDeletedFolder(folder);
    TMoveRecord record;
    record.Folder = folder;
    for (const std::string& n : names) record.Add(MoveToDeleted(folder, n));
    return record;
}

}  // namespace

TEST(DeletedFolder, UndoPutsFramesAndCompanionsBackUnderTheirNames) {
    test::TempDir dir;
    const std::string deleted = dir.MakeFolder(kDeletedFolderName);
    // An older frame already holds m31.fit in the deleted folder, so the new m31 files are moved
    // under number 2.
    dir.WriteFile(std::string(kDeletedFolderName) + "/m31.fit", "an older frame");
    for (const char* n : {"m31.fit", "m31.txt", "m31.fit.bak", "m33.fit", "m33.xmp", "m42.fit"}) dir.WriteFile(n, n);
    const auto before = Contents(dir.Path());
    TMoveRecord record = MoveAll(dir.Path(), {"m31.fit", "m33.fit"});
    ASSERT_EQ(Entries(deleted), (Names{"m31 (2).fit", "m31 (2).fit.bak", "m31 (2).txt", "m31.fit", "m33.fit", "m33.xmp"}));
    ASSERT_TRUE(CheckMoveRecord(record));

    const TUndoResult u = UndoMove(record);
    // Frames come back in the order they were moved, under their names from before the move.
    EXPECT_EQ(u.Frames, (Names{"m31.fit", "m33.fit"}));
    // Five files come back: the two frames plus m31.txt, m31.fit.bak and m33.xmp.
    EXPECT_EQ(u.Restored.size(), 5u);
    EXPECT_TRUE(u.Kept.empty() && u.Missing.empty() && u.Failed.empty());
    EXPECT_EQ(Entries(dir.Path()), (Names{"m31.fit", "m31.fit.bak", "m31.txt", "m33.fit", "m33.xmp", "m42.fit"}));
    // The older frame, which this move did not put there, stays in the deleted folder.
    EXPECT_EQ(Entries(deleted), Names{"m31.fit"});
    EXPECT_EQ(test::ReadWholeFile(deleted + "m31.fit"), "an older frame");
    EXPECT_EQ(test::ReadWholeFile(dir.Path() + "m31.fit"), "m31.fit");
    EXPECT_EQ(Contents(dir.Path()), before);
    // Taken back once: nothing more to take back.
    EXPECT_TRUE(record.Empty());
    EXPECT_FALSE(CheckMoveRecord(record));
}

TEST(DeletedFolder, UndoNeverReplacesAFileThatTookTheName) {
    const struct {
        const char* newcomer;     // written into the folder after the move
        Names folderAfter;        // the folder after the undo
        Names keptInDeleted;      // what stays in "_smazano_"
    } cases[] = {
        // The frame's name is taken: the frame and its companion stay together.
        {"m31.fit", {"m31.fit", "m42.fit"}, {"m31.fit", "m31.txt"}},
        // Only the companion's name is taken: the frame comes back, the companion stays.
        {"m31.txt", {"m31.fit", "m31.txt", "m42.fit"}, {"m31.txt"}},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        for (const char* n : {"m31.fit", "m31.txt", "m42.fit"}) dir.WriteFile(n, n);
        TMoveRecord record = MoveAll(dir.Path(), {"m31.fit"});
        // The newcomer is written only after the move, into the name the undo would restore to.
        dir.WriteFile(c.newcomer, "a newcomer");
        ASSERT_TRUE(CheckMoveRecord(record));
        const TUndoResult u = UndoMove(record);
        EXPECT_EQ(Entries(dir.Path()), c.folderAfter) << c.newcomer;
        EXPECT_EQ(Entries(dir.Path() + kDeletedFolderName), c.keptInDeleted) << c.newcomer;
        // The newcomer is never replaced by the undo.
        EXPECT_EQ(test::ReadWholeFile(dir.Path() + c.newcomer), "a newcomer");
        Names kept;
        // Each kept entry's From is its name inside the deleted folder.
        for (const TMovedEntry& e : u.Kept) kept.push_back(e.From);
        EXPECT_EQ(kept, c.keptInDeleted) << c.newcomer;
        for (const std::string& k : c.keptInDeleted)
            EXPECT_EQ(test::ReadWholeFile(dir.Path() + kDeletedFolderName + "/" + k), k);
    }
}

TEST(DeletedFolder, TheRecordHoldsOnlyWhileItsFilesAreWhereTheMovePutThem) {
    test::TempDir dir;
    for (const char* n : {"a.fit", "b.fit", "b.txt"}) dir.WriteFile(n, n);
    TMoveRecord record = MoveAll(dir.Path(), {"a.fit", "b.fit"});
    const std::string deleted = dir.Path() + kDeletedFolderName + "/";

    // a.fit taken out by hand, and another file put in under its name: never moved back.
    ASSERT_EQ(std::rename((deleted + "a.fit").c_str(), (dir.Path() + "kept_a.fit").c_str()), 0);
    dir.WriteFile(std::string(kDeletedFolderName) + "/a.fit", "another file of that name");
    // Although a.fit is gone, the record still checks out because of b.fit and b.txt.
    ASSERT_TRUE(CheckMoveRecord(record));  // b.fit and b.txt are still there
    TUndoResult u = UndoMove(record);
    EXPECT_EQ(u.Frames, Names{"b.fit"});
    // The file now named a.fit is not the moved one, so a.fit counts as missing and is left alone.
    EXPECT_EQ(u.Missing, Names{"a.fit"});
    EXPECT_EQ(Entries(dir.Path()), (Names{"b.fit", "b.txt", "kept_a.fit"}));
    EXPECT_EQ(test::ReadWholeFile(deleted + "a.fit"), "another file of that name");

    // Once nothing is where the move put it, the record is gone.
    record = MoveAll(dir.Path(), {"b.fit"});
    ASSERT_TRUE(CheckMoveRecord(record));
    std::filesystem::remove(deleted + "b.fit");
    std::filesystem::remove(deleted + "b.txt");
    // With none of its files left, CheckMoveRecord fails and empties the record, so undo finds
    // nothing to restore or miss.
    EXPECT_FALSE(CheckMoveRecord(record));
    EXPECT_TRUE(record.Empty());
    u = UndoMove(record);
    EXPECT_TRUE(u.Restored.empty() && u.Missing.empty());
}
