#pragma once
#include <string>
#include <vector>

#include "image/ImageModel.h"

namespace nebulka {

/// Loads the primary image of a FITS file. The header cards are appended to
/// `header` in file order. Error codes: 1 corrupted or unsupported, 3 unreadable.
TLoadResult LoadFits(const std::string& path, const ProgressCallback& progress, std::vector<TFitHeaderLine>& header);

}  // namespace nebulka
