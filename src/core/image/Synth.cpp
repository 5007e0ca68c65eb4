/*
 * Builds synthetic test images and writes a sample folder of them. GenerateStarField draws a
 * noisy, sloping sky with Gaussian stars and hot pixels from a seeded generator.
 * GenerateColourStarField builds three such skies and adds coloured stars across all planes, and
 * MosaicRggb samples those planes through an RGGB pattern. The writers turn a field into
 * single-plane FITS with a chosen BITPIX, into three-plane FITS, or into a DNG through SynthDng.
 * WriteSampleFolder ties these together and stops at the first file that fails.
 */
#include "core/image/Synth.h"
#include "core/image/SynthDng.h"
#include "core/image/SynthSer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>

#include "core/image/FitsWriter.h"

namespace nebulka {

namespace {
// Small, fast generator (xorshift64*); quality is ample for noise.
struct Rng {
    // Generator state. The constructor multiplies the seed and adds an offset, so consecutive
    // small seeds start far apart.
    std::uint64_t s;
    explicit Rng(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
    std::uint64_t Next() {
        // Three xorshift steps update the state. The final multiply only mixes the returned value;
        // the state keeps the unmultiplied bits.
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 2685821657736338717ull;
    }
    // Takes the top 24 bits and divides by 2^24, giving a value in [0, 1). For example, Next() >>
    // 40 = 8388608 gives 0.5.
    float Uniform() { return float(Next() >> 40) * (1.0f / 16777216.0f); }
    // Approximately normal: sum of four uniforms, scaled to unit variance.
    float Normal() { return (Uniform() + Uniform() + Uniform() + Uniform() - 2.0f) * 1.7320508f; }
};

// A star's Gaussian profile centred on (cx, cy) in a w x h field: add(index,
// value) for every pixel within four sigma of it.
template <class Add>
void AddStar(std::size_t w, std::size_t h, float cx, float cy, float peak, float sigma, Add add) {
    // The box radius is ceil(4σ), so σ = 1.1 gives r = 5, an 11 × 11 box. Pixels outside the image
    // are skipped, which cuts off stars near the edges.
    const int r = int(std::ceil(sigma * 4.0f));
    const float inv = 1.0f / (2.0f * sigma * sigma);
    for (int dy = -r; dy <= r; ++dy) {
        const long yy = long(cy) + dy;
        if (yy < 0 || yy >= long(h)) continue;
        for (int dx = -r; dx <= r; ++dx) {
            const long xx = long(cx) + dx;
            if (xx < 0 || xx >= long(w)) continue;
            // Measures the distance from each pixel's centre (the +0.5), so a star at (10.5, 20.5)
            // peaks exactly on pixel (10, 20).
            const float fx = float(xx) + 0.5f - cx, fy = float(yy) + 0.5f - cy;
            // inv is 1/(2σ²), so this is exp(-d²/2σ²); at d = σ the value is about 0.61 of the
            // peak.
            add(std::size_t(yy) * w + std::size_t(xx), peak * std::exp(-(fx * fx + fy * fy) * inv));
        }
    }
}
}  // namespace

std::vector<float> GenerateStarField(const StarFieldOptions& o) {
    const std::size_t w = o.Width, h = o.Height;
    std::vector<float> img(w * h);
    Rng rng(o.Seed);
    // Background with a gentle gradient and noise.
    for (std::size_t y = 0; y < h; ++y) {
        // The sky rises linearly by 15% from the top row to the bottom row. h ? h : 1 keeps the
        // division defined for a zero height.
        const float grad = o.Sky * (1.0f + 0.15f * float(y) / float(h ? h : 1));
        float* row = img.data() + y * w;
        for (std::size_t x = 0; x < w; ++x) row[x] = grad + o.ReadNoise * rng.Normal();
    }
    // Stars: brightness follows a steep power law, so a few are bright.
    for (int i = 0; i < o.Stars; ++i) {
        // All draws come from one sequence, so changing the star count shifts every later draw,
        // including the hot pixel positions.
        const float cx = rng.Uniform() * float(w), cy = rng.Uniform() * float(h);
        const float u = std::max(rng.Uniform(), 1e-4f);
        // Worked numbers: u = 1 gives about 2885, u = 0.2 gives 37500, and any u below about 0.11
        // reaches the 58000 cap.
        const float peak = std::min(58000.0f, 1500.0f / (u * u * 0.5f + 0.02f));
        const float sigma = 1.1f + 0.6f * rng.Uniform();
        AddStar(w, h, cx, cy, peak, sigma, [&img](std::size_t k, float v) { img[k] += v; });
    }
    // The w && h test avoids a modulo by zero on an empty field.
    for (int i = 0; i < o.HotPixels && w && h; ++i) {
        const std::size_t x = rng.Next() % w, y = rng.Next() % h;
        img[y * w + x] = 65000.0f;
    }
    // Clamping keeps every value inside 0..65535, so the integer conversions in the writers stay
    // in range.
    for (float& v : img) v = std::clamp(v, 0.0f, 65535.0f);
    return img;
}

bool WriteStarFieldFits(const std::string& path, const std::vector<float>& field, std::uint32_t width,
                        std::uint32_t height, int bitpix) {
    const std::size_t n = std::size_t(width) * height;
    // field must hold at least width × height values; any extra values are ignored.
    if (field.size() < n) return false;
    std::vector<FitsCard> cards;
    switch (bitpix) {
        case 8: {
            std::vector<std::uint8_t> d(n);
            // Divides by 64 and caps at 255, so every value from 16320 up saturates.
            for (std::size_t i = 0; i < n; ++i) d[i] = std::uint8_t(std::min(255.0f, field[i] / 64.0f));
            cards.push_back({"BZERO", "0", ""});
            cards.push_back({"BSCALE", "1", ""});
            return WriteFits(path, 8, width, height, 1, d.data(), cards);
        }
        case 16: {
            std::vector<std::int16_t> d(n);
            // Shifts 0..65535 into the int16 range, and BZERO 32768 restores it on reading: 0 is
            // stored as -32768 and 65535 as 32767.
            for (std::size_t i = 0; i < n; ++i) d[i] = std::int16_t(int(field[i]) - 32768);
            cards.push_back({"BZERO", "32768", "offset data range to that of unsigned short"});
            cards.push_back({"BSCALE", "1", "default scaling factor"});
            cards.push_back({"EXPTIME", "120.0", "exposure time in seconds"});
            cards.push_back({"CCD-TEMP", "-10.0", "sensor temperature"});
            cards.push_back({"IMAGETYP", "'Light Frame'", ""});
            return WriteFits(path, 16, width, height, 1, d.data(), cards);
        }
        case 32: {
            std::vector<std::int32_t> d(n);
            // Scaling by 16 turns 65535 into 1048560, far inside int32.
            for (std::size_t i = 0; i < n; ++i) d[i] = std::int32_t(field[i] * 16.0f);
            return WriteFits(path, 32, width, height, 1, d.data(), cards);
        }
        case -32: {
            std::vector<float> d(n);
            // Normalises to 0..1.
            for (std::size_t i = 0; i < n; ++i) d[i] = field[i] / 65535.0f;
            cards.push_back({"EXPTIME", "300.0", "exposure time in seconds"});
            return WriteFits(path, -32, width, height, 1, d.data(), cards);
        }
        case -64: {
            // Copies the first n values, widened to double.
            std::vector<double> d(field.begin(), field.begin() + std::ptrdiff_t(n));
            return WriteFits(path, -64, width, height, 1, d.data(), cards);
        }
        default:
            return false;
    }
}

std::vector<float> GenerateColourStarField(const StarFieldOptions& o) {
    const std::size_t n = std::size_t(o.Width) * o.Height;
    std::vector<float> planes(3 * n);
    // Each plane gets the same stars (same seed) with its own weight per star
    // colour; the star colours come from a second generator.
    const float sky[3] = {1.04f, 1.0f, 0.95f};
    // These options give background only; the stars are added afterwards by the loop below.
    StarFieldOptions flat = o;
    flat.Stars = 0;
    flat.HotPixels = 0;
    for (int c = 0; c < 3; ++c) {
        StarFieldOptions po = flat;
        // Each plane gets its own seed, so the noise differs between planes; seed 41 gives 288,
        // 289 and 290.
        po.Seed = o.Seed * 7 + std::uint32_t(c) + 1;
        po.Sky = o.Sky * sky[c];
        const auto field = GenerateStarField(po);
        std::copy(field.begin(), field.end(), planes.begin() + std::ptrdiff_t(c * n));
    }
    // A separate generator places the stars, independent of the plane noise.
    Rng rng(o.Seed * 31 + 5);
    const float colours[4][3] = {{1.0f, 0.55f, 0.3f}, {0.55f, 0.75f, 1.0f}, {1.0f, 1.0f, 0.9f}, {1.0f, 0.8f, 0.45f}};
    for (int i = 0; i < o.Stars; ++i) {
        const float cx = rng.Uniform() * float(o.Width), cy = rng.Uniform() * float(o.Height);
        const float u = std::max(rng.Uniform(), 1e-4f);
        const float peak = std::min(50000.0f, 1500.0f / (u * u * 0.5f + 0.02f));
        const float sigma = 1.3f + 0.8f * rng.Uniform();
        // Each star takes one of four R, G, B weightings; the first is warm, with R 1, G 0.55 and
        // B 0.3.
        const float* colour = colours[rng.Next() % 4];
        AddStar(o.Width, o.Height, cx, cy, peak, sigma, [&](std::size_t k, float v) {
            // The planes are stored one after another, so plane c starts at c × n.
            for (int c = 0; c < 3; ++c) planes[std::size_t(c) * n + k] += v * colour[c];
        });
    }
    for (float& v : planes) v = std::clamp(v, 0.0f, 65535.0f);
    return planes;
}

std::vector<float> MosaicRggb(const std::vector<float>& planes, std::uint32_t width, std::uint32_t height) {
    const std::size_t n = std::size_t(width) * height;
    std::vector<float> mosaic(n);
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            // R G / G B
            const std::size_t c = (y % 2 == 0) ? (x % 2 == 0 ? 0 : 1) : (x % 2 == 0 ? 1 : 2);
            mosaic[y * width + x] = planes[c * n + y * width + x];
        }
    return mosaic;
}

bool WriteColourFits(const std::string& path, const std::vector<float>& planes, std::uint32_t width,
                     std::uint32_t height) {
    // n counts the samples of all three planes.
    const std::size_t n = std::size_t(width) * height * 3;
    if (planes.size() < n) return false;
    std::vector<std::int16_t> d(n);
    // Uses the same BZERO shift as the 16-bit case of WriteStarFieldFits, applied over all three
    // planes in turn.
    for (std::size_t i = 0; i < n; ++i) d[i] = std::int16_t(int(planes[i]) - 32768);
    const std::vector<FitsCard> cards = {{"BZERO", "32768", "offset data range to that of unsigned short"},
                                         {"BSCALE", "1", "default scaling factor"},
                                         {"EXPTIME", "180.0", "exposure time in seconds"}};
    return WriteFits(path, 16, width, height, 3, d.data(), cards);
}

namespace {
/// A DNG of the mosaic with a preview of the colour planes (stretched from
/// the sky to a little above it, as a camera's preview would show it).
bool WriteSampleDng(const std::string& path, const std::vector<float>& planes, const std::vector<float>& mosaic,
                    std::uint32_t w, std::uint32_t h) {
    const std::size_t n = std::size_t(w) * h;
    std::vector<std::uint16_t> cfa(n);
    for (std::size_t i = 0; i < n; ++i) cfa[i] = static_cast<std::uint16_t>(std::clamp(mosaic[i], 0.0f, 65535.0f));
    std::vector<std::uint8_t> rgb(n * 3);
    for (int c = 0; c < 3; ++c) {
        float lo = 65535.0f;
        // The minimum is estimated from every 97th sample to keep the pass cheap. The stretch then
        // maps lo to 0 and lo + 6000 to 255.
        for (std::size_t i = 0; i < n; i += 97) lo = std::min(lo, planes[std::size_t(c) * n + i]);
        for (std::size_t i = 0; i < n; ++i) {
            const float v = (planes[std::size_t(c) * n + i] - lo) * 255.0f / 6000.0f;
            rgb[i * 3 + std::size_t(c)] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
        }
    }
    SynthDng f;
    // Clearing the low bit changes only an odd value, so an odd width or height is refused just
    // below.
    f.Width = w & ~1u;
    f.Height = h & ~1u;
    if (f.Width != w || f.Height != h) return false;
    f.PreviewWidth = w;
    f.PreviewHeight = h;
    f.Cfa = &cfa;
    f.PreviewRgb = &rgb;
    f.ExposureTime = "120/1";
    f.Model = "Nebulka Sample DSLR";
    f.Orientation = 1;
    f.JpegQuality = 92;
    const std::string bytes = SynthDngBytes(f);
    // An empty result from SynthDngBytes counts as failure, and no file is created.
    std::FILE* out = bytes.empty() ? nullptr : std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // A failed fclose (for example, a failed flush) counts as failure too.
    return std::fclose(out) == 0 && ok;
}
}  // namespace

std::vector<std::string> WriteSampleFolder(const std::string& folderIn) {
    std::string folder = folderIn;
    // The trailing slash lets file names be appended directly.
    if (folder.empty() || folder.back() != '/') folder += '/';
    ::mkdir(folder.c_str(), 0755);
    struct Item { const char* name; std::uint32_t w, h; std::uint32_t seed; int bitpix; };
    const Item items[] = {
        {"M31_light_001.fits", 1200, 800, 11, 16},
        {"M31_light_002.fits", 1200, 800, 12, 16},
        {"NGC7000_float32.fits", 1000, 750, 21, -32},
        {"guide_8bit.fit", 640, 480, 31, 8},
    };
    std::vector<std::string> written;
    for (const Item& it : items) {
        StarFieldOptions o;
        o.Width = it.w;
        o.Height = it.h;
        o.Seed = it.seed;
        // One star per 3000 pixels, so 1200 × 800 gives 320 stars.
        o.Stars = int(it.w * it.h / 3000);
        const auto field = GenerateStarField(o);
        // The first failure ends the run with an empty list, even though files already written
        // stay on disk.
        if (!WriteStarFieldFits(folder + it.name, field, it.w, it.h, it.bitpix)) return {};
        written.emplace_back(it.name);
    }
    // A colour camera's raw frame (RGGB mosaic, one plane) and a colour frame (three planes).
    StarFieldOptions c;
    c.Width = 1000;
    c.Height = 700;
    c.Seed = 41;
    c.Stars = 250;
    const auto colour = GenerateColourStarField(c);
    const auto mosaic = MosaicRggb(colour, c.Width, c.Height);
    // The mosaic is written as an ordinary one-plane 16-bit FITS file.
    if (!WriteStarFieldFits(folder + "NGC2244_rggb_mosaic.fits", mosaic, c.Width, c.Height, 16)) return {};
    written.emplace_back("NGC2244_rggb_mosaic.fits");
    if (!WriteColourFits(folder + "M45_rgb.fits", colour, c.Width, c.Height)) return {};
    written.emplace_back("M45_rgb.fits");
    // Two short planetary videos: monochrome 16-bit and an 8-bit RGGB mosaic.
    PlanetVideoOptions mono;
    if (!WritePlanetSer(folder + "Jupiter_mono16.ser", mono)) return {};
    written.emplace_back("Jupiter_mono16.ser");
    // Unlike the default options above, this video uses ColorId 8, a colour-filter pattern value
    // by the ColorId list in SerReader.h.
    PlanetVideoOptions rggb;
    rggb.ColorId = 8;
    rggb.Depth = 8;
    rggb.Frames = 40;
    rggb.Seed = 2;
    if (!WritePlanetSer(folder + "Jupiter_rggb8.ser", rggb)) return {};
    written.emplace_back("Jupiter_rggb8.ser");
    // The same sky from a DSLR: a DNG with its camera preview and EXIF.
    if (!WriteSampleDng(folder + "IMG_0042_M45.dng", colour, mosaic, c.Width, c.Height)) return {};
    written.emplace_back("IMG_0042_M45.dng");
    return written;
}

}  // namespace nebulka
