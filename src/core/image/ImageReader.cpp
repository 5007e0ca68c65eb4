/*
 * Chooses a reader from the file name alone. The FITS test runs first, then SER, then camera raw,
 * and the first match wins. Each reader receives only the option it uses; any other name gets
 * null.
 */
#include "core/image/ImageReader.h"

#include "core/image/Extensions.h"
#include "core/image/FitsReader.h"
#include "core/image/RawLoader.h"
#include "core/image/SerReader.h"

namespace nebulka {

std::unique_ptr<TImageReader> MakeImageReader(const std::string& fileName, const TImageReaderOptions& options) {
    if (IsFitsFile(fileName)) return std::make_unique<TFitsImageReader>(options.FitsHdu);
    if (IsSerFile(fileName)) return std::make_unique<TSerImageReader>(options.Language);
    if (IsRawFile(fileName)) return std::make_unique<TRawImageReader>(options.RawPreview);
    return nullptr;
}

}  // namespace nebulka
