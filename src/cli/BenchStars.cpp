// nebulka-cli bench --only stars: the star figures of a generated 16-bit
// frame (Gaussian stars of FWHM 3 pixels over a noisy sky), measured in this
// process and as a whole `nebulka-cli stars` process, beside a whole
// source-extractor process at the same threshold with the same filter, best of
// several rounds; and the memory the measurement takes beyond the frame.
//
// Options: --stars-size WxH (default 6000x4000), --count N stars (default
// 3000), --rounds N (default 3).
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "core/image/Loader.h"
#include "core/image/Synth.h"
#include "core/platform/System.h"
#include "core/stars/StarField.h"
#include "core/stars/StarSynth.h"

namespace nebulka::cli {

namespace {

// Wall milliseconds since a MonotonicUs() reading t0.
double Ms(std::int64_t t0) { return double(MonotonicUs() - t0) / 1000.0; }

// User and system time of this process (all its threads), ms.
double CpuMs() {
    // getrusage for RUSAGE_SELF counts every thread of the process, so pool workers are included.
    // Seconds and microseconds are summed separately and then scaled.
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// The detection filter of the measurement (a Gaussian of sigma 1 pixel, 5 x 5)
// and the threshold in units of the unfiltered noise that matches k sigma of
// the filtered noise.
double WriteFilter(const std::string& path, double k) {
    // The 1-D weights for offsets -2..2 are exp(-i²/2): 1, 0.607 and 0.135, summing to 2.484.
    // Normalised they are 0.403, 0.244 and 0.054. The 5 x 5 kernel written below is their outer
    // product, so it also sums to 1.
    double w[5], sum = 0, sum2 = 0;
    for (int i = -2; i <= 2; ++i) sum += w[i + 2] = std::exp(-0.5 * i * i);
    for (double& v : w) {
        v /= sum;
        sum2 += v * v;
    }
    std::ofstream f(path);
    // A CONV NORM header lets source-extractor normalise the kernel itself; the rows follow, y
    // outer and x inner.
    f << "CONV NORM\n# Gaussian, sigma 1 pixel\n";
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) f << (x ? " " : "") << w[x] * w[y];
        f << "\n";
    }
    // The 2-D kernel's sum of squares is sum2², so the filtered noise is sum2 (about 0.287) times
    // the raw noise. A threshold of k filtered sigmas is therefore k × sum2 raw sigmas; for k = 5
    // that is about 1.44.
    return k * sum2;
}

}  // namespace

int BenchStars(const Args& args) {
    std::uint32_t w = 6000, h = 4000;
    int rounds = 3, count = 3000;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--stars-size") std::sscanf(args[i + 1].c_str(), "%ux%u", &w, &h);
        // --repeat is accepted as a synonym; at least one round is always run.
        if (args[i] == "--rounds" || args[i] == "--repeat") rounds = std::max(1, std::atoi(args[i + 1].c_str()));
        // A negative count is raised to 0, which gives a frame of sky and noise only.
        if (args[i] == "--count") count = std::max(0, std::atoi(args[i + 1].c_str()));
    }
    // Checked after parsing, so a malformed --stars-size value still has to fall in this range.
    if (w < 16 || h < 16 || w > 20000 || h > 20000) {
        std::fputs("bench: --stars-size wants WxH from 16x16 to 20000x20000\n", stderr);
        return 2;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    // The folder is named after the process id, so concurrent runs use different folders. The
    // error_code overloads keep filesystem failures from throwing.
    const fs::path dir = fs::temp_directory_path(ec) / ("nebulka-bench-stars-" + std::to_string(::getpid()));
    fs::create_directories(dir, ec);
    const std::string file = (dir / "stars.fits").string();
    {
        stars::TSynthOptions o;
        o.Width = w;
        o.Height = h;
        o.Stars = count;
        o.Fwhm = 3;
        o.Sky = 1000;
        o.ReadNoise = 10;
        o.FluxMin = 2e3;
        o.FluxMax = 2e5;
        const stars::TSynthField field = stars::MakeStarField(o);
        if (!WriteStarFieldFits(file, field.Pixels, w, h, 16)) {
            std::fprintf(stderr, "bench: cannot write %s\n", file.c_str());
            fs::remove_all(dir, ec);
            return 1;
        }
    }
    const int n = ConfiguredProcessorCount();
    std::printf("stars, %ux%u 16-bit frame, %d Gaussian stars of FWHM 3 px, %d threads, best of %d:\n", w, h, count,
                n, rounds);
    // In this process, from the loaded samples.
    LoadedImage image;
    std::vector<TFitHeaderLine> header;
    if (LoadImageFile(file, LoadOptions{}, image, header) != 0) {
        std::fputs("bench: cannot load the generated frame\n", stderr);
        fs::remove_all(dir, ec);
        return 1;
    }
    RecomputePool pool("spust", "PrepocetDokoncen", n);
    double best = 1e30, bestCpu = 1e30;
    long extraKb = -1;
    TFrameStars f;
    TStarOptions options;
    // Each round writes over f; only the last round's figures are printed.
    options.KeepStars = false;
    for (int r = 0; r < rounds; ++r) {
        // The RSS before the round plus a reset of the peak (VmHWM) let the round's extra memory
        // be read as peak minus start. When either step is unavailable, extraKb stays -1 and the
        // memory line is skipped.
        const long rss = StatusKb("VmRSS");
        const bool peak = ResetPeak();
        const std::int64_t t0 = MonotonicUs();
        const double c0 = CpuMs();
        f = MeasureStars(image, options, &pool);
        // Best wall time and best processor time are minimised separately, so they may come from
        // different rounds.
        best = std::min(best, Ms(t0));
        bestCpu = std::min(bestCpu, CpuMs() - c0);
        if (peak && rss >= 0) extraKb = std::max(extraKb, StatusKb("VmHWM") - rss);
    }
    // The frame size is taken before FreeSamples empties the samples; it is the base of the memory
    // ratio.
    const double frameMiB = double(image.Samples.Size()) / 1048576.0;
    image.FreeSamples();
    std::printf("  measure (loaded frame)   %8.1f ms   processor %8.1f ms   stars %lld (found %lld)  fwhm %.3f  hfr %.3f\n",
                best, bestCpu, static_cast<long long>(f.Count), static_cast<long long>(f.Detected), f.Fwhm, f.Hfr);
    if (extraKb >= 0)
        std::printf("  memory beyond the frame  %8.1f MiB (frame %.1f MiB, %.2f x)\n", double(extraKb) / 1024.0,
                    frameMiB, double(extraKb) / 1024.0 / frameMiB);
    // Whole processes.
    char self[4096];
    // readlink does not write a terminator, hence the sizeof - 1 here and the explicit 0 at 386.
    const ssize_t len = ::readlink("/proc/self/exe", self, sizeof self - 1);
    double ours = 1e30, oursCpu = 1e30;
    if (len > 0) {
        self[len] = 0;
        for (int r = 0; r < rounds; ++r) {
            // Runs this same executable as `stars FILE` in the bench folder, so each run's time
            // includes process start, load and measure.
            const ChildRun run = RunChild({self, "stars", file}, dir.string());
            if (run.Ok) {
                ours = std::min(ours, run.Ms);
                oursCpu = std::min(oursCpu, run.CpuMs);
            }
        }
        std::printf("  nebulka-cli stars        %8.1f ms   processor %8.1f ms   (whole process: load and measure)\n",
                    ours, oursCpu);
    }
    const std::string sex = FindOnPath("source-extractor");
    if (sex.empty()) {
        std::printf("  source-extractor         not installed (Debian package source-extractor); no ratio\n");
    } else {
        const double thresh = WriteFilter((dir / "gauss.conv").string(), options.Threshold);
        // The parameter file lists the catalogue columns, and default.sex is left empty, so every
        // setting comes from the options below. The relative names resolve because the child runs
        // in dir.
        std::ofstream((dir / "bench.param").string()) << "NUMBER\nX_IMAGE\nY_IMAGE\nFWHM_IMAGE\nFLAGS\n";
        std::ofstream((dir / "default.sex").string()) << "";
        char t[32];
        // Six decimals; the same text serves as the detection and analysis threshold and is echoed
        // in the report.
        std::snprintf(t, sizeof t, "%.6f", thresh);
        const std::vector<std::string> argv = {sex, file, "-c", "default.sex", "-CATALOG_NAME", "bench.cat",
            "-CATALOG_TYPE", "ASCII_HEAD", "-PARAMETERS_NAME", "bench.param", "-FILTER", "Y", "-FILTER_NAME",
            "gauss.conv", "-DETECT_THRESH", t, "-ANALYSIS_THRESH", t, "-DETECT_MINAREA", "3", "-BACK_SIZE", "64",
            "-BACK_FILTERSIZE", "3", "-CHECKIMAGE_TYPE", "NONE", "-VERBOSE_TYPE", "QUIET"};
        double theirs = 1e30, theirsCpu = 1e30;
        long theirKb = 0;
        for (int r = 0; r < rounds; ++r) {
            const ChildRun run = RunChild(argv, dir.string());
            // The peak memory reported is that of the fastest successful run; processor time is
            // minimised over all successful runs.
            if (run.Ok && run.Ms < theirs) {
                theirs = run.Ms;
                theirKb = run.PeakKb;
            }
            if (run.Ok) theirsCpu = std::min(theirsCpu, run.CpuMs);
        }
        // theirs below 1e30 means at least one source-extractor run succeeded.
        if (theirs < 1e30) {
            std::printf("  source-extractor         %8.1f ms   processor %8.1f ms   (whole process, DETECT_THRESH %s, "
                        "peak %.0f MiB)\n",
                        theirs, theirsCpu, t, double(theirKb) / 1024.0);
            std::printf("  ratio measure / source-extractor       %6.3f   (processor time %6.3f)\n", best / theirs,
                        bestCpu / theirsCpu);
            if (ours < 1e30)
                std::printf("  ratio nebulka-cli / source-extractor   %6.3f   (processor time %6.3f)\n", ours / theirs,
                            oursCpu / theirsCpu);
        } else {
            std::printf("  source-extractor         failed\n");
        }
    }
    fs::remove_all(dir, ec);
    return 0;
}

}  // namespace nebulka::cli
