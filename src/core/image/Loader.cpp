#include "image/Loader.h"

#include <sys/stat.h>

#include "image/Extensions.h"
#include "image/FitsReader.h"
#include "image/RawLoader.h"
#include "image/SerReader.h"

namespace nebulka {

int SourceKindOfName(const std::string& fileName) {
    if (IsFitsFile(fileName)) return 1;
    if (IsSerFile(fileName)) return 3;
    if (IsRawFile(fileName)) return 2;
    return 0;
}

namespace {
bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::uint8_t AcceptLoadResult(TLoadResult& r, int sourceKind, LoadedImage& image) {
    if (r.ErrorCode != leNone) return r.ErrorCode;
    image.Samples = std::move(r.Data);
    image.PixelCount = r.PixelCount;
    image.ImageWidth = r.Width;
    image.ImageHeight = r.Height;
    image.DataKind = r.Kind;
    image.RangeClass = r.RangeClass;
    image.SourceKind = sourceKind;
    return leNone;
}

std::uint8_t LoadImageFile(const std::string& path, const LoadOptions& options, LoadedImage& image,
                           std::vector<TFitHeaderLine>& header) {
    image.FreeSamples();
    image.Samples.Free();
    image.ImageWidth = image.ImageHeight = 0;
    image.SerFrameCount = 0;
    image.SerFrame = 0;
    if (!IsRegularFile(path)) return leCannotRead;

    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const int source = SourceKindOfName(name);
    std::uint8_t code = leCorrupted;
    if (source == 1) {
        TLoadResult r = LoadFits(path, options.Progress, header);
        code = AcceptLoadResult(r, 1, image);
    } else if (source == 3) {
        code = LoadSerFirstFrame(path, image, header);
    } else if (source == 2) {
        TLoadResult r = LoadRawFile(path, options.RawPreview, options.Progress, header);
        code = AcceptLoadResult(r, 2, image);
    } else {
        image.SourceKind = 0;
    }
    if (code != leNone) {
        image.Samples.Free();
        image.PixelCount = 0;
        image.ImageWidth = image.ImageHeight = 0;
    }
    return code;
}

}  // namespace nebulka
