#pragma once
// The sky background of a frame on a coarse grid of cells and the noise of
// the sky: every cell's sigma-clipped median (of a regular sample of its
// pixels), a 3 x 3 median filter over the grid against cells that a bright
// star or a nebula fills, and a bilinear surface between the cells' centres.
#include <vector>

#include "core/processing/vlakna_prepocet_obrazu.h"
#include "core/stars/WorkImage.h"

namespace nebulka::stars {

class TBackground {
public:
    bool Valid = false;   ///< false: no cell held enough finite pixels
    double Median = 0;    ///< median of the cells' levels
    double Noise = 0;     ///< median of the cells' clipped sigma

    /// out[0 .. width) := the background of row y.
    void Row(int y, float* out) const;
    /// The background at one pixel.
    double At(double x, double y) const;

    int CellsX = 0, CellsY = 0;
    int Width = 0, Height = 0;
    std::vector<float> Level;      ///< CellsX * CellsY, filtered
    std::vector<double> CentreX;   ///< cell centres
    std::vector<double> CentreY;
    /// CellsY * Width: each row of the grid interpolated along x, so that a
    /// row of the surface is one blend of two lines.
    std::vector<float> Lines;
    void MakeLines();
};

/// The cells are about `cell` pixels square. Runs on the pool's workers, the
/// same for any number of them.
TBackground EstimateBackground(const TWorkImage& image, RecomputePool* pool, int cell = 64);

/// Sigma-clipped level and sigma of the values at v (reordered); false when
/// fewer than 8 are given.
bool ClippedLevel(float* v, std::size_t n, double& level, double& sigma);

}  // namespace nebulka::stars
