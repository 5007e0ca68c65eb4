#include "platform/SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nebulka {

SafeFileWriter::SafeFileWriter(std::string targetPath) : target_(std::move(targetPath)) {}

SafeFileWriter::~SafeFileWriter() {
    if (file_) std::fclose(file_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool SafeFileWriter::Open() {
    const auto slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::string pattern = folder + "." + name + ".tmpXXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        errno_ = errno;
        return false;
    }
    // A replaced file keeps its permissions; a new one gets the usual 0644,
    // unless the caller chose others.
    struct stat st {};
    if (mode_ >= 0)
        ::fchmod(fd, static_cast<mode_t>(mode_));
    else
        ::fchmod(fd, ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        errno_ = errno;
        ::close(fd);
        ::unlink(pattern.c_str());
        return false;
    }
    temp_ = pattern;
    return true;
}

bool SafeFileWriter::Write(const void* data, std::size_t bytes) {
    if (!file_ || failed_) return false;
    if (bytes && std::fwrite(data, 1, bytes, file_) != bytes) {
        failed_ = true;
        errno_ = errno;
    }
    return !failed_;
}

bool SafeFileWriter::Finish() {
    if (failed_) return false;
    if (!file_) return !temp_.empty();  // finished before
    bool ok = std::fflush(file_) == 0 && ::fsync(fileno(file_)) == 0;
    if (!ok) errno_ = errno;
    if (std::fclose(file_) != 0 && ok) {
        ok = false;
        errno_ = errno;
    }
    file_ = nullptr;
    failed_ = !ok;
    return ok;
}

bool SafeFileWriter::Commit() {
    if (!Finish()) return false;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        errno_ = errno;
        return false;
    }
    temp_.clear();
    return true;
}

bool SafeFileWriter::CommitAsNew(const std::string& path) {
    if (!Finish()) return false;
    if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
        temp_.clear();
        errno_ = 0;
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

}  // namespace nebulka
