#pragma once
// The colour-filter pattern a file declares: the FITS keys BAYERPAT (or
// COLORTYP) with XBAYROFF / YBAYROFF and ROWORDER, or the SER ColorID.
#include <cstdint>
#include <vector>

#include "core/image/ImageModel.h"

namespace nebulka {

/// The Bayer menu's choice "From the file" (settings key "bayer" = 5); the
/// patterns themselves are 0 none, 1 RGGB, 2 GRBG, 3 GBRG, 4 BGGR.
inline constexpr std::int32_t kBayerFromFile = 5;

/// The pattern of the stored samples' top-left cell from FITS header cards:
/// BAYERPAT, or COLORTYP when there is no BAYERPAT ('RGGB', 'GRBG', 'GBRG',
/// 'BGGR', any case, quotes and a comment allowed). XBAYROFF / YBAYROFF (odd
/// values) say the image starts one column / row into the pattern. With
/// ROWORDER = 'BOTTOM-UP' the pattern is the capture's top-down one while the
/// rows are stored from the bottom: for an even `height` the stored first row
/// is the pattern's second. 0 when the file declares none.
std::int32_t BayerPatternFromFits(const std::vector<TFitHeaderLine>& header, std::uint32_t height);

/// SER ColorID 8..11 (RGGB, GRBG, GBRG, BGGR) as a pattern; 0 for any other.
std::int32_t BayerPatternFromSerColorId(std::int32_t colorId);

/// The pattern a loaded file declares: FITS by its cards, SER by its ColorID
/// (the third row of its header rows); 0 for anything else. `height` is the
/// image height as stored in the file.
std::int32_t BayerPatternOfFile(std::int32_t sourceKind, const std::vector<TFitHeaderLine>& header,
                                std::uint32_t height);

}  // namespace nebulka
