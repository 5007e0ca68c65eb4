// nebulka-cli bench, median section: the exact channel median of a generated
// star field next to one plain pass over the same samples (each sample read
// once on every worker), and the memory the computation takes beyond the frame.
//
// Options: --median-size WxH (default 6000x4000), --repeat N (default 5;
// every figure is the best of N runs).
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "core/platform/System.h"
#include "core/processing/MedianStats.h"
#include "core/processing/ParallelJob.h"

namespace nebulka::cli {

namespace {

double Ms(std::int64_t t0) { return double(MonotonicUs() - t0) / 1000.0; }

template <class T>
double PlainPass(RecomputePool& pool, const std::vector<T>& v) {
    std::vector<double> sums(std::size_t(pool.Count()), 0);
    const std::int64_t t0 = MonotonicUs();
    RunOnPool(pool, [&](int part, int parts) {
        const PartRange r = SplitRange(v.size(), part, parts);
        T m = v[r.Begin];
        for (std::size_t i = r.Begin; i < r.End; ++i) m = std::max(m, v[i]);
        sums[std::size_t(part)] = double(m);
    });
    const double ms = Ms(t0);
    if (sums[0] < -1) std::puts("");  // keeps the pass
    return ms;
}

template <class T>
void Measure(RecomputePool& pool, const char* what, TDataKind kind, const std::vector<T>& v, std::uint32_t w,
             std::uint32_t h, int repeat) {
    double floor = 1e30, median = 1e30;
    long extraKb = -1;
    TMedianStats s;
    for (int r = 0; r < repeat; ++r) {
        floor = std::min(floor, PlainPass(pool, v));
        const long rss = StatusKb("VmRSS");
        const bool peak = ResetPeak();
        const std::int64_t t0 = MonotonicUs();
        s = ComputeMedianStats(kind, w, h, v.data(), &pool);
        median = std::min(median, Ms(t0));
        if (peak && rss >= 0) extraKb = std::max(extraKb, StatusKb("VmHWM") - rss);
    }
    std::printf("  %-14s median %8.1f ms   plain pass %6.1f ms   median / pass %5.2f   median %s", what, median, floor,
                median / floor, MedianValueText(s.MedianR).c_str());
    if (extraKb >= 0)
        std::printf("   extra memory %.1f MiB (one channel %.1f MiB)", double(extraKb) / 1024.0,
                    double(v.size() * sizeof(T)) / 1048576.0);
    std::printf("\n");
}

}  // namespace

int BenchMedian(const Args& args) {
    std::uint32_t w = 6000, h = 4000;
    int repeat = 5;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--median-size") std::sscanf(args[i + 1].c_str(), "%ux%u", &w, &h);
        if (args[i] == "--repeat") repeat = std::max(1, std::atoi(args[i + 1].c_str()));
    }
    if (w < 16 || h < 16) {
        std::fputs("bench: --median-size wants WxH of at least 16x16\n", stderr);
        return 2;
    }
    const int n = ConfiguredProcessorCount();
    RecomputePool pool("spust", "PrepocetDokoncen", n);
    std::printf("median statistics, %ux%u star field, %d threads, best of %d:\n", w, h, n, repeat);
    const std::vector<float> field = StarFieldOfSize(w, h);
    {
        std::vector<std::uint16_t> u16(field.size());
        for (std::size_t i = 0; i < field.size(); ++i) u16[i] = std::uint16_t(std::clamp(field[i], 0.0f, 65535.0f));
        Measure(pool, "16-bit mono", dkU16, u16, w, h, repeat);
    }
    {
        // Float frames hold values rescaled to 0 .. 2^32 (as the FITS loader gives them).
        std::vector<float> f32(field.size());
        for (std::size_t i = 0; i < field.size(); ++i) f32[i] = field[i] * 65537.0f;
        Measure(pool, "float mono", dkF32, f32, w, h, repeat);
    }
    return 0;
}

}  // namespace nebulka::cli
