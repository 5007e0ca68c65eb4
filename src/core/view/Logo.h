#pragma once
// The program's logo: a night-sky disc with a small nebula and a few stars.
// One description drawn two ways: as pixels (About window, PNG icons) and as
// an SVG document (the scalable desktop icon).
#include <cstdint>
#include <string>
#include <vector>

namespace nebulka {

/// size x size pixels of 4 bytes B, G, R, A (straight alpha, transparent
/// outside the disc). Empty for size 0 or above 4096.
std::vector<std::uint8_t> DrawLogo(std::uint32_t size);

/// The same logo as a standalone SVG document of 256 x 256 units.
std::string LogoSvg();

}  // namespace nebulka
