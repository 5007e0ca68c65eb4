// libFuzzer entry: every input is a FITS file. The loader must refuse or load
// it without a crash, an out-of-bounds access, undefined behaviour or an
// allocation the input cannot justify (libFuzzer's malloc limit reports that).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/FitsReader.h"

namespace {
int FileOfInputs() {
    static int fd = ::memfd_create("fits-fuzz", 0);
    return fd;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = FileOfInputs();
    if (fd < 0) std::abort();
    if (::ftruncate(fd, 0) != 0) std::abort();
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    std::vector<nebulka::TFitHeaderLine> header;
    bool unsigned64 = false;
    const nebulka::TLoadResult r = nebulka::LoadFits(path, {}, header, &unsigned64);
    if (r.ErrorCode == 0) {
        // What a loaded image promises must hold.
        const std::size_t samples = std::size_t(r.PixelCount) * (r.IsColour ? 3u : 1u);
        if (r.Data.Empty() || r.Data.Size() != samples * std::size_t(nebulka::BytesPerSample(r.Kind))) std::abort();
        if (std::size_t(r.Width) * r.Height != std::size_t(r.PixelCount)) std::abort();
        if (r.Data.Size() > 8 * size) std::abort();
    } else if (!r.Data.Empty() || !header.empty()) {
        std::abort();
    }
    return 0;
}
