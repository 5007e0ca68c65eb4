// nebulka-cli solve FILE: plate solving with astrometry.net's solve-field
// and the index files installed; prints the solution and can write its
// world coordinate cards into the file's header.
#include <atomic>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "core/editor/HeaderMessages.h"
#include "core/image/Extensions.h"
#include "core/image/FitsHdus.h"
#include "core/sky/PlateSolve.h"
#include "core/sky/SkyWcs.h"
#include "core/editor/SolutionWriter.h"

namespace nebulka::cli {

namespace {

void SolveUsage(std::FILE* out) {
    std::fputs(
        "usage: nebulka-cli solve [--hdu N] [--timeout S] [--write] [--verbose] FILE\n"
        "  finds where on the sky FILE looks, with astrometry.net's solve-field and\n"
        "  the index files installed (nothing is fetched from the network); the\n"
        "  header's scale and position (world coordinates, RA/DEC, FOCALLEN and\n"
        "  XPIXSZ) narrow the search when present\n"
        "  --hdu N         the image of HDU N, counted from 0 for the primary HDU\n"
        "  --timeout S     give up after S seconds (default 300)\n"
        "  --write         write the solution's world coordinate cards into FILE's\n"
        "                  header (a new file takes its place when whole; the data\n"
        "                  bytes stay as they are)\n"
        "  --verbose       show what solve-field prints\n"
        "exit codes: 0 solved, 1 not solved (or the file cannot be read or written),\n"
        "            2 wrong arguments\n",
        out);
}

// The flag is set by the signal handler and passed to PlateSolve by address, which lets a Ctrl+C
// reach the running solve. It is atomic so the write made in the handler is seen by the other
// code.
std::atomic<bool> gCancel{false};
extern "C" void OnSignal(int) { gCancel = true; }

}  // namespace

int RunSolve(const Args& args) {
    std::string path;
    // An hdu of -1 means none was chosen; the first image HDU is used then.
    int hdu = -1, timeout = 300;
    bool write = false, verbose = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (IsHelpFlag(a)) {
            SolveUsage(stdout);
            return 0;
        } else if (a == "--write") {
            write = true;
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a == "--hdu" && i + 1 < args.size() && ParseHdu(args[i + 1], hdu)) {
            ++i;
        } else if (a == "--timeout" && i + 1 < args.size()) {
            const std::string& t = args[++i];
            // from_chars reads a decimal int and must consume the whole word. "30s" is refused,
            // and "0" or "-5" fail the range check.
            const auto r = std::from_chars(t.data(), t.data() + t.size(), timeout);
            if (r.ec != std::errc() || r.ptr != t.data() + t.size() || timeout < 1 || timeout > 86400) {
                std::fputs("solve: --timeout wants seconds, 1 to 86400\n", stderr);
                return 2;
            }
        } else if (IsOptionLike(a)) {
            std::fprintf(stderr, "solve: unknown option %s\n", TerminalText(a).c_str());
            SolveUsage(stderr);
            return 2;
        } else if (path.empty()) {
            path = a;
        } else {
            std::fputs("solve: one file at a time\n", stderr);
            return 2;
        }
    }
    if (path.empty()) {
        SolveUsage(stderr);
        return 2;
    }
    const std::string shown = TerminalText(path);
    const auto slash = path.rfind('/');
    // Only the base name is tested, so a dot in a directory name cannot decide the file type.
    if (!IsFitsFile(slash == std::string::npos ? path : path.substr(slash + 1))) {
        std::fprintf(stderr, "solve: %s: only FITS files can be solved\n", shown.c_str());
        return 1;
    }
    if (hdu >= 0 && CheckImageHdu("solve", path, hdu) != 0) return 1;
    const THduScan scan = ScanImageHdus(path);
    // With --hdu, this is the position of that HDU among scan.Images. Without it, the first image
    // found is used. -1 means the file has no image.
    const int pos = hdu >= 0 ? ImageHduPosition(scan.Images, hdu) : (scan.Images.empty() ? -1 : 0);
    if (pos < 0) {
        std::fprintf(stderr, "solve: %s: no image in the file\n", shown.c_str());
        return 1;
    }
    const TImageHdu& image = scan.Images[std::size_t(pos)];
    std::vector<std::string> cards;
    if (!ReadHduCards(path, image.Index, cards)) {
        std::fprintf(stderr, "solve: %s: the header cannot be read\n", shown.c_str());
        return 1;
    }
    std::vector<TFitHeaderLine> header;
    for (const std::string& c : cards) {
        // Cards have fixed columns: the key in the first eight characters, '=' at index 8, and the
        // value from index 10. "EXPTIME = 30.0" gives key "EXPTIME" and value "30.0". COMMENT and
        // HISTORY cards have no '=' there and keep only their key.
        const std::string key = c.substr(0, std::min<std::size_t>(8, c.size()));
        TFitHeaderLine line;
        // An all-blank key makes find_last_not_of return npos. npos + 1 wraps to 0, which gives an
        // empty key.
        line.Key = key.substr(0, key.find_last_not_of(' ') + 1);
        if (c.size() > 10 && c[8] == '=') line.Value = c.substr(10);
        header.push_back(line);
    }
    sky::TSolveRequest request;
    request.Path = path;
    request.Hdu = image.Index;
    request.Width = image.Width;
    request.Height = image.Height;
    // The hints are printed to stderr, so stdout carries only the solution.
    request.Hints = sky::HintsFromHeader(header, image.Width, image.Height);
    request.TimeoutSeconds = timeout;
    if (request.Hints.HasScale)
        std::fprintf(stderr, "solve: scale %.3f to %.3f arcsec per pixel\n", request.Hints.ScaleLow,
                     request.Hints.ScaleHigh);
    if (request.Hints.HasPosition)
        std::fprintf(stderr, "solve: near RA %.4f Dec %+.4f, within %.1f degrees\n", request.Hints.Ra,
                     request.Hints.Dec, request.Hints.Radius);
    // Ctrl+C stops the solver and its helpers, not just this program.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Each line of solver output reaches this callback, but it is printed only with --verbose.
    const sky::TSolveResult r = sky::PlateSolve(request, &gCancel, [verbose](const std::string& line) {
        if (verbose) std::fprintf(stderr, "  %s\n", line.c_str());
    });
    // The default handlers come back once the solve ends, so Ctrl+C while printing or writing
    // stops the program as usual.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // Every status except Solved prints its own reason and returns 1.
    switch (r.Status) {
        case sky::TSolveStatus::Solved:
            break;
        case sky::TSolveStatus::NotInstalled:
            std::fputs("solve: solve-field is not installed (Debian package astrometry.net)\n", stderr);
            return 1;
        case sky::TSolveStatus::NoIndex:
            std::fputs("solve: no index files (Debian packages astrometry-data-tycho2-*)\n", stderr);
            return 1;
        case sky::TSolveStatus::NoSolution:
            std::fprintf(stderr, "solve: %s: no solution\n", shown.c_str());
            return 1;
        case sky::TSolveStatus::Cancelled:
            std::fputs("solve: cancelled\n", stderr);
            return 1;
        case sky::TSolveStatus::TimedOut:
            std::fprintf(stderr, "solve: %s: no solution within %d seconds\n", shown.c_str(), timeout);
            return 1;
        case sky::TSolveStatus::Failed:
            std::fprintf(stderr, "solve: %s: solve-field failed: %s\n", shown.c_str(), r.Detail.c_str());
            return 1;
    }
    std::string error;
    // The returned cards are read as world coordinates for this image size. On failure, error
    // holds the reason.
    const auto wcs = sky::TSkyWcs::FromCards(r.Cards, image.Width, image.Height, error);
    if (!wcs) {
        std::fprintf(stderr, "solve: %s: the solution cannot be read: %s\n", shown.c_str(), error.c_str());
        return 1;
    }
    const sky::TWcsSummary& s = wcs->Summary();
    std::printf("%s\n", shown.c_str());
    std::printf("  centre      %s (%.6f %+.6f)\n", sky::FormatPosition(s, s.CentreLon, s.CentreLat).c_str(),
                s.CentreLon, s.CentreLat);
    std::printf("  scale       %.4f x %.4f arcsec per pixel\n", s.ScaleX, s.ScaleY);
    std::printf("  north       %.2f degrees counter-clockwise from up%s\n", s.Rotation,
                s.Flipped ? ", the sky mirrored" : "");
    // The field size is in degrees, so it is multiplied by 60 to give arcmin; 1.5 degrees prints
    // as 90.00.
    std::printf("  field       %.2f x %.2f arcmin\n", s.FieldWidth * 60, s.FieldHeight * 60);
    // The solution's cards are echoed as they came, one per line.
    for (const std::string& c : r.Cards) std::printf("  | %s\n", c.c_str());
    if (!write) return 0;
    // A solution for an extension HDU is still printed, but --write then fails with 1.
    if (image.Index != 0) {
        std::fprintf(stderr, "solve: %s: the image's header is in an extension; only a primary header is written\n",
                     shown.c_str());
        return 1;
    }
    HeaderReadProblem readProblem = HeaderReadProblem::None;
    // readProblem is filled by WriteSkySolution, and it selects which of the two messages below is
    // shown.
    const HeaderWriteResult w = WriteSkySolution(path, r.Cards, readProblem);
    if (!w.Ok()) {
        std::fprintf(stderr, "solve: %s: the header was not written: %s\n", shown.c_str(),
                     readProblem != HeaderReadProblem::None ? "its header cannot be read"
                                                            : WriteProblemText(w, kEnglish).c_str());
        return 1;
    }
    std::printf("  written into the header\n");
    return 0;
}

}  // namespace nebulka::cli
