/*
 * Computes an automatic midtones stretch from a 16-bit histogram and builds the display table that
 * applies it. The channels are summed into joint counts. The median bin is found, then the median
 * of the absolute deviations from it. Shadows are placed at the median plus shadowsSigmas × 1.4826
 * × MAD, and the balance is chosen that sends the median, taken above the shadows, to the target.
 * BuildMidtonesTable then runs each 16-bit value through MidtonesTransfer and, optionally, a gamma
 * table.
 */
#include "core/processing/Midtones.h"

#include <algorithm>
#include <cmath>

namespace nebulka {

double MidtonesTransfer(double m, double x) {
    x = std::clamp(x, 0.0, 1.0);
    if (x <= 0.0) return 0.0;
    if (x >= 1.0) return 1.0;
    if (m <= 0.0) return 1.0;
    if (m >= 1.0) return 0.0;
    // Example: m = 0.25, x = 0.25 gives (−0.75 × 0.25) / (−0.5 × 0.25 − 0.25) = −0.1875 / −0.375 =
    // 0.5.
    return (m - 1.0) * x / ((2.0 * m - 1.0) * x - m);
}

namespace {
constexpr std::size_t N = 65536;

/// First bin at which the running count reaches half of `total` (rounded up).
std::uint32_t MedianOf(const std::uint64_t* counts, std::uint64_t total) {
    // A total of 5 gives half 3, the middle value; a total of 4 gives 2, the lower middle.
    const std::uint64_t half = (total + 1) / 2;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < N; ++i) {
        sum += counts[i];
        if (sum >= half) return std::uint32_t(i);
    }
    return 0;
}
}  // namespace

MidtonesStretch ComputeMidtonesStretch(const SourceHistogramArray& histogram, double shadowsSigmas, double target) {
    std::vector<std::uint64_t> joint(N);
    for (std::size_t i = 0; i < N; ++i) joint[i] = histogram[0][i] + histogram[1][i] + histogram[2][i];
    return ComputeMidtonesStretch(joint.data(), shadowsSigmas, target);
}

MidtonesStretch ComputeMidtonesStretch(const std::uint64_t* joint, double shadowsSigmas, double target) {
    MidtonesStretch r;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < N; ++i) total += joint[i];
    if (total == 0) return r;
    r.MedianBin = MedianOf(joint, total);
    std::vector<std::uint64_t> deviations(N);
    for (std::size_t i = 0; i < N; ++i)
        if (joint[i]) deviations[std::size_t(std::abs(std::int64_t(i) - std::int64_t(r.MedianBin)))] += joint[i];
    r.MadBin = MedianOf(deviations.data(), total);
    const double shadows = double(r.MedianBin) + shadowsSigmas * 1.4826 * double(r.MadBin);
    // The upper bound 65534 keeps the divisor 65535 − shadows on the next line at least 1. A
    // negative shadows value becomes 0.
    r.ShadowsBin = std::uint32_t(std::clamp(std::trunc(shadows), 0.0, 65534.0));
    const double x = (double(r.MedianBin) - double(r.ShadowsBin)) / (65535.0 - double(r.ShadowsBin));
    // MTF(m, x) = target is solved by m = MTF(target, x).
    if (x > 0.0 && x < 1.0) r.Midtones = MidtonesTransfer(target, x);
    return r;
}

void BuildMidtonesTable(double m, const std::uint16_t* gamma, std::vector<std::uint16_t>& table) {
    table.resize(N);
    for (std::size_t i = 0; i < N; ++i) {
        // MTF stays within 0..1, so u is 0..65535 and is a valid index into a 65536-entry gamma
        // table.
        const auto u = std::uint16_t(std::trunc(65535.0 * MidtonesTransfer(m, double(i) / 65535.0)));
        table[i] = gamma ? gamma[u] : u;
    }
}

}  // namespace nebulka
