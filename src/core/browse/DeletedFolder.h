#pragma once
// Moving files aside into the sub-folder "_smazano_" of their folder. Files
// are never deleted and never copied: each one is renamed within the file
// system, by a rename that refuses to replace anything, so that a file of the
// same name already in the deleted folder is kept and no race can overwrite it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nebulka {

/// The name of the sub-folder that receives moved files.
inline constexpr const char* kDeletedFolderName = "_smazano_";

/// True when `entry` belongs to the same frame as `fileName`: its name is the
/// file's name without the last extension, followed by a dot ("m31.txt",
/// "m31.fit.bak", "m31.xmp" of "m31.fit"; never "m31b.fit"). The file itself
/// is not its own companion, and neither is a file the program lists as a
/// frame (any extension it opens: "m31.fits", "m31.cr2", "m31.fits.fz").
bool IsCompanionName(const std::string& entry, const std::string& fileName);

/// The name a file or companion takes under the free-name number `k`: k = 1
/// keeps the name, k >= 2 inserts " (k)" after the stem of `fileName`
/// ("m31.fit" -> "m31 (2).fit", its companion "m31.fit.bak" -> "m31 (2).fit.bak").
std::string NumberedName(const std::string& entry, const std::string& fileName, int k);

/// A file a move put into the deleted folder, and what tells it there.
struct TMovedEntry {
    std::string From;          ///< its name in the folder
    std::string To;            ///< its name in the deleted folder
    std::uint64_t Device = 0;  ///< device and inode number of the file (a link: of the link)
    std::uint64_t Inode = 0;
    bool Frame = false;        ///< the chosen file, not a companion
};

/// What one move did.
struct TMoveResult {
    bool Moved = false;                        ///< the file is in the deleted folder now
    int Error = 0;                             ///< errno of the refused move (Moved false)
    std::string NewName;                       ///< the file's name in the deleted folder
    std::vector<std::string> Companions;       ///< names (in the folder) of the companions moved along
    std::vector<std::string> CompanionsLeft;   ///< companions that could not be moved and stayed
    std::vector<TMovedEntry> Entries;          ///< the file, then every companion moved along
};

/// Creates `folder` + "_smazano_" when it is missing (one level). True when
/// it is a folder afterwards. `folder` ends with "/".
bool EnsureDeletedFolder(const std::string& folder);

/// Moves `name` of `folder` (ending with "/") into its deleted folder, then
/// every companion (entries that are not folders), as the folder holds them
/// just after the file has moved. When the name is taken
/// there, the file and its companions go in under the first number k for
/// which all their names are free (NumberedName). A file that cannot be
/// renamed (no deleted folder, no permission, another file system, gone)
/// stays where it is, and so do its companions. Companions for which `keep`
/// says true stay as well (the caller keeps listed frames that were not
/// chosen: "m31.fits" is a frame of its own, not a note of "m31.fit").
TMoveResult MoveToDeleted(const std::string& folder, const std::string& name,
                          const std::function<bool(const std::string&)>& keep = {});

/// The last move (one Delete, one batch run): every file it put into the
/// deleted folder, frame by frame, so that it can be taken back.
struct TMoveRecord {
    std::string Folder;                           ///< ending with "/"
    std::vector<std::vector<TMovedEntry>> Frames;  ///< per frame: the frame, then its companions

    bool Empty() const { return Frames.empty(); }
    void Clear() {
        Folder.clear();
        Frames.clear();
    }
    /// Adds what a move in `Folder` did (nothing when it did not move).
    void Add(const TMoveResult& r);
};

/// True when the record still holds: at least one of its files is in the
/// deleted folder under the name the move gave it, the very same file
/// (device and inode). A record that no longer holds is cleared.
bool CheckMoveRecord(TMoveRecord& record);

/// What taking a move back did.
struct TUndoResult {
    std::vector<std::string> Frames;    ///< frames back under their names, in record order
    std::vector<std::string> Restored;  ///< every file back (frames and companions)
    std::vector<TMovedEntry> Kept;      ///< left in the deleted folder: their name in the folder is taken
    std::vector<std::string> Missing;   ///< no longer where the move put them (From names)
    std::vector<TMovedEntry> Failed;    ///< could not be renamed back (no permission, ...)
};

/// Takes the recorded move back: every file still in the deleted folder
/// under the name the move gave it (the very same file) is renamed to its
/// old name in the folder, never over a file that took that name meanwhile;
/// such a file stays in the deleted folder (Kept). When a frame's name is
/// taken, its companions stay with it. The record is cleared.
TUndoResult UndoMove(TMoveRecord& record);

}  // namespace nebulka
