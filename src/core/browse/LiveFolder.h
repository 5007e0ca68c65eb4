#pragma once
// Following a folder while a capture program writes into it: which files are
// whole, which have appeared, been replaced or gone, from the kernel's file
// events. A file still being written is never handed over as a frame: a FITS
// file counts as whole when it holds every HDU its headers announce, padded
// to 2880 bytes, a SER file when it holds the frames its header promises (at
// least one), any other file when its size has stopped changing; each must
// then stay so for a moment, or have been closed by its writer.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace nebulka {

enum class TWholeness {
    Whole,        ///< the structure is complete
    Growing,      ///< bytes the structure announces are still missing
    ByStability,  ///< nothing to tell from the structure: whole when the size stops changing
};

/// The wholeness of the file at `path` by its kind (from the name) and its
/// structure. Reads only headers; a file that cannot be read is Growing.
TWholeness FileWholeness(const std::string& path);

/// One change of the followed folder.
struct TLiveChange {
    enum Kind { Ready, Removed } What = Ready;
    std::string Name;
    std::int64_t Size = 0;  ///< the size of the version handed over (Ready)
};

/// The files of one folder as they are written: fed with the file events
/// (Seen, Gone) and asked with Tick, it hands over each version of a frame
/// file (the names the file list shows) once, when it is whole. Not
/// thread-safe; the caller's clock in milliseconds.
class LiveFolder {
public:
    struct Timing {
        std::int64_t SettleMs = 150;       ///< a whole file stays unchanged this long (unless closed)
        std::int64_t StableMs = 1000;      ///< a file without structure stays unchanged this long
        std::int64_t GiveUpMs = 30000;     ///< an incomplete file unchanged this long is handed over as it is
    };

    explicit LiveFolder(std::string folder);
    LiveFolder(std::string folder, Timing timing);

    /// Records the frame files there are now as known, without handing them over.
    void TakeStock();
    /// Something happened to `name` (created, written, attributes); `closed`:
    /// its writer closed it or it was moved into the folder.
    void Seen(const std::string& name, bool closed, std::int64_t nowMs);
    /// `name` was deleted or moved out of the folder.
    void Gone(const std::string& name, std::int64_t nowMs);
    /// Events were lost: compares the folder with what is known.
    void Rescan(std::int64_t nowMs);
    /// Checks the files waiting to be whole; the changes found, in order.
    std::vector<TLiveChange> Tick(std::int64_t nowMs);
    /// Whether a file waits (the caller ticks again soon).
    bool Waiting() const { return !pending_.empty() || !removed_.empty(); }
    /// Frame files handed over or known, by name.
    std::vector<std::string> Known() const;

private:
    struct Identity {
        std::int64_t Size = -1, ModifiedNs = 0;
        std::uint64_t Inode = 0;
        bool operator==(const Identity&) const = default;
    };
    struct Pending {
        Identity Last;             ///< as last looked at
        std::int64_t ChangedMs = 0;  ///< when Last was first seen
        bool Closed = false;       ///< closed or moved in since the last change
    };
    bool IsFrameName(const std::string& name) const;
    bool Look(const std::string& name, Identity& id) const;

    std::string folder_;
    Timing timing_;
    std::map<std::string, Identity> known_;   ///< the versions handed over or taken stock of
    std::map<std::string, Pending> pending_;
    std::vector<std::string> removed_;
};

/// The kernel's file events of one folder (inotify), read without blocking.
class FolderWatch {
public:
    FolderWatch() = default;
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    /// Starts watching `folder`; false when it cannot be watched.
    bool Open(const std::string& folder);
    /// A descriptor that becomes readable when events wait (for poll).
    int Fd() const { return fd_; }
    /// Hands the waiting events to `live`. False when the folder itself is
    /// gone (deleted, moved or unmounted).
    bool Drain(LiveFolder& live, std::int64_t nowMs);

private:
    int fd_ = -1;
    int watch_ = -1;
};

}  // namespace nebulka
