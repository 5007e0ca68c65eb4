// nebulka-cli bench --only starsfolder: the star figures of every frame of a
// folder measured by the window's background measuring (its workers, one
// frame each, the figures kept in its cache), beside the time `cat` needs to
// read the same files; then the same list again, answered by the cache.
//
//   nebulka-cli bench --only starsfolder [FOLDER] [--count N] [--size WxH]
//
// Without FOLDER, N (default 100) generated 16-bit star fields of WxH
// (default 6000x4000, 3000 Gaussian stars of FWHM 3 px) are written into a
// new folder in /tmp, removed afterwards. The page cache is warmed by one
// `cat` of every file first, so both figures read from memory.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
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
#include "core/stars/StarSurvey.h"
#include "core/stars/StarSynth.h"

namespace nebulka::cli {

namespace {

// Sums user and system seconds and microseconds of a resource usage into ms.
double CpuMs(const struct rusage& u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// Covers every thread of this process, so the survey's workers are counted.
double OwnCpuMs() {
    struct rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    return CpuMs(u);
}

// Wall time in ms of `cat FILES > /dev/null` (its processor time in *cpuMs); < 0 on failure.
double TimeCat(const std::vector<std::string>& files, double* cpuMs = nullptr) {
    // raw points into the strings of argv, which is not changed after this, so the pointers stay
    // valid up to execvp; the list ends with the nullptr execvp needs.
    std::vector<std::string> argv = {"cat"};
    argv.insert(argv.end(), files.begin(), files.end());
    std::vector<char*> raw;
    for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
    raw.push_back(nullptr);
    // The clock starts before fork, so the fork and exec of cat are part of the time.
    const std::int64_t t0 = MonotonicUs();
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // Only the child's stdout goes to /dev/null; if that open fails, cat writes to the
        // inherited output. A failed exec exits 127, which the parent sees as failure.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 1);
        ::execvp("cat", raw.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    // wait4 returns the child's own resource usage; any abnormal or nonzero exit gives -1.
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    if (cpuMs) *cpuMs = CpuMs(usage);
    return double(MonotonicUs() - t0) / 1000.0;
}

}  // namespace

int BenchStarsFolder(const Args& args) {
    std::string folder;
    std::size_t count = 100;
    std::uint32_t width = 6000, height = 4000;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // These options belong to the bench command as a whole, so their value is skipped here.
        if (a == "--only" || a == "--repeat" || a == "--rounds") {
            ++i;
        } else if (a == "--count" && i + 1 < args.size()) {
            count = std::size_t(std::max(1, std::atoi(args[++i].c_str())));
        } else if (a == "--size" && i + 1 < args.size()) {
            if (std::sscanf(args[++i].c_str(), "%ux%u", &width, &height) != 2 || width < 16 || height < 16 ||
                width > 20000 || height > 20000) {
                std::fputs("bench: --size wants WxH from 16x16 to 20000x20000\n", stderr);
                return 2;
            }
        } else if (IsOptionLike(a)) {
            std::fprintf(stderr, "bench: unknown option %s\n", TerminalText(a).c_str());
            return 2;
        } else {
            folder = a;
        }
    }
    // Non-empty only for a generated folder; it decides every removal below.
    std::string made;
    if (folder.empty()) {
        char tmpl[] = "/tmp/nebulka-bench-starsfolder-XXXXXX";
        if (!::mkdtemp(tmpl)) {
            std::fputs("bench: cannot make a temporary folder\n", stderr);
            return 1;
        }
        made = folder = tmpl;
        std::printf("writing %zu generated %ux%u 16-bit star fields into %s ...\n", count, width, height,
                    folder.c_str());
        std::fflush(stdout);
        stars::TSynthOptions o;
        o.Width = width;
        o.Height = height;
        // About one star per 8000 pixels, capped at 3000. For example, 6000x4000 gives 3000 stars
        // and 640x480 gives 38.
        o.Stars = int(std::min<std::uint64_t>(3000, std::uint64_t(width) * height / 8000));
        o.Fwhm = 3;
        o.FluxMin = 2e3;
        o.FluxMax = 2e5;
        // One field is generated, and its pixels are written to every file.
        const stars::TSynthField field = stars::MakeStarField(o);
        for (std::size_t i = 0; i < count; ++i) {
            char name[64];
            // Three-digit names (frame000.fits, frame001.fits, …) keep name order equal to
            // generation order up to 1000 files.
            std::snprintf(name, sizeof name, "/frame%03zu.fits", i);
            if (!WriteStarFieldFits(folder + name, field.Pixels, width, height, 16)) {
                std::fputs("bench: cannot write the frames\n", stderr);
                std::filesystem::remove_all(made);
                return 1;
            }
        }
    }
    // The trailing slash makes folder + e.Name a full path.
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
    // The first cat fills the page cache; only the second is timed.
    TimeCat(paths);  // warms the page cache
    double catCpuMs = 0;
    const double catMs = TimeCat(paths, &catCpuMs);

    const int n = ConfiguredProcessorCount();
    const long rss = StatusKb("VmRSS");
    const bool peak = ResetPeak();
    std::size_t measured = 0;
    double ms = 0, cpuMs = 0, againMs = 0;
    std::size_t cacheBytes = 0;
    std::int64_t stars = 0;
    {
        StarSurvey survey(n);
        const double cpu0 = OwnCpuMs();
        std::int64_t t0 = MonotonicUs();
        // SetFiles hands the list to the workers, and WaitIdle returns once they are idle, so the
        // time spans the measuring of every file.
        survey.SetFiles(paths, false);
        survey.WaitIdle();
        ms = double(MonotonicUs() - t0) / 1000.0;
        cpuMs = OwnCpuMs() - cpu0;
        // Only figures marked Measured count toward the frames, while stars are summed over all
        // figures returned.
        for (const TStarFigures& f : survey.AllFigures()) {
            measured += f.Measured ? 1 : 0;
            stars += f.Count;
        }
        // The same list again; its time shows how fast the figures kept in the cache are returned.
        t0 = MonotonicUs();
        survey.SetFiles(paths, false);
        survey.WaitIdle();
        againMs = double(MonotonicUs() - t0) / 1000.0;
        cacheBytes = survey.CachedBytes();
    }
    // -1 when the start RSS or the peak reset was unavailable, which suppresses the memory line.
    const long peakKb = peak && rss >= 0 ? StatusKb("VmHWM") - rss : -1;
    std::printf("starsfolder: %zu files, %.1f MB, %d workers; %zu measured, %.0f stars a frame\n", paths.size(),
                double(bytes) / 1e6, n, measured, measured ? double(stars) / double(measured) : 0.0);
    std::printf("  measure all           %9.1f ms   (%.1f ms a frame)\n", ms, ms / double(paths.size()));
    std::printf("  cat of the files      %9.1f ms   measuring is %.2f x the time of cat\n", catMs,
                catMs > 0 ? ms / catMs : 0.0);
    std::printf("  processor time        %9.1f ms   all workers; cat %.1f ms (%.2f x)\n", cpuMs, catCpuMs,
                catCpuMs > 0 ? cpuMs / catCpuMs : 0.0);
    std::printf("  the same list again   %9.1f ms   (answered by the cache)\n", againMs);
    std::printf("  cache                 %9.1f KB   (%.0f bytes a file)\n", double(cacheBytes) / 1024.0,
                double(cacheBytes) / double(paths.size()));
    if (peakKb >= 0)
        std::printf("  peak memory           %9.1f MiB above the start (frame %.1f MiB, %d at a time)\n",
                    double(peakKb) / 1024.0, double(bytes) / double(paths.size()) / 1048576.0, n);
    if (!made.empty()) std::filesystem::remove_all(made);
    // Exits 1 when no frame was measured, even though the report was printed.
    return measured == 0 ? 1 : 0;
}

}  // namespace nebulka::cli
