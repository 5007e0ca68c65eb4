#pragma once
#include <cstddef>
#include <string>
#include <sys/types.h>

namespace nebulka {

/// Writes a file that replaces another, or takes a new name, safely: the data
/// goes to a file without a name in the target's folder (O_TMPFILE), which is
/// given its name only by Commit() or CommitAsNew(), after it has been written
/// whole and flushed. A process that dies before leaves nothing behind. Where
/// the file system has no unnamed files, a hidden named temporary file in the
/// same folder stands in; it is removed when the writer goes uncommitted.
class SafeFileWriter {
public:
    explicit SafeFileWriter(std::string targetPath);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    /// The permissions the new file gets (for example 0600 for a private
    /// file); called before Open. Without it a replaced file keeps its
    /// permissions and a new one gets 0644.
    void SetPermissions(unsigned mode) { mode_ = static_cast<int>(mode & 07777); }
    /// The owner and group the new file gets where the process may give them
    /// (root, or a group the user belongs to); called before Open. Without it
    /// the file belongs to the process.
    void SetOwner(uid_t owner, gid_t group) {
        owner_ = owner;
        group_ = group;
        ownerSet_ = true;
    }

    bool Open();
    bool Write(const void* data, std::size_t bytes);
    /// Flushes the file and puts it in place of the target (an atomic
    /// replacement: other programs see the old file or the new one).
    bool Commit();
    /// Gives the written file the name `path` only if no file of that name
    /// exists at that moment (an exclusive step: of two writers racing for
    /// one name, one gets it). False with Errno() EEXIST when the name is
    /// taken; the written data is kept, so another name may be tried.
    bool CommitAsNew(const std::string& path);
    /// The system's error number of the first step that failed (0 when none
    /// did), for telling the user why: a full disk, a read-only folder.
    int Errno() const { return errno_; }
    /// True when the data is held in a file without a name (nothing to
    /// clean up should the process die).
    bool Unnamed() const { return unnamed_; }

    /// Switches the unnamed temporary files off (true: the named fallback
    /// only), as on a file system without them; for trying that fallback.
    static void UseNamedTemporaryOnly(bool namedOnly);

private:
    bool Finish();  ///< flush and sync the temporary file
    bool OpenUnnamed(const std::string& folder);
    bool OpenNamed(const std::string& folder, const std::string& name);
    bool LinkUnnamed(const std::string& path);  ///< gives the unnamed file the name `path` (exclusive)
    void SyncFolder(const std::string& path);

    std::string target_;
    std::string temp_;  ///< the named temporary file, while it exists
    int fd_ = -1;
    bool unnamed_ = false;
    bool finished_ = false;
    bool failed_ = false;
    int mode_ = -1;  // -1: those of the replaced file, or 0644
    bool ownerSet_ = false;
    uid_t owner_ = 0;
    gid_t group_ = 0;
    int errno_ = 0;
};

/// A hidden name for a temporary file beside `name` that stays within the
/// file system's limit of 255 bytes however long `name` is: "." + name (cut
/// at a character boundary when needed) + ".tmp" + `random`.
std::string TemporaryName(const std::string& name, const std::string& random);

/// While one of these lives, SIGTERM, SIGHUP and SIGINT no longer end the
/// process at once: they only set a flag that writers look at between
/// steps, so that a write in progress is finished or removed. When the last
/// guard goes, the former handling is restored and a signal that came
/// meanwhile is raised again, so the process then ends as it was asked to.
/// Guards may nest and may live on several threads.
class TerminationGuard {
public:
    TerminationGuard();
    ~TerminationGuard();
    TerminationGuard(const TerminationGuard&) = delete;
    TerminationGuard& operator=(const TerminationGuard&) = delete;
    /// True when a termination signal came while a guard lived.
    static bool Requested();
};

}  // namespace nebulka
