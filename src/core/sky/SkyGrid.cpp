/*
 * Builds a coordinate grid for a frame. MakeSkyGrid samples the world coordinates over a raster to
 * find the frame's latitude range and its longitude range relative to the centre, and widens that
 * to a full circle when a pole lies on the frame. It then picks round steps with RoundGridStep and
 * traces meridians and parallels through WorldToPixel into pieces of FITS pixels, labelled by
 * GridLabel. Longitudes are measured as offsets in -180..180 from the centre, so a frame
 * straddling 0h spans a few degrees rather than nearly 360.
 */
#include "core/sky/SkyGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace nebulka::sky {

namespace {

// fmod keeps the sign of d, so its -360..360 result is folded into (-180, 180]; 350 gives -10 and
// -180 gives 180.
double Wrap180(double d) {
    d = std::fmod(d, 360.0);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

double Wrap360(double d) {
    d = std::fmod(d, 360.0);
    if (d < 0) d += 360;
    // A tiny negative d plus 360 can round to exactly 360, which this catches.
    if (d >= 360) d -= 360;
    return d;
}

}  // namespace

double RoundGridStep(double span, int lines, bool hours) {
    static const double kHourSteps[] = {1,   2,   5,   10,   15,   20,   30,    60,    120,   300,   600,
                                        900, 1200, 1800, 3600, 7200, 10800, 14400, 21600, 43200};  // seconds of time
    static const double kDegreeSteps[] = {1,    2,    5,    10,   15,   20,    30,    60,    120,   300,  600,
                                          900,  1200, 1800, 3600, 7200, 18000, 36000, 54000, 72000, 108000,
                                          162000, 324000};  // arcseconds
    // A `lines` below 1 counts as 1. An hour step of s seconds of time is s*15/3600 degrees. For a
    // 2° span cut into 5 parts (0.4°), 60 s gives 0.25° and 120 s gives 0.5°, so the step is 0.5°.
    // Spans too large for every step fall back to 180 or 90.
    const double want = span / std::max(1, lines);
    if (hours) {
        for (double s : kHourSteps)
            if (s * 15 / 3600 >= want) return s * 15 / 3600;
        return 180;
    }
    for (double s : kDegreeSteps)
        if (s / 3600 >= want) return s / 3600;
    return 90;
}

std::string GridLabel(double value, double step, bool hours, bool signedValue) {
    char buf[48];
    if (hours) {
        const double stepSeconds = step / 15 * 3600;
        // Rounded seconds of time, taken modulo a day so that 359.9999° reads 0h. For 82.5° with a
        // 0.25° step (60 s), t is 19800, giving "5h30m".
        long long t = std::llround(Wrap360(value) / 15 * 3600) % (24 * 3600);
        const long long h = t / 3600, m = t / 60 % 60, s = t % 60;
        // The half-second tolerance keeps a step of exactly one hour or one minute from dropping
        // into the finer format through rounding.
        if (stepSeconds >= 3600 - 0.5)
            std::snprintf(buf, sizeof buf, "%lldh", h);
        else if (stepSeconds >= 60 - 0.5)
            std::snprintf(buf, sizeof buf, "%lldh%02lldm", h, m);
        else
            std::snprintf(buf, sizeof buf, "%lldh%02lldm%02llds", h, m, s);
        return buf;
    }
    const double v = signedValue ? value : Wrap360(value);
    const double stepSeconds = step * 3600;
    const long long t = std::llround(std::fabs(v) * 3600);
    const long long d = t / 3600, m = t / 60 % 60, s = t % 60;
    // The minus sign appears only when the rounded value is nonzero, so -0.0001° prints as +0°.
    const char* sign = !signedValue ? "" : v < 0 && t != 0 ? "-" : "+";
    if (stepSeconds >= 3600 - 0.5)
        std::snprintf(buf, sizeof buf, "%s%lld°", sign, d);
    else if (stepSeconds >= 60 - 0.5)
        std::snprintf(buf, sizeof buf, "%s%lld°%02lld'", sign, d, m);
    else
        std::snprintf(buf, sizeof buf, "%s%lld°%02lld'%02lld\"", sign, d, m, s);
    return buf;
}

TSkyGrid MakeSkyGrid(const TSkyWcs& wcs, long long width, long long height, int lines) {
    TSkyGrid grid;
    if (width <= 0 || height <= 0) return grid;
    const TWcsSummary& s = wcs.Summary();
    const double W = double(width), H = double(height);
    // The frame's extent on the sky, from a raster of points over it and its edges.
    constexpr int kRaster = 24;
    double latMin = 90, latMax = -90, dMin = 180, dMax = -180;
    int found = 0;
    for (int j = 0; j <= kRaster; ++j)
        for (int i = 0; i <= kRaster; ++i) {
            double lon, lat;
            if (!wcs.PixelToWorld(0.5 + W * i / kRaster, 0.5 + H * j / kRaster, lon, lat)) continue;
            ++found;
            latMin = std::min(latMin, lat);
            latMax = std::max(latMax, lat);
            const double d = Wrap180(lon - s.CentreLon);
            dMin = std::min(dMin, d);
            dMax = std::max(dMax, d);
        }
    // With fewer than 4 of the 625 raster points on the sky, the grid stays empty.
    if (found < 4) return grid;
    // A pole on the frame: every longitude passes through it.
    bool fullCircle = dMax - dMin > 180;
    for (double pole : {90.0, -90.0}) {
        double x, y;
        if (wcs.WorldToPixel(0, pole, x, y) && x >= 0.5 && x <= W + 0.5 && y >= 0.5 && y <= H + 0.5) {
            fullCircle = true;
            (pole > 0 ? latMax : latMin) = pole;
        }
    }
    if (fullCircle) {
        dMin = -180;
        dMax = 180;
    }
    const bool hours = s.LonAxis == "RA";
    grid.LatStep = RoundGridStep(latMax - latMin, lines, false);
    // A full circle takes fixed steps of 45° (3h) or 30°.
    grid.LonStep = fullCircle ? (hours ? 45.0 : 30.0) : RoundGridStep(dMax - dMin, lines, hours);

    // The lines are traced over the frame and a margin around it.
    const double mx = W * 0.25, my = H * 0.25;
    // Consecutive points farther apart than a quarter of the diagonal mark a wrap or a projection
    // seam, and the piece is cut there. Pieces of a single point are dropped.
    const double maxJump = std::hypot(W, H) / 4;
    const auto trace = [&](TGridLine& line, auto pointAt, int n) {
        std::vector<TGridPoint> piece;
        double px = 0, py = 0;
        for (int k = 0; k <= n; ++k) {
            double lon, lat;
            pointAt(double(k) / n, lon, lat);
            double x, y;
            const bool ok = wcs.WorldToPixel(lon, lat, x, y) && x > 0.5 - mx && x < W + 0.5 + mx &&
                            y > 0.5 - my && y < H + 0.5 + my;
            if (ok && !piece.empty() && std::hypot(x - px, y - py) > maxJump) {
                if (piece.size() >= 2) line.Pieces.push_back(std::move(piece));
                piece.clear();
            }
            if (ok) {
                piece.push_back({x, y});
                px = x, py = y;
            } else if (!piece.empty()) {
                if (piece.size() >= 2) line.Pieces.push_back(std::move(piece));
                piece.clear();
            }
        }
        if (piece.size() >= 2) line.Pieces.push_back(std::move(piece));
    };
    constexpr int kSteps = 240;
    // Meridians.
    {
        // Meridians run one latitude step past the extent, clamped to the poles.
        const double a0 = std::max(-90.0, latMin - grid.LatStep), a1 = std::min(90.0, latMax + grid.LatStep);
        // The first meridian is a step multiple at or west of the extent. On a full circle the
        // last stops half a step before first + 360, so the first meridian is not traced twice.
        const double first = std::floor((s.CentreLon + dMin) / grid.LonStep) * grid.LonStep;
        const double last = fullCircle ? first + 360 - grid.LonStep / 2 : s.CentreLon + dMax + grid.LonStep;
        for (double v = first; v <= last + 1e-9 && grid.Lines.size() < 200; v += grid.LonStep) {
            TGridLine line;
            line.Meridian = true;
            // Only the stored value is wrapped; v itself stays unwrapped so the range stays
            // continuous for WorldToPixel.
            line.Value = Wrap360(v);
            line.Label = GridLabel(line.Value, grid.LonStep, hours, false);
            trace(line, [&](double f, double& lon, double& lat) { lon = v, lat = a0 + (a1 - a0) * f; }, kSteps);
            if (!line.Pieces.empty()) grid.Lines.push_back(std::move(line));
        }
    }
    // Parallels.
    {
        const double l0 = s.CentreLon + dMin - (fullCircle ? 0 : grid.LonStep);
        const double l1 = s.CentreLon + dMax + (fullCircle ? 0 : grid.LonStep);
        const double first = std::ceil((latMin - grid.LatStep) / grid.LatStep) * grid.LatStep;
        // The cap counts meridians too, so parallels add at most 400 minus their number.
        for (double v = std::max(first, -90.0); v <= latMax + grid.LatStep && grid.Lines.size() < 400;
             v += grid.LatStep) {
            if (std::fabs(v) >= 90 - 1e-9) continue;  // the pole is a point
            TGridLine line;
            line.Value = v;
            line.Label = GridLabel(v, grid.LatStep, false, true);
            trace(line, [&](double f, double& lon, double& lat) { lon = l0 + (l1 - l0) * f, lat = v; },
                  fullCircle ? 4 * kSteps : kSteps);
            if (!line.Pieces.empty()) grid.Lines.push_back(std::move(line));
        }
    }
    return grid;
}

}  // namespace nebulka::sky
