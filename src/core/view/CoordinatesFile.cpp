/*
 * Formats coordinate lines and appends them to a text file with POSIX calls. Each failure is
 * mapped to a CoordinatesResult, and each result to a message number. AppendCoordinatesLine
 * creates the file exclusively when stat finds nothing; otherwise it opens the existing file for
 * appending. It refuses anything that is not a regular file, and either writes the whole line or
 * truncates back to the previous end.
 */
#include "core/view/CoordinatesFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "core/text/TextIds.h"

namespace nebulka {

namespace {

std::string OneDecimal(float v) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, double(v), std::chars_format::fixed, 1);
    // A failed conversion falls back to "0.0". For example, 12.34f becomes "12.3".
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("0.0");
}

int OpenForAppending(const std::string& path, int extraFlags) {
    int fd;
    // open is retried for as long as a signal interrupts it (EINTR).
    do {
        // Non-blocking only so that a FIFO in the file's place cannot hang the window.
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | extraFlags, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

std::string CoordinatesFilePath(const std::string& folder, const std::string& baseName) {
    return folder + baseName + ".txt";
}

std::string CoordinatesLine(const std::string& fileName, float x, float y) {
    return fileName + '\t' + OneDecimal(x) + '\t' + OneDecimal(y) + '\n';
}

CoordinatesResult AppendCoordinatesLine(const std::string& path, const std::string& line) {
    struct stat st {};
    int fd = -1;
    if (::stat(path.c_str(), &st) != 0) {
        // O_EXCL makes creation fail with EEXIST if another writer created the file after stat;
        // that case falls through to the plain open below.
        fd = OpenForAppending(path, O_CREAT | O_EXCL);
        if (fd < 0 && errno != EEXIST) return CoordinatesResult::CannotCreate;
    }
    // It existed, or appeared in the meantime: append to it.
    if (fd < 0) fd = OpenForAppending(path, 0);
    if (fd < 0) return CoordinatesResult::CannotOpen;
    // A FIFO, device or other non-regular file opened at the path is closed and reported as
    // CannotOpen.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return CoordinatesResult::CannotOpen;
    }
    // The file's end before writing is where a partial line is cut back to. If lseek fails and
    // returns -1, no rollback is attempted.
    const off_t before = ::lseek(fd, 0, SEEK_END);
    std::size_t written = 0;
    bool failed = false;
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
        // A short write continues from where it stopped. A return of 0, or any error other than
        // EINTR, ends the loop as a failure.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed = true;
            break;
        }
        written += std::size_t(n);
    }
    // A line written in part is taken back; what was in the file stays.
    if (failed && written > 0 && before >= 0) (void)!::ftruncate(fd, before);
    // An error from close turns an otherwise complete write into CannotWrite.
    if (::close(fd) != 0 && !failed) failed = true;
    return failed ? CoordinatesResult::CannotWrite : CoordinatesResult::Saved;
}

int CoordinatesErrorText(CoordinatesResult result) {
    switch (result) {
        case CoordinatesResult::CannotCreate: return txCannotCreateFile;
        case CoordinatesResult::CannotOpen: return txCannotOpenCurrentFile;
        case CoordinatesResult::CannotWrite: return txCannotWriteToFile;
        // Saved maps to 0, meaning there is no message to show.
        default: return 0;
    }
}

}  // namespace nebulka
