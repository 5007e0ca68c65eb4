/*
 * Measures one detected region on a square cut-out around its peak. Raw pixels are copied into the
 * worker's scratch and checked for saturation, then reduced by a background plane. The cut-out is
 * then screened for a too-sharp peak, isolated spikes and a second peak. Weighted moments of the
 * core seed a Gaussian or Moffat fit on the pixels near the peak. If the fit fails or ends on an
 * implausible shape, the centroid, widths, flux and half-flux radius come from the pixels' moments
 * instead. Every buffer is taken from TMeasureScratch and rewritten, so concurrent callers each
 * need their own scratch.
 */
#include "core/stars/Measure.h"

#include <algorithm>
#include <cmath>

namespace nebulka::stars {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSigmaToFwhm = 2.3548200450309493;

// A view of the background-subtracted cut-out in frame coordinates: (X0, Y0) is its top-left
// pixel, and V holds its values row by row, W per row.
struct TWindow {
    int X0, Y0, W, H;
    const float* V;  // values above the background, NaN for blank
    float At(int x, int y) const {
        // Reads outside the cut-out yield NaN, so callers can probe neighbours near the border and
        // drop them with the same finite checks they use for masked pixels.
        if (x < X0 || y < Y0 || x >= X0 + W || y >= Y0 + H) return NAN;
        return V[std::size_t(y - Y0) * std::size_t(W) + std::size_t(x - X0)];
    }
};

// Covariance of the positive values within radius `r` of (cx, cy) weighted by
// value; false when there is nothing to weigh.
bool Moments(const TWindow& win, double cx, double cy, double r, double floor, double& mx, double& my, double& cxx,
             double& cyy, double& cxy) {
    double s = 0, sx = 0, sy = 0;
    for (int y = win.Y0; y < win.Y0 + win.H; ++y)
        for (int x = win.X0; x < win.X0 + win.W; ++x) {
            const double v = win.At(x, y);
            // Only pixels above `floor` inside the circle of radius r around (cx, cy) count; NaN
            // fails the `v > floor` test and is skipped.
            if (!(v > floor) || (x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r) continue;
            s += v;
            sx += v * x;
            sy += v * y;
        }
    // With no positive weight the outputs keep whatever the caller put in them.
    if (!(s > 0)) return false;
    mx = sx / s;
    my = sy / s;
    // The second pass needs the mean from the first; the selection circle stays centred on (cx,
    // cy), not on the mean.
    double sxx = 0, syy = 0, sxy = 0;
    for (int y = win.Y0; y < win.Y0 + win.H; ++y)
        for (int x = win.X0; x < win.X0 + win.W; ++x) {
            const double v = win.At(x, y);
            if (!(v > floor) || (x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r) continue;
            sxx += v * (x - mx) * (x - mx);
            syy += v * (y - my) * (y - my);
            sxy += v * (x - mx) * (y - my);
        }
    cxx = sxx / s;
    cyy = syy / s;
    cxy = sxy / s;
    return true;
}

// Fwhm is the geometric mean of the axes: major 4 and minor 3 give 3.46, an axis ratio of 0.75 and
// an eccentricity of sqrt(1 - 0.5625) = 0.66. A zero major axis counts as round.
void FillShape(TStar& s, double major, double minor, double angle) {
    s.FwhmMajor = major;
    s.FwhmMinor = minor;
    s.Fwhm = std::sqrt(major * minor);
    s.AxisRatio = major > 0 ? minor / major : 1;
    s.Eccentricity = std::sqrt(std::max(0.0, 1 - s.AxisRatio * s.AxisRatio));
    s.Angle = angle;
}

// Is there a second peak in the region, joined to the first by a dip?
bool IsBlend(const TWindow& win, const TRegion& reg, int px, int py, double noise, std::vector<float>& sm) {
    const int w = win.W, h = win.H;
    // sm holds a 3 x 3 box mean of the cut-out, with NaN counted as zero. Its one-pixel border
    // stays zero, so the searches below keep to the interior.
    sm.assign(std::size_t(w) * std::size_t(h), 0.0f);
    for (int y = 1; y + 1 < h; ++y)
        for (int x = 1; x + 1 < w; ++x) {
            float s = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const float v = win.V[std::size_t(y + dy) * std::size_t(w) + std::size_t(x + dx)];
                    s += std::isfinite(v) ? v : 0.0f;
                }
            sm[std::size_t(y) * std::size_t(w) + std::size_t(x)] = s / 9;
        }
    const auto S = [&](int x, int y) { return sm[std::size_t(y - win.Y0) * std::size_t(w) + std::size_t(x - win.X0)]; };
    // The main peak is clamped into the interior so S is never read on the zero border around it.
    const int cx = std::clamp(px, win.X0 + 1, win.X0 + w - 2), cy = std::clamp(py, win.Y0 + 1, win.Y0 + h - 2);
    if (w < 3 || h < 3) return false;
    const double s1 = S(cx, cy);
    const double sigma = noise / 3;  // noise of a 3 x 3 mean
    const int x0 = std::max(reg.X0, win.X0 + 1), x1 = std::min(reg.X1, win.X0 + w - 2);
    const int y0 = std::max(reg.Y0, win.Y0 + 1), y1 = std::min(reg.Y1, win.Y0 + h - 2);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Candidates closer than 3 pixels to the main peak (distance squared under 9) belong
            // to it.
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < 9) continue;
            const float s2 = S(x, y);
            // A second peak must reach a tenth of the first and six sigmas of the smoothed noise.
            if (!(s2 > 0.1 * s1) || !(s2 > 6 * sigma)) continue;
            // It must also be a local maximum among those of its eight neighbours that lie in the
            // interior.
            bool top = true;
            for (int dy = -1; dy <= 1 && top; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && x + dx >= win.X0 + 1 && x + dx <= win.X0 + w - 2 && y + dy >= win.Y0 + 1 &&
                        y + dy <= win.Y0 + h - 2 && S(x + dx, y + dy) > s2) {
                        top = false;
                        break;
                    }
            if (!top) continue;
            // The lowest point on the way between the two peaks.
            const int steps = int(std::ceil(std::hypot(x - cx, y - cy)));
            double low = s2;
            // Samples the straight line between the peaks, both ends excluded, each point rounded
            // to a pixel.
            for (int i = 1; i < steps; ++i) {
                const int qx = int(std::lround(cx + double(x - cx) * i / steps));
                const int qy = int(std::lround(cy + double(y - cy) * i / steps));
                low = std::min(low, double(S(qx, qy)));
            }
            // Example: noise 9 gives sigma 3. A second peak of 60 whose lowest point on the way is
            // 40 passes, since 40 < 45, 40 > 6 and 60 - 40 > 9. The first such peak ends the
            // search.
            if (low < 0.75 * s2 && low > 2 * sigma && s2 - low > 3 * sigma) return true;
        }
    return false;
}

}  // namespace

TStar MeasureRegion(const TWorkImage& image, const TBackground& bg, const TRegion& reg, const TMeasureSetup& setup,
                    TMeasureScratch& scratch, TPsf* fitOut) {
    TStar star;
    // A Chi2 of -1 tells the caller that no fit was stored; only a fit that passes the checks
    // below overwrites it.
    if (fitOut) fitOut->Chi2 = -1;
    const int px = reg.PeakX, py = reg.PeakY;
    const int extent = std::max(reg.X1 - reg.X0, reg.Y1 - reg.Y0) + 1;
    // A region 5 pixels across gives ceil(3) + 3 = 6. With a frame FWHM of 4 the second rule gives
    // ceil(6.4) + 2 = 9. The result is kept within 4 .. 40, so the cut-out is at most 81 pixels
    // wide.
    int r = int(std::ceil(0.6 * extent)) + 3;
    if (setup.FrameFwhm > 0) r = std::max(r, int(std::ceil(1.6 * setup.FrameFwhm)) + 2);
    r = std::clamp(r, 4, 40);
    const int wx0 = std::max(0, px - r), wy0 = std::max(0, py - r);
    const int wx1 = std::min(image.Width - 1, px + r), wy1 = std::min(image.Height - 1, py + r);
    // Edge is flagged when the frame crops the square window or when the region itself touches the
    // frame's border.
    if (wx0 != px - r || wy0 != py - r || wx1 != px + r || wy1 != py + r || reg.X0 == 0 || reg.Y0 == 0 ||
        reg.X1 == image.Width - 1 || reg.Y1 == image.Height - 1)
        star.Flags |= sfEdge;
    TWindow win{wx0, wy0, wx1 - wx0 + 1, wy1 - wy0 + 1, nullptr};
    // Resizing reuses the scratch buffer's capacity, so once it has held the largest cut-out no
    // further allocation is needed.
    scratch.Cut.resize(std::size_t(win.W) * std::size_t(win.H));
    const double back = bg.At(px, py);
    for (int y = wy0; y <= wy1; ++y) {
        float* row = scratch.Cut.data() + std::size_t(y - wy0) * std::size_t(win.W);
        image.Row(y, wx0, wx1 + 1, row);
    }
    // Saturation: a pixel at the kind's top in the cut-out (a clipped star,
    // or the halo of one nearby), or a flat top at the frame's maximum.
    {
        // Both saturation tests run on raw values, before the background is subtracted below,
        // because their levels are in the frame's own units.
        if (setup.SaturationLevel > 0)
            for (const float v : scratch.Cut)
                if (v >= setup.SaturationLevel) {
                    star.Flags |= sfSaturated;
                    break;
                }
        int atMax = 0;
        // nearMax lies a thousandth of the span from background to maximum below the maximum:
        // 65535 over a background of 1000 gives 65470.465. Two such pixels inside the region are
        // needed, and only when the maximum stands ten noise sigmas above the background.
        const double nearMax = setup.MaxValue - 1e-3 * std::max(0.0, setup.MaxValue - back);
        const bool flatTopPossible = setup.MaxValue > back + 10 * setup.Noise;
        for (int y = std::max(reg.Y0, wy0); y <= std::min(reg.Y1, wy1); ++y)
            for (int x = std::max(reg.X0, wx0); x <= std::min(reg.X1, wx1); ++x) {
                const float v = scratch.Cut[std::size_t(y - wy0) * std::size_t(win.W) + std::size_t(x - wx0)];
                if (!std::isfinite(v)) continue;
                if (flatTopPossible && v >= nearMax) ++atMax;
            }
        if (atMax >= 2) star.Flags |= sfSaturated;
    }
    // The background as the plane through the map at the star, so that a
    // gradient across the cut-out does not tilt the star.
    const double gx = bg.At(px + 8, py) - bg.At(px - 8, py), gy = bg.At(px, py + 8) - bg.At(px, py - 8);
    // gx and gy are differences across 16 pixels, hence the division by 16. With the map at 1002
    // and 1010 eight pixels to the left and right, a pixel four to the right loses back + 2.
    for (int y = wy0; y <= wy1; ++y) {
        float* row = scratch.Cut.data() + std::size_t(y - wy0) * std::size_t(win.W);
        for (int x = wx0; x <= wx1; ++x)
            row[x - wx0] = float(row[x - wx0] - (back + (gx * (x - px) + gy * (y - py)) / 16));
    }
    // From here the window reads the background-subtracted values.
    win.V = scratch.Cut.data();

    // The brightest pixel at the smoothed peak.
    int rx = px, ry = py;
    // The brightest finite value in the 3 x 3 around the detection peak; pixels outside the
    // cut-out read as NaN and are skipped.
    double peak = -HUGE_VAL;
    for (int y = py - 1; y <= py + 1; ++y)
        for (int x = px - 1; x <= px + 1; ++x) {
            const float v = win.At(x, y);
            if (std::isfinite(v) && v > peak) {
                peak = v;
                rx = x;
                ry = y;
            }
        }
    // If none of the nine is finite, the detection's own peak value stands in.
    if (!std::isfinite(peak)) peak = reg.Peak;
    star.Peak = peak;
    // Sharper than a star: the peak far above both pixels beside it in some
    // direction (a hot pixel, a cosmic ray's track).
    {
        // pair gives HUGE_VAL when either neighbour is missing, so a side at the border or masked
        // never makes the peak look sharp; a direction counts only if its lower pair is finite.
        const auto pair = [&](int dx, int dy) {
            const float a = win.At(rx + dx, ry + dy), b = win.At(rx - dx, ry - dy);
            if (!std::isfinite(a) || !std::isfinite(b)) return HUGE_VAL;
            return 0.5 * (double(a) + double(b));
        };
        const double axis = std::min(pair(1, 0), pair(0, 1));
        const double diag = std::min(pair(1, 1), pair(1, -1));
        const double slack = 3 * setup.Noise;
        // Example: with noise 10 and an axis pair averaging 100, the peak is flagged only above
        // 430; the diagonal neighbours lie further out and must fall sixteen times below it.
        if ((std::isfinite(axis) && peak > 4 * std::max(axis, 0.0) + slack) ||
            (std::isfinite(diag) && peak > 16 * std::max(diag, 0.0) + slack))
            star.Flags |= sfSharp;
    }
    // Hot pixels and cosmic-ray tracks elsewhere in the cut-out take no part.
    if (!(star.Flags & sfSharp)) {
        const double level = 5 * setup.Noise;
        const int w = win.W;
        auto& mask = scratch.Smooth;
        // The mask is kept in Smooth and applied to Cut before IsBlend overwrites that buffer. A
        // pixel is masked when it lies above five sigmas and exceeds four times the lower of its
        // horizontal and vertical neighbour means plus that level.
        mask.assign(scratch.Cut.size(), 0.0f);
        for (int y = 1; y + 1 < win.H; ++y)
            for (int x = 1; x + 1 < w; ++x) {
                const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
                const float* c = scratch.Cut.data();
                const double v = c[i];
                if (!(v > level)) continue;
                const double h = 0.5 * (double(c[i - 1]) + double(c[i + 1]));
                const double u = 0.5 * (double(c[i - std::size_t(w)]) + double(c[i + std::size_t(w)]));
                const double m = std::min(h, u);
                if (std::isfinite(m) && v > 4 * std::max(m, 0.0) + level) mask[i] = 1;
            }
        // Masked pixels become NaN, so the moments and the fit list skip them, and IsBlend's box
        // mean counts them as zero.
        for (std::size_t i = 0; i < mask.size(); ++i)
            if (mask[i] != 0) scratch.Cut[i] = NAN;
    }
    if (!(star.Flags & sfSaturated) && IsBlend(win, reg, px, py, setup.Noise, scratch.Smooth)) star.Flags |= sfBlend;

    // Starting shape from the moments of the core.
    double mx = px, my = py, cxx = 1, cyy = 1, cxy = 0;
    // The core is every pixel above a fifth of the peak or two noise sigmas, whichever is higher;
    // if the moments fail, the defaults above stand, a unit circle centred on the peak.
    const bool haveMoments = Moments(win, px, py, r, std::max(0.2 * peak, 2 * setup.Noise), mx, my, cxx, cyy, cxy);
    // The fit needs the core and the start of the wings; far pixels only add noise and time.
    const double fitR = setup.FrameFwhm > 0 ? std::clamp(1.2 * setup.FrameFwhm + 1.5, 3.5, double(r)) : double(r);
    const double fitR2 = fitR * fitR;
    scratch.Pixels.clear();
    for (int y = wy0; y <= wy1; ++y)
        for (int x = wx0; x <= wx1; ++x) {
            const float v = win.At(x, y);
            // Pixels are stored relative to (px, py), so the fitted X0 and Y0 are offsets from the
            // detection peak.
            if (std::isfinite(v) && (x - px) * (x - px) + (y - py) * (y - py) <= fitR2)
                scratch.Pixels.push_back({float(x - px), float(y - py), v});
        }
    TPsf psf;
    psf.Moffat = setup.Moffat;
    // A beta of 1.2 or less is replaced by 3, because FitPsf's plausibility test rejects any beta
    // below 1.2.
    psf.Beta = setup.Moffat ? (setup.Beta > 1.2 ? setup.Beta : 3.0) : 0;
    psf.A = peak > 0 ? peak : 1;
    psf.X0 = haveMoments ? mx - px : 0;
    psf.Y0 = haveMoments ? my - py : 0;
    {
        // Moments of the core only are narrower than the star: widen them.
        double sxx = std::max(cxx * 2, 0.3), syy = std::max(cyy * 2, 0.3), sxy = cxy * 2;
        // The widened covariance is inverted to give a, b and c; a near-singular one loses its
        // cross term so that the inverse stays finite.
        double det = sxx * syy - sxy * sxy;
        if (!(det > 0.01)) {
            sxy = 0;
            det = sxx * syy;
        }
        // For small Q, (1 + Q)^-beta is close to exp(-beta Q), so scaling the Gaussian
        // coefficients by 1 / (2 beta) starts a Moffat with about the same core width.
        const double scale = psf.Moffat ? 1 / (2 * psf.Beta) : 1.0;
        psf.a = syy / det * scale;
        psf.b = -sxy / det * scale;
        psf.c = sxx / det * scale;
    }
    bool fitted = FitPsf(scratch.Pixels, psf, setup.Moffat && setup.FitBeta);
    TPsfShape shape;
    if (fitted) {
        shape = ShapeOf(psf);
        // The fit is refused if its centre moved more than max(3, r/2) from the peak, if the minor
        // FWHM is under 0.3 pixel, or if the major FWHM or the HFR reaches 2r.
        fitted = std::hypot(psf.X0, psf.Y0) <= std::max(3.0, 0.5 * r) && shape.FwhmMinor >= 0.3 &&
                 shape.FwhmMajor <= 2.0 * r && shape.Hfr > 0 && shape.Hfr < 2.0 * r;
    }
    if (fitted) {
        star.X = px + psf.X0;
        star.Y = py + psf.Y0;
        star.Flux = shape.Flux;
        FillShape(star, shape.FwhmMajor, shape.FwhmMinor, shape.Angle);
        star.Hfr = shape.Hfr;
        if (fitOut) *fitOut = psf;
        // A fitted minor FWHM under 0.8 pixel is flagged sharp, the same as the neighbour test
        // above.
        if (shape.FwhmMinor < 0.8) star.Flags |= sfSharp;
    } else {
        star.Flags |= sfNoFit;
        // Second moments of everything above the background near the star.
        double ex = px, ey = py, vxx = 0, vyy = 0, vxy = 0;
        // The fallback weighs every positive pixel within r of the core's centroid. If there are
        // none, the detection peak stands and all widths come out zero.
        if (!Moments(win, mx, my, r, 0.0, ex, ey, vxx, vyy, vxy)) {
            ex = px;
            ey = py;
        }
        star.X = ex;
        star.Y = ey;
        const double tr = vxx + vyy, disc = std::sqrt(std::max(0.0, 0.25 * (vxx - vyy) * (vxx - vyy) + vxy * vxy));
        // l1 >= l2 are the eigenvalues of the covariance; each sigma becomes a FWHM by the factor
        // 2.3548.
        const double l1 = std::max(0.0, 0.5 * tr + disc), l2 = std::max(0.0, 0.5 * tr - disc);
        // This is the major axis angle in degrees, folded into 0 .. 180 as ShapeOf does.
        double ang = 0.5 * std::atan2(2 * vxy, vxx - vyy) * 180 / kPi;
        if (ang < 0) ang += 180;
        FillShape(star, kSigmaToFwhm * std::sqrt(l1), kSigmaToFwhm * std::sqrt(l2), ang);
        // Flux and the half-flux radius from the pixels themselves.
        auto& radial = scratch.Radial;
        radial.clear();
        double total = 0;
        // Flux is the plain sum over the fit pixels within fitR, negative ones included.
        for (const TCutPixel& p : scratch.Pixels) {
            const double dx = double(p.X) + px - ex, dy = double(p.Y) + py - ey;
            radial.push_back({float(std::sqrt(dx * dx + dy * dy)), p.V});
            total += p.V;
        }
        star.Flux = total;
        if (total > 0) {
            // Pairs compare by radius first, so this orders the pixels outwards from the centroid.
            std::sort(radial.begin(), radial.end());
            double acc = 0, prevR = 0;
            for (const auto& [rr, v] : radial) {
                if (acc + v >= 0.5 * total && v > 0) {
                    // Example: a total of 100 with 40 gathered up to radius 2, then a pixel of 20
                    // at radius 3, gives 2 + 1 x 10 / 20 = 2.5. A non-positive pixel never ends
                    // the walk.
                    star.Hfr = prevR + (rr - prevR) * (0.5 * total - acc) / v;
                    break;
                }
                acc += v;
                prevR = rr;
            }
        }
    }
    // Example: noise 10, FWHM 3 and flux 5000 give 5000 / (10 x sqrt(9 pi)), about 94. The area
    // term never falls below pi.
    if (setup.Noise > 0 && star.Fwhm > 0)
        star.Snr = star.Flux / (setup.Noise * std::sqrt(kPi * std::max(1.0, star.Fwhm * star.Fwhm)));
    return star;
}

}  // namespace nebulka::stars
