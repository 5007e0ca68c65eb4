#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace nebulka {

/// A synthetic star field: sky background, shot and read noise, stars with
/// Gaussian profiles and a few hot pixels. Values are in ADU of a 16-bit
/// camera (0..65535), one plane, row-major.
struct StarFieldOptions {
    std::uint32_t Width = 1200;
    std::uint32_t Height = 800;
    std::uint32_t Seed = 1;
    int Stars = 300;
    float Sky = 6000.0f;        ///< background level (a long exposure under a suburban sky)
    float ReadNoise = 120.0f;   ///< noise sigma added to the background
    int HotPixels = 12;
};
std::vector<float> GenerateStarField(const StarFieldOptions& options);

/// Writes the star field as a FITS file with the given BITPIX (8, 16, 32,
/// -32 or -64). 16-bit files use BZERO 32768 like camera software does; 8-bit
/// files hold the field scaled to 0..255. Returns false on failure.
bool WriteStarFieldFits(const std::string& path, const std::vector<float>& field, std::uint32_t width,
                        std::uint32_t height, int bitpix);

/// A colour star field (stars of different colours over a slightly reddish
/// sky), as three planes R, G, B of 16-bit ADU values (plane after plane).
std::vector<float> GenerateColourStarField(const StarFieldOptions& options);

/// Samples a colour field (three planes) through an RGGB colour-filter mosaic:
/// one plane where each pixel keeps the channel of its filter.
std::vector<float> MosaicRggb(const std::vector<float>& planes, std::uint32_t width, std::uint32_t height);

/// Writes three planes as a 16-bit FITS file with NAXIS3 = 3 (BZERO 32768).
bool WriteColourFits(const std::string& path, const std::vector<float>& planes, std::uint32_t width,
                     std::uint32_t height);

/// Writes the sample folder: a few small, realistic frames of every kind
/// the program reads. Returns the names written, or an empty list on failure.
std::vector<std::string> WriteSampleFolder(const std::string& folder);

}  // namespace nebulka
