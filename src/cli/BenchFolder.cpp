// nebulka-cli bench, folder section: opening a large folder as the window
// does it (the folder listed and sorted, the first file loaded and stretched
// automatically), and the same again as a reload (F5) does it.
//
//   nebulka-cli bench --only folder [FOLDER] [--count N] [--size WxH] [--repeat N]
//
// Without FOLDER, N (default 10000) generated 16-bit frames of WxH (default
// 128x96) are written into a new folder in /tmp, removed afterwards. Every
// figure is the best of --repeat runs (default 5); the first open is also
// shown on its own.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "core/browse/FileList.h"
#include "core/image/Synth.h"
#include "core/platform/System.h"
#include "core/processing/Recompute.h"
#include "core/processing/Resamplers.h"
#include "core/view/ImageDocument.h"

namespace nebulka::cli {

namespace {

struct OpenTimes {
    double ScanMs = 0, SortMs = 0, FirstFrameMs = 0, TotalMs = 0;
    std::size_t Files = 0;
    bool Shown = false;
};

double Ms(std::int64_t fromUs) { return double(MonotonicUs() - fromUs) / 1000.0; }

/// The folder listed and sorted by name, the first file loaded, stretched by
/// the automatic stretch and made into its display picture.
OpenTimes OpenFolder(const std::string& folder, ImageDocument& doc) {
    OpenTimes t;
    const std::int64_t t0 = MonotonicUs();
    std::vector<TSoubor> files = ScanFolderEntries(folder);
    t.ScanMs = Ms(t0);
    const std::int64_t t1 = MonotonicUs();
    SortFiles(files, true, true);
    t.SortMs = Ms(t1);
    t.Files = files.size();
    const std::int64_t t2 = MonotonicUs();
    if (!files.empty() && doc.Load(folder + files.front().Name, {}) == leNone &&
        doc.AutoStretch(StretchMode::Automatic)) {
        t.Shown = doc.Recompute(DisplaySettings{});
    }
    t.FirstFrameMs = Ms(t2);
    t.TotalMs = Ms(t0);
    return t;
}

bool ParseSize(const std::string& s, std::uint32_t& w, std::uint32_t& h) {
    return std::sscanf(s.c_str(), "%ux%u", &w, &h) == 2 && w > 0 && h > 0;
}

}  // namespace

int BenchFolder(const Args& args) {
    std::string folder;
    std::size_t count = 10000;
    std::uint32_t width = 128, height = 96;
    int repeat = 5;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--only" || a == "--rounds") {
            ++i;
        } else if (a == "--repeat" && i + 1 < args.size()) {
            repeat = std::max(1, std::atoi(args[++i].c_str()));
        } else if (a == "--count" && i + 1 < args.size()) {
            count = std::size_t(std::max(1, std::atoi(args[++i].c_str())));
        } else if (a == "--size" && i + 1 < args.size()) {
            if (!ParseSize(args[++i], width, height)) {
                std::fputs("bench: --size wants WxH\n", stderr);
                return 2;
            }
        } else if (IsOptionLike(a)) {
            std::fprintf(stderr, "bench: unknown option %s\n", TerminalText(a).c_str());
            return 2;
        } else {
            folder = a;
        }
    }

    std::string made;
    if (folder.empty()) {
        char tmpl[] = "/tmp/nebulka-bench-folder-XXXXXX";
        if (!::mkdtemp(tmpl)) {
            std::fputs("bench: cannot make a temporary folder\n", stderr);
            return 1;
        }
        made = folder = tmpl;
        std::printf("writing %zu generated %ux%u 16-bit frames into %s ...\n", count, width, height, folder.c_str());
        std::fflush(stdout);
        const std::vector<float> field = StarFieldOfSize(width, height);
        std::string first;
        for (std::size_t i = 0; i < count; ++i) {
            // Names in no particular order, as a camera's numbering after a
            // roll-over or several sessions would give them.
            char name[64];
            std::snprintf(name, sizeof name, "/light_%05zu.fits", (i * 7919) % count);
            const std::string path = folder + name;
            bool ok;
            if (first.empty()) {
                ok = WriteStarFieldFits(path, field, width, height, 16);
                first = path;
            } else {
                std::error_code ec;
                ok = std::filesystem::copy_file(first, path, ec) && !ec;
            }
            if (!ok) {
                std::fputs("bench: cannot write the frames\n", stderr);
                std::filesystem::remove_all(made);
                return 1;
            }
        }
    }
    folder = WithTrailingSlash(folder);

    const int n = ConfiguredProcessorCount();
    RecomputePool recompute("spust", "PrepocetDokoncen", n);
    AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", n);
    ImageDocument doc(recompute, averaging);

    const OpenTimes first = OpenFolder(folder, doc);
    OpenTimes best = first;
    for (int r = 1; r < repeat; ++r) {
        const OpenTimes t = OpenFolder(folder, doc);
        if (t.TotalMs < best.TotalMs) best = t;
    }
    std::printf("folder: %zu files listed%s\n", best.Files, best.Shown ? "" : " (the first file was not shown)");
    std::printf("  open (first time)    %9.1f ms   scan %.1f, sort %.1f, first frame %.1f\n", first.TotalMs,
                first.ScanMs, first.SortMs, first.FirstFrameMs);
    std::printf("  reload (F5), best    %9.1f ms   scan %.1f, sort %.1f, first frame %.1f\n", best.TotalMs, best.ScanMs,
                best.SortMs, best.FirstFrameMs);
    if (!made.empty()) std::filesystem::remove_all(made);
    return best.Shown ? 0 : 1;
}

}  // namespace nebulka::cli
