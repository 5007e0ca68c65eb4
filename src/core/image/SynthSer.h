#pragma once
// Generated SER videos of a planet drifting across the frame, for the sample
// folder, the benchmark and the tests.
#include <cstdint>
#include <string>

namespace nebulka {

struct PlanetVideoOptions {
    std::uint32_t Width = 320;
    std::uint32_t Height = 240;
    int Frames = 48;
    int ColorId = 0;    ///< 0 monochrome, or 8 for an RGGB mosaic of a colour planet
    int Depth = 16;     ///< bits per sample: 8 or 16
    std::uint32_t Seed = 1;
};

/// Writes a SER video: a banded planet disk, limb-darkened, drifting from the
/// left third to the right third of the frame with a little seeing jitter,
/// over a dark noisy sky. Returns false when the file cannot be written.
bool WritePlanetSer(const std::string& path, const PlanetVideoOptions& options);

}  // namespace nebulka
