#include "core/stars/PsfFit.h"

#include <algorithm>
#include <cmath>

namespace nebulka::stars {

namespace {

constexpr int kMaxParams = 8;
constexpr double kGaussLikeBeta = 12;
constexpr double kPi = 3.14159265358979323846;

// Parameters in order: A, x0, y0, a, b, c, B, beta.
void ToVector(const TPsf& p, double* v) {
    v[0] = p.A;
    v[1] = p.X0;
    v[2] = p.Y0;
    v[3] = p.a;
    v[4] = p.b;
    v[5] = p.c;
    v[6] = p.B;
    v[7] = p.Beta;
}
void FromVector(const double* v, TPsf& p) {
    p.A = v[0];
    p.X0 = v[1];
    p.Y0 = v[2];
    p.a = v[3];
    p.b = v[4];
    p.c = v[5];
    p.B = v[6];
    p.Beta = v[7];
}

bool Plausible(const double* v, bool moffat) {
    return v[0] > 0 && v[3] > 0 && v[5] > 0 && v[3] * v[5] - v[4] * v[4] > 0 && (!moffat || (v[7] >= 1.2 && v[7] <= 20)) &&
           std::isfinite(v[0] + v[1] + v[2] + v[3] + v[4] + v[5] + v[6]);
}

// Solves the symmetric positive definite system m x = b (n x n) by Cholesky.
bool Solve(double m[kMaxParams][kMaxParams], const double* b, double* x, int n) {
    double l[kMaxParams][kMaxParams] = {};
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j <= i; ++j) {
            double s = m[i][j];
            for (int k = 0; k < j; ++k) s -= l[i][k] * l[j][k];
            if (i == j) {
                if (!(s > 0)) return false;
                l[i][i] = std::sqrt(s);
            } else {
                l[i][j] = s / l[j][j];
            }
        }
    }
    double y[kMaxParams];
    for (int i = 0; i < n; ++i) {
        double s = b[i];
        for (int k = 0; k < i; ++k) s -= l[i][k] * y[k];
        y[i] = s / l[i][i];
    }
    for (int i = n - 1; i >= 0; --i) {
        double s = y[i];
        for (int k = i + 1; k < n; ++k) s -= l[k][i] * x[k];
        x[i] = s / l[i][i];
    }
    return true;
}

// Sum of squared residuals at v, with J^T J (lower half) and J^T r. The
// pixels are taken four at a time in the lanes of a vector (the lanes past
// the last pixel count nothing), and the lanes are added up in one fixed
// order at the end, so the sums are the same on every processor. The
// parameter count and the profile are compile-time, so that they unroll.
template <int NP, bool Moffat>
double AccumulateFixed(const std::vector<TCutPixel>& pixels, const double* v, double jtj[kMaxParams][kMaxParams],
                       double* jtr) {
    using D4 = double __attribute__((vector_size(32)));
    constexpr int kPairs = NP * (NP + 1) / 2;
    D4 sr[NP] = {}, sjj[kPairs] = {}, chi4 = {};
    const std::size_t n = pixels.size();
    const TCutPixel* px = pixels.data();
    for (std::size_t k = 0; k < n; k += 4) {
        D4 u = {}, w = {}, val = {}, live = {};
        for (std::size_t l = 0; l < 4 && k + l < n; ++l) {
            u[l] = double(px[k + l].X) - v[1];
            w[l] = double(px[k + l].Y) - v[2];
            val[l] = px[k + l].V;
            live[l] = 1;
        }
        const D4 q = v[3] * u * u + 2 * v[4] * u * w + v[5] * w * w;
        D4 g, lt = {};
        for (int l = 0; l < 4; ++l) {
            if (Moffat) {
                lt[l] = std::log(1 + q[l]);
                g[l] = std::exp(-v[7] * lt[l]);
            } else {
                g[l] = std::exp(-0.5 * q[l]);
            }
        }
        const D4 m = v[0] * g;
        const D4 dq = Moffat ? -v[7] * m / (1 + q) : -0.5 * m;
        const D4 r = (val - (m + v[6])) * live;
        D4 jac[NP];
        jac[0] = g * live;
        jac[1] = -dq * 2 * (v[3] * u + v[4] * w);
        jac[2] = -dq * 2 * (v[4] * u + v[5] * w);
        jac[3] = dq * u * u;
        jac[4] = dq * 2 * u * w;
        jac[5] = dq * w * w;
        jac[6] = live;
        if constexpr (NP > 7) jac[7] = -m * lt * live;
        chi4 += r * r;
        int pair = 0;
        for (int i = 0; i < NP; ++i) {
            sr[i] += jac[i] * r;
            for (int j = 0; j <= i; ++j) sjj[pair++] += jac[i] * jac[j];
        }
    }
    const auto total = [](const D4& s) { return (s[0] + s[1]) + (s[2] + s[3]); };
    int pair = 0;
    for (int i = 0; i < NP; ++i) {
        jtr[i] = total(sr[i]);
        for (int j = 0; j <= i; ++j) jtj[i][j] = jtj[j][i] = total(sjj[pair++]);
    }
    return total(chi4);
}

double Accumulate(const std::vector<TCutPixel>& pixels, const double* v, bool moffat, int np,
                  double jtj[kMaxParams][kMaxParams], double* jtr) {
    if (!moffat) return AccumulateFixed<7, false>(pixels, v, jtj, jtr);
    return np > 7 ? AccumulateFixed<8, true>(pixels, v, jtj, jtr) : AccumulateFixed<7, true>(pixels, v, jtj, jtr);
}

}  // namespace

bool FitPsf(const std::vector<TCutPixel>& pixels, TPsf& psf, bool fitBeta) {
    const bool moffat = psf.Moffat;
    const int np = moffat && fitBeta ? 8 : 7;
    if (int(pixels.size()) < np + 2) return false;
    double v[kMaxParams];
    ToVector(psf, v);
    if (!Plausible(v, moffat)) return false;
    double jtj[kMaxParams][kMaxParams], jtr[kMaxParams];
    double chi = Accumulate(pixels, v, moffat, np, jtj, jtr);
    double lambda = 1e-3;
    // A trial point's sums are those of the next step when it is taken.
    for (int iter = 0, tries = 0; iter < 40 && tries < 12;) {
        double m[kMaxParams][kMaxParams];
        for (int i = 0; i < np; ++i)
            for (int j = 0; j < np; ++j) m[i][j] = jtj[i][j] + (i == j ? lambda * jtj[i][i] + 1e-30 : 0);
        double step[kMaxParams];
        if (!Solve(m, jtr, step, np)) {
            lambda *= 10;
            ++tries;
            continue;
        }
        double t[kMaxParams];
        for (int i = 0; i < kMaxParams; ++i) t[i] = v[i] + (i < np ? step[i] : 0);
        double tjtj[kMaxParams][kMaxParams], tjtr[kMaxParams];
        const double c2 = Plausible(t, moffat) ? Accumulate(pixels, t, moffat, np, tjtj, tjtr) : HUGE_VAL;
        if (c2 < chi) {
            const double gain = chi - c2;
            std::copy(t, t + kMaxParams, v);
            std::copy(&tjtj[0][0], &tjtj[0][0] + kMaxParams * kMaxParams, &jtj[0][0]);
            std::copy(tjtr, tjtr + kMaxParams, jtr);
            chi = c2;
            lambda = std::max(lambda * 0.1, 1e-9);
            ++iter;
            tries = 0;
            if (gain <= 1e-5 * chi) break;  // converged
            // A free beta that climbs past kGaussLikeBeta describes a
            // Gaussian to within the noise; it would only creep on towards
            // its limit, one small step at a time.
            if (np > 7 && v[7] > kGaussLikeBeta) break;
        } else {
            lambda *= 10;
            ++tries;
        }
    }
    FromVector(v, psf);
    psf.Chi2 = chi;
    return Plausible(v, moffat);
}

TPsfShape ShapeOf(const TPsf& p) {
    TPsfShape s;
    // Eigenvalues of [[a, b], [b, c]]: the smaller one belongs to the major axis.
    const double tr = p.a + p.c, det = p.a * p.c - p.b * p.b;
    const double disc = std::sqrt(std::max(0.0, 0.25 * (p.a - p.c) * (p.a - p.c) + p.b * p.b));
    const double lMin = 0.5 * tr - disc, lMax = 0.5 * tr + disc;
    if (!(lMin > 0) || !(det > 0)) return s;
    // Half maximum along an axis of eigenvalue l: Q = l t^2.
    const double halfQ = p.Moffat ? std::pow(2.0, 1.0 / p.Beta) - 1 : 2 * std::log(2.0);
    s.FwhmMajor = 2 * std::sqrt(halfQ / lMin);
    s.FwhmMinor = 2 * std::sqrt(halfQ / lMax);
    // The major axis is the eigenvector of the smaller eigenvalue.
    double ang = 0.5 * std::atan2(-2 * p.b, p.c - p.a) * 180 / kPi;
    if (ang < 0) ang += 180;
    if (ang >= 180) ang -= 180;
    s.Angle = ang;
    s.Flux = p.Moffat ? kPi * p.A / ((p.Beta - 1) * std::sqrt(det)) : 2 * kPi * p.A / std::sqrt(det);
    // Half-flux radius of a circle: the flux within r along each direction
    // phi is (1 - e^(-q r^2 / 2)) / q (Gaussian) or
    // (1 - (1 + q r^2)^(1 - beta)) / q (Moffat), up to a common factor.
    constexpr int kAngles = 24;
    double q[kAngles], total = 0;
    for (int i = 0; i < kAngles; ++i) {
        const double phi = kPi * (i + 0.5) / kAngles, cs = std::cos(phi), sn = std::sin(phi);
        q[i] = p.a * cs * cs + 2 * p.b * cs * sn + p.c * sn * sn;
        total += 1 / q[i];
    }
    const auto within = [&](double r, double& slope) {
        double f = 0, d = 0;
        for (int i = 0; i < kAngles; ++i) {
            const double x = q[i] * r * r;
            if (p.Moffat) {
                const double t = std::pow(1 + x, 1 - p.Beta);
                f += (1 - t) / q[i];
                d += 2 * r * (p.Beta - 1) * t / (1 + x);
            } else {
                const double e = std::exp(-0.5 * x);
                f += (1 - e) / q[i];
                d += r * e;
            }
        }
        slope = d;
        return f;
    };
    // Newton's steps from the circle of the same area, kept inside a bracket.
    const double qm = std::sqrt(det);
    double r = p.Moffat ? std::sqrt((std::pow(2.0, 1 / (p.Beta - 1)) - 1) / qm) : std::sqrt(2 * std::log(2.0) / qm);
    double lo = 0, hi = 0;
    for (int it = 0; it < 30; ++it) {
        double d;
        const double f = within(r, d) - 0.5 * total;
        if (f > 0) hi = r;
        else lo = r;
        if (std::fabs(f) < 1e-10 * total) break;
        double nr = d > 0 ? r - f / d : r * 2;
        if (!(nr > lo) || (hi > 0 && !(nr < hi))) nr = hi > 0 ? 0.5 * (lo + hi) : r * 2;
        r = nr;
    }
    s.Hfr = r;
    return s;
}

}  // namespace nebulka::stars
