/*
 * Draws the logo from one shared set of constants and glows, in two forms. DrawLogo takes 4 x 4
 * samples in every pixel through Sample, which returns no coverage outside the disc. Inside the
 * disc, Sample starts from a vertical sky gradient, lays each glow over it in table order and
 * tints the rim with the ring colour. The averaged samples become straight-alpha B, G, R, A bytes.
 * LogoSvg writes the same table as gradients, rotated ellipses and a stroked ring, with the 0..1
 * units scaled to 256.
 */
#include "core/view/Logo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace nebulka {

namespace {

struct Rgb {
    double r, g, b;
};

// Everything in units of the logo's side (0..1, y downwards).
constexpr double kCentre = 0.5, kRadius = 0.47, kRing = 0.018;
// The sky runs from kSkyTop at the disc's top edge to kSkyBottom at its bottom edge.
constexpr Rgb kSkyTop{0.11, 0.18, 0.38}, kSkyBottom{0.02, 0.04, 0.11}, kRingColour{0.55, 0.66, 1.0};

// A soft elliptical glow: opacity Strength * exp(-Falloff * t^2), t the
// elliptical distance (1 at the ellipse rx, ry), cut off at t = 1.
struct Glow {
    double cx, cy, rx, ry, angleDeg;
    Rgb colour;
    double strength;
};
// Shared by the pixel drawing and the SVG gradient stops, so both fade a glow alike.
constexpr double kFalloff = 4.0;
// Order matters: each glow is laid over the colour left by those before it, so the core and the
// stars come out above the nebula's disc.
constexpr Glow kGlows[] = {
    {0.50, 0.52, 0.34, 0.15, -28, {0.42, 0.30, 0.85}, 0.55},  // the nebula's disc
    {0.43, 0.56, 0.20, 0.09, -28, {0.95, 0.35, 0.62}, 0.55},  // its warm arm
    {0.58, 0.47, 0.18, 0.08, -28, {0.35, 0.62, 1.00}, 0.50},  // its blue arm
    {0.50, 0.52, 0.09, 0.07, 0, {1.00, 0.93, 0.80}, 0.95},    // the core
    {0.27, 0.27, 0.035, 0.035, 0, {1.0, 1.0, 1.0}, 1.0},      // stars
    {0.73, 0.25, 0.025, 0.025, 0, {0.85, 0.90, 1.0}, 1.0},
    {0.77, 0.74, 0.03, 0.03, 0, {1.0, 0.92, 0.80}, 1.0},
    {0.30, 0.78, 0.02, 0.02, 0, {1.0, 1.0, 1.0}, 0.9},
    {0.62, 0.86, 0.015, 0.015, 0, {1.0, 1.0, 1.0}, 0.8},
    {0.15, 0.52, 0.015, 0.015, 0, {1.0, 1.0, 1.0}, 0.8},
};

double GlowOpacity(const Glow& g, double x, double y) {
    const double a = g.angleDeg * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const double dx = x - g.cx, dy = y - g.cy;
    // The offset is rotated into the ellipse's own axes and divided by its radii, so t2 is 1 on
    // the ellipse. For example, a point 0.0175 from the first star's centre gives u = 0.5, t2 =
    // 0.25 and opacity exp(-1), about 0.37.
    const double u = (dx * c + dy * s) / g.rx, v = (-dx * s + dy * c) / g.ry;
    const double t2 = u * u + v * v;
    return t2 >= 1.0 ? 0.0 : g.strength * std::exp(-kFalloff * t2);
}

// Linear blend: opacity 0 keeps `under` and 1 gives `colour`. Sample also uses it to build the sky
// gradient.
Rgb Over(Rgb under, Rgb colour, double opacity) {
    return {under.r + (colour.r - under.r) * opacity, under.g + (colour.g - under.g) * opacity,
            under.b + (colour.b - under.b) * opacity};
}

// Colour and coverage of one point of the logo.
void Sample(double x, double y, Rgb& colour, double& alpha) {
    const double d = std::hypot(x - kCentre, y - kCentre);
    if (d > kRadius) {
        alpha = 0;
        colour = {0, 0, 0};
        return;
    }
    // t is 0 at the disc's top (y = 0.03) and 1 at its bottom (y = 0.97).
    const double t = std::clamp((y - (kCentre - kRadius)) / (2 * kRadius), 0.0, 1.0);
    colour = Over(kSkyTop, kSkyBottom, t);
    for (const Glow& g : kGlows) colour = Over(colour, g.colour, GlowOpacity(g, x, y));
    // The ring is the band 0.452 < d <= 0.47 just inside the rim.
    if (d > kRadius - kRing) colour = Over(colour, kRingColour, 0.7);
    alpha = 1;
}

std::uint8_t Byte(double v) { return std::uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

}  // namespace

std::vector<std::uint8_t> DrawLogo(std::uint32_t size) {
    if (size == 0 || size > 4096) return {};
    std::vector<std::uint8_t> out(std::size_t(size) * size * 4);
    constexpr int kSub = 4;  // 4 x 4 samples a pixel smooth the disc's edge
    for (std::uint32_t py = 0; py < size; ++py)
        for (std::uint32_t px = 0; px < size; ++px) {
            Rgb sum{0, 0, 0};
            double cover = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    Rgb c;
                    double a;
                    // Sample centres sit at (sx + 0.5) / 4 across the pixel and are then divided
                    // by size into logo units.
                    Sample((px + (sx + 0.5) / kSub) / size, (py + (sy + 0.5) / kSub) / size, c, a);
                    // Colour is weighted by coverage, so dividing by cover later gives straight,
                    // unpremultiplied colour.
                    sum = {sum.r + c.r * a, sum.g + c.g * a, sum.b + c.b * a};
                    cover += a;
                }
            std::uint8_t* p = &out[(std::size_t(py) * size + px) * 4];
            const double n = kSub * kSub;
            // A pixel with no sample inside the disc keeps the zeroed bytes of `out`. Alpha is the
            // covered share: 6 of 16 samples gives 0.375, which is 96.
            if (cover > 0) {
                p[0] = Byte(sum.b / cover);
                p[1] = Byte(sum.g / cover);
                p[2] = Byte(sum.r / cover);
            }
            p[3] = Byte(cover / n);
        }
    return out;
}

std::string LogoSvg() {
    auto hex = [](Rgb c) {
        char s[8];
        std::snprintf(s, sizeof s, "#%02x%02x%02x", Byte(c.r), Byte(c.g), Byte(c.b));
        return std::string(s);
    };
    auto num = [](double v) {
        char s[32];
        // Units become SVG coordinates, e.g. kRadius 0.47 gives "120.32".
        std::snprintf(s, sizeof s, "%.2f", v * 256.0);
        return std::string(s);
    };
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
        "  <defs>\n"
        "    <linearGradient id=\"sky\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">\n"
        "      <stop offset=\"0\" stop-color=\"" + hex(kSkyTop) + "\"/>\n"
        "      <stop offset=\"1\" stop-color=\"" + hex(kSkyBottom) + "\"/>\n"
        "    </linearGradient>\n";
    for (std::size_t i = 0; i < std::size(kGlows); ++i) {
        const Glow& g = kGlows[i];
        svg += "    <radialGradient id=\"g" + std::to_string(i) + "\">\n";
        // Five stops follow GlowOpacity's curve at t = 0, 0.25 ... 1, with 0 at t = 1 to match the
        // pixel cut-off.
        for (const double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            char stop[160];
            std::snprintf(stop, sizeof stop,
                          "      <stop offset=\"%.2f\" stop-color=\"%s\" stop-opacity=\"%.3f\"/>\n", t,
                          hex(g.colour).c_str(), t >= 1.0 ? 0.0 : g.strength * std::exp(-kFalloff * t * t));
            svg += stop;
        }
        svg += "    </radialGradient>\n";
    }
    svg += "  </defs>\n";
    svg += "  <circle cx=\"" + num(kCentre) + "\" cy=\"" + num(kCentre) + "\" r=\"" + num(kRadius) +
           "\" fill=\"url(#sky)\"/>\n";
    for (std::size_t i = 0; i < std::size(kGlows); ++i) {
        const Glow& g = kGlows[i];
        svg += "  <ellipse cx=\"" + num(g.cx) + "\" cy=\"" + num(g.cy) + "\" rx=\"" + num(g.rx) + "\" ry=\"" +
               num(g.ry) + "\" transform=\"rotate(" + std::to_string(int(g.angleDeg)) + " " + num(g.cx) + " " +
               num(g.cy) + ")\" fill=\"url(#g" + std::to_string(i) + ")\"/>\n";
    }
    // The stroke is centred kRing / 2 inside the radius and is kRing wide, so it covers the same
    // band as the pixel ring.
    svg += "  <circle cx=\"" + num(kCentre) + "\" cy=\"" + num(kCentre) + "\" r=\"" + num(kRadius - kRing / 2) +
           "\" fill=\"none\" stroke=\"" + hex(kRingColour) + "\" stroke-opacity=\"0.7\" stroke-width=\"" +
           num(kRing) + "\"/>\n";
    svg += "</svg>\n";
    return svg;
}

}  // namespace nebulka
