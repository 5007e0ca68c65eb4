#include "app/SettingsFile.h"

#include <cerrno>
#include <sys/stat.h>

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

/// Reads the file (an empty object when it does not exist yet), lets `change`
/// edit it and writes it back safely.
template <typename Change>
bool UpdateFile(const std::string& path, Change change) {
    if (path.empty()) return false;
    const std::string folder = FolderOf(path);
    if (!folder.empty() && !CreateFolderPath(folder)) return false;
    IniFile ini;
    ini.Load(path);
    change(ini);
    return ini.Save(path);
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
