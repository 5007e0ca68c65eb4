#pragma once
#include <string>

#include "core/app/Settings.h"

namespace nebulka {

/// "<home>/.config/nebulka/" ("" when `home` is empty: there is then no place
/// for the settings, and nothing is written to the root folder).
std::string SettingsFolder(const std::string& home);
/// "<home>/.config/nebulka/nastaveni.ini" ("" when `home` is empty).
std::string SettingsFilePath(const std::string& home);

/// Creates a folder with every missing folder above it (mode 0700, as for a
/// user's configuration). True when the folder exists afterwards.
bool CreateFolderPath(const std::string& folder);

/// The settings stored in the file at `path`; the defaults for everything
/// when the file is missing or unreadable. Never throws.
Settings LoadSettings(const std::string& path, const std::string& langEnvironment);

/// Stores the settings: reads the file as it is now (so keys of other
/// versions and the sort list written meanwhile stay), replaces the settings'
/// keys, creates the settings folder when missing (only inside an existing
/// home, never where a link points) and replaces the file safely, through a
/// symbolic link, as a private file (0600 or stricter). A file holding text
/// that is not part of a clean INI file is first kept as "nastaveni.ini.bak"
/// (".bak.2" ... when that name is taken). False when nothing was written:
/// the file could not be written, is not a regular file, was made read-only
/// by the user, could not be read whole (a rewrite would lose its unread
/// part) or could not be kept; the old file is then intact.
bool SaveSettings(const std::string& path, const Settings& settings);

/// The sort list stored in the file ("" when none), and storing a new one
/// (at once, keeping everything else of the file; false on failure).
std::string LoadSortList(const std::string& path);
bool SaveSortList(const std::string& path, const std::string& joinedKeys);

}  // namespace nebulka
