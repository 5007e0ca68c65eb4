#pragma once
// Star figures of one frame: the background and its noise, the stars found
// above it and their measured shape, and the frame's medians.
//
// Coordinates are in the stored frame's pixels, 0-based, a pixel's centre at
// whole numbers (x to the right, y down the rows). Sizes are in pixels of the
// stored frame also for mosaics, which are measured on their superpixels.
#include <cstdint>
#include <string>
#include <vector>

#include "core/image/ImageModel.h"
#include "core/processing/vlakna_prepocet_obrazu.h"

namespace nebulka {

/// Why a star takes no part in the frame's figures (bits of TStar::Flags).
enum TStarFlag : std::uint32_t {
    sfBlend = 1,      ///< two or more stars touching in one region
    sfSharp = 2,      ///< a hot pixel or a cosmic ray: sharper than a star can be
    sfSaturated = 4,  ///< a pixel at or near the data's maximum
    sfEdge = 8,       ///< too near the frame's edge to be measured whole
    sfNoFit = 16,     ///< informative only: the size comes from the moments, the profile fit failed
    sfNoFlux = 32,    ///< no flux above the background (an artefact of the background, not a star)
};
/// The flags that leave a star out of the frame's figures.
inline constexpr std::uint32_t kStarRejectFlags = sfBlend | sfSharp | sfSaturated | sfEdge | sfNoFlux;

/// One detected source.
struct TStar {
    double X = 0, Y = 0;       ///< centroid
    double Flux = 0;           ///< total flux above the background, in the samples' units
    double Peak = 0;           ///< highest sample above the background
    double Hfr = 0;            ///< radius holding half of the flux
    double Fwhm = 0;           ///< geometric mean of the major and minor axes' FWHM
    double FwhmMajor = 0, FwhmMinor = 0;
    double AxisRatio = 1;      ///< minor / major
    double Eccentricity = 0;   ///< sqrt(1 - ratio^2)
    double Angle = 0;          ///< the major axis, degrees from +x towards +y, 0 .. 180
    double Snr = 0;            ///< flux / (noise * sqrt(pixels within radius FWHM))
    std::uint32_t Flags = 0;   ///< TStarFlag bits
};

/// How the frame is measured.
struct TStarOptions {
    double Threshold = 5.0;      ///< detection level: k sigma of the filtered frame's noise
    std::int32_t MosaicPattern = 0;  ///< 0 none; 1..4 a colour-filter mosaic, measured on its superpixels
    bool KeepStars = true;       ///< false: only the frame's figures are kept
};

/// The stars of one frame and its figures. Medians are over the stars
/// without a reject flag; 0 when there is none. The frame's eccentricity is
/// that of the mean shape (the two ellipticity components averaged with
/// weights SNR^2), which the noise of faint round stars does not lift.
struct TFrameStars {
    bool Valid = false;          ///< false: no samples (kinds without samples, every sample NaN)
    bool Crowded = false;        ///< too many pixels above the threshold: nothing measured
    bool NoMemory = false;       ///< the memory for the measurement could not be had
    std::vector<TStar> Stars;    ///< every detected source, by y then x
    std::int64_t Detected = 0;   ///< sources found (flagged ones too)
    std::int64_t Count = 0;      ///< stars without a reject flag
    double Hfr = 0, Fwhm = 0, Eccentricity = 0;  ///< medians (pixels); eccentricity of the mean shape
    double Background = 0;       ///< median of the background map, samples' units
    double Noise = 0;            ///< sigma of the background, samples' units
    double PixelScale = 0;       ///< arcseconds per pixel; 0 unknown
    double HfrArcsec = 0, FwhmArcsec = 0;  ///< 0 when the scale is unknown
    double Score = 0;            ///< Count * (1 - Eccentricity) / Fwhm^2, higher is better (README)
    bool Moffat = false;         ///< the frame's profile model (false: Gaussian)
    double MoffatBeta = 0;       ///< its beta when Moffat
};

/// Measures `width` x `height` pixels of `dataKind` at `samples`. Colour
/// kinds are measured on their luminance (the mean of R, G and B), mosaics
/// on their 2 x 2 superpixels; NaN samples take no part. With a pool the
/// work runs on all its workers, with the same numbers for any number of
/// them. Memory stays below about a quarter of a 16-bit frame beyond the
/// samples; a frame with too many pixels above the threshold is reported
/// Crowded. Not enough memory: an invalid result.
TFrameStars MeasureStars(TDataKind dataKind, std::uint32_t width, std::uint32_t height, const void* samples,
                         const TStarOptions& options = {}, RecomputePool* pool = nullptr);

inline TFrameStars MeasureStars(const LoadedImage& image, const TStarOptions& options = {},
                                RecomputePool* pool = nullptr) {
    if (image.PixelCount == 0) return {};
    return MeasureStars(image.DataKind, image.ImageWidth, image.ImageHeight, image.Samples.Data(), options, pool);
}

/// Arcseconds per pixel from FITS cards: CD1_1..CD2_2 (the root of the
/// determinant), else CDELT1/CDELT2 (their geometric mean), else XPIXSZ
/// (micrometres) with FOCALLEN (millimetres); 0 when none gives it.
double PixelScaleFromHeader(const std::vector<TFitHeaderLine>& header);

/// Fills the arcsecond figures of `frame` for `scale` arcseconds per pixel.
void ApplyPixelScale(TFrameStars& frame, double scale);

}  // namespace nebulka
