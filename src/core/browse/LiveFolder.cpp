/*
 * Decides when each frame file of a watched folder is completely written and reports it once,
 * together with removals. FolderWatch::Drain reads inotify events and turns them into
 * LiveFolder::Seen, Gone or, after lost events, Rescan. These calls fill pending_ with changed
 * files and removed_ with known names that vanished. Tick reports the queued removals and hands a
 * pending file over, moving it into known_, once its identity has held still and FileWholeness
 * together with the quiet time allows it. FitsWholeness and SerWholeness judge completeness from
 * the headers alone.
 */
#include "core/browse/LiveFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/image/Extensions.h"
#include "core/image/SerReader.h"

namespace nebulka {

namespace {

constexpr std::int64_t kBlock = 2880;
// A header longer than this without an END card is not one being written.
constexpr std::int64_t kMostHeaderBlocks = 4096;

/// Reads exactly `n` bytes at `at`; false at the end of the file or on an error.
bool ReadAt(int fd, void* buffer, std::size_t n, std::int64_t at) {
    auto* p = static_cast<char*>(buffer);
    while (n > 0) {
        const ssize_t r = ::pread(fd, p, n, at);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= std::size_t(r);
        at += r;
    }
    return true;
}

/// The integer value of a header card ("KEY     =                  123 / ..."),
/// false when it holds none.
bool CardInteger(const char* card, std::int64_t& value) {
    // Cards are 80 bytes, with "=" at index 8 and the value in the 70 bytes from index 10: "NAXIS1
    // =                 4096 / width" gives 4096. Trailing text other than a "/" comment, as in
    // "2.5", or a number out of range gives false.
    if (card[8] != '=') return false;
    char text[72];
    std::memcpy(text, card + 10, 70);
    text[70] = 0;
    char* p = text;
    while (*p == ' ') ++p;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(p, &end, 10);
    if (end == p || errno != 0) return false;
    while (*end == ' ') ++end;
    if (*end != 0 && *end != '/') return false;
    value = v;
    return true;
}

TWholeness FitsWholeness(int fd, std::int64_t size) {
    std::int64_t at = 0;
    char block[kBlock];
    for (;;) {
        // When every HDU so far ends exactly at the end of the file, the file is whole; an empty
        // file still counts as Growing.
        if (at == size) return at > 0 ? TWholeness::Whole : TWholeness::Growing;
        std::int64_t bitpix = 0, naxis = -1, pcount = 0, gcount = 1;
        std::vector<std::int64_t> axes;
        bool ended = false;
        std::int64_t blocks = 0;
        for (; !ended; ++blocks) {
            if (blocks == kMostHeaderBlocks) return at == 0 ? TWholeness::ByStability : TWholeness::Whole;
            if (at + kBlock > size || !ReadAt(fd, block, kBlock, at)) return TWholeness::Growing;
            if (blocks == 0 && std::memcmp(block, at == 0 ? "SIMPLE  =" : "XTENSION=", 9) != 0)
                // Not a FITS header: at the start nothing to tell; after an
                // HDU, bytes the standard does not describe, after whole data.
                return at == 0 ? TWholeness::ByStability : TWholeness::Whole;
            at += kBlock;
            for (int c = 0; c < kBlock; c += 80) {
                const char* card = block + c;
                if (std::memcmp(card, "END ", 4) == 0) {
                    ended = true;
                    break;
                }
                std::int64_t v = 0;
                if (std::memcmp(card, "BITPIX  ", 8) == 0 && CardInteger(card, v)) bitpix = v;
                else if (std::memcmp(card, "NAXIS   ", 8) == 0 && CardInteger(card, v)) naxis = v;
                else if (std::memcmp(card, "PCOUNT  ", 8) == 0 && CardInteger(card, v)) pcount = v;
                else if (std::memcmp(card, "GCOUNT  ", 8) == 0 && CardInteger(card, v)) gcount = v;
                else if (std::memcmp(card, "NAXIS", 5) == 0 && card[5] >= '1' && card[5] <= '9') {
                    const int n = std::atoi(std::string(card + 5, 3).c_str());
                    if (n >= 1 && n <= 999 && CardInteger(card, v)) {
                        if (int(axes.size()) < n) axes.resize(std::size_t(n), -1);
                        axes[std::size_t(n - 1)] = v;
                    }
                }
            }
        }
        // An unusable header: at == kBlock * blocks holds only in the first HDU, where nothing can
        // be told; after whole HDUs, the file counts as whole.
        if (naxis < 0 || naxis > 999 || int(axes.size()) < naxis || bitpix == 0 || pcount < 0 || gcount < 0)
            return at == kBlock * blocks ? TWholeness::ByStability : TWholeness::Whole;
        __int128 elements = naxis > 0 ? 1 : 0;
        for (std::int64_t i = 0; i < naxis; ++i) {
            if (axes[std::size_t(i)] < 0) return TWholeness::ByStability;
            elements *= axes[std::size_t(i)];
            if (elements > (__int128(1) << 62)) return TWholeness::ByStability;
        }
        // Data bytes are |BITPIX|/8 × GCOUNT × (PCOUNT + NAXIS1 × … × NAXISn), padded to whole
        // blocks. For BITPIX 16 and 4096 × 3000, that is 24,576,000 bytes, which becomes 8534
        // blocks or 24,577,920 bytes.
        const __int128 bytes = __int128(bitpix < 0 ? -bitpix : bitpix) / 8 * gcount * (pcount + elements);
        const __int128 padded = (bytes + kBlock - 1) / kBlock * kBlock;
        if (at + padded > size) return TWholeness::Growing;
        at += std::int64_t(padded);
    }
}

TWholeness SerWholeness(int fd, std::int64_t size) {
    std::uint8_t head[kSerHeaderBytes];
    if (size < kSerHeaderBytes || !ReadAt(fd, head, sizeof head, 0)) return TWholeness::Growing;
    const TSerHeader h = ParseSerHeader(head);
    // ColorId 100 and 101 store three planes per pixel and all others one; depths above 8 bits
    // take two bytes per sample.
    const std::int64_t planes = h.ColorId == 100 || h.ColorId == 101 ? 3 : 1;
    const std::int64_t bytes = h.PixelDepthPerPlane > 8 ? 2 : 1;
    if (h.ImageWidth <= 0 || h.ImageHeight <= 0 || h.ImageWidth > kSerMaxSide || h.ImageHeight > kSerMaxSide ||
        h.PixelDepthPerPlane < 1 || h.PixelDepthPerPlane > 16 || h.FrameCount < 0)
        return TWholeness::ByStability;
    const std::int64_t frame = std::int64_t(h.ImageWidth) * h.ImageHeight * planes * bytes;
    // Counts only whole frames, ignoring a partial frame or trailing bytes. With one plane at
    // depth 16, a 640 × 480 frame is 614,400 bytes, and a FrameCount of 0 still requires one
    // frame.
    const std::int64_t frames = (size - kSerHeaderBytes) / frame;
    return frames >= std::max<std::int64_t>(1, h.FrameCount) ? TWholeness::Whole : TWholeness::Growing;
}

}  // namespace

TWholeness FileWholeness(const std::string& path) {
    // O_NONBLOCK keeps open from waiting on a special file; fstat on the descriptor checks the
    // very file that is then read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return TWholeness::Growing;
    struct stat st {};
    TWholeness w = TWholeness::Growing;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const std::string name = path.substr(path.rfind('/') + 1);
        if (IsSerFile(name)) w = SerWholeness(fd, st.st_size);
        else if (IsFitsFile(name)) w = FitsWholeness(fd, st.st_size);
        else w = st.st_size > 0 ? TWholeness::ByStability : TWholeness::Growing;
    }
    ::close(fd);
    return w;
}

LiveFolder::LiveFolder(std::string folder) : LiveFolder(std::move(folder), Timing{}) {}

LiveFolder::LiveFolder(std::string folder, Timing timing) : folder_(std::move(folder)), timing_(timing) {
    if (folder_.empty() || folder_.back() != '/') folder_ += '/';
}

bool LiveFolder::IsFrameName(const std::string& name) const {
    return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos &&
           SupportedExtensionIndex(name) >= 0;
}

bool LiveFolder::Look(const std::string& name, Identity& id) const {
    struct stat st {};
    // stat follows links. Size, mtime in nanoseconds and inode are compared together, so a file
    // replaced under the same name differs by its inode.
    if (::stat((folder_ + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    id.Size = st.st_size;
    id.ModifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.Inode = st.st_ino;
    return true;
}

void LiveFolder::TakeStock() {
    DIR* dir = ::opendir(folder_.c_str());
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        Identity id;
        // Files are taken as known without a pending entry, so those present now are reported
        // Ready only after they change.
        if (IsFrameName(name) && Look(name, id)) known_[name] = id;
    }
    ::closedir(dir);
}

void LiveFolder::Seen(const std::string& name, bool closed, std::int64_t nowMs) {
    if (!IsFrameName(name)) return;
    Identity id;
    if (!Look(name, id)) return;  // gone again, or not a file: its removal comes as an event
    const auto k = known_.find(name);
    if (k != known_.end() && k->second == id && !pending_.count(name)) return;  // nothing new
    Pending& p = pending_[name];
    // A new version restarts the quiet clock and forgets a close seen before it; the same version
    // seen again keeps ChangedMs.
    if (!(p.Last == id)) {
        p.Last = id;
        p.ChangedMs = nowMs;
        p.Closed = false;
    }
    // Set after that reset, so a close event that arrives with the final write still counts.
    if (closed) p.Closed = true;
}

void LiveFolder::Gone(const std::string& name, std::int64_t) {
    if (!IsFrameName(name)) return;
    pending_.erase(name);
    // Only names that were handed over or taken stock of are reported removed; a file that
    // vanishes while still pending leaves no trace.
    if (known_.erase(name)) removed_.push_back(name);
}

void LiveFolder::Rescan(std::int64_t nowMs) {
    std::map<std::string, Identity> now;
    if (DIR* dir = ::opendir(folder_.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            Identity id;
            if (IsFrameName(name) && Look(name, id)) now[name] = id;
        }
        ::closedir(dir);
    }
    std::vector<std::string> gone;
    for (const auto& [name, id] : known_)
        if (!now.count(name)) gone.push_back(name);
    for (const std::string& name : gone) Gone(name, nowMs);
    for (const auto& [name, id] : now) Seen(name, false, nowMs);
}

std::vector<TLiveChange> LiveFolder::Tick(std::int64_t nowMs) {
    std::vector<TLiveChange> changes;
    for (const std::string& name : removed_) changes.push_back({TLiveChange::Removed, name, 0});
    removed_.clear();
    for (auto it = pending_.begin(); it != pending_.end();) {
        const std::string& name = it->first;
        Pending& p = it->second;
        Identity id;
        if (!Look(name, id)) {  // gone meanwhile: its event follows
            it = pending_.erase(it);
            continue;
        }
        if (!(id == p.Last)) {  // still changing
            p.Last = id;
            p.ChangedMs = nowMs;
            p.Closed = false;
            ++it;
            continue;
        }
        const std::int64_t quiet = nowMs - p.ChangedMs;
        bool ready = false;
        // With the default Timing, a closed whole file is ready at once and an unclosed one after
        // 150 ms of quiet. A file without structure is ready after 150 ms if closed, else after
        // 1000 ms. A file still missing bytes is handed over as it is after 30 s unchanged.
        switch (FileWholeness(folder_ + name)) {
            case TWholeness::Whole: ready = p.Closed || quiet >= timing_.SettleMs; break;
            case TWholeness::ByStability: ready = quiet >= (p.Closed ? timing_.SettleMs : timing_.StableMs); break;
            case TWholeness::Growing: ready = quiet >= timing_.GiveUpMs; break;
        }
        // Whole by its structure, but changed since it was looked at: wait for it to settle.
        Identity again;
        if (ready && (!Look(name, again) || !(again == id))) ready = false;
        if (!ready) {
            ++it;
            continue;
        }
        // The version handed over becomes known, so Seen ignores later events that show the same
        // identity.
        known_[name] = id;
        changes.push_back({TLiveChange::Ready, name, id.Size});
        it = pending_.erase(it);
    }
    return changes;
}

std::vector<std::string> LiveFolder::Known() const {
    std::vector<std::string> names;
    for (const auto& [name, id] : known_) names.push_back(name);
    return names;
}

FolderWatch::~FolderWatch() {
    if (fd_ >= 0) ::close(fd_);
}

bool FolderWatch::Open(const std::string& folder) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return false;
    // IN_ONLYDIR makes the watch fail unless folder is a directory.
    watch_ = ::inotify_add_watch(fd_, folder.c_str(),
                                 IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM |
                                     IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    if (watch_ < 0) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

bool FolderWatch::Drain(LiveFolder& live, std::int64_t nowMs) {
    if (fd_ < 0) return false;
    alignas(inotify_event) char buffer[16384];
    bool alive = true;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes or an error ends the drain, including EAGAIN once the non-blocking queue is
        // empty.
        if (n <= 0) break;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + e->len);
            if (e->mask & IN_Q_OVERFLOW) {
                // Events were dropped, so the folder's listing is compared instead.
                live.Rescan(nowMs);
                continue;
            }
            if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                // The folder itself is gone; the remaining events are still handed on.
                alive = false;
                continue;
            }
            if (e->len == 0) continue;
            const std::string name(e->name, ::strnlen(e->name, e->len));
            if (e->mask & (IN_DELETE | IN_MOVED_FROM)) live.Gone(name, nowMs);
            else live.Seen(name, (e->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0, nowMs);
        }
    }
    return alive;
}

}  // namespace nebulka
