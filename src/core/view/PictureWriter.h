#pragma once
// Writing display pictures (32-bit pixels, bytes B, G, R, X) as JPEG or PNG.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nebulka {

/// A picture to write: width x height pixels of 4 bytes (B, G, R, X; X is
/// ignored), rows strideBytes apart.
struct PictureView {
    const std::uint8_t* Pixels = nullptr;
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::size_t StrideBytes = 0;
};

/// JPEG encoding into memory (TurboJPEG, 4:2:0 chroma, quality 1..100).
/// False on failure (empty picture, encoder error); `jpeg` is then empty.
bool EncodeJpeg(const PictureView& picture, int quality, std::vector<std::uint8_t>& jpeg);

/// Writes `bytes` to `path` (created or replaced). False on failure.
bool WriteBytesToFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

/// Encodes and writes a JPEG file. False on failure.
bool WriteJpegFile(const std::string& path, const PictureView& picture, int quality = 92);

/// Writes an 8-bit RGB PNG file (libpng). False on failure.
bool WritePngFile(const std::string& path, const PictureView& picture);

/// Writes JPEG for names ending in .jpg/.jpeg (any case), PNG for .png.
/// False for another extension or on failure.
bool WritePictureFile(const std::string& path, const PictureView& picture, int jpegQuality = 92);

}  // namespace nebulka
