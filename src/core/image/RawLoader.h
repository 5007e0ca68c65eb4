#pragma once
#include <string>
#include <vector>

#include "image/ImageModel.h"

namespace nebulka {

/// True when the LibRaw library can be opened at run time.
bool LibRawAvailable();

/// Loads a camera raw file through LibRaw (developed data, or the embedded
/// preview when `preview` is set). Error 2 when LibRaw is not available.
TLoadResult LoadRawFile(const std::string& path, bool preview, const ProgressCallback& progress,
                        std::vector<TFitHeaderLine>& header);

}  // namespace nebulka
