#pragma once
// Detection: the frame less its background, smoothed by a small Gaussian
// (the matched filter of a star), cut at k sigma of the smoothed noise, and
// the pixels above it joined into regions (8-connected). Streams the rows:
// each worker keeps a few rows of its own band, never a copy of the frame.
#include <cstdint>
#include <vector>

#include "core/processing/vlakna_prepocet_obrazu.h"
#include "core/stars/Background.h"
#include "core/stars/WorkImage.h"

namespace nebulka::stars {

/// One connected region above the threshold.
struct TRegion {
    int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;  ///< bounding box, inclusive
    int PeakX = 0, PeakY = 0;            ///< the highest smoothed pixel (the first one in row order)
    float Peak = 0;                      ///< its smoothed value above the background
    std::int64_t Area = 0;               ///< pixels above the threshold
};

struct TDetection {
    std::vector<TRegion> Regions;  ///< in the order of their first pixel (rows, then columns)
    bool Crowded = false;          ///< more runs or regions than the limits: Regions is empty
    double Threshold = 0;          ///< on the smoothed frame, above the background
    double MaxValue = 0;           ///< the largest finite pixel of the frame (NaN-free)
    bool HasValue = false;
};

/// Detection with a Gaussian filter of `filterSigma` pixels at `k` sigma of
/// the filtered noise; regions smaller than `minArea` pixels are left out.
/// The same regions for any number of workers.
TDetection Detect(const TWorkImage& image, const TBackground& bg, double k, double filterSigma, int minArea,
                  RecomputePool* pool);

}  // namespace nebulka::stars
