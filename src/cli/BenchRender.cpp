// nebulka-cli bench, render section: `nebulka-cli render F -o x.jpg --width
// 1920 --auto` as a whole process, against siril-cli and ImageMagick's convert
// doing the same job on the same generated FITS files:
// - siril-cli runs a script: load, mtf 0.02 0.1 1, resample to 1920 pixels
//   wide (as a factor), savejpg at quality 92;
// - convert F -auto-level -resize 1920 out.jpg.
// The three programs run one after another in each round, several rounds, so
// that a busy spell of the machine falls on all of them alike. Every figure is
// the wall time of the child process from fork to exit, and its peak resident
// memory as wait4 reports it, divided by the size of the file.
//
// Options: --render-sizes WxH[,WxH...] (default 3000x2000,6000x4000,9576x6388:
// 6, 24 and 61 megapixels), --rounds N (default 3), --render-dir DIR (where the
// frames and pictures go; default a new folder in /tmp, removed afterwards),
// --siril PATH and --convert PATH (default: found on PATH), --nebulka PATH
// (the build of nebulka-cli to time; default this program), --before PATH
// (an older build timed in the same rounds, to compare against).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "core/image/Synth.h"
#include "core/platform/System.h"

namespace nebulka::cli {

ChildRun RunChild(const std::vector<std::string>& argv, const std::string& folder) {
    std::vector<char*> raw;
    for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
    raw.push_back(nullptr);
    ChildRun run;
    const std::int64_t t0 = MonotonicUs();
    const pid_t pid = ::fork();
    if (pid < 0) return run;
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return run;
    run.Ms = double(MonotonicUs() - t0) / 1000.0;
    run.PeakKb = usage.ru_maxrss;
    run.CpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    run.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

std::string FindOnPath(const std::string& name) {
    const std::string path = EnvironmentValue("PATH");
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        const std::string dir = path.substr(start, end - start);
        if (!dir.empty()) {
            const std::string candidate = dir + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return {};
}

namespace {

struct Peer {
    std::string Name;
    std::string Program;  ///< "" when not installed
    std::vector<ChildRun> Runs;
};

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Summary {
    bool Ok = false;
    double Min = 0, Median = 0, Max = 0;
    long PeakKb = 0;
};

Summary Summarise(const std::vector<ChildRun>& runs) {
    Summary s;
    std::vector<double> ms;
    for (const ChildRun& r : runs) {
        if (!r.Ok) return s;
        ms.push_back(r.Ms);
        s.PeakKb = std::max(s.PeakKb, r.PeakKb);
    }
    if (ms.empty()) return s;
    s.Ok = true;
    s.Min = *std::min_element(ms.begin(), ms.end());
    s.Max = *std::max_element(ms.begin(), ms.end());
    s.Median = Median(ms);
    return s;
}

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream f(path);
    f << text;
    return bool(f);
}

}  // namespace

int BenchRender(const Args& args) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes = {{3000, 2000}, {6000, 4000}, {9576, 6388}};
    int rounds = 3;
    std::string folder, before, siril = FindOnPath("siril-cli"), self = ExecutableFolder() + "nebulka-cli";
    // Debian's ImageMagick, ahead of any wrapper script of the same name.
    std::string convert = ::access("/usr/bin/convert", X_OK) == 0 ? "/usr/bin/convert" : FindOnPath("convert");
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        const std::string& a = args[i];
        const std::string& v = args[i + 1];
        if (a == "--rounds") rounds = std::max(1, std::atoi(v.c_str()));
        else if (a == "--render-dir") folder = v;
        else if (a == "--siril") siril = v;
        else if (a == "--convert") convert = v;
        else if (a == "--nebulka") self = v;
        else if (a == "--before") before = v;
        else if (a == "--render-sizes") {
            sizes.clear();
            std::size_t start = 0;
            while (start < v.size()) {
                const std::size_t end = std::min(v.find(',', start), v.size());
                unsigned w = 0, h = 0;
                if (std::sscanf(v.substr(start, end - start).c_str(), "%ux%u", &w, &h) != 2 || w < 16 || h < 16) {
                    std::fputs("bench: --render-sizes wants WxH[,WxH...], each at least 16x16\n", stderr);
                    return 2;
                }
                sizes.emplace_back(w, h);
                start = end + 1;
            }
        }
    }
    const bool ownFolder = folder.empty();
    if (ownFolder) {
        char name[] = "/tmp/nebulka-bench-render-XXXXXX";
        if (!::mkdtemp(name)) {
            std::fputs("bench: cannot make a folder in /tmp\n", stderr);
            return 1;
        }
        folder = name;
    } else {
        ::mkdir(folder.c_str(), 0755);
    }
    std::vector<Peer> peers = {
        {"nebulka-cli", self, {}}, {"before", before, {}}, {"siril-cli", siril, {}}, {"convert", convert, {}}};
    std::printf("render to a 1920-wide JPEG, whole processes, %d rounds (min / median / max ms; peak memory / file "
                "size); %d threads; %s\n",
                rounds, ConfiguredProcessorCount(), self.c_str());
    if (siril.empty()) std::printf("  siril-cli is not installed (Debian package siril): no siril figures\n");
    if (convert.empty()) std::printf("  convert is not installed (Debian package imagemagick): no convert figures\n");
    // siril-cli reads its commands from a script file; it works in its own
    // folder, so the script names the frame and the picture by full path.
    int rc = 0;
    for (const auto& [w, h] : sizes) {
        for (int bitpix : {16, -32}) {
            const std::string base = "frame_" + std::to_string(w) + "x" + std::to_string(h) + "_" +
                                     (bitpix == 16 ? std::string("u16") : std::string("f32"));
            const std::string fits = folder + "/" + base + ".fits";
            if (!WriteStarFieldFits(fits, StarFieldOfSize(w, h), w, h, bitpix)) {
                std::fprintf(stderr, "bench: cannot write %s\n", fits.c_str());
                rc = 1;
                continue;
            }
            struct stat st {};
            ::stat(fits.c_str(), &st);
            const double fileMb = double(st.st_size) / (1024.0 * 1024.0);
            const std::string script = folder + "/" + base + ".ssf";
            // Its resample takes a factor (siril 1.0: "resample factor").
            char factor[32];
            std::snprintf(factor, sizeof factor, "%.6f", 1920.0 / double(w));
            WriteText(script, "requires 1.0.0\nload " + fits + "\nmtf 0.02 0.1 1\nresample " + factor + "\nsavejpg " +
                                  folder + "/" + base + "_siril 92\n");
            const std::vector<std::vector<std::string>> commands = {
                {self, "render", fits, "-o", folder + "/" + base + "_nebulka.jpg", "--width", "1920", "--auto"},
                {before, "render", fits, "-o", folder + "/" + base + "_before.jpg", "--width", "1920", "--auto"},
                {siril, "-d", folder, "-s", script},
                {convert, fits, "-auto-level", "-resize", "1920", folder + "/" + base + "_convert.jpg"},
            };
            for (Peer& p : peers) p.Runs.clear();
            // Alternating order: each program goes first in some rounds.
            for (int r = 0; r < rounds; ++r)
                for (std::size_t k = 0; k < peers.size(); ++k) {
                    const std::size_t i = (k + std::size_t(r)) % peers.size();
                    if (peers[i].Program.empty()) continue;
                    peers[i].Runs.push_back(RunChild(commands[i], folder));
                }
            std::printf("  %ux%u (%.1f MP) %s, file %.1f MiB\n", w, h, double(w) * h / 1e6,
                        bitpix == 16 ? "16-bit" : "float", fileMb);
            const Summary ours = Summarise(peers[0].Runs);
            for (const Peer& p : peers) {
                if (p.Program.empty()) continue;
                const Summary s = Summarise(p.Runs);
                if (!s.Ok) {
                    std::printf("    %-12s failed (run it by hand: %s)\n", p.Name.c_str(), p.Program.c_str());
                    if (&p == &peers[0]) rc = 1;
                    continue;
                }
                std::printf("    %-12s %8.0f %8.0f %8.0f ms   peak %7.1f MiB = %4.2f x file", p.Name.c_str(), s.Min,
                            s.Median, s.Max, double(s.PeakKb) / 1024.0, double(s.PeakKb) / 1024.0 / fileMb);
                if (&p != &peers[0] && ours.Ok)
                    std::printf("   nebulka / %s: %.2f (median), %.2f..%.2f (min, max)", p.Name.c_str(),
                                ours.Median / s.Median, ours.Min / s.Min, ours.Max / s.Max);
                std::printf("\n");
            }
            std::fflush(stdout);
            if (ownFolder) {
                std::error_code ec;
                for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
                    if (entry.path().filename().string().rfind(base, 0) == 0) std::filesystem::remove(entry.path(), ec);
            }
        }
    }
    if (ownFolder) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    return rc;
}

}  // namespace nebulka::cli
