// nebulka-cli bench, thumbs section: the thumbnails of a folder built and
// rendered by the thumbnail controller and all its workers, as the window
// makes them, beside the time `cat` needs to read the same files; then every
// thumbnail rendered again, as after a change of the stretch.
//
//   nebulka-cli bench --only thumbs [FOLDER] [--count N] [--size WxH] [--thumb-size S]
//
// The thumbnails are made for panels of S pixels (default 150, the grid's
// size at start; 150 to 400), whose pictures have a longest side of
// 2 ((S - 8) div 2) - 7 pixels, as the grid holds them.
// Without FOLDER, N (default 100) generated 16-bit frames of WxH (default
// 6000x4000) are written into a new folder in /tmp, removed afterwards. The
// page cache is warmed by one `cat` of every file first, so both figures are
// reading from memory.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "core/app/Workers.h"
#include "core/browse/FileList.h"
#include "core/browse/Thumbnails.h"
#include "core/image/Synth.h"
#include "core/platform/System.h"

namespace nebulka::cli {

namespace {

/// Processor time of a resource usage in ms (user and system).
double CpuMs(const struct rusage& u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

/// Processor time of this process so far, all threads, in ms.
double OwnCpuMs() {
    struct rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    return CpuMs(u);
}

/// Wall time in ms of `cat FILES > /dev/null` as a child process (and its
/// processor time in *cpuMs); < 0 on failure.
double TimeCat(const std::vector<std::string>& files, double* cpuMs = nullptr) {
    std::vector<std::string> argv = {"cat"};
    argv.insert(argv.end(), files.begin(), files.end());
    std::vector<char*> raw;
    for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
    raw.push_back(nullptr);
    const std::int64_t t0 = MonotonicUs();
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 1);
        ::execvp("cat", raw.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    if (cpuMs) *cpuMs = CpuMs(usage);
    return double(MonotonicUs() - t0) / 1000.0;
}

/// One batch over all files on the controller and its workers; ms.
double RunBatch(AppWorkers& workers, std::size_t files) {
    TOvladaciVlaknoNahledu& c = *workers.ThumbnailController;
    workers.Thumbnails.FileCount = std::int64_t(files);
    workers.Thumbnails.StopThumbnails = false;
    const std::int64_t t0 = MonotonicUs();
    c.Target = -1;
    c.Done = 0;
    c.Abort = 0;
    workers.ThumbnailsFinished.Reset();
    workers.StartThumbnailController.Set();
    workers.ThumbnailsFinished.Wait();
    return double(MonotonicUs() - t0) / 1000.0;
}

bool ParseSize(const std::string& s, std::uint32_t& w, std::uint32_t& h) {
    return std::sscanf(s.c_str(), "%ux%u", &w, &h) == 2 && w > 0 && h > 0;
}

}  // namespace

int BenchThumbs(const Args& args) {
    std::string folder;
    std::size_t count = 100;
    std::uint32_t width = 6000, height = 4000;
    int thumbSize = 150;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--only" || a == "--repeat" || a == "--rounds") {
            ++i;
        } else if (a == "--count" && i + 1 < args.size()) {
            count = std::size_t(std::max(1, std::atoi(args[++i].c_str())));
        } else if (a == "--thumb-size" && i + 1 < args.size()) {
            thumbSize = std::clamp(std::atoi(args[++i].c_str()), 150, 400);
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
        char tmpl[] = "/tmp/nebulka-bench-thumbs-XXXXXX";
        if (!::mkdtemp(tmpl)) {
            std::fputs("bench: cannot make a temporary folder\n", stderr);
            return 1;
        }
        made = folder = tmpl;
        std::printf("writing %zu generated %ux%u 16-bit frames into %s ...\n", count, width, height, folder.c_str());
        std::fflush(stdout);
        const std::vector<float> field = StarFieldOfSize(width, height);
        for (std::size_t i = 0; i < count; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "/frame%03zu.fits", i);
            if (!WriteStarFieldFits(folder + name, field, width, height, 16)) {
                std::fputs("bench: cannot write the frames\n", stderr);
                std::filesystem::remove_all(made);
                return 1;
            }
        }
    }
    folder = WithTrailingSlash(folder);
    std::vector<TSoubor> entries = ScanFolderEntries(folder);
    SortFiles(entries, true, true);
    std::vector<std::string> paths;
    std::uintmax_t bytes = 0;
    for (const TSoubor& e : entries) {
        paths.push_back(folder + e.Name);
        std::error_code ec;
        bytes += std::filesystem::file_size(paths.back(), ec);
    }
    if (paths.empty()) {
        std::fputs("bench: no supported files in the folder\n", stderr);
        if (!made.empty()) std::filesystem::remove_all(made);
        return 1;
    }

    TimeCat(paths);  // warms the page cache
    double catCpuMs = 0;
    const double catMs = TimeCat(paths, &catCpuMs);

    std::atomic<bool> closing{false};
    AppWorkers workers(ConfiguredProcessorCount(), closing);
    std::vector<TStrukturaSouboru> slots(paths.size());
    std::vector<std::vector<std::uint64_t>> scratch(std::size_t(workers.ProcessorCount));
    ThumbnailStretch stretch;
    CommonThumbnailLimits(0.0, 65535.0, 65534.0, stretch);
    std::atomic<std::uint64_t> read{0};
    const std::uint32_t edge = std::uint32_t(2 * ((thumbSize - 8) / 2) - 7);
    workers.Thumbnails.MakeThumbnail = [&](int row, int worker) {
        TStrukturaSouboru& slot = slots[std::size_t(row)];
        if (slot.ThumbSize <= 0) {
            ThumbnailBuildStats stats;
            BuildThumbnail(paths[std::size_t(row)], slot, &stats, edge);
            read += stats.BytesRead;
        }
        RenderThumbnail(slot, stretch, scratch[std::size_t(worker - 1)]);
        slot.Drawn.store(1, std::memory_order_release);
    };
    const double cpu0 = OwnCpuMs();
    const double buildMs = RunBatch(workers, paths.size());
    const double buildCpuMs = OwnCpuMs() - cpu0;
    CommonThumbnailLimits(1000.0, 30000.0, 65534.0, stretch);
    const double renderMs = RunBatch(workers, paths.size());
    stretch.Individual = true;
    const double individualMs = RunBatch(workers, paths.size());
    workers.Stop(5000);

    std::size_t built = 0, held = 0;
    for (const auto& s : slots) {
        built += s.ThumbSize > 0 ? 1 : 0;
        held += s.ThumbSamples.capacity() * 2 + s.Picture.capacity() * 4;
    }
    std::printf("thumbs: %zu files, %.1f MB, %d workers; %zu thumbnails built for panels of %d (pictures of %u)\n",
                paths.size(), double(bytes) / 1e6, workers.ProcessorCount, built, thumbSize, edge);
    std::printf("  held                 %9.1f KB a thumbnail (samples and picture)\n",
                built ? double(held) / 1024.0 / double(built) : 0.0);
    std::printf("  build + render       %9.1f ms   (%.1f MB of pixel rows read)\n", buildMs, double(read) / 1e6);
    std::printf("  cat of the files     %9.1f ms   build is %.2f x the time of cat\n", catMs,
                catMs > 0 ? buildMs / catMs : 0.0);
    std::printf("  processor time       %9.1f ms   build and render, all workers; cat %.1f ms (%.2f x)\n",
                buildCpuMs, catCpuMs, catCpuMs > 0 ? buildCpuMs / catCpuMs : 0.0);
    std::printf("  render again        %9.1f ms   (all thumbnails, common limits)\n", renderMs);
    std::printf("  render individual   %9.1f ms   (all thumbnails, their own limits)\n", individualMs);
    if (!made.empty()) std::filesystem::remove_all(made);
    return built == 0 ? 1 : 0;
}

}  // namespace nebulka::cli
