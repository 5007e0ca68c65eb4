/*
 * Builds a synthetic star frame together with the truth of its profile. TProfile is one rotated
 * elliptical Gaussian or Moffat profile of unit flux. Truth measures that profile as a pixel
 * records it, by a bisection search and a radial histogram. MakeStarField places the stars and
 * adds each one's pixel-averaged profile into a double buffer, then adds sky, gradient and noise
 * and clips into float pixels. Last it writes hot pixels and cosmic-ray tracks, recording them in
 * Sharp. Every random draw comes in a fixed order from one generator seeded by Seed, so equal
 * options give an equal field.
 */
#include "core/stars/StarSynth.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace nebulka::stars {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The profile of unit flux at offset (u, v) from its centre.
struct TProfile {
    bool Moffat;
    double Beta, Alpha1, Alpha2, Cos, Sin, Norm;
    TProfile(const TSynthOptions& o) : Moffat(o.Moffat), Beta(o.Beta) {
        const double major = o.Fwhm, minor = o.Fwhm * std::sqrt(1 - o.Eccentricity * o.Eccentricity);
        // Turns FWHM into the profile's scale: Gaussian FWHM = 2 sqrt(2 ln 2) sigma, about 2.3548
        // sigma (Fwhm 3 gives sigma about 1.274); Moffat FWHM = 2 alpha sqrt(2^(1/beta) - 1).
        const double f = Moffat ? 2 * std::sqrt(std::pow(2.0, 1 / Beta) - 1) : 2 * std::sqrt(2 * std::log(2.0));
        Alpha1 = major / f;  // Gaussian: sigma; Moffat: alpha
        Alpha2 = minor / f;
        Cos = std::cos(o.Angle * kPi / 180);
        Sin = std::sin(o.Angle * kPi / 180);
        // Makes the profile integrate to 1: 1/(2 pi s1 s2) for the Gaussian, (beta - 1)/(pi a1 a2)
        // for the Moffat, which is finite only for Beta above 1.
        Norm = Moffat ? (Beta - 1) / (kPi * Alpha1 * Alpha2) : 1 / (2 * kPi * Alpha1 * Alpha2);
    }
    double operator()(double u, double v) const {
        // Rotates the offset into the profile's axes, p along the major axis and q along the
        // minor.
        const double p = (u * Cos + v * Sin) / Alpha1, q = (-u * Sin + v * Cos) / Alpha2;
        const double r2 = p * p + q * q;
        return Norm * (Moffat ? std::pow(1 + r2, -Beta) : std::exp(-0.5 * r2));
    }
    // Radius beyond which the flux left is negligible.
    double Reach() const { return (Moffat ? 12.0 : 5.0) * Alpha1 + 3; }
};

// The profile averaged over the pixel centred at offset (u, v), on n x n points.
double PixelMean(const TProfile& p, double u, double v, int n) {
    // Midpoints of an n x n grid over the unit pixel centred at (u, v).
    double s = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) s += p(u - 0.5 + (i + 0.5) / n, v - 0.5 + (j + 0.5) / n);
    return s / (n * n);
}

// Truth of the pixel-held profile: the half maximum along both axes, and
// the radius holding half the flux of the profile smeared by a pixel.
void Truth(const TProfile& p, TSynthField& f) {
    const double peak = PixelMean(p, 0, 0, 24);
    // Doubles hi until the pixel mean drops below half the peak, then bisects 50 times; this
    // assumes the profile falls steadily along the axis. The FWHM is twice the half-width found.
    const auto halfAlong = [&](double cx, double cy) {
        double lo = 0, hi = 1;
        while (PixelMean(p, cx * hi, cy * hi, 24) > 0.5 * peak) hi *= 2;
        for (int i = 0; i < 50; ++i) {
            const double m = 0.5 * (lo + hi);
            (PixelMean(p, cx * m, cy * m, 24) > 0.5 * peak ? lo : hi) = m;
        }
        return 2 * lo;
    };
    f.FwhmMajor = halfAlong(p.Cos, p.Sin);
    f.FwhmMinor = halfAlong(-p.Sin, p.Cos);
    f.Fwhm = std::sqrt(f.FwhmMajor * f.FwhmMinor);
    const double ratio = f.FwhmMinor / f.FwhmMajor;
    f.Eccentricity = std::sqrt(std::max(0.0, 1 - ratio * ratio));
    // Distribution of |X + U|, X from the profile, U uniform in a pixel.
    const double reach = p.Reach() * 1.5;
    const double h = std::max(0.05, reach / 300);
    const int n = int(reach / h);
    const int sub = 6;
    const double binW = 0.002;
    // Each sample on a grid of step h over plus or minus the reach is spread over 6 x 6 points of
    // a unit pixel around it, and the radii are binned every 0.002 pixel. Example: Gaussian sigma
    // 1.274 gives a reach of 9.37, times 1.5 is 14.05, so h = 0.05 and n = 281. The 8 spare bins,
    // with the clamp to the last bin, take radii past the reach.
    std::vector<double> bins(std::size_t(reach / binW) + 8, 0.0);
    double total = 0;
    for (int j = -n; j <= n; ++j)
        for (int i = -n; i <= n; ++i) {
            const double x = i * h, y = j * h;
            const double w = p(x, y);
            if (w < 1e-12 * p.Norm) continue;
            for (int b = 0; b < sub; ++b)
                for (int a = 0; a < sub; ++a) {
                    const double r = std::hypot(x - 0.5 + (a + 0.5) / sub, y - 0.5 + (b + 0.5) / sub);
                    const std::size_t k = std::min(bins.size() - 1, std::size_t(r / binW));
                    bins[k] += w;
                    total += w;
                }
        }
    double acc = 0;
    for (std::size_t k = 0; k < bins.size(); ++k) {
        if (acc + bins[k] >= 0.5 * total) {
            // Linear interpolation inside the bin where the running sum crosses half the total.
            f.Hfr = (double(k) + (0.5 * total - acc) / bins[k]) * binW;
            break;
        }
        acc += bins[k];
    }
}

}  // namespace

TSynthField MakeStarField(const TSynthOptions& o) {
    TSynthField f;
    const int w = int(o.Width), h = int(o.Height);
    std::vector<double> img(std::size_t(w) * std::size_t(h), 0.0);
    std::mt19937_64 rng(o.Seed);
    std::uniform_real_distribution<double> uni(0, 1);
    const TProfile prof(o);
    Truth(prof, f);
    // Default margin: Fwhm 3 gives ceil(9) + 2 = 11 pixels.
    const int margin = o.Margin > 0 ? o.Margin : int(std::ceil(3 * o.Fwhm)) + 2;
    const double reach = std::min(prof.Reach(), 200.0);
    const int stamp = int(std::ceil(reach));
    // Default points per pixel side: ceil(8 / Fwhm), clamped to 2 .. 8; Fwhm 3 gives 3.
    const int sub = o.Subsamples > 0 ? o.Subsamples : std::clamp(int(std::ceil(8 / o.Fwhm)), 2, 8);
    for (int s = 0; s < o.Stars; ++s) {
        TSynthStar st;
        // After 200 failed tries the last position is kept, so stars may lie closer than
        // MinSeparation.
        for (int tries = 0; tries < 200; ++tries) {
            // Positions fall in margin .. w - margin - 1; max(1, ...) keeps the span positive on
            // small frames.
            st.X = margin + uni(rng) * std::max(1, w - 2 * margin - 1);
            st.Y = margin + uni(rng) * std::max(1, h - 2 * margin - 1);
            bool apart = true;
            if (o.MinSeparation > 0)
                for (const TSynthStar& t : f.Stars)
                    if (std::hypot(t.X - st.X, t.Y - st.Y) < o.MinSeparation) {
                        apart = false;
                        break;
                    }
            if (apart) break;
        }
        // Log-uniform: FluxMin * (FluxMax / FluxMin)^u with u in 0 .. 1.
        st.Flux = o.FluxMin * std::pow(o.FluxMax / o.FluxMin, uni(rng));
        if (s < o.Saturated) {
            // The first Saturated stars get the same large flux: ClipLevel 65535 and Fwhm 3 give
            // 65535 * 40 * 9 = 23,592,600.
            st.Flux = o.ClipLevel * 40 * o.Fwhm * o.Fwhm;
            st.Saturated = true;
        }
        f.Stars.push_back(st);
        const int cx = int(std::lround(st.X)), cy = int(std::lround(st.Y));
        for (int y = std::max(0, cy - stamp); y <= std::min(h - 1, cy + stamp); ++y)
            for (int x = std::max(0, cx - stamp); x <= std::min(w - 1, cx + stamp); ++x) {
                const double u = x - st.X, v = y - st.Y;
                if (u * u + v * v > reach * reach) continue;
                img[std::size_t(y) * std::size_t(w) + std::size_t(x)] += st.Flux * PixelMean(prof, u, v, sub);
            }
    }
    std::normal_distribution<double> gauss(0, 1);
    // Sigma at the sky level alone: read noise 10, sky 1000 and gain 1 give sqrt(100 + 1000),
    // about 33.2.
    f.Noise = std::sqrt(o.ReadNoise * o.ReadNoise + (o.Gain > 0 ? o.Sky / o.Gain : 0));
    f.Pixels.resize(img.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
            const double sky = o.Sky + o.GradientX * (x - w / 2.0) + o.GradientY * (y - h / 2.0);
            double v = sky + img[i];
            // Poisson noise is drawn as a Gaussian of variance v / Gain, with v floored at 0.
            if (o.Gain > 0) v += gauss(rng) * std::sqrt(std::max(0.0, v) / o.Gain);
            v += gauss(rng) * o.ReadNoise;
            f.Pixels[i] = float(std::clamp(v, 0.0, o.ClipLevel));
        }
    for (int i = 0; i < o.HotPixels; ++i) {
        const int x = int(uni(rng) * w), y = int(uni(rng) * h);
        // Hot pixels overwrite the pixel with 0.3 .. 0.8 of ClipLevel.
        f.Pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] = float(o.ClipLevel * (0.3 + 0.5 * uni(rng)));
        f.Sharp.push_back({x, y});
    }
    for (int i = 0; i < o.CosmicRays; ++i) {
        // A short straight track, a pixel wide.
        double x = uni(rng) * w, y = uni(rng) * h;
        const double a = uni(rng) * kPi, len = 3 + uni(rng) * 8, level = o.ClipLevel * (0.2 + 0.6 * uni(rng));
        // Takes 3 .. 10 unit steps along an angle in 0 .. pi, adding the level and clipping at
        // ClipLevel; the track stops at the frame's edge.
        for (int k = 0; k < int(len); ++k, x += std::cos(a), y += std::sin(a)) {
            const int px = int(x), py = int(y);
            if (px < 0 || py < 0 || px >= w || py >= h) break;
            float& p = f.Pixels[std::size_t(py) * std::size_t(w) + std::size_t(px)];
            p = float(std::min(o.ClipLevel, double(p) + level));
            f.Sharp.push_back({px, py});
        }
    }
    return f;
}

}  // namespace nebulka::stars
