#pragma once
// One detected region measured on a cut-out of the frame: flags, centroid,
// flux, peak, profile fit (or moments where the fit fails), HFR, FWHM,
// roundness and SNR. In the measured picture's pixels.
#include <vector>

#include "core/stars/Background.h"
#include "core/stars/Detection.h"
#include "core/stars/PsfFit.h"
#include "core/stars/StarField.h"
#include "core/stars/WorkImage.h"

namespace nebulka::stars {

/// What every region of a frame is measured with.
struct TMeasureSetup {
    double Noise = 0;          ///< sigma of the background
    double SaturationLevel = 0;  ///< a pixel at or above it is saturated (0: none)
    double MaxValue = 0;       ///< the frame's largest pixel; two pixels near it make a flat top
    bool Moffat = false;
    double Beta = 0;           ///< Moffat: fixed beta (fitted when FitBeta)
    bool FitBeta = false;
    double FrameFwhm = 0;      ///< typical FWHM (sizes the cut-out); 0 unknown
};

/// Scratch space of one worker (no allocation per star once grown).
struct TMeasureScratch {
    std::vector<float> Cut;
    std::vector<TCutPixel> Pixels;
    std::vector<float> Smooth;
    std::vector<std::pair<float, float>> Radial;
};

/// The star of `region`; `fit` receives the fitted profile (Chi2 < 0: none).
TStar MeasureRegion(const TWorkImage& image, const TBackground& bg, const TRegion& region, const TMeasureSetup& setup,
                    TMeasureScratch& scratch, TPsf* fit = nullptr);

}  // namespace nebulka::stars
