/*
 * Lists the supported regular files of one folder with their local modification times, sorts such
 * a list by name or by time, and splits a start path into folder and file name. ScanFolderEntries
 * numbers Slot in scan order, and SortFiles moves whole entries, so each file keeps the slot it
 * was scanned into. SortFiles uses std::sort only when the result has no tied neighbours;
 * otherwise it falls back to its exchange sort.
 */
#include "core/browse/FileList.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/image/Extensions.h"

namespace nebulka {

namespace {
// Days since 1899-12-30 in local time, with fractions of a day.
double ToLocalDateTime(const struct timespec& ts) {
    const time_t secs = ts.tv_sec;
    struct tm local {};
    localtime_r(&secs, &local);
    // Unix seconds are shifted by the zone offset in force at that instant, daylight saving
    // included, so days end at local midnight; the nanoseconds add the fraction.
    const double localSecs = double(secs) + double(local.tm_gmtoff) + double(ts.tv_nsec) * 1e-9;
    // 25569 days lie between 1899-12-30 and 1970-01-01, so 1970-01-01 12:00 local time gives
    // 25569.5.
    return localSecs / 86400.0 + 25569.0;
}

// True when a must come after b. Names are compared only over the shorter length, so "m31" and
// "m31b" tie either way; equal times tie as well.
bool OutOfOrder(const TSoubor& a, const TSoubor& b, bool byName, bool ascending) {
    if (byName) {
        const std::size_t n = std::min(a.Name.size(), b.Name.size());
        for (std::size_t k = 0; k < n; ++k) {
            const auto ca = static_cast<unsigned char>(a.Name[k]);
            const auto cb = static_cast<unsigned char>(b.Name[k]);
            if (ca != cb) return ascending ? ca > cb : ca < cb;
        }
        return false;
    }
    return ascending ? a.Modified > b.Modified : a.Modified < b.Modified;
}
}  // namespace

std::vector<TSoubor> ScanFolderEntries(const std::string& folder) {
    std::vector<TSoubor> files;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return files;
    while (const dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        if (name[0] == '.') continue;  // ".", ".." and hidden files
        if (SupportedExtensionIndex(name) < 0) continue;
        struct stat st {};
        if (::stat((folder + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        TSoubor f;
        f.Name = name;
        f.Modified = ToLocalDateTime(st.st_mtim);
        f.Slot = static_cast<std::int32_t>(files.size());
        files.push_back(std::move(f));
    }
    ::closedir(dir);
    return files;
}

void SortFiles(std::vector<TSoubor>& files, bool byName, bool ascending) {
    const std::size_t n = files.size();
    if (n < 2) return;
    // When no two entries compare equal the order is the only sorted one,
    // whatever way it is reached: sorted in n log n. Entries that compare
    // equal (equal times, a name that begins another) keep the order the
    // exchanges below give them, so the exchange sort runs then.
    auto less = [byName, ascending](const TSoubor& a, const TSoubor& b) {
        if (!byName) return ascending ? a.Modified < b.Modified : a.Modified > b.Modified;
        const auto bytes = [](const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); };
        const TSoubor& x = ascending ? a : b;
        const TSoubor& y = ascending ? b : a;
        return std::lexicographical_compare(bytes(x.Name), bytes(x.Name) + x.Name.size(), bytes(y.Name),
                                            bytes(y.Name) + y.Name.size());
    };
    std::vector<TSoubor> sorted = files;
    std::sort(sorted.begin(), sorted.end(), less);
    bool ties = false;
    // A tie is a pair of neighbours where OutOfOrder puts neither after the other; less ranks a
    // prefix first and would hide such a pair.
    for (std::size_t i = 0; i + 1 < n && !ties; ++i)
        ties = !OutOfOrder(sorted[i], sorted[i + 1], byName, ascending) &&
               !OutOfOrder(sorted[i + 1], sorted[i], byName, ascending);
    if (!ties) {
        files = std::move(sorted);
        return;
    }
    // Each position is compared with every later one and swapped when out of order; tied entries
    // are never swapped with each other directly.
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (OutOfOrder(files[i], files[j], byName, ascending)) std::swap(files[i], files[j]);
}

std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

void SplitStartPath(const std::string& pathIn, std::string& folder, std::string& name) {
    std::string path = pathIn;
    if (!path.empty() && path[0] != '/') {
        char cwd[PATH_MAX];
        // When getcwd fails, the path stays relative.
        if (::getcwd(cwd, sizeof(cwd))) path = WithTrailingSlash(cwd) + path;
    }
    struct stat st {};
    if (!path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        folder = WithTrailingSlash(path);
        name.clear();
        return;
    }
    const auto slash = path.rfind('/');
    // With no slash, "m31.fit" gives "./" and "m31.fit", and an empty path gives "./" and an empty
    // name; "/data/m31.fit" gives "/data/" and "m31.fit".
    if (slash == std::string::npos) {
        folder = "./";
        name = path;
    } else {
        folder = path.substr(0, slash + 1);
        name = path.substr(slash + 1);
    }
}

}  // namespace nebulka
