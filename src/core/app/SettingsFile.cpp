#include "core/app/SettingsFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/app/IniFile.h"
#include "core/platform/SafeFile.h"

namespace nebulka {
namespace {

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

/// The file a path names after following every symbolic link on the way
/// (relative links count from the link's folder); the path itself when it is
/// not a link or does not exist, "" for a chain of links without an end.
std::string FollowLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(4096, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || std::size_t(n) >= target.size()) return std::string();
        target.resize(std::size_t(n));
        path = target.front() == '/' ? target : FolderOf(path) + target;
    }
    return std::string();
}

/// The home a settings folder belongs to: what is left of
/// "<home>/.config/nebulka/", else the folder above it.
std::string HomeOf(std::string folder) {
    static const std::string kTail = "/.config/nebulka/";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    folder += '/';
    if (folder.size() >= kTail.size() && folder.compare(folder.size() - kTail.size(), kTail.size(), kTail) == 0)
        return folder.substr(0, folder.size() - kTail.size() + 1);
    folder.pop_back();
    return FolderOf(folder);
}

/// The whole file at `path` (a regular file of at most the size an INI file
/// is read to); false when it cannot be read so.
bool ReadBytes(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::size_t(st.st_size) <= IniFile::kMaxFileSize;
    bytes.clear();
    char buffer[16384];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) ok = false;
        if (n <= 0) break;
        bytes.append(buffer, std::size_t(n));
        ok = bytes.size() <= IniFile::kMaxFileSize;
    }
    ::close(fd);
    return ok;
}

/// Keeps the file at `path` as "<path>.bak" (or "<path>.bak.2", ".bak.3" ...
/// when that name is taken by another copy: no existing file is replaced).
/// True when the copy is on the disk, or an identical copy already was.
bool KeepBackup(const std::string& path) {
    std::string bytes;
    if (!ReadBytes(path, bytes)) return false;
    SafeFileWriter writer(path + ".bak");
    writer.SetPermissions(0600);
    if (!writer.Open() || !writer.Write(bytes.data(), bytes.size())) return false;
    for (int n = 1; n <= 100; ++n) {
        const std::string name = path + ".bak" + (n == 1 ? std::string() : "." + std::to_string(n));
        if (writer.CommitAsNew(name)) return true;
        if (writer.Errno() != EEXIST) return false;
        std::string old;
        if (ReadBytes(name, old) && old == bytes) return true;  // kept before
    }
    return false;
}

/// Reads the file (an empty object when it does not exist yet), lets `change`
/// edit it and writes it back safely. A link is written through: the file it
/// names is replaced, beside it. Nothing is written when saving could lose or
/// break something, or would go against the user: a file that is not a
/// regular file (a device, a FIFO), one the user made read-only (no write
/// permission for its owner, or none for this process), one that could not be
/// read whole (its unread part would be lost; the settings then live in
/// memory for this run), a link whose target folder does not exist (no
/// folder is ever made where a link points), or a home folder that does not
/// exist (the settings folder is made only inside an existing home). A file
/// holding text the INI reading had to drop is first kept as
/// "nastaveni.ini.bak" beside it. The file is private: 0600, or the old
/// file's permissions when they are stricter.
template <typename Change>
bool UpdateFile(const std::string& path, Change change) {
    if (path.empty()) return false;
    const std::string target = FollowLinks(path);
    if (target.empty()) return false;
    const std::string folder = FolderOf(target);
    if (!folder.empty() && !IsFolder(folder)) {
        if (target != path) return false;  // a dangling link into a missing folder
        const std::string home = HomeOf(folder);
        if (home.empty() || !IsFolder(home) || !CreateFolderPath(folder)) return false;
    }
    IniFile ini;
    unsigned mode = 0600;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return false;
        if ((st.st_mode & S_IWUSR) == 0 || ::access(target.c_str(), W_OK) != 0) return false;
        if (!ini.Load(target) || !ini.ReadWhole()) return false;
        if (ini.DroppedLines() && !KeepBackup(target)) return false;
        mode = st.st_mode & 0600;
    } else if (errno != ENOENT) {
        return false;
    }
    change(ini);
    return ini.Save(target, mode);
}

}  // namespace

std::string SettingsFolder(const std::string& home) {
    if (home.empty()) return std::string();
    std::string folder = home;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder != "/") folder += '/';
    return folder + ".config/nebulka/";
}

std::string SettingsFilePath(const std::string& home) {
    const std::string folder = SettingsFolder(home);
    return folder.empty() ? folder : folder + "nastaveni.ini";
}

bool CreateFolderPath(const std::string& folder) {
    if (folder.empty()) return false;
    for (std::size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != '/') continue;
        const std::string part = folder.substr(0, pos);
        if (part.back() == '/') continue;  // a doubled slash
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return IsFolder(folder);
}

Settings LoadSettings(const std::string& path, const std::string& langEnvironment) {
    IniFile ini;
    if (!path.empty()) ini.Load(path);
    return ReadSettings(ini, langEnvironment);
}

bool SaveSettings(const std::string& path, const Settings& settings) {
    return UpdateFile(path, [&](IniFile& ini) { WriteSettings(ini, settings); });
}

std::string LoadSortList(const std::string& path) {
    IniFile ini;
    if (!path.empty()) ini.Load(path);
    return ReadSortList(ini);
}

bool SaveSortList(const std::string& path, const std::string& joinedKeys) {
    return UpdateFile(path, [&](IniFile& ini) { WriteSortList(ini, joinedKeys); });
}

}  // namespace nebulka
