// nebulka-cli bench, display section: the stages of the display chain on a
// generated star field, next to a plain pass over the same memory (read the
// samples, write 4 bytes per pixel), which is the memory-bandwidth floor of
// the recompute on this machine.
//
// Options: --display-size WxH (default 6000x4000), --repeat N (default 5;
// every figure is the best of N runs, the floor and the recompute alternate).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "core/image/Loader.h"
#include "core/image/Synth.h"
#include "core/platform/System.h"
#include "core/processing/Debayer.h"
#include "core/processing/DebayerWorker.h"
#include "core/processing/Lanczos.h"
#include "core/processing/ParallelJob.h"
#include "core/processing/Recompute.h"
#include "core/processing/Resamplers.h"

namespace nebulka::cli {

namespace {

double Ms(std::int64_t t0) { return double(MonotonicUs() - t0) / 1000.0; }

// CPU time of the whole process (all threads) in milliseconds: on a machine
// shared with other work the wall time of a stage includes waiting for a
// processor, its CPU time does not.
double CpuMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

template <class T>
void FloorPass(RecomputePool& pool, const LoadedImage& image, DisplayBitmap& out) {
    const T* s = image.Samples.As<T>();
    std::uint32_t* o = out.Pixels();
    const std::size_t total = DisplayPixelTotal(image);
    RunOnPool(pool, [&](int part, int parts) {
        const PartRange r = SplitRange(total, part, parts);
        for (std::size_t i = r.Begin; i < r.End; ++i) {
            if constexpr (std::is_same_v<T, float>)
                o[i] = std::bit_cast<std::uint32_t>(s[i]);
            else
                o[i] = std::uint32_t(s[i]);
        }
    });
}

// Loads the frame from a FITS file written into a temporary folder, `repeat`
// times; reports the best load time, or -1 when the file could not be written
// or read back.
double LoadFrame(const std::vector<float>& field, std::uint32_t w, std::uint32_t h, int bitpix, int repeat,
                 LoadedImage& image) {
    char dir[] = "/tmp/nebulka-bench-XXXXXX";
    if (!::mkdtemp(dir)) return -1;
    const std::string path = std::string(dir) + "/frame.fits";
    double ms = -1;
    if (WriteStarFieldFits(path, field, w, h, bitpix)) {
        std::vector<TFitHeaderLine> header;
        for (int r = 0; r < repeat; ++r) {
            const std::int64_t t0 = MonotonicUs();
            if (LoadImageFile(path, LoadOptions{}, image, header) != leNone) {
                ms = -1;
                break;
            }
            ms = ms < 0 ? Ms(t0) : std::min(ms, Ms(t0));
        }
    }
    ::unlink(path.c_str());
    ::rmdir(dir);
    return ms;
}

// The same frame built in memory (when the file route is not available).
void BuildFrame(const std::vector<float>& field, std::uint32_t w, std::uint32_t h, int bitpix, LoadedImage& image) {
    const std::size_t n = std::size_t(w) * h;
    image.ImageWidth = w;
    image.ImageHeight = h;
    image.PixelCount = std::int64_t(n);
    image.SourceKind = skFits;
    image.RangeClass = bitpix == 16 ? 1 : 2;
    image.DataKind = bitpix == 16 ? dkU16Shifted : dkF32;
    image.Samples.Allocate(n * (bitpix == 16 ? 2 : 4));
    for (std::size_t i = 0; i < n; ++i) {
        if (bitpix == 16)
            image.Samples.As<std::uint16_t>()[i] = std::uint16_t(field[i]);
        else
            image.Samples.As<float>()[i] = field[i] * 65537.0f;  // the loader's rescale into 0..2^32
    }
}

struct Figures {
    double load = -1, histogram = 1e9, recompute = 1e9, floor = 1e9, average = 1e9, lanczosAfterAverage = 1e9,
           lanczosDirect = 1e9;
    double recomputeCpu = 1e9, floorCpu = 1e9;  // process CPU time
    double recomputeBoth = 1e9, recomputeBothCpu = 1e9;  // source bins counted again too
    double recomputeGamma = 1e9;                          // with gamma 2.2
    double debayered = -1, debayeredHalf = -1;            // 16-bit frames debayered as RGGB (with superpixel)
    double debayeredCpu = 1e9;
    double reducedRecompute = 1e9;  // mapped and averaged in one pass, no full-size picture
};

Figures BenchFrame(RecomputePool& recompute, AveragingPool& averaging, const LoadedImage& image, int repeat) {
    Figures f;
    StretchState stretch;
    HistogramState hist;
    DisplayBitmap display, floor, averaged, reduced, half;
    display.Resize(image.ImageWidth, image.ImageHeight);
    floor.Resize(image.ImageWidth, image.ImageHeight);
    // First touch of the output pages is not part of any stage.
    std::fill(display.Pixels(), display.Pixels() + std::size_t(display.Width()) * display.Height(), 0u);
    std::fill(floor.Pixels(), floor.Pixels() + std::size_t(floor.Width()) * floor.Height(), 0u);
    const std::uint32_t targetW = 1920, targetH = std::uint32_t(std::llround(double(image.ImageHeight) * 1920.0 /
                                                                              double(image.ImageWidth)));
    const std::uint32_t step = std::max<std::uint32_t>(1, image.ImageWidth / targetW);
    for (int r = 0; r < repeat; ++r) {
        std::int64_t t0 = MonotonicUs();
        hist.NewImage();
        ComputeSourceHistogram(recompute, image, hist);
        f.histogram = std::min(f.histogram, Ms(t0));
        AutoStretch(recompute, image, stretch, hist);

        t0 = MonotonicUs();
        double c0 = CpuMs();
        if (image.DataKind == dkF32) FloorPass<float>(recompute, image, floor);
        else FloorPass<std::uint16_t>(recompute, image, floor);
        f.floorCpu = std::min(f.floorCpu, CpuMs() - c0);
        f.floor = std::min(f.floor, Ms(t0));

        t0 = MonotonicUs();
        c0 = CpuMs();
        Recompute(recompute, image, stretch, hist, display);
        f.recomputeCpu = std::min(f.recomputeCpu, CpuMs() - c0);
        f.recompute = std::min(f.recompute, Ms(t0));

        SetGamma(stretch, true, 2.2);
        t0 = MonotonicUs();
        Recompute(recompute, image, stretch, hist, display);
        f.recomputeGamma = std::min(f.recomputeGamma, Ms(t0));
        SetGamma(stretch, false, 2.2);

        hist.HistogramDone = false;  // as right after a load: both histograms are counted
        t0 = MonotonicUs();
        c0 = CpuMs();
        Recompute(recompute, image, stretch, hist, display);
        f.recomputeBothCpu = std::min(f.recomputeBothCpu, CpuMs() - c0);
        f.recomputeBoth = std::min(f.recomputeBoth, Ms(t0));
        hist.HistogramDone = true;

        if (image.DataKind == dkU16Shifted || image.DataKind == dkU16) {
            // The same frame taken for a one-shot-colour mosaic, as the program
            // recomputes it with a pattern set (superpixel view off, then on).
            RecomputeOptions mosaic;
            mosaic.MosaicPattern = mpRGGB;
            mosaic.Debayer = &DebayerWorkerSlice;
            t0 = MonotonicUs();
            c0 = CpuMs();
            Recompute(recompute, image, stretch, hist, display, nullptr, mosaic);
            f.debayeredCpu = std::min(f.debayeredCpu, CpuMs() - c0);
            f.debayered = f.debayered < 0 ? Ms(t0) : std::min(f.debayered, Ms(t0));
            mosaic.Superpixel = &half;
            t0 = MonotonicUs();
            Recompute(recompute, image, stretch, hist, display, nullptr, mosaic);
            f.debayeredHalf = f.debayeredHalf < 0 ? Ms(t0) : std::min(f.debayeredHalf, Ms(t0));
            // The reductions below start from the monochrome (grey) picture, as
            // for the other kinds, not from the debayered one.
            Recompute(recompute, image, stretch, hist, display);
        }

        t0 = MonotonicUs();
        averaged.Resize(display.Width() / step, display.Height() / step);
        ResampleAveraging(averaging, averaged.Bytes(), display.Bytes(), int(averaged.Height()), int(averaged.Width()),
                          int(step), int(display.Width()), display.Grey());
        averaged.SetGrey(display.Grey());
        f.average = std::min(f.average, Ms(t0));

        t0 = MonotonicUs();
        RecomputeReduced(recompute, image, stretch, hist, int(step), averaged);
        f.reducedRecompute = std::min(f.reducedRecompute, Ms(t0));

        t0 = MonotonicUs();
        LanczosResize(recompute, averaged, reduced, targetW, targetH);
        f.lanczosAfterAverage = std::min(f.lanczosAfterAverage, Ms(t0));

        t0 = MonotonicUs();
        LanczosResize(recompute, display, reduced, targetW, targetH);
        f.lanczosDirect = std::min(f.lanczosDirect, Ms(t0));
    }
    return f;
}

}  // namespace

int BenchDisplay(const Args& args) {
    std::uint32_t w = 6000, h = 4000;
    int repeat = 5;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--display-size") std::sscanf(args[i + 1].c_str(), "%ux%u", &w, &h);
        if (args[i] == "--repeat") repeat = std::max(1, std::atoi(args[i + 1].c_str()));
    }
    if (w < 16 || h < 16) {
        std::fputs("bench: --display-size wants WxH of at least 16x16\n", stderr);
        return 2;
    }
    const int n = ConfiguredProcessorCount();
    RecomputePool recompute("spust", "PrepocetDokoncen", n);
    AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", n);
    const std::vector<float> field = StarFieldOfSize(w, h);
    std::printf("display chain, %ux%u star field, %d threads, best of %d:\n", w, h, n, repeat);
    for (int bitpix : {16, -32}) {
        LoadedImage image;
        double load = LoadFrame(field, w, h, bitpix, repeat, image);
        const char* source = "FITS file";
        if (load < 0) {
            BuildFrame(field, w, h, bitpix, image);
            source = "built in memory (the FITS route failed)";
        }
        const Figures f = BenchFrame(recompute, averaging, image, repeat);
        std::printf("  %s (kind %d, %s)\n", bitpix == 16 ? "16-bit mono" : "32-bit float", image.DataKind, source);
        if (load >= 0) std::printf("    load                       %8.1f ms\n", load);
        std::printf("    histogram pass             %8.1f ms\n", f.histogram);
        // The program always runs the histogram pass before the first recompute
        // of an image (the automatic stretch and the source histogram picture
        // need it), so its recompute keeps the pass's source counts; counting
        // them again in the same pass is shown for comparison.
        std::printf("    recompute                  %8.1f ms   CPU %6.1f ms (pixels and both histograms, "
                    "source counts from the pass)\n",
                    f.recompute, f.recomputeCpu);
        std::printf("    recompute with gamma 2.2   %8.1f ms\n", f.recomputeGamma);
        std::printf("    recompute counting again   %8.1f ms   CPU %6.1f ms (source bins counted in the same pass)\n",
                    f.recomputeBoth, f.recomputeBothCpu);
        if (f.debayered >= 0) {
            std::printf("    recompute debayered RGGB   %8.1f ms   CPU %6.1f ms (%.2f x the recompute, CPU %.2f x)\n",
                        f.debayered, f.debayeredCpu, f.debayered / f.recompute, f.debayeredCpu / f.recomputeCpu);
            std::printf("    debayered + superpixel     %8.1f ms   (%.2f x the recompute)\n", f.debayeredHalf,
                        f.debayeredHalf / f.recompute);
        }
        std::printf("    plain pass (floor)         %8.1f ms   CPU %6.1f ms\n", f.floor, f.floorCpu);
        std::printf("    recompute / floor: %.2f wall, %.2f CPU; with gamma %.2f wall; counting again: %.2f wall, "
                    "%.2f CPU\n",
                    f.recompute / f.floor, f.recomputeCpu / f.floorCpu, f.recomputeGamma / f.floor,
                    f.recomputeBoth / f.floor, f.recomputeBothCpu / f.floorCpu);
        std::printf("    average by %u to %ux%u     %8.1f ms\n", std::max<std::uint32_t>(1, w / 1920),
                    w / std::max<std::uint32_t>(1, w / 1920), h / std::max<std::uint32_t>(1, w / 1920), f.average);
        std::printf("    recompute + average in one %8.1f ms (no full-size picture; render --width does this)\n",
                    f.reducedRecompute);
        std::printf("    Lanczos to 1920 wide       %8.1f ms (after averaging)\n", f.lanczosAfterAverage);
        std::printf("    Lanczos to 1920 wide       %8.1f ms (from the full picture)\n", f.lanczosDirect);
        // What the user waits for when the next frame is shown at 1920 wide:
        // the load, the histogram pass, the reduced picture and its Lanczos.
        const double next = (load >= 0 ? load : 0) + f.histogram + f.reducedRecompute + f.lanczosAfterAverage;
        std::printf("    next frame to 1920 wide    %8.1f ms = %.2f x the plain pass (load + histogram + reduced + "
                    "Lanczos)\n",
                    next, next / f.floor);
    }
    return 0;
}

}  // namespace nebulka::cli
