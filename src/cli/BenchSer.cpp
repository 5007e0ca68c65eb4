// nebulka-cli bench, SER section: frames per second of stepping through a
// video as playback does it, reading each frame into the document and
// recomputing its display picture. The videos are generated into a
// temporary folder and read once before the timing, so the figures are
// those of a file in the page cache (as a video being played again is).
//
// Options: --frames N (steps timed per video, default 600).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "cli/Commands.h"
#include "core/image/SynthSer.h"
#include "core/platform/System.h"
#include "core/processing/ParallelJob.h"
#include "core/processing/Recompute.h"
#include "core/processing/Resamplers.h"
#include "core/view/ImageDocument.h"

namespace nebulka::cli {

namespace {
double CpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The memory floor of a frame: one plain pass over its samples on the pool,
// writing 4 bytes a pixel (the best of 20).
double FloorMs(RecomputePool& pool, const LoadedImage& image) {
    DisplayBitmap out;
    out.Resize(image.ImageWidth, image.ImageHeight);
    const std::size_t total = std::size_t(image.ImageWidth) * image.ImageHeight;
    const std::size_t channels = IsColourKind(image.DataKind) ? 3 : 1;
    const bool wide = BytesPerSample(image.DataKind) == 2;
    double best = 1e9;
    for (int r = 0; r < 20; ++r) {
        const std::int64_t t0 = MonotonicUs();
        RunOnPool(pool, [&](int part, int parts) {
            const PartRange range = SplitRange(total, part, parts);
            std::uint32_t* o = out.Pixels();
            for (std::size_t i = range.Begin; i < range.End; ++i) {
                std::uint32_t v = 0;
                for (std::size_t c = 0; c < channels; ++c)
                    v += wide ? image.Samples.As<std::uint16_t>()[i * channels + c]
                              : image.Samples.As<std::uint8_t>()[i * channels + c];
                o[i] = v;
            }
        });
        best = std::min(best, double(MonotonicUs() - t0) / 1000.0);
    }
    return best;
}

struct SerCase {
    const char* Name;
    PlanetVideoOptions Video;
    int BayerPattern;   // 0 none, 1 RGGB
    bool AutoStretch;   // the automatic stretch on every frame
};

/// Steps `steps` times through the video; prints one line. False on a failure.
bool RunCase(RecomputePool& recompute, AveragingPool& averaging, const std::string& path, const SerCase& c, int steps) {
    ImageDocument doc(recompute, averaging);
    if (doc.Load(path, LoadOptions{}) != leNone) return false;
    const std::int64_t frames = doc.FrameCount();
    doc.StretchAfterLoad(c.AutoStretch ? StretchMode::Automatic : StretchMode::Remember);
    DisplaySettings settings;
    settings.BayerPattern = c.BayerPattern;
    for (std::int64_t i = 0; i < frames; ++i)  // the file into the page cache
        if (doc.SetFrame(i) != leNone) return false;
    double readMs = 0, recomputeMs = 0;
    const double cpu0 = CpuSeconds();
    const std::int64_t t0 = MonotonicUs();
    for (int s = 0; s < steps; ++s) {
        if (doc.SetFrame(s % frames) != leNone) return false;
        readMs += doc.Timings().LoadMs + doc.Timings().HistogramMs;
        if (c.AutoStretch && !doc.AutoStretch(StretchMode::Automatic)) return false;
        if (!doc.Recompute(settings)) return false;
        recomputeMs += doc.Timings().RecomputeMs;
    }
    const double seconds = double(MonotonicUs() - t0) / 1e6;
    const double cpu = CpuSeconds() - cpu0;
    const double floor = FloorMs(recompute, doc.Image());
    std::printf("  %-44s %7.1f frames/s  (read+histogram %.2f ms, recompute %.2f ms a frame; CPU %.1f ms a frame)\n"
                "  %-44s %7.2f x the floor of one frame (%.2f ms: its samples read, 4 bytes a pixel written)\n",
                c.Name, steps / seconds, readMs / steps, recomputeMs / steps, cpu * 1000.0 / steps, "",
                seconds * 1000.0 / steps / floor, floor);
    return true;
}
}  // namespace

int BenchSer(const Args& args) {
    int steps = 600;
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--frames") steps = std::max(1, std::atoi(args[i + 1].c_str()));
    char dir[] = "/tmp/nebulka-bench-ser-XXXXXX";
    if (!::mkdtemp(dir)) {
        std::fputs("bench: cannot make a temporary folder\n", stderr);
        return 1;
    }
    const int n = ConfiguredProcessorCount();
    RecomputePool recompute("spust", "PrepocetDokoncen", n);
    AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", n);
    auto video = [](std::uint32_t w, std::uint32_t h, int frames, int colorId, int depth) {
        PlanetVideoOptions o;
        o.Width = w;
        o.Height = h;
        o.Frames = frames;
        o.ColorId = colorId;
        o.Depth = depth;
        return o;
    };
    const SerCase cases[] = {
        {"1920 x 1080, 16-bit mono", video(1920, 1080, 24, 0, 16), 0, false},
        {"1920 x 1080, 16-bit mono, automatic stretch", video(1920, 1080, 24, 0, 16), 0, true},
        {"1920 x 1080, 16-bit RGGB, debayered", video(1920, 1080, 24, 8, 16), 1, false},
        {"640 x 480, 8-bit mono", video(640, 480, 60, 0, 8), 0, false},
    };
    std::printf("SER playback: read + recompute, %d frames each, %d worker threads\n", steps, n);
    int rc = 0;
    std::string written;
    for (const SerCase& c : cases) {
        const std::string path = std::string(dir) + "/" + std::to_string(c.Video.Width) + "_" +
                                 std::to_string(c.Video.ColorId) + "_" + std::to_string(c.Video.Depth) + ".ser";
        if (path != written) {
            if (!written.empty()) ::unlink(written.c_str());
            if (!WritePlanetSer(path, c.Video)) {
                std::fprintf(stderr, "bench: cannot write %s\n", path.c_str());
                rc = 1;
                break;
            }
            written = path;
        }
        if (!RunCase(recompute, averaging, path, c, steps)) {
            std::fprintf(stderr, "bench: %s failed\n", c.Name);
            rc = 1;
        }
    }
    if (!written.empty()) ::unlink(written.c_str());
    ::rmdir(dir);
    return rc;
}

}  // namespace nebulka::cli
