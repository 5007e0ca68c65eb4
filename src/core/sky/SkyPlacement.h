#pragma once
// Where a pixel of the file lies in the samples as the window holds them:
// the file's samples turned and mirrored as a TOrientation describes. The
// world coordinate cards count pixels the FITS way (the centre of the first
// stored pixel is 1, 1); the held samples are counted continuously, pixel
// (c, r) covering c .. c + 1 and r .. r + 1, so its centre is c + 0.5, r + 0.5.
#include <cstdint>

#include "core/processing/Orientation.h"
#include "core/sky/SkyWcs.h"

namespace nebulka::sky {

class TSkyPlacement {
public:
    TSkyPlacement() = default;
    /// The samples held are the file's `storedWidth` x `storedHeight`
    /// samples oriented as `shownFromStored` (see StoredToShown).
    TSkyPlacement(const TOrientation& shownFromStored, std::uint32_t storedWidth, std::uint32_t storedHeight);

    /// FITS pixel (x, y) to the held samples' continuous position.
    void FitsToHeld(double x, double y, double& hx, double& hy) const;
    /// The held samples' continuous position to the FITS pixel.
    void HeldToFits(double hx, double hy, double& x, double& y) const;

    std::uint32_t StoredWidth() const { return storedWidth_; }
    std::uint32_t StoredHeight() const { return storedHeight_; }

private:
    // held = M * stored + T, stored = the FITS pixel less one half.
    double m_[4] = {1, 0, 0, 1};
    double t_[2] = {0, 0};
    std::uint32_t storedWidth_ = 0, storedHeight_ = 0;
};

/// Direction of north at the frame's centre as the held samples show it
/// (rows downwards on the screen): degrees counter-clockwise from up,
/// -180 .. 180; `mirrored` when east lies clockwise from north there. False
/// when the centre has no sky position.
bool ShownNorth(const TSkyWcs& wcs, const TSkyPlacement& placement, double& angle, bool& mirrored);

}  // namespace nebulka::sky
