#include "image/ImageReader.h"

#include "image/Extensions.h"
#include "image/FitsReader.h"
#include "image/RawLoader.h"
#include "image/SerReader.h"

namespace nebulka {

std::unique_ptr<TImageReader> MakeImageReader(const std::string& fileName, const TImageReaderOptions& options) {
    if (IsFitsFile(fileName)) return std::make_unique<TFitsImageReader>(options.FitsHdu);
    if (IsSerFile(fileName)) return std::make_unique<TSerImageReader>(options.Language);
    if (IsRawFile(fileName)) return std::make_unique<TRawImageReader>(options.RawPreview);
    return nullptr;
}

}  // namespace nebulka
