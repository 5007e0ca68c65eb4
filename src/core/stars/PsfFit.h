#pragma once
// A star's profile fitted to a cut-out: an elliptical Gaussian
//   A exp(-Q / 2) + B
// or an elliptical Moffat profile
//   A (1 + Q)^-beta + B,   Q = a u^2 + 2 b u v + c v^2,  u = x - x0, v = y - y0,
// by Levenberg-Marquardt least squares. Sizes, flux and the half-flux radius
// follow from the fitted shape.
#include <vector>

namespace nebulka::stars {

/// The pixels of a cut-out: position and value above the background.
struct TCutPixel {
    float X, Y, V;
};

struct TPsf {
    bool Moffat = false;
    double A = 0, X0 = 0, Y0 = 0, a = 0, b = 0, c = 0, B = 0, Beta = 0;
    double Chi2 = 0;  ///< sum of squared residuals
};

/// Fits `psf` (its fields the starting point) to the pixels. With `fitBeta`
/// a Moffat profile's beta is fitted too (kept in 1.2 .. 20), else it stays.
/// False when the fit does not end on a star-like shape.
bool FitPsf(const std::vector<TCutPixel>& pixels, TPsf& psf, bool fitBeta);

/// Shape figures of a fitted profile.
struct TPsfShape {
    double FwhmMajor = 0, FwhmMinor = 0, Angle = 0;  ///< degrees from +x towards +y, 0 .. 180
    double Flux = 0;
    double Hfr = 0;
};
TPsfShape ShapeOf(const TPsf& psf);

}  // namespace nebulka::stars
