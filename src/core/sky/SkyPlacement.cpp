#include "core/sky/SkyPlacement.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace nebulka::sky {

namespace {

// An affine map p' = M p + T on continuous coordinates.
struct Affine {
    double M[4] = {1, 0, 0, 1};
    double T[2] = {0, 0};

    // Applies `o` after this map.
    void Then(const Affine& o) {
        const double m0 = o.M[0] * M[0] + o.M[1] * M[2], m1 = o.M[0] * M[1] + o.M[1] * M[3];
        const double m2 = o.M[2] * M[0] + o.M[3] * M[2], m3 = o.M[2] * M[1] + o.M[3] * M[3];
        const double t0 = o.M[0] * T[0] + o.M[1] * T[1] + o.T[0], t1 = o.M[2] * T[0] + o.M[3] * T[1] + o.T[1];
        M[0] = m0, M[1] = m1, M[2] = m2, M[3] = m3, T[0] = t0, T[1] = t1;
    }
};

}  // namespace

TSkyPlacement::TSkyPlacement(const TOrientation& o, std::uint32_t storedWidth, std::uint32_t storedHeight)
    : storedWidth_(storedWidth), storedHeight_(storedHeight) {
    double w = storedWidth, h = storedHeight;  // the box the next step works in
    Affine a;
    // Turned clockwise first, then mirrored in the turned box.
    switch (((o.RotationAngle % 360) + 360) % 360) {
        case 90:  // (u, v) -> (h - v, u)
            a.Then(Affine{{0, -1, 1, 0}, {h, 0}});
            std::swap(w, h);
            break;
        case 180:
            a.Then(Affine{{-1, 0, 0, -1}, {w, h}});
            break;
        case 270:  // (u, v) -> (v, w - u)
            a.Then(Affine{{0, 1, -1, 0}, {0, w}});
            std::swap(w, h);
            break;
        default:
            break;
    }
    if (o.FlippedHorizontally) a.Then(Affine{{-1, 0, 0, 1}, {w, 0}});
    if (o.FlippedVertically) a.Then(Affine{{1, 0, 0, -1}, {0, h}});
    for (int i = 0; i < 4; ++i) m_[i] = a.M[i];
    t_[0] = a.T[0];
    t_[1] = a.T[1];
}

void TSkyPlacement::FitsToHeld(double x, double y, double& hx, double& hy) const {
    const double u = x - 0.5, v = y - 0.5;
    hx = m_[0] * u + m_[1] * v + t_[0];
    hy = m_[2] * u + m_[3] * v + t_[1];
}

void TSkyPlacement::HeldToFits(double hx, double hy, double& x, double& y) const {
    // M is a signed permutation: its inverse is its transpose.
    const double a = hx - t_[0], b = hy - t_[1];
    x = m_[0] * a + m_[2] * b + 0.5;
    y = m_[1] * a + m_[3] * b + 0.5;
}

bool ShownNorth(const TSkyWcs& wcs, const TSkyPlacement& placement, double& angle, bool& mirrored) {
    const TWcsSummary& s = wcs.Summary();
    // Points a few pixels' worth towards the pole and towards the east.
    const double step = std::min(0.1, std::max(1e-4, 5 * std::min(s.ScaleX, s.ScaleY) / 3600));
    const bool up = s.CentreLat + step <= 90;
    const double cosLat = std::max(1e-6, std::cos(s.CentreLat * 3.14159265358979323846 / 180));
    double nx, ny, ex, ey;
    if (!wcs.WorldToPixel(s.CentreLon, up ? s.CentreLat + step : s.CentreLat - step, nx, ny) ||
        !wcs.WorldToPixel(s.CentreLon + step / cosLat, s.CentreLat, ex, ey))
        return false;
    double cx, cy, hnx, hny, hex, hey;
    placement.FitsToHeld(s.CentreX, s.CentreY, cx, cy);
    placement.FitsToHeld(nx, ny, hnx, hny);
    placement.FitsToHeld(ex, ey, hex, hey);
    const double sign = up ? 1 : -1;
    const double vx = sign * (hnx - cx), vy = sign * (hny - cy);  // north, y down
    angle = std::atan2(-vx, -vy) * 180 / 3.14159265358979323846;
    const double wx = hex - cx, wy = hey - cy;  // east
    // On a screen (y down) the sky seen from inside has east
    // counter-clockwise from north: the cross product north x east < 0.
    mirrored = vx * wy - vy * wx > 0;
    return true;
}

}  // namespace nebulka::sky
