#include "core/platform/SafeFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace nebulka {

namespace {

std::atomic<bool> gNamedOnly{false};

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RandomLetters() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 gen{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, int(sizeof(kLetters)) - 2);
    std::string s(6, 'x');
    for (char& c : s) c = kLetters[pick(gen)];
    return s;
}

/// Blocks the termination signals of this thread for a few system calls that
/// belong together (a link and a rename): a signal then comes after them.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&set, s);
        pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

private:
    sigset_t old_;
};

bool WriteAll(int fd, const char* p, std::size_t bytes, int& error) {
    while (bytes > 0) {
        const ssize_t n = ::write(fd, p, bytes);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        if (n == 0) {
            error = EIO;
            return false;
        }
        p += n;
        bytes -= std::size_t(n);
    }
    return true;
}

}  // namespace

std::string TemporaryName(const std::string& name, const std::string& random) {
    // 255 bytes in all: the dot, the name, ".tmp" and the random part.
    const std::size_t room = 255 - 1 - 4 - random.size();
    std::size_t keep = name.size();
    if (keep > room) {
        keep = room;
        // Not in the middle of a UTF-8 character.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    }
    return "." + name.substr(0, keep) + ".tmp" + random;
}

void SafeFileWriter::UseNamedTemporaryOnly(bool namedOnly) { gNamedOnly = namedOnly; }

SafeFileWriter::SafeFileWriter(std::string targetPath) : target_(std::move(targetPath)) {}

SafeFileWriter::~SafeFileWriter() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool SafeFileWriter::OpenUnnamed(const std::string& folder) {
    if (gNamedOnly) return false;
    // Naming the file later goes through /proc/self/fd, or needs the
    // privilege of linking a descriptor directly.
    if (::access("/proc/self/fd", X_OK) != 0 && ::geteuid() != 0) return false;
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int e = errno;
        // A file system (or kernel) without unnamed files: the named fallback.
        if (e == EOPNOTSUPP || e == EISDIR || e == EINVAL || e == ENOSYS) return false;
        errno_ = e;
        failed_ = true;
        return false;
    }
    fd_ = fd;
    unnamed_ = true;
    return true;
}

bool SafeFileWriter::OpenNamed(const std::string& folder, const std::string& name) {
    std::string pattern = folder + TemporaryName(name, "XXXXXX");
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        errno_ = errno;
        failed_ = true;
        return false;
    }
    fd_ = fd;
    temp_ = pattern;
    return true;
}

bool SafeFileWriter::Open() {
    if (fd_ >= 0 || failed_) return false;
    const std::string folder = FolderOf(target_);
    if (!OpenUnnamed(folder)) {
        if (failed_) return false;
        if (!OpenNamed(folder, NameOf(target_))) return false;
    }
    // A replaced file keeps its permissions; a new one gets the usual 0644,
    // unless the caller chose others. The owner first: a change of owner
    // clears the set-user and set-group bits.
    struct stat st {};
    const mode_t mode = mode_ >= 0 ? static_cast<mode_t>(mode_)
                                   : (::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    if (ownerSet_ && ::fchown(fd_, owner_, group_) != 0) {
        // Not permitted to give the file away: keep at least the group.
        [[maybe_unused]] const int ignored = ::fchown(fd_, static_cast<uid_t>(-1), group_);
    }
    ::fchmod(fd_, mode);
    return true;
}

bool SafeFileWriter::Write(const void* data, std::size_t bytes) {
    if (fd_ < 0 || failed_ || finished_) return false;
    if (!WriteAll(fd_, static_cast<const char*>(data), bytes, errno_)) failed_ = true;
    return !failed_;
}

bool SafeFileWriter::Finish() {
    if (failed_ || fd_ < 0) return false;
    if (finished_) return true;
    if (::fsync(fd_) != 0) {
        errno_ = errno;
        failed_ = true;
        return false;
    }
    finished_ = true;
    return true;
}

bool SafeFileWriter::LinkUnnamed(const std::string& path) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != ENOENT || ::access("/proc/self/fd", X_OK) == 0) return false;
    return ::linkat(fd_, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
}

void SafeFileWriter::SyncFolder(const std::string& path) {
    const std::string folder = FolderOf(path);
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
}

bool SafeFileWriter::Commit() {
    if (!Finish()) return false;
    if (!unnamed_) {
        if (::rename(temp_.c_str(), target_.c_str()) != 0) {
            errno_ = errno;
            return false;
        }
        temp_.clear();
        SyncFolder(target_);
        return true;
    }
    // An unnamed file cannot take the place of another in one step: it gets a
    // hidden name first and is renamed over the target at once, with the
    // termination signals held back in between.
    SignalsHeld held;
    const std::string folder = FolderOf(target_);
    std::string temp;
    for (int attempt = 0;; ++attempt) {
        temp = folder + TemporaryName(NameOf(target_), RandomLetters());
        if (LinkUnnamed(temp)) break;
        if (errno != EEXIST || attempt > 100) {
            errno_ = errno;
            return false;
        }
    }
    if (::rename(temp.c_str(), target_.c_str()) != 0) {
        errno_ = errno;
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(target_);
    return true;
}

bool SafeFileWriter::CommitAsNew(const std::string& path) {
    if (!Finish()) return false;
    if (unnamed_) {
        if (LinkUnnamed(path)) {
            errno_ = 0;
            SyncFolder(path);
            return true;
        }
        errno_ = errno;
        return false;
    }
    if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
        temp_.clear();
        errno_ = 0;
        SyncFolder(path);
        return true;
    }
    int e = errno;
    if (e == EINVAL || e == ENOSYS || e == EOPNOTSUPP) {
        // A file system without the exclusive rename: a hard link is just as
        // exclusive; where links are not possible either (FAT on a memory
        // card), the name is claimed by an exclusive create and then replaced.
        if (::link(temp_.c_str(), path.c_str()) == 0) {
            ::unlink(temp_.c_str());
            temp_.clear();
            errno_ = 0;
            return true;
        }
        e = errno;
        if (e != EEXIST) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) {
                e = errno;
            } else {
                ::close(fd);
                if (::rename(temp_.c_str(), path.c_str()) == 0) {
                    temp_.clear();
                    errno_ = 0;
                    return true;
                }
                e = errno;
                ::unlink(path.c_str());
            }
        }
    }
    errno_ = e;
    return false;
}

// ---------------------------------------------------------------------------

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};
std::mutex gGuardMutex;
int gGuards = 0;
struct sigaction gPrevious[3];
volatile std::sig_atomic_t gCaught = 0;

void OnWriteTermination(int signal) { gCaught = signal; }

}  // namespace

TerminationGuard::TerminationGuard() {
    std::lock_guard<std::mutex> lock(gGuardMutex);
    if (gGuards++ > 0) return;
    gCaught = 0;
    struct sigaction sa {};
    sa.sa_handler = OnWriteTermination;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) ::sigaction(kTerminationSignals[i], &sa, &gPrevious[i]);
}

TerminationGuard::~TerminationGuard() {
    int signal = 0;
    {
        std::lock_guard<std::mutex> lock(gGuardMutex);
        if (--gGuards > 0) return;
        for (int i = 0; i < 3; ++i) ::sigaction(kTerminationSignals[i], &gPrevious[i], nullptr);
        signal = gCaught;
        gCaught = 0;
    }
    if (signal) ::raise(signal);
}

bool TerminationGuard::Requested() { return gCaught != 0; }

}  // namespace nebulka
