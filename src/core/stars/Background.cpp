#include "core/stars/Background.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/processing/ParallelJob.h"

namespace nebulka::stars {

namespace {

// Cell boundaries: `cells` parts of `n` as even as whole pixels allow.
int Edge(int n, int cells, int i) { return int(std::int64_t(n) * i / cells); }

}  // namespace

bool ClippedLevel(float* v, std::size_t n, double& level, double& sigma) {
    if (n < 8) return false;
    std::sort(v, v + n);
    // Prefix sums of the sorted values less a reference (for precision), so
    // that every clipping pass costs two searches instead of a sweep.
    thread_local std::vector<double> s1, s2;
    s1.resize(n + 1);
    s2.resize(n + 1);
    const double ref = v[n / 2];
    s1[0] = s2[0] = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = double(v[i]) - ref;
        s1[i + 1] = s1[i] + d;
        s2[i + 1] = s2[i] + d * d;
    }
    std::size_t lo = 0, hi = n;
    double med = 0, sd = 0;
    for (int pass = 0; pass < 8; ++pass) {
        const std::size_t m = hi - lo;
        med = m % 2 ? v[lo + m / 2] : (double(v[lo + m / 2 - 1]) + double(v[lo + m / 2])) * 0.5;
        // Sums of (v - med) over [lo, hi) from those of (v - ref).
        const double off = med - ref;
        const double sum = (s1[hi] - s1[lo]) - double(m) * off;
        const double sum2 = (s2[hi] - s2[lo]) - 2 * off * (s1[hi] - s1[lo]) + double(m) * off * off;
        const double mean = sum / double(m);
        sd = std::sqrt(std::max(0.0, sum2 / double(m) - mean * mean));
        const float a = float(med - 3 * sd), b = float(med + 3 * sd);
        const std::size_t nlo = std::size_t(std::lower_bound(v + lo, v + hi, a) - v);
        const std::size_t nhi = std::size_t(std::upper_bound(v + lo, v + hi, b) - v);
        if ((nlo == lo && nhi == hi) || nhi - nlo < 8) break;
        lo = nlo;
        hi = nhi;
    }
    level = med;
    // A normal distribution clipped at 3 sigma keeps 97.3 % of its variance.
    sigma = sd / 0.98648;
    return true;
}

TBackground EstimateBackground(const TWorkImage& image, RecomputePool* pool, int cell) {
    TBackground bg;
    if (!image.Valid || image.Width <= 0 || image.Height <= 0) return bg;
    const int w = image.Width, h = image.Height;
    bg.Width = w;
    bg.Height = h;
    bg.CellsX = std::max(1, int(std::lround(double(w) / cell)));
    bg.CellsY = std::max(1, int(std::lround(double(h) / cell)));
    const int nx = bg.CellsX, ny = bg.CellsY;
    const std::size_t cells = std::size_t(nx) * std::size_t(ny);
    std::vector<float> level(cells, 0.0f), sigma(cells, 0.0f);
    std::vector<std::uint8_t> valid(cells, 0);
    const int maxCellW = Edge(w, nx, 1) + 2, maxCellH = Edge(h, ny, 1) + 2;
    const int parts = pool ? pool->Count() : 1;
    std::vector<std::vector<float>> rowBuf(std::size_t(parts), std::vector<float>(std::size_t(maxCellW) + 2));
    std::vector<std::vector<float>> values(std::size_t(parts),
                                           std::vector<float>(std::size_t(maxCellW) * std::size_t(maxCellH)));
    RunOnPoolOrHere(pool, [&](int part, int partCount) {
        const PartRange r = SplitRange(cells, part, partCount);
        float* row = rowBuf[std::size_t(part)].data();
        float* val = values[std::size_t(part)].data();
        for (std::size_t c = r.Begin; c < r.End; ++c) {
            const int cx = int(c % std::size_t(nx)), cy = int(c / std::size_t(nx));
            const int x0 = Edge(w, nx, cx), x1 = Edge(w, nx, cx + 1);
            const int y0 = Edge(h, ny, cy), y1 = Edge(h, ny, cy + 1);
            // About 512 samples of a large cell: every stepY-th row, every
            // (2 stepY)-th pixel of a row, staggered from row to row.
            const int stepY = std::max(1, int(std::lround(std::sqrt(double(x1 - x0) * (y1 - y0) / 1024.0))));
            const int stepX = stepY == 1 ? 1 : 2 * stepY;
            std::size_t n = 0, seen = 0;
            for (int y = y0; y < y1; y += stepY) {
                image.Row(y, x0, x1, row);
                for (int x = stepY == 1 ? 0 : stepY * ((y / stepY) % 2); x < x1 - x0; x += stepX) {
                    ++seen;
                    if (std::isfinite(row[x])) val[n++] = row[x];
                }
            }
            double lv = 0, sd = 0;
            if (n * 4 >= seen && ClippedLevel(val, n, lv, sd)) {
                level[c] = float(lv);
                sigma[c] = float(sd);
                valid[c] = 1;
            }
        }
    });
    std::vector<double> good, goodSigma;
    for (std::size_t c = 0; c < cells; ++c)
        if (valid[c]) {
            good.push_back(level[c]);
            goodSigma.push_back(sigma[c]);
        }
    if (good.empty()) return bg;
    const double fill = MedianOfValues(good);
    for (std::size_t c = 0; c < cells; ++c)
        if (!valid[c]) level[c] = float(fill);
    // 3 x 3 median filter of the levels. Beyond the grid's edge a level is
    // mirrored through the edge cell (2 edge - inner), so that a gradient
    // keeps its value at the edge instead of being pulled inwards.
    bg.Level.resize(cells);
    const auto L = [&](int x, int y) -> double {
        double ex = 0, ey = 0;
        int cx = x, cy = y;
        if (x < 0 || x >= nx) {
            cx = x < 0 ? 0 : nx - 1;
            ex = 1;
        }
        if (y < 0 || y >= ny) {
            cy = y < 0 ? 0 : ny - 1;
            ey = 1;
        }
        const int ix = ex ? (x < 0 ? std::min(1, nx - 1) : std::max(0, nx - 2)) : cx;
        const int iy = ey ? (y < 0 ? std::min(1, ny - 1) : std::max(0, ny - 2)) : cy;
        const double edge = level[std::size_t(cy) * nx + cx];
        double v = edge;
        if (ex) v += edge - level[std::size_t(cy) * nx + ix];
        if (ey) v += edge - level[std::size_t(iy) * nx + cx];
        return v;
    };
    std::vector<double> around;
    for (int cy = 0; cy < ny; ++cy)
        for (int cx = 0; cx < nx; ++cx) {
            around.clear();
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) around.push_back(L(cx + dx, cy + dy));
            bg.Level[std::size_t(cy) * nx + cx] = float(MedianOfValues(around));
        }
    bg.CentreX.resize(std::size_t(nx));
    bg.CentreY.resize(std::size_t(ny));
    for (int i = 0; i < nx; ++i) bg.CentreX[std::size_t(i)] = (Edge(w, nx, i) + Edge(w, nx, i + 1) - 1) * 0.5;
    for (int i = 0; i < ny; ++i) bg.CentreY[std::size_t(i)] = (Edge(h, ny, i) + Edge(h, ny, i + 1) - 1) * 0.5;
    bg.Median = MedianOfValues(std::vector<double>(bg.Level.begin(), bg.Level.end()));
    bg.Noise = MedianOfValues(goodSigma);
    bg.MakeLines();
    bg.Valid = true;
    return bg;
}

namespace {
// Index i and weight t of coordinate v between centres c[i] and c[i + 1].
void Locate(const std::vector<double>& c, double v, int& i, double& t) {
    const int n = int(c.size());
    if (n == 1) {
        i = 0;
        t = 0;
        return;
    }
    // Beyond the end centres the end interval goes on (t < 0 or t > 1).
    if (v <= c[0] || v >= c[std::size_t(n - 1)]) {
        i = v <= c[0] ? 0 : n - 2;
        t = (v - c[std::size_t(i)]) / (c[std::size_t(i) + 1] - c[std::size_t(i)]);
        return;
    }
    i = int(std::upper_bound(c.begin(), c.end(), v) - c.begin()) - 1;
    t = (v - c[std::size_t(i)]) / (c[std::size_t(i) + 1] - c[std::size_t(i)]);
}
}  // namespace

void TBackground::Row(int y, float* out) const {
    int iy;
    double ty;
    Locate(CentreY, y, iy, ty);
    const int iy1 = CellsY > 1 ? iy + 1 : iy;
    // Between the lines of the grid's two rows around y (and on beyond the
    // end rows, t < 0 or t > 1: a gradient goes on to the edge).
    const float* a = Lines.data() + std::size_t(iy) * std::size_t(Width);
    const float* b = Lines.data() + std::size_t(iy1) * std::size_t(Width);
    const float tb = float(ty), ta = float(1 - ty);
    for (int x = 0; x < Width; ++x) out[x] = a[x] * ta + b[x] * tb;
}

void TBackground::MakeLines() {
    Lines.assign(std::size_t(CellsY) * std::size_t(Width), 0.0f);
    for (int cy = 0; cy < CellsY; ++cy) {
        const float* a = Level.data() + std::size_t(cy) * std::size_t(CellsX);
        float* out = Lines.data() + std::size_t(cy) * std::size_t(Width);
        if (CellsX == 1) {
            std::fill(out, out + Width, a[0]);
            continue;
        }
        // Linear between neighbouring centres, and on along the end
        // intervals beyond the first and last.
        int x = 0;
        for (int i = 0; i + 1 < CellsX; ++i) {
            const double c0 = CentreX[std::size_t(i)], c1 = CentreX[std::size_t(i) + 1];
            const double l = a[i], step = (a[i + 1] - l) / (c1 - c0);
            const int end = i + 2 == CellsX ? Width : std::min(Width, int(std::floor(c1)) + 1);
            for (; x < end; ++x) out[x] = float(l + step * (x - c0));
        }
    }
}

double TBackground::At(double x, double y) const {
    int ix, iy;
    double tx, ty;
    Locate(CentreX, x, ix, tx);
    Locate(CentreY, y, iy, ty);
    const int ix1 = CellsX > 1 ? ix + 1 : ix, iy1 = CellsY > 1 ? iy + 1 : iy;
    const auto L = [&](int cx, int cy) { return double(Level[std::size_t(cy) * std::size_t(CellsX) + std::size_t(cx)]); };
    const double top = L(ix, iy) * (1 - tx) + L(ix1, iy) * tx;
    const double bot = L(ix, iy1) * (1 - tx) + L(ix1, iy1) * tx;
    return top * (1 - ty) + bot * ty;
}

}  // namespace nebulka::stars
