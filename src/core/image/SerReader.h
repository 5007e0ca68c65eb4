#pragma once
#include <string>
#include <vector>

#include "image/ImageModel.h"

namespace nebulka {

/// Opens a SER video and reads its first frame into `image` (SourceKind 3,
/// SerFrame 1). Error 1 when the file holds no readable frame.
std::uint8_t LoadSerFirstFrame(const std::string& path, LoadedImage& image, std::vector<TFitHeaderLine>& header);

}  // namespace nebulka
