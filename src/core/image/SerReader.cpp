#include "image/SerReader.h"

namespace nebulka {

std::uint8_t LoadSerFirstFrame(const std::string& /*path*/, LoadedImage& image, std::vector<TFitHeaderLine>& /*header*/) {
    image.SerFrameCount = 0;
    return leCorrupted;
}

}  // namespace nebulka
