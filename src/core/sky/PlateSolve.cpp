/*
 * Runs an external astrometric solver as a child process on one image and returns its answer as
 * header cards. Search hints come from the image's header: existing world coordinates first,
 * otherwise pointing cards and focal length with pixel size. SolveArguments turns the hints and
 * the request into the solver's command line. PlateSolve checks for the program and for index
 * folders, writes a settings file into a fresh temporary folder, and runs the solver there with
 * its output piped back line by line. It stops the solver on cancel or deadline, then picks the
 * result from the solution file, the solved marker and the exit status.
 */
#include "core/sky/PlateSolve.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/sky/SkyWcs.h"

namespace nebulka::sky {

namespace {

namespace fs = std::filesystem;

// Text of only spaces and tabs gives an empty string.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The value of a card without its comment and quotes.
std::string CardValue(const std::string& value) {
    std::string v = Trim(value);
    // A quoted value ends at the next quote, so a slash inside quotes stays part of it, and an
    // unclosed quote keeps the rest; unquoted text ends at the first slash, where the card's
    // comment starts.
    if (!v.empty() && v[0] == '\'') {
        const auto end = v.find('\'', 1);
        return Trim(v.substr(1, end == std::string::npos ? std::string::npos : end - 1));
    }
    const auto slash = v.find('/');
    return Trim(v.substr(0, slash));
}

bool ParseDouble(const std::string& t, double& v) {
    if (t.empty()) return false;
    char* end = nullptr;
    v = std::strtod(t.c_str(), &end);
    // True only when strtod uses up the whole text and the result is finite, so "12 34" or "5deg"
    // fail.
    return end && *end == '\0' && std::isfinite(v);
}

// "12 34 56.7", "12:34:56.7", "-05 23 28" -> 12.5824...; false for other text.
bool ParseSexagesimal(const std::string& t, double& v) {
    std::string s = t;
    // Colons become spaces so both forms split the same way; degrees and minutes are required, and
    // missing seconds leave sec at 0.
    std::replace(s.begin(), s.end(), ':', ' ');
    std::istringstream in(s);
    std::string a, b, c;
    if (!(in >> a >> b)) return false;
    in >> c;
    double d, m, sec = 0;
    if (!ParseDouble(a, d) || !ParseDouble(b, m) || (!c.empty() && !ParseDouble(c, sec))) return false;
    // The sign comes from the text, not from d, so "-00 30" still gives -0.5. Example: "12 34
    // 56.7" gives 12 + 0.5667 + 0.01575 = 12.5824.
    const bool negative = !a.empty() && a[0] == '-';
    v = std::fabs(d) + m / 60 + sec / 3600;
    if (negative) v = -v;
    return true;
}

const TFitHeaderLine* Find(const std::vector<TFitHeaderLine>& header, const char* key) {
    for (const TFitHeaderLine& h : header)
        if (h.Key == key) return &h;
    return nullptr;
}

bool Number(const std::vector<TFitHeaderLine>& header, const char* key, double& v) {
    const TFitHeaderLine* h = Find(header, key);
    return h && ParseDouble(CardValue(h->Value), v);
}

// An angle card: decimal degrees, or sexagesimal in hours (`hours`) or degrees.
bool Angle(const std::vector<TFitHeaderLine>& header, const char* key, bool hours, double& v) {
    const TFitHeaderLine* h = Find(header, key);
    if (!h) return false;
    const std::string t = CardValue(h->Value);
    // A plain number is taken as degrees even for an hours card; only sexagesimal text is scaled,
    // e.g. 12.5824 hours times 15 gives 188.736 degrees.
    if (ParseDouble(t, v)) return true;
    if (!ParseSexagesimal(t, v)) return false;
    if (hours) v *= 15;
    return true;
}

std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

}  // namespace

// Header world coordinates win whenever they parse with an RA longitude axis. Otherwise the
// pointing and optics cards fill in what they can, and unknown hints keep their defaults.
TSolveHints HintsFromHeader(const std::vector<TFitHeaderLine>& header, long long width, long long height) {
    TSolveHints h;
    // World coordinates already there: the search around them.
    std::vector<std::string> cards;
    for (const TFitHeaderLine& line : header) {
        // Card text is rebuilt for TSkyWcs::FromCards: keys longer than eight characters are
        // skipped, and padding to eight puts "= " in columns 9 and 10.
        if (line.Key.empty() || line.Key.size() > 8) continue;
        std::string key = line.Key;
        key.resize(8, ' ');
        cards.push_back(key + "= " + line.Value);
    }
    std::string error;
    if (const auto wcs = TSkyWcs::FromCards(cards, width, height, error); wcs && wcs->Summary().LonAxis == "RA") {
        const TWcsSummary& s = wcs->Summary();
        // The geometric mean of the two axis scales with a 10% margin either way, e.g. 1.5 gives
        // 1.35 to 1.65; the radius below is twice the larger field side, kept within 0.5..30.
        const double scale = std::sqrt(s.ScaleX * s.ScaleY);
        h.HasScale = scale > 0;
        h.ScaleLow = scale * 0.9;
        h.ScaleHigh = scale * 1.1;
        h.HasPosition = true;
        h.Ra = s.CentreLon;
        h.Dec = s.CentreLat;
        h.Radius = std::clamp(std::max(s.FieldWidth, s.FieldHeight) * 2, 0.5, 30.0);
        return h;
    }
    double ra, dec;
    // RA and DEC are tried before OBJCTRA and OBJCTDEC; a declination outside -90..90 drops the
    // position altogether.
    if ((Angle(header, "RA", true, ra) || Angle(header, "OBJCTRA", true, ra)) &&
        (Angle(header, "DEC", false, dec) || Angle(header, "OBJCTDEC", false, dec)) && dec >= -90 && dec <= 90) {
        h.HasPosition = true;
        // Wraps into [0, 360): -10 gives fmod -10, plus 360 gives 350, and the outer fmod leaves
        // 350.
        h.Ra = std::fmod(std::fmod(ra, 360.0) + 360.0, 360.0);
        h.Dec = dec;
    }
    double focal, pixel;
    if (Number(header, "FOCALLEN", focal) && focal > 0 &&
        (Number(header, "XPIXSZ", pixel) || Number(header, "PIXSIZE1", pixel)) && pixel > 0) {
        double binning = 1;
        // XPIXSZ of some programs includes the binning already; the range covers both.
        if (Number(header, "XBINNING", binning) && binning >= 1) {}
        // Example: pixel 3.76 and focal length 500 give 1.5511, so the range is 1.2409 to 1.8613
        // at binning 1, or up to 3.7227 at binning 2; binning widens only the upper end.
        const double scale = 206.264806 * pixel / focal;
        h.HasScale = true;
        h.ScaleLow = scale * 0.8;
        h.ScaleHigh = scale * std::max(1.0, binning) * 1.2;
    }
    if (h.HasPosition) {
        // The field is the upper scale times the longer side over 3600, or 5 without a scale.
        // Example: 1.8613 × 6000 / 3600 = 3.102 gives radius 6.204, kept within 1..30.
        const double field = h.HasScale ? h.ScaleHigh * double(std::max(width, height)) / 3600 : 5;
        h.Radius = std::clamp(field * 2, 1.0, 30.0);
    }
    return h;
}

std::string FindProgram(const std::string& name) {
    if (name.empty()) return {};
    // A name with a slash is checked as given. A bare name is searched along PATH, first match
    // wins, and only regular executable files count.
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    // An unset PATH falls back to a fixed list; empty entries are skipped rather than meaning the
    // current folder.
    std::istringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        const std::string full = dir + "/" + name;
        struct stat st {};
        if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(full.c_str(), X_OK) == 0) return full;
    }
    return {};
}

// Looks only at the folders' own entries, not subfolders; an unreadable folder is skipped
// silently, and sorting makes the order independent of the directory listing.
std::vector<std::string> FindIndexFiles(const std::vector<std::string>& folders) {
    std::vector<std::string> files;
    for (const std::string& folder : folders) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.rfind("index-", 0) == 0 && name.size() > 5 && name.substr(name.size() - 5) == ".fits")
                files.push_back(it->path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> SolveArguments(const TSolveRequest& r, const std::string& folder) {
    // The solver writes everything into folder, and the outputs not read back are set to "none".
    // The cancel file is the one stop creates, and the CPU limit is at least 1 even for a zero or
    // negative timeout.
    std::vector<std::string> a = {"--no-plots",       "--overwrite",
                                  "--dir",            folder,
                                  "--temp-dir",       folder,
                                  "--config",         folder + "/astrometry.cfg",
                                  "--new-fits",       "none",
                                  "--wcs",            folder + "/solution.wcs",
                                  "--solved",         folder + "/solved",
                                  "--cancel",         folder + "/cancel",
                                  "--match",          "none",
                                  "--rdls",           "none",
                                  "--corr",           "none",
                                  "--index-xyls",     "none",
                                  "--no-remove-lines", "--uniformize", "0",
                                  "--no-verify",      "--cpulimit",   std::to_string(std::max(1, r.TimeoutSeconds))};
    // Scale hints are passed only when they form a positive, ordered range.
    if (r.Hints.HasScale && r.Hints.ScaleLow > 0 && r.Hints.ScaleHigh >= r.Hints.ScaleLow) {
        a.insert(a.end(), {"--scale-units", "arcsecperpix", "--scale-low", Fixed(r.Hints.ScaleLow, 6), "--scale-high",
                           Fixed(r.Hints.ScaleHigh, 6)});
    }
    if (r.Hints.HasPosition) {
        a.insert(a.end(), {"--ra", Fixed(r.Hints.Ra, 8), "--dec", Fixed(r.Hints.Dec, 8), "--radius",
                           Fixed(std::max(0.1, r.Hints.Radius), 4)});
    }
    if (r.Hdu > 0) a.insert(a.end(), {"--extension", std::to_string(r.Hdu)});
    // Large frames: the stars are found on a smaller picture.
    const long long side = std::max(r.Width, r.Height);
    // Sides above 2500 pixels are downsampled by 2, above 5000 by 4: 3000 gives 2, 6000 gives 4.
    if (side > 2500) a.insert(a.end(), {"--downsample", std::to_string(side > 5000 ? 4 : 2)});
    // A path that starts with "-" is not taken for an option.
    std::string path = r.Path;
    // Relative paths are made absolute because the child changes into the temporary folder before
    // starting the solver.
    if (!path.empty() && path[0] != '/') path = (fs::current_path() / path).string();
    a.push_back(path);
    return a;
}

std::vector<std::string> SolutionCards(const std::string& bytes) {
    std::vector<std::string> cards;
    // Walks 80-byte cards up to END, ignoring a trailing piece shorter than 80 bytes. Only cards
    // with "=" in column 9 and a key that passes IsWcsKey or is EPOCH are kept.
    for (std::size_t at = 0; at + 80 <= bytes.size(); at += 80) {
        const std::string card = bytes.substr(at, 80);
        std::string key = Trim(card.substr(0, 8));
        if (key == "END") break;
        if (card.size() > 9 && card[8] == '=' && (IsWcsKey(key, true) || key == "EPOCH")) cards.push_back(card);
    }
    return cards;
}

TSolveResult PlateSolve(const TSolveRequest& request, const std::atomic<bool>* cancel,
                        const std::function<void(const std::string& line)>& output) {
    TSolveResult result;
    const std::string program = FindProgram(request.Program);
    if (program.empty()) {
        result.Status = TSolveStatus::NotInstalled;
        return result;
    }
    std::vector<std::string> folders;
    // Only folders holding at least one index file are passed on; with none left the solver is not
    // started.
    for (const std::string& f : request.IndexFolders)
        if (!FindIndexFiles({f}).empty()) folders.push_back(f);
    if (folders.empty()) {
        result.Status = TSolveStatus::NoIndex;
        return result;
    }
    // A folder of its own for everything the solver writes.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/nebulka-solve-XXXXXX";
    // mkdtemp fills in the trailing XXXXXX in place, so pattern then holds the folder's name.
    if (!::mkdtemp(pattern.data())) {
        result.Detail = std::string("cannot create a temporary folder: ") + std::strerror(errno);
        return result;
    }
    const std::string folder = pattern;
    // Declared only once the folder exists, so every return after this point removes it with
    // everything the solver wrote.
    struct Cleanup {
        std::string Folder;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(Folder, ec);
        }
    } cleanup{folder};
    {
        // Written in its own scope so the file is closed before the solver starts.
        std::ofstream cfg(folder + "/astrometry.cfg");
        cfg << "cpulimit " << std::max(1, request.TimeoutSeconds) << "\n";
        for (const std::string& f : folders) cfg << "add_path " << f << "\n";
        cfg << "autoindex\n";
        if (!cfg) {
            result.Detail = "cannot write the solver's settings";
            return result;
        }
    }
    std::vector<std::string> args = SolveArguments(request, folder);
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    // argv points into the strings of args, which must stay unchanged until execv.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFd[2];
    // O_CLOEXEC drops the original pipe ends in the child at execv, leaving only the dup2 copies
    // on descriptors 1 and 2.
    if (::pipe2(pipeFd, O_CLOEXEC) != 0) {
        result.Detail = std::string("cannot start the solver: ") + std::strerror(errno);
        return result;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFd[0]);
        ::close(pipeFd[1]);
        result.Detail = std::string("cannot start the solver: ") + std::strerror(errno);
        return result;
    }
    if (pid == 0) {
        // The child: a process group of its own (so that its helpers stop
        // with it), no input, both outputs into the pipe.
        ::setpgid(0, 0);
        const int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) ::dup2(devnull, 0);
        ::dup2(pipeFd[1], 1);
        ::dup2(pipeFd[1], 2);
        // 126 marks a failed chdir and 127 a failed execv; _exit keeps the child from running the
        // parent's destructors or flushing its buffers.
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    ::close(pipeFd[1]);
    // Parent and child both set the child's group, so kill(-pid) reaches it whoever runs first.
    // The parent's write end is closed, so read returns 0 once every writer has gone.
    const auto start = std::chrono::steady_clock::now();
    // The solver's own limit plus time to start and to write its files.
    const auto deadline = start + std::chrono::seconds(std::max(1, request.TimeoutSeconds) + 30);
    std::string pending;
    bool stopped = false, timedOut = false, cancelled = false;
    // Acts at most once and records whether cancel or the deadline caused it. The cancel file lets
    // the solver end by itself, while SIGTERM goes to the whole group.
    const auto stop = [&](bool byCancel) {
        if (stopped) return;
        stopped = true;
        (byCancel ? cancelled : timedOut) = true;
        std::ofstream(folder + "/cancel").put('\n');  // the solver's own way to stop
        ::kill(-pid, SIGTERM);
    };
    auto stoppedAt = start;
    for (;;) {
        pollfd p{pipeFd[0], POLLIN, 0};
        // The 200 ms limit means cancel and the deadline are checked even while the solver prints
        // nothing.
        const int n = ::poll(&p, 1, 200);
        if (n > 0) {
            char buf[4096];
            const ssize_t got = ::read(pipeFd[0], buf, sizeof buf);
            if (got == 0) break;  // the solver and its helpers closed the pipe
            if (got > 0) {
                pending.append(buf, std::size_t(got));
                result.Log.append(buf, std::size_t(got));
                // Above 1 MiB the log is cut to its newest 512 KiB.
                if (result.Log.size() > (1u << 20)) result.Log.erase(0, result.Log.size() - (1u << 19));
                std::size_t nl;
                // Only whole lines reach output; a final line without a newline stays in pending.
                while ((nl = pending.find('\n')) != std::string::npos) {
                    if (output) output(pending.substr(0, nl));
                    pending.erase(0, nl + 1);
                }
            } else if (errno != EINTR) {
                break;
            }
        } else if (n < 0 && errno != EINTR) {
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!stopped && cancel && cancel->load()) stop(true), stoppedAt = now;
        if (!stopped && now > deadline) stop(false), stoppedAt = now;
        // Three seconds after a stop the group is killed outright and reading ends.
        if (stopped && now - stoppedAt > std::chrono::seconds(3)) {
            ::kill(-pid, SIGKILL);
            break;
        }
    }
    ::close(pipeFd[0]);
    int status = 0;
    // Retries when a signal interrupts the wait; the group is then killed to end any helpers still
    // running.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ::kill(-pid, SIGKILL);  // helpers left behind in its group
    // Cancel and timeout are reported before any file is read, so a solution written just as the
    // stop came is not used.
    if (cancelled) {
        result.Status = TSolveStatus::Cancelled;
        return result;
    }
    if (timedOut) {
        result.Status = TSolveStatus::TimedOut;
        return result;
    }
    std::ifstream wcs(folder + "/solution.wcs", std::ios::binary);
    // A solution counts only when the WCS file opens, the solved marker exists and at least one
    // card is kept.
    if (wcs && fs::exists(folder + "/solved")) {
        std::string bytes((std::istreambuf_iterator<char>(wcs)), std::istreambuf_iterator<char>());
        result.Cards = SolutionCards(bytes);
        if (!result.Cards.empty()) {
            result.Status = TSolveStatus::Solved;
            return result;
        }
    }
    // A clean exit without a solution means no match was found; any other end is reported as an
    // error with a detail.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        result.Status = TSolveStatus::NoSolution;
        return result;
    }
    // The last lines it printed tell why.
    std::string tail = result.Log.size() > 600 ? result.Log.substr(result.Log.size() - 600) : result.Log;
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == ' ')) tail.pop_back();
    const auto nl = tail.rfind('\n');
    // The detail is the last line of the final 600 bytes of output; if that is empty, it names the
    // exit code or a signal.
    result.Detail = nl == std::string::npos ? tail : tail.substr(nl + 1);
    if (result.Detail.empty())
        result.Detail = WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status)) : "stopped by a signal";
    return result;
}

}  // namespace nebulka::sky
