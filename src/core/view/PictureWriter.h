#pragma once
// Writing display pictures (32-bit pixels, bytes B, G, R, X) as JPEG or PNG.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nebulka {

class DisplayBitmap;
class GreyBitmap;

/// A picture to write: width x height pixels of 4 bytes (B, G, R, X; X is
/// ignored), rows strideBytes apart. Grey: B = G = R in every pixel, and a
/// JPEG is written with one channel. A grey picture may also hold one byte a
/// pixel (OneByte, a GreyBitmap); its files are those of the same picture in
/// four bytes a pixel.
struct PictureView {
    const std::uint8_t* Pixels = nullptr;
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::size_t StrideBytes = 0;
    bool Grey = false;
    bool Alpha = false;    ///< PNG only: X is the opacity and is written
    bool OneByte = false;  ///< grey pictures only: one byte a pixel
};

/// The whole of a display bitmap, grey when the bitmap is.
PictureView ViewOf(const DisplayBitmap& bitmap);
/// The whole of a grey picture of one byte a pixel.
PictureView ViewOf(const GreyBitmap& bitmap);

/// JPEG encoding into memory (TurboJPEG, quality 1..100): 4:2:0 chroma, or
/// one grey channel for a grey picture (its grey levels are kept exactly, as
/// the luminance of B = G = R is that value).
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
