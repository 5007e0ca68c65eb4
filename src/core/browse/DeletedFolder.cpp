#include "core/browse/DeletedFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/image/Extensions.h"

namespace nebulka {

namespace {

// The name without its last extension ("m31.fit" -> "m31"); a name without
// a dot (or with its only dot in front) is its own stem.
std::string Stem(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

bool Exists(int dir, const std::string& name) {
    struct stat st {};
    return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// Renames without ever replacing a file: 0 or the errno. File systems that do
// not know the no-replace flag get a hard link and the removal of the old
// name (a link cannot replace either); those without hard links (FAT) a test
// for the name just before a plain rename.
int RenameNoReplace(int fromDir, const std::string& from, int toDir, const std::string& to) {
    if (::renameat2(fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    int e = errno;
    if (e != EINVAL && e != ENOSYS && e != EOPNOTSUPP) return e;
    if (::linkat(fromDir, from.c_str(), toDir, to.c_str(), 0) == 0) {
        if (::unlinkat(fromDir, from.c_str(), 0) == 0) return 0;
        e = errno;
        ::unlinkat(toDir, to.c_str(), 0);  // the file keeps its old name only
        return e;
    }
    e = errno;
    if (e != EPERM && e != EOPNOTSUPP && e != ENOSYS) return e;
    if (Exists(toDir, to)) return EEXIST;
    return ::renameat(fromDir, from.c_str(), toDir, to.c_str()) == 0 ? 0 : errno;
}

// The entry's device and inode (the entry itself, a link not followed).
bool Identify(int dir, const std::string& name, TMovedEntry& e) {
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    e.Device = std::uint64_t(st.st_dev);
    e.Inode = std::uint64_t(st.st_ino);
    return true;
}

// True when the deleted folder holds the very file the move put there.
bool StillThere(int deletedDir, const TMovedEntry& e) {
    struct stat st {};
    return ::fstatat(deletedDir, e.To.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && std::uint64_t(st.st_dev) == e.Device &&
           std::uint64_t(st.st_ino) == e.Inode;
}

bool IsFolderEntry(int dir, const dirent* d) {
    if (d->d_type == DT_DIR) return true;
    if (d->d_type != DT_UNKNOWN) return false;
    struct stat st {};
    return ::fstatat(dir, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> CompanionsOf(int dir, const std::string& name,
                                      const std::function<bool(const std::string&)>& keep) {
    std::vector<std::string> out;
    // A description of its own: a duplicate would share the read position.
    const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return out;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return out;
    }
    while (const dirent* e = ::readdir(d)) {
        const std::string entry = e->d_name;
        if (IsCompanionName(entry, name) && !IsFolderEntry(dir, e) && !(keep && keep(entry))) out.push_back(entry);
    }
    ::closedir(d);
    return out;
}

// The first k >= start for which every name of the group is free.
int FreeNumber(int deletedDir, const std::string& name, const std::vector<std::string>& companions, int start) {
    for (int k = start;; ++k) {
        bool free = !Exists(deletedDir, NumberedName(name, name, k));
        for (std::size_t i = 0; free && i < companions.size(); ++i)
            free = !Exists(deletedDir, NumberedName(companions[i], name, k));
        if (free || k >= 1000000) return k;
    }
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

bool IsCompanionName(const std::string& entry, const std::string& fileName) {
    const std::string prefix = Stem(fileName) + ".";
    return entry != fileName && entry.size() > prefix.size() && entry.compare(0, prefix.size(), prefix) == 0 &&
           SupportedExtensionIndex(entry) < 0;
}

std::string NumberedName(const std::string& entry, const std::string& fileName, int k) {
    if (k <= 1) return entry;
    const std::string stem = Stem(fileName);
    return stem + " (" + std::to_string(k) + ")" + entry.substr(std::min(stem.size(), entry.size()));
}

bool EnsureDeletedFolder(const std::string& folder) {
    const std::string path = folder + kDeletedFolderName;
    ::mkdir(path.c_str(), 0777);
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TMoveResult MoveToDeleted(const std::string& folder, const std::string& name,
                          const std::function<bool(const std::string&)>& keep) {
    TMoveResult r;
    const Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
        r.Error = errno;
        return r;
    }
    const Fd deleted(::openat(dir.get(), kDeletedFolderName, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (deleted.get() < 0) {
        r.Error = errno;
        return r;
    }
    std::vector<std::string> companions = CompanionsOf(dir.get(), name, keep);

    // The file: under its own name when it and its companions are free
    // there, otherwise under the first free number.
    TMovedEntry frame;
    frame.From = name;
    frame.Frame = true;
    Identify(dir.get(), name, frame);
    int k = FreeNumber(deleted.get(), name, companions, 1);
    for (int attempt = 0;; ++attempt) {
        const int e = RenameNoReplace(dir.get(), name, deleted.get(), NumberedName(name, name, k));
        if (e == 0) break;
        if (e != EEXIST || attempt >= 1000) {
            r.Error = e;
            return r;
        }
        k = FreeNumber(deleted.get(), name, companions, k + 1);  // taken meanwhile
    }
    r.Moved = true;
    r.NewName = NumberedName(name, name, k);
    frame.To = r.NewName;
    r.Entries.push_back(frame);

    // Its companions as they are now (the list may have changed meanwhile).
    companions = CompanionsOf(dir.get(), name, keep);
    for (const std::string& c : companions) {
        TMovedEntry moved;
        moved.From = c;
        Identify(dir.get(), c, moved);
        int e = 0;
        for (int ck = k, attempt = 0; attempt < 1000; ++attempt) {
            moved.To = NumberedName(c, name, ck);
            e = RenameNoReplace(dir.get(), c, deleted.get(), moved.To);
            if (e != EEXIST) break;
            ck = FreeNumber(deleted.get(), name, {c}, ck + 1);
        }
        (e == 0 ? r.Companions : r.CompanionsLeft).push_back(c);
        if (e == 0) r.Entries.push_back(moved);
    }
    return r;
}

void TMoveRecord::Add(const TMoveResult& r) {
    if (r.Moved && !r.Entries.empty()) Frames.push_back(r.Entries);
}

bool CheckMoveRecord(TMoveRecord& record) {
    if (record.Empty()) return false;
    const Fd dir(::open(record.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const Fd deleted(dir.get() < 0 ? -1 : ::openat(dir.get(), kDeletedFolderName, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (deleted.get() >= 0)
        for (const auto& frame : record.Frames)
            for (const TMovedEntry& e : frame)
                if (StillThere(deleted.get(), e)) return true;
    record.Clear();
    return false;
}

TUndoResult UndoMove(TMoveRecord& record) {
    TUndoResult u;
    const Fd dir(::open(record.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const Fd deleted(dir.get() < 0 ? -1 : ::openat(dir.get(), kDeletedFolderName, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const auto& frame : record.Frames) {
        // Only what is still there, the very file the move put there.
        std::vector<TMovedEntry> here;
        for (const TMovedEntry& e : frame) {
            if (deleted.get() >= 0 && StillThere(deleted.get(), e)) {
                here.push_back(e);
            } else {
                u.Missing.push_back(e.From);
            }
        }
        // A frame whose name was taken meanwhile stays, and its companions with it.
        bool frameKept = false;
        for (const TMovedEntry& e : here) {
            const bool taken = e.Frame && Exists(dir.get(), e.From);
            int error = taken ? EEXIST : 0;
            if (frameKept) {
                error = EEXIST;
            } else if (!taken) {
                error = RenameNoReplace(deleted.get(), e.To, dir.get(), e.From);
            }
            if (error == 0) {
                u.Restored.push_back(e.From);
                if (e.Frame) u.Frames.push_back(e.From);
            } else if (error == EEXIST) {
                u.Kept.push_back(e);
                if (e.Frame) frameKept = true;
            } else {
                u.Failed.push_back(e);
            }
        }
    }
    record.Clear();
    return u;
}

}  // namespace nebulka
