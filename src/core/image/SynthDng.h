#pragma once
// A small writer of DNG camera raw files for tests, benchmarks and sample
// folders: a 16-bit colour-filter-array image (RGGB) of known values and,
// optionally, an embedded JPEG preview whose EXIF block holds ExposureTime,
// Model and Orientation.
#include <cstdint>
#include <string>
#include <vector>

namespace nebulka {

struct SynthDng {
    std::uint32_t Width = 64;   ///< sensor columns (even)
    std::uint32_t Height = 48;  ///< sensor rows (even)
    /// Orientation tag of the raw image itself (0: none written).
    std::uint16_t RawOrientation = 0;
    bool Preview = true;
    std::uint32_t PreviewWidth = 40;
    std::uint32_t PreviewHeight = 30;
    /// EXIF of the preview, in a segment of its own right after the JPEG's
    /// start marker; no EXIF block at all when all three are empty/0. (The
    /// raw library gives a preview without one an EXIF block of its own,
    /// made from the raw image's tags: Make "Nebulka", Model "Test DNG",
    /// the Orientation of RawOrientation.)
    std::string ExposureTime = "1/250";  ///< "n/d"
    std::string Model = "Nebulka Test Camera";
    std::uint16_t Orientation = 6;       ///< 0: no Orientation tag
    int JpegQuality = 95;
    /// Own contents (may be null): Width x Height CFA samples, and
    /// PreviewWidth x PreviewHeight x 3 preview bytes; otherwise the ramps below.
    const std::vector<std::uint16_t>* Cfa = nullptr;
    const std::vector<std::uint8_t>* PreviewRgb = nullptr;
};

/// CFA sample at (x, y): a smooth ramp per colour of the RGGB pattern.
std::uint16_t SynthDngSample(const SynthDng& f, std::uint32_t x, std::uint32_t y);

/// The preview's pixels before JPEG coding: PreviewWidth x PreviewHeight,
/// interleaved R, G, B (left half red, right half blue, brighter downwards).
std::vector<std::uint8_t> SynthDngPreviewRgb(const SynthDng& f);

/// The JPEG preview as embedded (with its EXIF block); "" when it cannot be made.
std::string SynthDngPreviewJpeg(const SynthDng& f);

/// The whole file; "" when it cannot be made.
std::string SynthDngBytes(const SynthDng& f);

}  // namespace nebulka
