// nebulka-cli median FILE...: minimum, maximum and median of every channel.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "core/app/StatusTexts.h"
#include "core/image/Loader.h"
#include "core/platform/System.h"
#include "core/processing/MedianStats.h"
#include "core/text/jazyk.h"

namespace nebulka::cli {

namespace {
void MedianUsage(std::FILE* out) {
    std::fputs(
        "usage: nebulka-cli median [--raw-preview] [--hdu N] FILE...\n"
        "  minimum, maximum and median of every channel of each FILE (one line per\n"
        "  channel: FILE, channel, min, max, median; R, G, B or mono). NaN samples of\n"
        "  float data take no part; float FITS samples are given in the 0 .. 2^32 units\n"
        "  the program rescales them to. A SER video gives its first frame.\n"
        "  --raw-preview   camera raw files: the embedded preview, not the raw data\n"
        "  --hdu N         FITS files: the image of HDU N, counted from 0 for the primary HDU\n"
        "exit codes: 0 done, 1 a file could not be loaded (the others are still given),\n"
        "            2 wrong arguments, 3 not enough memory\n",
        out);
}

// Whole numbers as they are; others with the digits a double holds.
std::string Number(double v) {
    // 64 bytes is enough for both forms: "%.0f" is used only below 1e18, which is at most 19
    // digits and a sign, and "%.9g" output stays far shorter.
    char buf[64];
    // A whole value prints without decimals, so 1234.0 gives "1234". A fraction such as 0.5 gives
    // "0.5". NaN, infinities and values of 1e18 or more go to "%.9g", so a huge whole value prints
    // in exponent form rather than as a long digit string.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e18)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}
}  // namespace

int RunMedian(const Args& args) {
    std::vector<std::string> files;
    bool rawPreview = false;
    int hdu = -1;
    // Options and file names may be mixed in any order; every word that is not an option is taken
    // as a file.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Help prints to stdout and ends with 0 even if files were already listed. An earlier bad
        // option has already returned 2.
        if (IsHelpFlag(a)) {
            MedianUsage(stdout);
            return 0;
        }
        // The number is consumed only when ParseHdu accepts it. Otherwise the next branch ends
        // with 2, so a bad or missing HDU number is never taken as a file name.
        if (a == "--hdu" && i + 1 < args.size() && ParseHdu(args[i + 1], hdu)) {
            ++i;
        } else if (a == "--hdu") {
            std::fputs("median: --hdu wants an HDU number (0 the primary HDU)\n", stderr);
            return 2;
        } else if (a == "--raw-preview") {
            rawPreview = true;
        } else if (IsOptionLike(a)) {
            std::fprintf(stderr, "median: unknown option '%s'\n", a.c_str());
            MedianUsage(stderr);
            return 2;
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        MedianUsage(stderr);
        return 2;
    }
    // One pool serves every file and is handed to ComputeMedianStats.
    RecomputePool pool("spust", "PrepocetDokoncen", ConfiguredProcessorCount());
    // The exit code starts at 0. The first failed file raises it to 1, and an out-of-memory load
    // sets kExitNoMemory. The later branches set 1 only while rc is still 0, so a later failure
    // never lowers kExitNoMemory back to 1.
    int rc = 0;
    for (const std::string& path : files) {
        LoadedImage image;
        std::vector<TFitHeaderLine> header;
        LoadOptions options;
        options.RawPreview = rawPreview;
        options.FitsHdu = hdu;
        const std::string name = TerminalText(path);
        // With an HDU chosen, it is checked before loading. A file that fails the check counts as
        // a failed file, and the loop goes on to the next one.
        if (hdu >= 0 && CheckImageHdu("median", path, hdu) != 0) {
            if (rc == 0) rc = 1;
            continue;
        }
        const TLoadError code = LoadImageFile(path, options, image, header);
        if (code != 0) {
            std::fprintf(stderr, "median: %s: %s\n", name.c_str(), Text(kEnglish, LoadErrorTextIndex(code)));
            if (code == leNoMemory) rc = kExitNoMemory;
            else if (rc == 0) rc = 1;
            continue;
        }
        const TMedianStats s = ComputeMedianStats(image, &pool);
        // The samples are released as soon as the statistics are taken; only s is used below.
        image.FreeSamples();
        // HasR false means no sample was counted, for example a float image that holds only NaN.
        // The file is still reported and does not change the exit code.
        if (!s.HasR) {
            std::printf("%s  no samples\n", name.c_str());
            continue;
        }
        const auto line = [&](const char* channel, double mn, double mx, double med) {
            std::printf("%s  %s  min %s  max %s  median %s\n", name.c_str(), channel, Number(mn).c_str(),
                        Number(mx).c_str(), Number(med).c_str());
        };
        // A colour image gives three lines. A mono image gives one line, taken from the R fields.
        if (s.IsColour) {
            line("R", s.MinR, s.MaxR, s.MedianR);
            line("G", s.MinG, s.MaxG, s.MedianG);
            line("B", s.MinB, s.MaxB, s.MedianB);
        } else {
            line("mono", s.MinR, s.MaxR, s.MedianR);
        }
    }
    return rc;
}

}  // namespace nebulka::cli
