#pragma once
// Generated star fields with known truth, for the tests and the benchmark:
// every star's profile integrated over each pixel on a fine grid, over a sky
// with a gradient, with Poisson and read noise, hot pixels, cosmic-ray
// tracks and stars clipped at the top of the range.
#include <cstdint>
#include <vector>

namespace nebulka::stars {

struct TSynthOptions {
    std::uint32_t Width = 512, Height = 512;
    std::uint32_t Seed = 1;
    int Stars = 200;
    bool Moffat = false;
    double Beta = 3.0;
    double Fwhm = 3.0;           ///< of the profile along its major axis
    double Eccentricity = 0.0;
    double Angle = 30.0;         ///< major axis, degrees from +x towards +y
    double FluxMin = 5e3, FluxMax = 2e5;  ///< log-uniform star fluxes
    double Sky = 1000.0;
    double GradientX = 0.0;      ///< sky change per pixel along x
    double GradientY = 0.0;
    double ReadNoise = 10.0;
    double Gain = 1.0;           ///< electrons per unit (Poisson noise); 0: none
    int HotPixels = 0;
    int CosmicRays = 0;
    int Saturated = 0;           ///< stars made bright enough to clip at ClipLevel
    double ClipLevel = 65535.0;
    int Margin = 0;              ///< stars keep this far from the edges (0: 3 FWHM)
    double MinSeparation = 0;    ///< between star centres (0: none)
    int Subsamples = 0;          ///< points per pixel side of the integration (0: by the FWHM)
};

struct TSynthStar {
    double X = 0, Y = 0, Flux = 0;
    bool Saturated = false;
};

struct TSynthField {
    std::vector<float> Pixels;         ///< Width * Height, clipped to 0 .. ClipLevel
    std::vector<TSynthStar> Stars;
    std::vector<std::pair<int, int>> Sharp;  ///< hot pixels and cosmic-ray pixels (x, y)
    /// The profile as the pixels hold it (integrated over a pixel):
    double FwhmMajor = 0, FwhmMinor = 0, Fwhm = 0, Eccentricity = 0, Hfr = 0;
    double Noise = 0;                  ///< noise sigma at the sky level
};

/// The profile's FWHM along its major axis is Fwhm; the minor one is
/// Fwhm * sqrt(1 - e^2).
TSynthField MakeStarField(const TSynthOptions& options);

}  // namespace nebulka::stars
