// nebulka-cli watch DIR: a headless monitor of a capture folder. One line (or
// JSON object) per new whole frame with its figures, and optionally the frame
// rendered into a picture that is replaced atomically.
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/signalfd.h>
#include <unistd.h>
#include <vector>

#include "cli/Commands.h"
#include "core/app/StatusTexts.h"
#include "core/browse/LiveFolder.h"
#include "core/image/Loader.h"
#include "core/platform/System.h"
#include "core/processing/BayerFromFile.h"
#include "core/processing/MedianStats.h"
#include "core/stars/StarField.h"
#include "core/text/jazyk.h"
#include "core/view/ImageDocument.h"
#include "core/view/PictureWriter.h"

namespace nebulka::cli {

namespace {

void WatchUsage(std::FILE* out) {
    std::fputs(
        "usage: nebulka-cli watch DIR [--json] [--render OUT.jpg|OUT.png [--width W]]\n"
        "  follows the folder DIR: for every frame file that appears in it (or is\n"
        "  replaced), once it is whole, one line with its name, size, median, star count,\n"
        "  HFR, FWHM, eccentricity, background, noise and score. A FITS file is whole\n"
        "  when it holds all the data its headers announce, a SER file when it holds\n"
        "  its frames, another file when its writer has closed it or its size has\n"
        "  stopped changing. Files there when it starts are not reported.\n"
        "  --json          one JSON object per line\n"
        "  --render OUT    renders each new frame (automatic stretch) into OUT, replaced\n"
        "                  atomically, for a web page or a phone to show\n"
        "  --width W       width of the rendered picture (default 1280)\n"
        "  Ends on Ctrl+C or SIGTERM, after the frame in hand, with nothing half-written.\n"
        "exit codes: 0 ended by a signal, 1 the folder cannot be watched or is gone,\n"
        "            2 wrong arguments\n",
        out);
}

// A non-finite value prints as null, so the JSON lines stay parseable.
std::string Num(double v, const char* fmt = "%.3f") {
    if (!std::isfinite(v)) return "null";
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// The same millisecond clock feeds both Drain and Tick, so their timings compare directly.
std::int64_t NowMs() { return MonotonicUs() / 1000; }

/// Renders `path` into `output` through a temporary file beside it, renamed
/// over it when complete. False (and nothing left behind) on failure.
bool RenderFrame(const std::string& path, const std::string& output, std::uint32_t width, RecomputePool& recompute,
                 AveragingPool& averaging) {
    // Loads the file on its own with default load options, separately from Report's load, and uses
    // both pools.
    ImageDocument doc(recompute, averaging);
    if (doc.Load(path, LoadOptions{}) != leNone) return false;
    if (!doc.AutoStretch(StretchMode::Automatic, DisplaySettings{}.BayerPattern)) return false;
    RenderedPicture picture;
    // The requested width is clamped to the image width, so the picture is never enlarged; for
    // example, 1280 asked for on an 800-pixel frame renders at 800.
    if (!doc.RenderAndRelease(DisplaySettings{}, std::min(width, doc.Image().ImageWidth), picture, nullptr))
        return false;
    // The temporary name keeps the extension, which chooses the format.
    const std::size_t slash = output.rfind('/');
    // The temporary file sits in the output's own folder, so the rename below stays inside one
    // directory. For "out/sky.jpg" and process 4242 it is "out/.sky.jpg.part4242.jpg", hidden by
    // the dot and unique per process.
    const std::string folder = slash == std::string::npos ? std::string() : output.substr(0, slash + 1);
    const std::string base = output.substr(folder.size());
    const std::string temporary = folder + "." + base + ".part" + std::to_string(::getpid()) +
                                  base.substr(base.rfind('.') == std::string::npos ? base.size() : base.rfind('.'));
    if (!WritePictureFile(temporary, picture.View(), 85)) {
        ::unlink(temporary.c_str());
        return false;
    }
    // rename replaces the output in one step, so a reader sees the old picture or the new one,
    // never a partial file; the temporary is removed on every failure path.
    if (::rename(temporary.c_str(), output.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// Folder already ends in '/', so appending the name gives the path. A load failure is also
// reported on stdout, with the size the change carried, so each ready frame gets exactly one line.
void Report(const std::string& folder, const TLiveChange& change, bool json, RecomputePool& pool) {
    const std::string path = folder + change.Name;
    LoadedImage image;
    std::vector<TFitHeaderLine> header;
    const TLoadError code = LoadImageFile(path, LoadOptions{}, image, header);
    if (code != leNone) {
        const std::string why = Text(kEnglish, LoadErrorTextIndex(code));
        if (json)
            std::printf("{\"file\": %s, \"size\": %lld, \"error\": %s}\n", JsonString(change.Name).c_str(),
                        static_cast<long long>(change.Size), JsonString(why).c_str());
        else
            std::printf("%s  size %lld  error: %s\n", TerminalText(change.Name).c_str(),
                        static_cast<long long>(change.Size), why.c_str());
        std::fflush(stdout);
        return;
    }
    // The median is taken before MeasureStars, and both run before the samples are freed.
    const TMedianStats m = ComputeMedianStats(image, &pool);
    TStarOptions options;
    // Same mosaic rule as the stars command: colour data is never treated as a mosaic.
    options.MosaicPattern = IsColourKind(image.DataKind) ? 0 : BayerPatternOfFile(image.SourceKind, header, image.ImageHeight);
    TFrameStars f = MeasureStars(image, options, &pool);
    image.FreeSamples();
    ApplyPixelScale(f, PixelScaleFromHeader(header));
    // A colour frame reports the green median and a mono frame the first channel's.
    const double median = m.IsColour ? m.MedianG : m.MedianR;
    if (json) {
        std::printf("{\"file\": %s, \"size\": %lld, \"median\": %s, \"stars\": %lld, \"hfr\": %s, \"fwhm\": %s, "
                    "\"eccentricity\": %s, \"background\": %s, \"noise\": %s, \"score\": %s",
                    JsonString(change.Name).c_str(), static_cast<long long>(change.Size), Num(median, "%.6g").c_str(),
                    static_cast<long long>(f.Count), Num(f.Hfr).c_str(), Num(f.Fwhm).c_str(),
                    Num(f.Eccentricity).c_str(), Num(f.Background, "%.6g").c_str(), Num(f.Noise, "%.6g").c_str(),
                    Num(f.Score, "%.4g").c_str());
        // Of the arcsecond figures, only the FWHM is added, and only in JSON.
        if (f.PixelScale > 0) std::printf(", \"fwhm_arcsec\": %s", Num(f.FwhmArcsec).c_str());
        std::printf("}\n");
    } else {
        std::printf("%s  size %lld  median %s  stars %lld  hfr %s  fwhm %s  eccentricity %s  background %s  noise %s  "
                    "score %s\n",
                    TerminalText(change.Name).c_str(), static_cast<long long>(change.Size),
                    Num(median, "%.6g").c_str(), static_cast<long long>(f.Count), Num(f.Hfr).c_str(),
                    Num(f.Fwhm).c_str(), Num(f.Eccentricity).c_str(), Num(f.Background, "%.6g").c_str(),
                    Num(f.Noise, "%.6g").c_str(), Num(f.Score, "%.4g").c_str());
    }
    // Flushing after each frame lets a reader at the end of a pipe see it at once.
    std::fflush(stdout);
}

}  // namespace

int RunWatch(const Args& args) {
    std::string folder, output;
    bool json = false;
    std::uint32_t width = 1280;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (IsHelpFlag(a)) {
            WatchUsage(stdout);
            return 0;
        }
        if (a == "--json") {
            json = true;
        } else if (a == "--render" && i + 1 < args.size() && !IsOptionLike(args[i + 1])) {
            output = args[++i];
        } else if (a == "--width" && i + 1 < args.size()) {
            char* end = nullptr;
            const double w = std::strtod(args[i + 1].c_str(), &end);
            // Fractions are accepted and truncated, so 800.7 gives 800; the width matters only
            // with --render.
            if (end == args[i + 1].c_str() || *end || !(w >= 16 && w <= 65535)) {
                std::fputs("watch: --width wants a number from 16 to 65535\n", stderr);
                return 2;
            }
            width = std::uint32_t(w);
            ++i;
        } else if (IsOptionLike(a) || !folder.empty()) {
            std::fprintf(stderr, "watch: unexpected or invalid argument '%s'\n", a.c_str());
            WatchUsage(stderr);
            return 2;
        } else {
            folder = a;
        }
    }
    if (folder.empty()) {
        WatchUsage(stderr);
        return 2;
    }
    if (!output.empty()) {
        const std::string ext = output.size() >= 4 ? output.substr(output.size() - 4) : std::string();
        // The test is case-sensitive, so ".JPG" is refused.
        if (ext != ".jpg" && ext != ".png" && (output.size() < 5 || output.substr(output.size() - 5) != ".jpeg")) {
            std::fputs("watch: --render wants a name ending in .jpg, .jpeg or .png\n", stderr);
            return 2;
        }
    }
    // Name strings from the folder watcher are appended directly, so the folder needs its trailing
    // slash.
    if (folder.back() != '/') folder += '/';

    // Ctrl+C and SIGTERM are taken as events, between frames, so that no
    // picture is left half-written.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // The signals must be blocked before signalfd, or their default action would end the process
    // at once instead of queuing them on the descriptor; SIGHUP is handled the same way.
    if (::sigprocmask(SIG_BLOCK, &signals, nullptr) != 0) return 1;
    const int signalFd = ::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    // Both failures return 1 with no message.
    if (signalFd < 0) return 1;

    FolderWatch watch;
    if (!watch.Open(folder)) {
        std::fprintf(stderr, "watch: cannot watch the folder %s\n", TerminalText(folder).c_str());
        ::close(signalFd);
        return 1;
    }
    LiveFolder live(folder);
    // Stock is taken once, before the first poll, as the baseline that later changes are compared
    // against.
    live.TakeStock();
    const int n = ConfiguredProcessorCount();
    RecomputePool recompute("spust", "PrepocetDokoncen", n);
    AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", n);
    int rc = 0;
    for (;;) {
        pollfd fds[2] = {{watch.Fd(), POLLIN, 0}, {signalFd, POLLIN, 0}};
        // While some file is still waiting to become whole, the poll wakes every 50 ms so Tick can
        // check it again; otherwise it sleeps until a folder event or a signal arrives.
        const int ready = ::poll(fds, 2, live.Waiting() ? 50 : -1);
        // An interrupted poll simply loops; any other poll error ends with exit code 1.
        if (ready < 0 && errno != EINTR) {
            rc = 1;
            break;
        }
        // The signal is tested before draining, so frames still pending are not reported; rc stays
        // 0 for this ending.
        if (fds[1].revents & POLLIN) break;  // asked to end
        if (!watch.Drain(live, NowMs())) {
            std::fprintf(stderr, "watch: the folder %s is gone\n", TerminalText(folder).c_str());
            rc = 1;
            break;
        }
        // Only changes marked Ready are acted on. Each is reported first and then rendered, so the
        // text line does not wait for the picture.
        for (const TLiveChange& change : live.Tick(NowMs())) {
            if (change.What != TLiveChange::Ready) continue;
            Report(folder, change, json, recompute);
            // A render failure is only reported; watching goes on and the exit code is unchanged.
            if (!output.empty() && !RenderFrame(folder + change.Name, output, width, recompute, averaging))
                std::fprintf(stderr, "watch: could not render %s into %s\n", TerminalText(change.Name).c_str(),
                             TerminalText(output).c_str());
        }
    }
    ::close(signalFd);
    return rc;
}

}  // namespace nebulka::cli
