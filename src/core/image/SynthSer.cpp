/*
 * Writes a synthetic SER video of a planet drifting across the frame. The file is a 178-byte
 * header followed by Frames frames of Width x Height samples, one byte each, or two little-endian
 * bytes when Depth exceeds 8. For each frame, WritePlanetSer moves the disk centre, samples
 * PlanetAt at every pixel, then keeps the RGGB filter's channel or mixes the channels to grey. It
 * adds sky level and Gaussian noise, clamps, and stores the value. One mt19937 seeded from Seed
 * drives both the jitter and the noise, so equal options give equal bytes.
 */
#include "core/image/SynthSer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace nebulka {

namespace {
// Stores v little-endian, lowest byte first; a negative value goes in as its two's-complement
// bits.
void Put32(std::uint8_t* p, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(u >> (8 * k));
}

void PutText(std::uint8_t* p, const char* text, std::size_t width) {
    // No terminator is written and at most width bytes are copied; the zero-filled header keeps
    // shorter text zero-padded.
    std::memcpy(p, text, std::min(width, std::strlen(text)));
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

/// Brightness (0..1) of each channel of the planet at a point, relative to
/// its centre, in units of its radius: bands across the disk, darker limb.
void PlanetAt(double dx, double dy, double phase, double rgb[3]) {
    const double d2 = dx * dx + dy * dy;
    if (d2 >= 1.0) {
        rgb[0] = rgb[1] = rgb[2] = 0.0;
        return;
    }
    // Limb darkening: at d2 = 0.75, 0.25^0.3 is about 0.66 of the centre brightness.
    const double limb = std::pow(1.0 - d2, 0.3);
    const double band = 0.78 + 0.22 * std::sin(dy * 11.0 + 0.6 * std::sin(dx * 3.0 + phase));
    // A small Gaussian spot centred at (0.3, 0.35) radii, reddening and slightly darkening green
    // and blue.
    const double spot = std::exp(-((dx - 0.3) * (dx - 0.3) + (dy - 0.35) * (dy - 0.35)) * 60.0);
    const double b = limb * band;
    rgb[0] = std::min(1.0, b * 0.95 + spot * 0.3);
    rgb[1] = std::min(1.0, b * 0.82 - spot * 0.05);
    rgb[2] = std::min(1.0, b * 0.62 - spot * 0.1);
}
}  // namespace

bool WritePlanetSer(const std::string& path, const PlanetVideoOptions& o) {
    if (o.Width == 0 || o.Height == 0 || o.Width > 65535 || o.Height > 65535 || o.Frames < 1) return false;
    const bool wide = o.Depth > 8;
    const bool mosaic = o.ColorId == 8;
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    std::uint8_t header[178] = {};
    PutText(header, "LUCAM-RECORDER", 14);
    // Only ColorId 8 is written as a mosaic; every other value yields a monochrome file.
    Put32(header + 18, mosaic ? 8 : 0);
    Put32(header + 22, 0);
    Put32(header + 26, std::int32_t(o.Width));
    Put32(header + 30, std::int32_t(o.Height));
    Put32(header + 34, wide ? 16 : 8);
    Put32(header + 38, o.Frames);
    PutText(header + 42, "Nebulka", 40);
    PutText(header + 82, mosaic ? "Synthetic colour camera" : "Synthetic mono camera", 40);
    PutText(header + 122, "Synthetic 200 mm f/10", 40);
    if (std::fwrite(header, 1, sizeof header, f.get()) != sizeof header) return false;

    const std::size_t bytesPerSample = wide ? 2 : 1;
    std::vector<std::uint8_t> frame(std::size_t(o.Width) * o.Height * bytesPerSample);
    std::mt19937 rng(o.Seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    // For 320 x 240 the disk radius is 72 pixels.
    const double radius = std::min(o.Width, o.Height) * 0.3;
    const double full = wide ? 65535.0 : 255.0;
    // At 16 bits: sky 1310.7, peak 52428, noise sigma 786.42.
    const double sky = full * 0.02, peak = full * 0.8, sigma = full * 0.012;
    for (int n = 0; n < o.Frames; ++n) {
        const double t = o.Frames > 1 ? double(n) / (o.Frames - 1) : 0.0;
        // Drift across the frame, with a wobble of the seeing.
        const double cx = o.Width * (0.33 + 0.34 * t) + 1.5 * noise(rng);
        // With Width 320, cx runs from about 105.6 to 214.4 as t goes from 0 to 1.
        const double cy = o.Height * 0.5 + 1.5 * noise(rng);
        const double phase = t * 2.0;
        for (std::uint32_t y = 0; y < o.Height; ++y) {
            for (std::uint32_t x = 0; x < o.Width; ++x) {
                double rgb[3];
                PlanetAt((x - cx) / radius, (y - cy) / radius, phase, rgb);
                // The filter over this pixel (RGGB), or the sum for a monochrome camera.
                double level;
                // Even rows alternate R, G and odd rows G, B.
                if (mosaic) level = (y % 2 == 0) ? (x % 2 == 0 ? rgb[0] : rgb[1]) : (x % 2 == 0 ? rgb[1] : rgb[2]);
                else level = 0.3 * rgb[0] + 0.55 * rgb[1] + 0.15 * rgb[2];
                const double v = std::clamp(sky + peak * level + sigma * noise(rng), 0.0, full);
                const std::size_t i = (std::size_t(y) * o.Width + x) * bytesPerSample;
                // The clamp keeps the truncated value within 0..255 or 0..65535.
                const auto s = static_cast<std::uint32_t>(v);
                frame[i] = static_cast<std::uint8_t>(s & 0xFF);
                if (wide) frame[i + 1] = static_cast<std::uint8_t>(s >> 8);
            }
        }
        if (std::fwrite(frame.data(), 1, frame.size(), f.get()) != frame.size()) return false;
    }
    // release() stops the deleter from closing twice, and a failing final flush in fclose reports
    // false.
    return std::fclose(f.release()) == 0;
}

}  // namespace nebulka
