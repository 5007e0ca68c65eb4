#pragma once
// Moving files aside into the sub-folder "_smazano_" of their folder. Files
// are never deleted and never copied: each one is renamed within the file
// system, by a rename that refuses to replace anything, so that a file of the
// same name already in the deleted folder is kept and no race can overwrite it.
#include <functional>
#include <string>
#include <vector>

namespace nebulka {

/// The name of the sub-folder that receives moved files.
inline constexpr const char* kDeletedFolderName = "_smazano_";

/// True when `entry` belongs to the same frame as `fileName`: its name is the
/// file's name without the last extension, followed by a dot ("m31.txt",
/// "m31.fit.bak", "m31.xmp" of "m31.fit"; never "m31b.fit"). The file itself
/// is not its own companion.
bool IsCompanionName(const std::string& entry, const std::string& fileName);

/// The name a file or companion takes under the free-name number `k`: k = 1
/// keeps the name, k >= 2 inserts " (k)" after the stem of `fileName`
/// ("m31.fit" -> "m31 (2).fit", its companion "m31.fit.bak" -> "m31 (2).fit.bak").
std::string NumberedName(const std::string& entry, const std::string& fileName, int k);

/// What one move did.
struct TMoveResult {
    bool Moved = false;                        ///< the file is in the deleted folder now
    int Error = 0;                             ///< errno of the refused move (Moved false)
    std::string NewName;                       ///< the file's name in the deleted folder
    std::vector<std::string> Companions;       ///< names (in the folder) of the companions moved along
    std::vector<std::string> CompanionsLeft;   ///< companions that could not be moved and stayed
};

/// Creates `folder` + "_smazano_" when it is missing (one level). True when
/// it is a folder afterwards. `folder` ends with "/".
bool EnsureDeletedFolder(const std::string& folder);

/// Moves `name` of `folder` (ending with "/") into its deleted folder, then
/// every companion (entries that are not folders). When the name is taken
/// there, the file and its companions go in under the first number k for
/// which all their names are free (NumberedName). A file that cannot be
/// renamed (no deleted folder, no permission, another file system, gone)
/// stays where it is, and so do its companions. Companions for which `keep`
/// says true stay as well (the caller keeps listed frames that were not
/// chosen: "m31.fits" is a frame of its own, not a note of "m31.fit").
TMoveResult MoveToDeleted(const std::string& folder, const std::string& name,
                          const std::function<bool(const std::string&)>& keep = {});

}  // namespace nebulka
