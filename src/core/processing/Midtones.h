#pragma once
// The midtones automatic stretch: shadows clipped below the background by a
// multiple of its spread, then the midtones transfer function that puts the
// background at a chosen brightness. Applied through the 65536-entry display
// table, so it costs nothing per pixel beyond what the gamma curve costs.
#include <cstdint>
#include <vector>

#include "core/processing/Histograms.h"

namespace nebulka {

/// Midtones transfer function of balance m (0 < m < 1) at x in 0..1:
/// MTF(m, x) = (m - 1) x / ((2m - 1) x - m). MTF(m, 0) = 0, MTF(m, m) = 0.5,
/// MTF(m, 1) = 1; m = 0.5 is the identity. x outside 0..1 is clamped.
double MidtonesTransfer(double m, double x);

/// Shadows clipping point in units of the median absolute deviation scaled to
/// a normal sigma (1.4826 MAD), and the brightness the background is put at.
inline constexpr double kMidtonesShadowsSigmas = -2.8;
inline constexpr double kMidtonesTargetBackground = 0.25;

/// The midtones stretch of a 16-bit histogram. Values are bins of the
/// histogram (0..65535), the normalised unit is bin / 65535.
struct MidtonesStretch {
    std::uint32_t MedianBin = 0;
    std::uint32_t MadBin = 0;      ///< median absolute deviation, in bins
    std::uint32_t ShadowsBin = 0;  ///< max(0, median - 2.8 x 1.4826 x MAD)
    double Midtones = 0.5;         ///< balance m that sends the median to the target background
};

/// Median and MAD of the joint counts of the three channels (a monochrome
/// image counts into the first only); shadows and the balance from them: the
/// median, measured above the shadows in the clipped range (median - shadows)
/// / (65535 - shadows), is sent to `target`. An image without counts, or one
/// whose median lies at or below the shadows, gets the identity (0.5).
MidtonesStretch ComputeMidtonesStretch(const SourceHistogramArray& histogram,
                                       double shadowsSigmas = kMidtonesShadowsSigmas,
                                       double target = kMidtonesTargetBackground);

/// The same from one array of 65536 joint counts.
MidtonesStretch ComputeMidtonesStretch(const std::uint64_t* jointCounts, double shadowsSigmas = kMidtonesShadowsSigmas,
                                       double target = kMidtonesTargetBackground);

/// The display table of the midtones curve: table[i] = Trunc(65535 x
/// MTF(m, i / 65535)), then through `gamma` (65536 entries) when it is given.
void BuildMidtonesTable(double m, const std::uint16_t* gamma, std::vector<std::uint16_t>& table);

}  // namespace nebulka
