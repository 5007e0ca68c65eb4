/*
 * Measures all stars of one frame and reduces them to frame-wide figures. It builds a work image
 * and estimates the background, detects regions, and picks a Gaussian or Moffat model from bright
 * stars. Where the stars turn out wide, it detects again with a matched filter. Every region is
 * then measured in parallel, positions and sizes are scaled back to stored pixels, and medians, an
 * SNR-weighted mean ellipticity and a score are formed. Separately, a pixel scale is read from
 * FITS header cards and turned into arcsecond figures.
 */
#include "core/stars/StarField.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "core/processing/ParallelJob.h"
#include "core/stars/Background.h"
#include "core/stars/Detection.h"
#include "core/stars/Measure.h"
#include "core/stars/WorkImage.h"

namespace nebulka {

namespace {

using namespace stars;

constexpr double kSmallFilterSigma = 1.0;
constexpr int kMinArea = 3;
constexpr std::size_t kSample = 20;

// The frame's profile model from its brightest single stars: each fitted as a
// Gaussian and as a Moffat profile with a free beta. Moffat when it fits
// clearly better with a beta that is not just a Gaussian's; then its median
// beta is kept for every star.
void ChooseModel(const TWorkImage& image, const TBackground& bg, const TDetection& det, TMeasureSetup& setup,
                 RecomputePool* pool) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < det.Regions.size(); ++i)
        if (det.Regions[i].Area >= 5) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return det.Regions[a].Peak > det.Regions[b].Peak; });
    // Twice the sample, as some of the brightest are flagged.
    if (order.size() > 2 * kSample) order.resize(2 * kSample);
    struct Pair {
        bool Ok = false;
        double Beta = 0, ChiG = 0, ChiM = 0, FwhmG = 0, FwhmM = 0;
    };
    std::vector<Pair> pairs(order.size());
    const int parts = pool ? pool->Count() : 1;
    // There is one scratch per part, indexed by part, so parallel workers never share buffers.
    std::vector<TMeasureScratch> scratch(static_cast<std::size_t>(parts));
    RunOnPoolOrHere(pool, [&](int part, int partCount) {
        const PartRange r = SplitRange(order.size(), part, partCount);
        for (std::size_t i = r.Begin; i < r.End; ++i) {
            const TRegion& reg = det.Regions[order[i]];
            TMeasureSetup g = setup;
            g.Moffat = false;
            TPsf fg, fm;
            const TStar sg = MeasureRegion(image, bg, reg, g, scratch[std::size_t(part)], &fg);
            // A star counts only when both fits pass without a reject flag; a negative Chi2 means
            // MeasureRegion stored no fit.
            if ((sg.Flags & (kStarRejectFlags | sfNoFit)) || fg.Chi2 < 0) continue;
            TMeasureSetup m = setup;
            m.Moffat = true;
            m.Beta = 3;
            m.FitBeta = true;
            const TStar sm = MeasureRegion(image, bg, reg, m, scratch[std::size_t(part)], &fm);
            if ((sm.Flags & (kStarRejectFlags | sfNoFit)) || fm.Chi2 < 0) continue;
            // Results go to slot i, so the loop below sees them in brightness order however the
            // work was split.
            pairs[i] = {true, fm.Beta, fg.Chi2, fm.Chi2, sg.Fwhm, sm.Fwhm};
        }
    });
    std::vector<double> betas, gaussFwhm, moffatFwhm;
    double chiG = 0, chiM = 0;
    for (const Pair& p : pairs) {
        // Only the first kSample usable stars in brightness order are summed.
        if (!p.Ok || betas.size() >= kSample) continue;
        betas.push_back(p.Beta);
        chiG += p.ChiG;
        chiM += p.ChiM;
        gaussFwhm.push_back(p.FwhmG);
        moffatFwhm.push_back(p.FwhmM);
    }
    // Without a usable pair the setup stays Gaussian with FrameFwhm 0, so each cut-out is sized
    // from its region alone.
    if (betas.empty()) return;
    const double beta = MedianOfValues(betas);
    // Moffat when its wings explain clearly more than the noise does.
    const double noise2 = std::max(setup.Noise * setup.Noise, 1e-300);
    // Example: 20 stars at noise 5 need the Gaussian residuals to exceed the Moffat ones by 10 x
    // 20 x 25 = 5000. A median beta of 10 or more keeps the Gaussian.
    if ((chiG - chiM) / noise2 > 10.0 * double(betas.size()) && beta < 10) {
        setup.Moffat = true;
        setup.Beta = beta;
        setup.FrameFwhm = MedianOfValues(moffatFwhm);
    } else {
        setup.FrameFwhm = MedianOfValues(gaussFwhm);
    }
}

}  // namespace

TFrameStars MeasureStars(TDataKind dataKind, std::uint32_t width, std::uint32_t height, const void* samples,
                         const TStarOptions& options, RecomputePool* pool) {
    TFrameStars out;
    try {
        const TWorkImage image = MakeWorkImage(dataKind, width, height, samples, options.MosaicPattern);
        if (!image.Valid) return out;
        const TBackground bg = EstimateBackground(image, pool);
        if (!bg.Valid) return out;
        out.Valid = true;
        out.Background = bg.Median;
        out.Noise = bg.Noise;
        const double k = options.Threshold > 0 ? options.Threshold : 5.0;
        TDetection det = Detect(image, bg, k, kSmallFilterSigma, kMinArea, pool);
        if (det.Crowded) {
            out.Crowded = true;
            return out;
        }
        TMeasureSetup setup;
        setup.Noise = bg.Noise;
        // A KindMax of zero leaves the pixel-level saturation test off.
        setup.SaturationLevel = image.KindMax > 0 ? 0.98 * image.KindMax : 0;
        setup.MaxValue = det.MaxValue;
        ChooseModel(image, bg, det, setup, pool);
        // Wide stars are found better with a filter of their own size.
        if (setup.FrameFwhm > 4.5) {
            // A frame FWHM of 6 gives a filter sigma of 6 / 2.3548, about 2.55, capped at 4. Only
            // the regions are taken over, so MaxValue stays from the first detection.
            TDetection wide = Detect(image, bg, k, std::min(4.0, setup.FrameFwhm / 2.3548), kMinArea, pool);
            if (wide.Crowded) {
                out.Crowded = true;
                return out;
            }
            det.Regions.swap(wide.Regions);
        }
        const std::size_t n = det.Regions.size();
        std::vector<TStar> found(n);
        const int parts = pool ? pool->Count() : 1;
        std::vector<TMeasureScratch> scratch(static_cast<std::size_t>(parts));
        // MeasureRegion clamps its half-width to 40, so 81 x 81 holds the largest cut-out and the
        // buffers need not grow while measuring.
        for (auto& s : scratch) {
            s.Cut.reserve(81 * 81);
            s.Pixels.reserve(81 * 81);
            s.Smooth.reserve(81 * 81);
            s.Radial.reserve(81 * 81);
        }
        RunOnPoolOrHere(pool, [&](int part, int partCount) {
            const PartRange r = SplitRange(n, part, partCount);
            for (std::size_t i = r.Begin; i < r.End; ++i)
                found[i] = MeasureRegion(image, bg, det.Regions[i], setup, scratch[std::size_t(part)]);
        });
        // Stored pixels: a superpixel's centre lies between its four sites.
        const double s = image.Scale, shift = 0.5 * (image.Scale - 1);
        std::vector<double> hfr, fwhm;
        double e1 = 0, e2 = 0, eWeight = 0;
        for (TStar& st : found) {
            // With Scale 2 the shift is 0.5, so x = 10 becomes 20.5, midway between stored columns
            // 20 and 21; Scale 1 leaves everything as it is.
            st.X = st.X * s + shift;
            st.Y = st.Y * s + shift;
            st.Hfr *= s;
            st.Fwhm *= s;
            st.FwhmMajor *= s;
            st.FwhmMinor *= s;
            // A source without flux above the background is no star.
            if ((st.Flags & kStarRejectFlags) || !(st.Flux > 0) || !(st.Hfr > 0)) {
                // Stars already rejected keep their own flags; the rest get sfNoFlux. Either way
                // they stay in the list but take no part in the medians or the shape sums.
                st.Flags |= (st.Flags & kStarRejectFlags) ? 0u : sfNoFlux;
                continue;
            }
            hfr.push_back(st.Hfr);
            fwhm.push_back(st.Fwhm);
            // Ellipticity components of the star's second moments.
            const double mj = st.FwhmMajor * st.FwhmMajor, mn = st.FwhmMinor * st.FwhmMinor;
            // el comes from squared FWHMs, and the angle is doubled so that directions 180 degrees
            // apart add up alike.
            const double el = mj + mn > 0 ? (mj - mn) / (mj + mn) : 0, a2 = 2 * st.Angle * 3.14159265358979323846 / 180;
            // Capping the SNR at 1e4 keeps any one star's weight at or below 1e8.
            const double snr = std::min(st.Snr, 1e4), weight = snr * snr;
            e1 += weight * el * std::cos(a2);
            e2 += weight * el * std::sin(a2);
            eWeight += weight;
        }
        out.Detected = std::int64_t(n);
        out.Count = std::int64_t(hfr.size());
        out.Hfr = MedianOfValues(hfr);
        out.Fwhm = MedianOfValues(fwhm);
        // The eccentricity of the mean shape, the stars weighted by SNR^2
        // (their shape's inverse variance): noise makes every single round
        // star look a little elongated, the mean of the components does not.
        const double el = eWeight > 0 ? std::min(0.999999, std::hypot(e1, e2) / eWeight) : 0.0;
        // With el = (a^2 - b^2) / (a^2 + b^2), this equals sqrt(1 - b^2 / a^2): axes 4 and 3 give
        // el 0.28 and eccentricity 0.66, as FillShape does. The cap above keeps the result below
        // 1.
        out.Eccentricity = std::sqrt(2 * el / (1 + el));
        out.Moffat = setup.Moffat;
        out.MoffatBeta = setup.Moffat ? setup.Beta : 0;
        // Example: 200 stars with eccentricity 0.2 and FWHM 4 score 200 x 0.8 / 16 = 10.
        out.Score = out.Fwhm > 0 ? double(out.Count) * (1 - out.Eccentricity) / (out.Fwhm * out.Fwhm) : 0;
        if (options.KeepStars) {
            // Stars are ordered by Y, then X; the stable sort keeps region order for equal
            // positions.
            std::stable_sort(found.begin(), found.end(),
                             [](const TStar& a, const TStar& b) { return a.Y != b.Y ? a.Y < b.Y : a.X < b.X; });
            out.Stars.swap(found);
        }
    } catch (const std::bad_alloc&) {
        // On an allocation failure everything gathered so far is dropped and only NoMemory is set.
        TFrameStars none;
        none.NoMemory = true;
        return none;
    }
    return out;
}

namespace {
// Only the first card with the key is read, and a value that fails to parse returns false without
// looking further. The text before any '/' is kept, quotes are removed and D exponents become E,
// so '1.5D-4' / deg reads as 1.5e-4.
bool CardValue(const std::vector<TFitHeaderLine>& header, const char* key, double& v) {
    for (const TFitHeaderLine& line : header) {
        if (line.Key != key) continue;
        std::string s = line.Value;
        const std::size_t slash = s.find('/');
        if (slash != std::string::npos) s.resize(slash);
        s.erase(std::remove(s.begin(), s.end(), '\''), s.end());
        for (char& c : s)
            if (c == 'D' || c == 'd') c = 'E';
        char* end = nullptr;
        const double d = std::strtod(s.c_str(), &end);
        if (end == s.c_str() || !std::isfinite(d)) return false;
        v = d;
        return true;
    }
    return false;
}
}  // namespace

double PixelScaleFromHeader(const std::vector<TFitHeaderLine>& header) {
    double c11 = 0, c12 = 0, c21 = 0, c22 = 0;
    const bool cd11 = CardValue(header, "CD1_1", c11), cd22 = CardValue(header, "CD2_2", c22);
    const bool cd12 = CardValue(header, "CD1_2", c12), cd21 = CardValue(header, "CD2_1", c21);
    // A missing CD element counts as zero, so each matrix row needs at least one card. The square
    // root of the determinant, in degrees per pixel, times 3600 gives arcseconds per pixel.
    if ((cd11 || cd12) && (cd22 || cd21)) {
        const double det = std::fabs(c11 * c22 - c12 * c21);
        if (det > 0) return std::sqrt(det) * 3600;
    }
    double d1 = 0, d2 = 0;
    // Without a usable CD matrix, the geometric mean of the two CDELT steps is used the same way.
    if (CardValue(header, "CDELT1", d1) && CardValue(header, "CDELT2", d2) && d1 != 0 && d2 != 0)
        return std::sqrt(std::fabs(d1 * d2)) * 3600;
    double pix = 0, focal = 0;
    // 206.264806 is the arcseconds in a radian divided by 1000, for XPIXSZ in micrometres and
    // FOCALLEN in millimetres: 3.76 at 500 gives about 1.551.
    if (CardValue(header, "XPIXSZ", pix) && CardValue(header, "FOCALLEN", focal) && pix > 0 && focal > 0)
        return 206.264806 * pix / focal;
    // Zero means that no card pair gave a scale.
    return 0;
}

void ApplyPixelScale(TFrameStars& frame, double scale) {
    // A non-positive or non-finite scale becomes 0, which zeroes both arcsecond figures.
    frame.PixelScale = scale > 0 && std::isfinite(scale) ? scale : 0;
    frame.HfrArcsec = frame.Hfr * frame.PixelScale;
    frame.FwhmArcsec = frame.Fwhm * frame.PixelScale;
}

}  // namespace nebulka
