/*
 * Finds star candidates in a frame. Each worker streams its own band of rows: it subtracts the
 * background, filters each row horizontally into a ring of rows, then filters vertically, and cuts
 * each smoothed row into runs above the threshold. The runs of all bands, concatenated in row
 * order, are joined by a union-find over neighbouring rows into regions with a bounding box, an
 * area and a peak. Workers write only to their own per-part slots. Too many runs or regions end
 * the search with Crowded set.
 */
#include "core/stars/Detection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

#include "core/processing/ParallelJob.h"
#include "core/stars/DetectionKernels.h"

namespace nebulka::stars {

namespace {

// A horizontal stretch of one smoothed row above the threshold; X1 is exclusive, and PeakX is the
// leftmost pixel holding the run's largest value.
struct TRun {
    int Y, X0, X1;   // pixels X0 .. X1 - 1 of row Y
    int PeakX;
    float Peak;
};

// Root of i's set, pointing each visited node at its grandparent so later lookups climb less.
int Find(std::vector<int>& parent, int i) {
    while (parent[std::size_t(i)] != i) {
        parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
        i = parent[std::size_t(i)];
    }
    return i;
}

}  // namespace

TDetection Detect(const TWorkImage& image, const TBackground& bg, double k, double filterSigma, int minArea,
                  RecomputePool* pool) {
    TDetection out;
    if (!image.Valid || !bg.Valid) return out;
    const int w = image.Width, h = image.Height;
    const DetectionKernelSet& kernels = SelectedDetectionKernels();
    // The normalised 1-D kernel; the 2-D one is its outer product.
    const int rad = std::max(1, int(std::ceil(2.0 * filterSigma)));
    std::vector<float> kern(std::size_t(2 * rad + 1));
    double sum = 0, sum2 = 0;
    for (int i = -rad; i <= rad; ++i) sum += kern[std::size_t(i + rad)] = float(std::exp(-0.5 * i * i / (filterSigma * filterSigma)));
    for (auto& v : kern) {
        v = float(v / sum);
        sum2 += double(v) * v;
    }
    // Noise of the filtered frame: sigma times the 2-D kernel's root sum of squares.
    const double level = k * bg.Noise * sum2;
    // The 2-D kernel's sum of squares is sum2 squared, so its root is sum2 itself; for filterSigma
    // 1 (rad 2), sum2 is about 0.287. A non-positive level becomes the smallest positive double,
    // so zero pixels never pass the strict comparison.
    out.Threshold = level > 0 ? level : std::numeric_limits<double>::min();
    const float thr = float(out.Threshold);

    const std::size_t pixels = std::size_t(w) * std::size_t(h);
    const std::size_t maxRuns = pixels / 16 + 1024;
    const int parts = pool ? pool->Count() : 1;
    // Each part's ring holds the 2 rad + 1 filtered rows the vertical pass needs. A part reads rad
    // rows beyond each end of its band, so smoothed values do not depend on where the bands are
    // cut.
    const int ring = 2 * rad + 1;
    std::vector<std::vector<TRun>> runs(static_cast<std::size_t>(parts));
    std::vector<std::vector<float>> rings(std::size_t(parts), std::vector<float>(std::size_t(ring) * std::size_t(w)));
    std::vector<std::vector<float>> raws(std::size_t(parts), std::vector<float>(std::size_t(w) * 2));
    std::vector<std::vector<float>> outs(static_cast<std::size_t>(parts), std::vector<float>(std::size_t(w)));
    std::vector<double> maxOf(std::size_t(parts), -std::numeric_limits<double>::infinity());
    std::vector<std::uint8_t> overflow(std::size_t(parts), 0);
    for (auto& r : runs) r.reserve(std::min<std::size_t>(maxRuns, 4096));

    RunOnPoolOrHere(pool, [&](int part, int partCount) {
        const PartRange band = SplitRange(std::size_t(h), part, partCount);
        const int y0 = int(band.Begin), y1 = int(band.End);
        if (y0 >= y1) return;
        std::vector<TRun>& myRuns = runs[std::size_t(part)];
        float* ringBuf = rings[std::size_t(part)].data();
        float* raw = raws[std::size_t(part)].data();
        float* back = raw + w;
        float* sm = outs[std::size_t(part)].data();
        double mx = -std::numeric_limits<double>::infinity();
        std::vector<const float*> rows(static_cast<std::size_t>(ring));
        // Row yy of the horizontally filtered frame into its ring slot
        // (zeros outside the frame; blank pixels count as background).
        const auto fill = [&](int yy) {
            // The double modulo keeps the slot non-negative for rows above the frame, down to
            // -rad.
            float* dst = ringBuf + std::size_t(((yy % ring) + ring) % ring) * std::size_t(w);
            if (yy < 0 || yy >= h) {
                std::fill(dst, dst + w, 0.0f);
                return;
            }
            image.Row(yy, 0, w, raw);
            bg.Row(yy, back);
            // Only the band's own rows count towards the maximum.
            const float m = kernels.SkyLessRow(raw, back, w, yy >= y0 && yy < y1);
            mx = std::max(mx, double(m));
            // Edges with the bounds checked, the inside without.
            const float* k0 = kern.data() + rad;
            const auto edge = [&](int x) {
                float s = 0;
                const int a = std::max(-rad, -x), b = std::min(rad, w - 1 - x);
                for (int i = a; i <= b; ++i) s += k0[i] * raw[x + i];
                dst[x] = s;
            };
            // Pixels within rad of either end use the clipped kernel, with pixels beyond the frame
            // counting as zero. With w 100 and rad 2: edge on 0 and 1, FilterInside on 2 .. 97,
            // edge on 98 and 99.
            const int inEnd = std::max(rad, w - rad);
            for (int x = 0; x < std::min(rad, w); ++x) edge(x);
            kernels.FilterInside(raw, dst, k0, rad, inEnd);
            for (int x = std::max(inEnd, std::min(rad, w)); x < w; ++x) edge(x);
        };
        // Primes the ring with rows y0 - rad .. y0 + rad - 1; each row step then adds y + rad to
        // complete its window.
        for (int yy = y0 - rad; yy < y0 + rad; ++yy) fill(yy);
        for (int y = y0; y < y1; ++y) {
            fill(y + rad);
            for (int i = -rad; i <= rad; ++i)
                rows[std::size_t(i + rad)] = ringBuf + std::size_t((((y + i) % ring) + ring) % ring) * std::size_t(w);
            kernels.FilterDown(rows.data(), kern.data(), ring, sm, w);
            for (int x = 0; x < w;) {
                // Written as !(a > thr) so that NaN counts as below the threshold.
                if (!(sm[x] > thr)) {
                    // Most of a row is sky: skip it eight pixels at a time.
                    while (x + 8 <= w) {
                        bool any = false;
                        for (int i = 0; i < 8; ++i) any |= sm[x + i] > thr;
                        if (any) break;
                        x += 8;
                    }
                    while (x < w && !(sm[x] > thr)) ++x;
                    continue;
                }
                TRun r{y, x, x, x, sm[x]};
                while (x < w && sm[x] > thr) {
                    if (sm[x] > r.Peak) {
                        r.Peak = sm[x];
                        r.PeakX = x;
                    }
                    ++x;
                }
                r.X1 = x;
                // A part at the limit stops its band at once; the Crowded result below discards
                // its runs.
                if (myRuns.size() >= maxRuns) {
                    overflow[std::size_t(part)] = 1;
                    maxOf[std::size_t(part)] = mx;
                    return;
                }
                myRuns.push_back(r);
            }
        }
        maxOf[std::size_t(part)] = mx;
    });
    // The band maxima (a band that stopped early read fewer rows: the
    // result is then Crowded, and the maximum is not used).
    for (double m : maxOf)
        if (std::isfinite(m) && (!out.HasValue || m > out.MaxValue)) {
            out.MaxValue = m;
            out.HasValue = true;
        }
    std::size_t total = 0;
    for (std::size_t p = 0; p < runs.size(); ++p) total += runs[p].size();
    // Each band can stay under the limit while their sum exceeds it, so the total is checked too.
    if (std::find(overflow.begin(), overflow.end(), 1) != overflow.end() || total > maxRuns) {
        out.Crowded = true;
        return out;
    }
    std::vector<TRun> all;
    all.reserve(total);
    for (auto& r : runs) {
        all.insert(all.end(), r.begin(), r.end());
        std::vector<TRun>().swap(r);
    }
    // Union of runs that touch a run of the row above (8-connected).
    std::vector<int> parent(all.size());
    std::iota(parent.begin(), parent.end(), 0);
    std::size_t prevBegin = 0, prevEnd = 0;
    // Runs are in row order, so all[i .. j) is one row; it is joined only to a previous group
    // exactly one row above.
    for (std::size_t i = 0; i < all.size();) {
        std::size_t j = i;
        while (j < all.size() && all[j].Y == all[i].Y) ++j;
        const bool adjacent = prevEnd > prevBegin && all[prevBegin].Y == all[i].Y - 1;
        if (adjacent) {
            std::size_t p = prevBegin;
            for (std::size_t c = i; c < j; ++c) {
                while (p < prevEnd && all[p].X1 < all[c].X0) ++p;
                // With exclusive X1, q touches c, diagonals included, when q.X1 >= c.X0 and q.X0
                // <= c.X1: pixels 3..4 (X1 5) join a run starting at 5.
                for (std::size_t q = p; q < prevEnd && all[q].X0 <= all[c].X1; ++q) {
                    const int a = Find(parent, int(q)), b = Find(parent, int(c));
                    // Linking the larger root under the smaller makes every root its set's lowest
                    // index, the region's first run.
                    if (a != b) parent[std::size_t(std::max(a, b))] = std::min(a, b);
                }
            }
        }
        prevBegin = i;
        prevEnd = j;
        i = j;
    }
    // Regions, numbered by their first run.
    std::vector<int> index(all.size(), -1);
    std::vector<TRegion> regions;
    const std::size_t maxRegions = pixels / 64 + 1024;
    // The loop meets each root before the other runs of its region, so regions come out in the
    // order of their first pixel.
    for (std::size_t i = 0; i < all.size(); ++i) {
        const int root = Find(parent, int(i));
        const TRun& r = all[i];
        int& slot = index[std::size_t(root)];
        if (slot < 0) {
            if (regions.size() >= maxRegions) {
                out.Crowded = true;
                return out;
            }
            slot = int(regions.size());
            TRegion g;
            g.X0 = r.X0;
            g.X1 = r.X1 - 1;
            g.Y0 = g.Y1 = r.Y;
            g.PeakX = r.PeakX;
            g.PeakY = r.Y;
            g.Peak = r.Peak;
            regions.push_back(g);
        }
        TRegion& g = regions[std::size_t(slot)];
        g.X0 = std::min(g.X0, r.X0);
        g.X1 = std::max(g.X1, r.X1 - 1);
        g.Y1 = std::max(g.Y1, r.Y);
        // The creating run passes here too; Area starts at zero and gains it once, and its min and
        // max change nothing.
        g.Area += r.X1 - r.X0;
        if (r.Peak > g.Peak) {
            g.Peak = r.Peak;
            g.PeakX = r.PeakX;
            g.PeakY = r.Y;
        }
    }
    for (const TRegion& g : regions)
        if (g.Area >= minArea) out.Regions.push_back(g);
    return out;
}

}  // namespace nebulka::stars
