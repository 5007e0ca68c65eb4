#pragma once
// Why a file could not be loaded: the codes every reader and loader returns.
// Light on purpose, like image/DataKind.h: files that pass a load error on
// include this header, not image/ImageModel.h.
#include <cstdint>

namespace nebulka {

/// Load error codes.
enum TLoadError : std::uint8_t {
    leNone = 0,
    leCorrupted = 1,      ///< corrupted or unsupported file
    leNoLibRaw = 2,       ///< LibRaw not available
    leCannotRead = 3,     ///< file cannot be read
    leExtendedData = 4,   ///< file contains extended data
    leNoMemory = 5,       ///< the memory for the samples or their pictures could not be had
};

}  // namespace nebulka
