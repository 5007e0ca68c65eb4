#pragma once
// JPEG pictures in memory decoded to 8-bit R, G, B (TurboJPEG).
#include <cstddef>
#include <cstdint>

#include "core/image/LoadError.h"
#include "core/image/SampleBuffer.h"

namespace nebulka {

struct TDecodedJpeg {
    /// 0 decoded; 1 not a JPEG, damaged or cut short, or larger than its
    /// bytes can hold;
    /// 5 (leNoMemory) the memory for the pixels could not be had.
    TLoadError ErrorCode = leCorrupted;
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    SampleBuffer Rgb;  ///< Width x Height pixels, interleaved R, G, B, rows top to bottom
};

/// Most pixels a JPEG of `bytes` bytes is believed to hold. Real pictures
/// hold far fewer; a crafted header promising more is refused before any
/// pixel memory is taken.
constexpr std::uint64_t MaxJpegPixels(std::size_t bytes) { return std::uint64_t(bytes) * 1024 + 65536; }

/// Decodes the JPEG in `data` (`size` bytes).
TDecodedJpeg DecodeJpeg(const std::uint8_t* data, std::size_t size);

}  // namespace nebulka
