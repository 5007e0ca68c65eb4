#include "app/SettingsFile.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "app/IniFile.h"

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

/// Reads the file (an empty object when it does not exist yet), lets `change`
/// edit it and writes it back safely. A link is written through: the file it
/// names is replaced, beside it. Nothing is written when saving could lose or
/// break something: a file that is not a regular file (a device, a FIFO), one
/// that could not be read whole (its unread part would be lost; the settings
/// then live in memory for this run), or a home folder that does not exist
/// (the settings folder is made only inside an existing home). The file is
/// private: 0600, or the old file's permissions when they are stricter.
template <typename Change>
bool UpdateFile(const std::string& path, Change change) {
    if (path.empty()) return false;
    const std::string target = FollowLinks(path);
    if (target.empty()) return false;
    const std::string folder = FolderOf(target);
    if (!folder.empty() && !IsFolder(folder)) {
        const std::string home = HomeOf(folder);
        if (home.empty() || !IsFolder(home) || !CreateFolderPath(folder)) return false;
    }
    IniFile ini;
    unsigned mode = 0600;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return false;
        if (!ini.Load(target) || !ini.ReadWhole()) return false;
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
