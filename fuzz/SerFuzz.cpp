// libFuzzer entry: every input is a SER video. The reader must refuse it or
// open it without a crash, an out-of-bounds access, undefined behaviour or an
// allocation the input cannot justify (libFuzzer's malloc limit reports
// that), and every frame it counts must read whole.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "core/image/Loader.h"
#include "core/image/SerReader.h"

namespace {

/// A name ending in .ser for the input (the loader picks its reader by the
/// extension): a link to the memory file, removed at exit.
const std::string& SerNameOf(int fd) {
    static const std::string name = [fd] {
        std::string n = "/tmp/ser-fuzz-" + std::to_string(::getpid()) + ".ser";
        ::unlink(n.c_str());
        if (::symlink(("/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd)).c_str(), n.c_str()) != 0)
            std::abort();
        static std::string forExit = n;
        std::atexit([] { ::unlink(forExit.c_str()); });
        return n;
    }();
    return name;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string path;
    const int fd = nebulka::fuzz::WriteInputFile(data, size, path);

    nebulka::TSERsoubor ser;
    const std::int64_t frames = ser.Open(path);
    if (frames < 0 || frames != ser.FrameCount) std::abort();
    if (frames > 0) {
        // Every counted frame lies inside the input.
        if (ser.FrameSize <= 0 || ser.FrameOffset(frames - 1) + ser.FrameSize > std::int64_t(size)) std::abort();
        if (ser.Width < 1 || ser.Height < 1 || ser.Width > 65535 || ser.Height > 65535) std::abort();
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(ser.FrameSize));
        for (std::int64_t i : {std::int64_t(0), frames / 2, frames - 1})
            if (!ser.ReadFrame(i, frame.data())) std::abort();
        if (ser.ReadFrame(frames, frame.data()) || ser.ReadFrame(-1, frame.data())) std::abort();
    }
    ser.Close();

    // The loader over the same input: the samples match what it promises.
    nebulka::LoadedImage image;
    std::vector<nebulka::TFitHeaderLine> header;
    std::unique_ptr<nebulka::TImageReader> open;
    nebulka::LoadOptions options;
    options.Language = nebulka::TLanguage(size % 2);
    const std::uint8_t code = nebulka::LoadImageFile(SerNameOf(fd), options, image, header, &open);
    if ((code == 0) != (frames > 0)) std::abort();
    if (code == 0) {
        const std::size_t bytes = std::size_t(image.PixelCount) * std::size_t(nebulka::BytesPerPixel(image.DataKind));
        if (image.Samples.Size() != bytes || bytes > size || image.SerFrameCount != frames || header.size() != 13)
            std::abort();
        if (open) {
            nebulka::TLoadResult r;
            if (open->ReadFrame(frames - 1, r) != 0 || r.Data.Size() != bytes) std::abort();
        }
    } else if (!image.Samples.Empty() || open) {
        std::abort();
    }
    return 0;
}
