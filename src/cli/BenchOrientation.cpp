// Bench section: rotation, flips, debayering and the superpixel picture on a
// generated 16-bit mosaic frame (6000 x 4000 unless --size WxH is given).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "core/image/ImageModel.h"
#include "core/platform/System.h"
#include "core/processing/Debayer.h"
#include "core/processing/DebayerWorker.h"
#include "core/processing/Recompute.h"
#include "core/processing/Rotation.h"

namespace nebulka::cli {

namespace {

// Runs f `runs` times and returns the fastest wall time in milliseconds on the steady clock; with
// `runs` of zero or less it returns 1e30 untouched.
template <class F>
double BestMs(int runs, F&& f) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

}  // namespace

int BenchOrientation(const Args& args) {
    std::uint32_t w = 6000, h = 4000;
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--size") std::sscanf(args[i + 1].c_str(), "%ux%u", &w, &h);
    // A size that fails to parse leaves the default; anything under 2 in either side ends the
    // section with exit code 1.
    if (w < 2 || h < 2) return 1;

    LoadedImage img;
    const std::size_t pixels = std::size_t{w} * h;
    // Two bytes per 16-bit sample: 6000 x 4000 needs 48,000,000 bytes.
    if (!img.Samples.Allocate(pixels * 2)) return 1;
    auto* s = img.Samples.As<std::uint16_t>();
    // A fixed seed, so every run times the same samples; each sample takes the generator's upper
    // 16 bits.
    std::uint32_t r = 12345;
    for (std::size_t i = 0; i < pixels; ++i) {
        r = r * 1664525u + 1013904223u;
        s[i] = static_cast<std::uint16_t>(r >> 16);
    }
    img.ImageWidth = w;
    img.ImageHeight = h;
    img.DataKind = dkU16;
    img.SourceKind = skFits;
    img.PixelCount = static_cast<std::int64_t>(pixels);

    const double mpix = pixels * 1e-6;
    const int runs = 5;
    auto line = [&](const char* what, double ms) {
        std::printf("orientation  %-28s %8.2f ms  (%u x %u, %.1f Mpix)\n", what, ms, w, h, mpix);
    };
    bool ok = true;
    // The first turn allocates its second buffer: page faults on fresh memory.
    line("rotate right, fresh buffer", BestMs(1, [&] { ok = RotujObraz(img, 1) && ok; }));
    SampleBuffer spare;
    // A left turn undoes the single right turn above, so the timed turns start from the original
    // orientation; from here on every turn is given `spare`.
    ok = RotujObraz(img, 0, &spare) && ok;
    // Written as `ok = call && ok` so the call still runs after an earlier failure and every timed
    // run does the full work.
    line("rotate right (16-bit)", BestMs(runs, [&] { ok = RotujObraz(img, 1, &spare) && ok; }));
    line("rotate left (16-bit)", BestMs(runs, [&] { ok = RotujObraz(img, 0, &spare) && ok; }));
    line("rotate 180 (16-bit)", BestMs(runs, [&] { ok = RotujObraz180(img) && ok; }));
    line("flip horizontally (16-bit)", BestMs(runs, [&] { ok = FlipHorizontally(img) && ok; }));
    // Five 180 turns amount to one, and five flips of each kind to one of each; a 180 turn equals
    // both flips, so these lines also leave the frame as it was.
    line("flip vertically (16-bit)", BestMs(runs, [&] { ok = FlipVertically(img) && ok; }));
    // Five right and five left turns leave the frame as it was.

    std::vector<std::uint8_t> rgb(pixels * 3);
    const TMosaicSource src{img.Samples.Data(), w, h, 2, mpRGGB};
    // The whole mosaic in one call, into `rgb` at 3 bytes per pixel.
    line("debayer, one piece", BestMs(runs, [&] { DebayerRows(src, 0, h, rgb.data()); }));
    // As a worker that keeps 16 rows in cache at a time.
    std::vector<std::uint8_t> chunk(std::size_t{w} * 3 * 16);
    unsigned sink = 0;
    line("debayer, 16-row chunks", BestMs(runs, [&] {
             for (std::uint32_t y = 0; y < h; y += 16) {
                 // The last chunk is shorter when h is not a multiple of 16: h = 4001 ends with a
                 // 1-row chunk.
                 DebayerRows(src, y, std::min<std::uint32_t>(16, h - y), chunk.data());
                 // Reading the output into `sink`, tested below, keeps the chunk loop from being
                 // dropped as unused work.
                 sink += chunk[0];
             }
         }));

    std::vector<std::uint8_t> display(pixels * 4, 77);
    std::vector<std::uint8_t> half(std::size_t{SuperpixelWidth(w)} * SuperpixelHeight(h) * 4);
    line("superpixel picture", BestMs(runs, [&] {
             // Row strides are 4 bytes per pixel for the full picture and for the reduced one.
             BuildSuperpixel(display.data(), w, h, std::size_t{w} * 4, half.data(), std::size_t{SuperpixelWidth(w)} * 4);
         }));
    if (sink == 0xFFFFFFFFu) std::puts("");

    // The recompute on all workers, plain and debayered, alternating.
    {
        RecomputePool pool("spust", "PrepocetDokoncen", ConfiguredProcessorCount());
        StretchState stretch;
        stretch.Limits.Lower = 1000;
        stretch.Limits.Upper = 40000;
        HistogramState hist;
        DisplayBitmap bmp;
        RecomputeOptions mosaic;
        mosaic.MosaicPattern = mpRGGB;
        mosaic.Debayer = &DebayerWorkerSlice;
        double plain = 1e30, debayered = 1e30;
        // Each round times one plain and one debayered recompute in turn, so a busy spell of the
        // machine falls on both; the figures are the fastest single run over all rounds.
        for (int i = 0; i < runs; ++i) {
            plain = std::min(plain, BestMs(1, [&] { ok = Recompute(pool, img, stretch, hist, bmp) && ok; }));
            debayered = std::min(debayered, BestMs(1, [&] {
                                     ok = Recompute(pool, img, stretch, hist, bmp, nullptr, mosaic) && ok;
                                 }));
        }
        char what[64];
        std::snprintf(what, sizeof what, "recompute, %d workers", pool.Count());
        line(what, plain);
        line("recompute debayered (RGGB)", debayered);
        std::printf("orientation  debayered / plain recompute      %8.2f\n", debayered / plain);
    }
    // Exit code 1 when any rotation, flip or recompute returned false.
    return ok ? 0 : 1;
}

}  // namespace nebulka::cli
