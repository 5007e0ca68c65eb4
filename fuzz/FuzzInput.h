#pragma once
// The input of one fuzz run as a file: the bytes go into a memory file whose
// path the readers open like any other.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace nebulka::fuzz {

/// The memory file of this process (made once), holding `size` bytes of
/// `data` and nothing more; its path in `path`. Returns its descriptor.
inline int WriteInputFile(const std::uint8_t* data, std::size_t size, std::string& path) {
    static int fd = ::memfd_create("fuzz-input", 0);
    if (fd < 0) std::abort();
    if (::ftruncate(fd, 0) != 0) std::abort();
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    path = "/proc/self/fd/" + std::to_string(fd);
    return fd;
}

}  // namespace nebulka::fuzz
