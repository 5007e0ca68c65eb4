#include "browse/DeletedFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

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
    return entry != fileName && entry.size() > prefix.size() && entry.compare(0, prefix.size(), prefix) == 0;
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

    // Its companions as they are now (the list may have changed meanwhile).
    companions = CompanionsOf(dir.get(), name, keep);
    for (const std::string& c : companions) {
        int e = 0;
        for (int ck = k, attempt = 0; attempt < 1000; ++attempt) {
            e = RenameNoReplace(dir.get(), c, deleted.get(), NumberedName(c, name, ck));
            if (e != EEXIST) break;
            ck = FreeNumber(deleted.get(), name, {c}, ck + 1);
        }
        (e == 0 ? r.Companions : r.CompanionsLeft).push_back(c);
    }
    return r;
}

}  // namespace nebulka
