#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace nebulka {

/// One entry of the file list.
struct TSoubor {
    std::string Name;        ///< file name without folder
    double Modified = 0.0;   ///< modification time, days since 1899-12-30, local time
    std::int32_t Slot = 0;   ///< index of the file's thumbnail slot
};

/// Lists the supported files of `folder` (a path ending with "/"), in the
/// order the directory returns them. Only regular files (or links to them)
/// whose extension is in SupportedExtensions are listed; hidden files (names
/// starting with ".") and sub-folders are left out. Slots are set to the
/// position in the returned list. A folder that cannot be read gives an
/// empty list.
std::vector<TSoubor> ScanFolderEntries(const std::string& folder);

/// Sorts the list by name (byte-wise, case-sensitive) or by modification time,
/// ascending or descending, with the program's exchange sort (entries that
/// compare equal keep the order the exchanges give them).
void SortFiles(std::vector<TSoubor>& files, bool byName, bool ascending);

/// Splits a path into folder (ending with "/") and file name. A path naming an
/// existing folder gives that folder and an empty name. A relative path is
/// taken relative to the working folder.
void SplitStartPath(const std::string& path, std::string& folder, std::string& name);

/// Appends "/" when missing.
std::string WithTrailingSlash(std::string folder);

}  // namespace nebulka
