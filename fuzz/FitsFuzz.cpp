// libFuzzer entry: every input is a FITS file. The loader must refuse or load
// it without a crash, an out-of-bounds access, undefined behaviour or an
// allocation the input cannot justify (libFuzzer's malloc limit reports that).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "core/image/FitsReader.h"
#include "core/image/FitsUnpack.h"

namespace {
/// The same data unit converted and rescaled again in parts of a few bytes
/// on four threads (the loader splits only inputs of megabytes), so that the
/// threaded paths are fuzzed too: the result must be the same bytes. An
/// image the loader found in an extension (tile-compressed, or a
/// multi-extension file) is rebuilt the same way first.
void ConvertInSmallParts(const std::string& path, const nebulka::TLoadResult& whole) {
    nebulka::TUnpackedFits unpacked;
    std::string plain = path;
    {
        nebulka::TFitsReader primary(path);
        if (!primary.IsOpen()) std::abort();
        if (!primary.ReadHeader()) {
            // The loaded image lies in an extension: rebuilt as the loader does.
            if (!primary.HasExtend) std::abort();
            const nebulka::TLoadError code = nebulka::UnpackFitsImage(path, {}, unpacked);
            if (code == nebulka::leNoMemory) return;  // memory, not the input
            if (code != nebulka::leNone) std::abort();
            plain = unpacked.Path;
        }
    }
    nebulka::TFitsReader reader(plain);
    if (!reader.IsOpen() || !reader.ReadHeader()) std::abort();
    reader.Threads = 4;
    reader.MinBytesPerPart = 16;
    const std::size_t bytes = reader.OutputBytes();
    if (bytes != whole.Data.Size()) std::abort();
    nebulka::SampleBuffer parts;
    if (!parts.Allocate(bytes)) return;  // memory, not the input
    if (reader.ReadData(parts.Data(), bytes, {}) == 0) std::abort();
    if (whole.Kind == nebulka::dkF32 || whole.Kind == nebulka::dkF32Rgb)
        nebulka::RescaleFloatSamples(parts.As<float>(), std::int64_t(bytes / sizeof(float)), reader.MinValue,
                                     reader.MaxValue, {}, 200, 4, 3);
    if (std::memcmp(parts.Data(), whole.Data.Data(), bytes) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string path;
    nebulka::fuzz::WriteInputFile(data, size, path);

    std::vector<nebulka::TFitHeaderLine> header;
    bool unsigned64 = false;
    const nebulka::TLoadResult r = nebulka::LoadFits(path, {}, header, &unsigned64);
    if (r.ErrorCode == 0) {
        // What a loaded image promises must hold.
        const std::size_t samples = std::size_t(r.PixelCount) * (r.IsColour ? 3u : 1u);
        if (r.Data.Empty() || r.Data.Size() != samples * std::size_t(nebulka::BytesPerSample(r.Kind))) std::abort();
        if (std::size_t(r.Width) * r.Height != std::size_t(r.PixelCount)) std::abort();
        if (r.Data.Size() > 8 * size) std::abort();
        ConvertInSmallParts(path, r);
    } else if (!r.Data.Empty() || !header.empty()) {
        std::abort();
    }
    return 0;
}
