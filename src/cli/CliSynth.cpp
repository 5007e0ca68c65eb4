/*
 * Turns command-line arguments into one of three synthetic outputs. With no --size it writes the
 * sample folder. With --size and --frames it writes a SER video of a drifting planet. With --size
 * alone it writes one FITS star field, whose star count comes from StarFieldOfSize. Every path
 * written is printed on stdout, one per line, and only --size and --frames change which branch
 * runs.
 */
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include "cli/Commands.h"
#include "core/image/Synth.h"
#include "core/image/SynthSer.h"

namespace nebulka::cli {

// One star per 3000 pixels, capped at 20000, with the product taken in 64 bits so large sizes
// cannot overflow. For example 1920x1080 is 2073600 pixels, and 2073600 / 3000 gives 691 after
// integer division. The cap is reached at 60,000,000 pixels, and a frame under 3000 pixels gets 0
// stars.
std::vector<float> StarFieldOfSize(std::uint32_t width, std::uint32_t height) {
    StarFieldOptions o;
    o.Width = width;
    o.Height = height;
    o.Stars = int(std::min<std::uint64_t>(20000, std::uint64_t(width) * height / 3000));
    return GenerateStarField(o);
}

namespace {
void SynthUsage(std::FILE* out) {
    std::fputs(
        "usage: nebulka-cli synth DIR [--size WxH] [--bitpix B] [--name NAME] [--frames N]\n"
        "  without --size: writes the sample folder (small frames of every kind) into DIR\n"
        "  --size WxH   writes one generated star field of W x H pixels into DIR instead\n"
        "  --bitpix B   its FITS BITPIX: 8, 16, 32, -32 or -64 (default 16)\n"
        "  --name NAME  its file name (default synth_WxH_B.fits, or .ser with --frames)\n"
        "  --frames N   a SER video of N frames of a drifting planet instead (--bitpix 8 or 16)\n",
        out);
}
}  // namespace

// Returns 0 when written, 1 when a write fails, and 2 for wrong arguments, including a BITPIX that
// the chosen output cannot take.
int RunSynth(const Args& args) {
    std::string dir, name;
    unsigned w = 0, h = 0;
    int bitpix = 16;
    int frames = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The value of an option is never taken from something that looks like another option.
        const bool hasValue = i + 1 < args.size() && !IsOptionLike(args[i + 1]);
        if (IsHelpFlag(a)) {
            SynthUsage(stdout);
            return 0;
        } else if (a == "--size" && hasValue) {
            // For example "640x480" gives w 640 and h 480; a missing part or a zero side is
            // refused.
            if (std::sscanf(args[++i].c_str(), "%ux%u", &w, &h) != 2 || !w || !h) {
                std::fputs("synth: --size wants WxH\n", stderr);
                return 2;
            }
        } else if (a == "--bitpix" && i + 1 < args.size()) {
            bitpix = std::atoi(args[++i].c_str());
        } else if (a == "--frames" && hasValue) {
            // atoi yields 0 for text that is not a number, which the check below refuses.
            frames = std::atoi(args[++i].c_str());
            if (frames < 1) {
                std::fputs("synth: --frames wants a number of frames, 1 or more\n", stderr);
                return 2;
            }
        } else if (a == "--name" && hasValue) {
            name = args[++i];
        } else if (IsOptionLike(a)) {
            std::fprintf(stderr, "synth: unknown option or missing value '%s'\n", a.c_str());
            SynthUsage(stderr);
            return 2;
        } else if (dir.empty()) {
            dir = a;
        }
    }
    if (dir.empty()) {
        SynthUsage(stderr);
        return 2;
    }
    // Without --size, the --bitpix, --name and --frames options have no effect; an empty list of
    // names is taken as failure.
    if (w == 0) {
        const auto names = WriteSampleFolder(dir);
        if (names.empty()) {
            std::fprintf(stderr, "synth: cannot write into %s\n", dir.c_str());
            return 1;
        }
        for (const auto& n : names) std::printf("%s/%s\n", dir.c_str(), n.c_str());
        return 0;
    }
    if (frames > 0) {
        if (bitpix != 8 && bitpix != 16) {
            std::fprintf(stderr, "synth: a SER video has 8 or 16 bits, not %d\n", bitpix);
            return 2;
        }
        // Larger sides are refused before anything is created.
        if (w > 65535 || h > 65535) {
            std::fputs("synth: a SER frame is at most 65535 x 65535\n", stderr);
            return 2;
        }
        ::mkdir(dir.c_str(), 0755);
        // For example, 640x480 at 16 bits gives synth_640x480_16.ser.
        if (name.empty()) name = "synth_" + std::to_string(w) + "x" + std::to_string(h) + "_" + std::to_string(bitpix) + ".ser";
        PlanetVideoOptions o;
        o.Width = w;
        o.Height = h;
        o.Frames = frames;
        o.Depth = bitpix;
        const std::string path = dir + "/" + name;
        if (!WritePlanetSer(path, o)) {
            std::fprintf(stderr, "synth: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
        return 0;
    }
    if (bitpix != 8 && bitpix != 16 && bitpix != 32 && bitpix != -32 && bitpix != -64) {
        std::fprintf(stderr, "synth: BITPIX %d is not supported; use 8, 16, 32, -32 or -64\n", bitpix);
        return 2;
    }
    ::mkdir(dir.c_str(), 0755);
    // For example, 1024x768 at -32 gives synth_1024x768_-32.fits.
    if (name.empty()) name = "synth_" + std::to_string(w) + "x" + std::to_string(h) + "_" + std::to_string(bitpix) + ".fits";
    const auto field = StarFieldOfSize(w, h);
    const std::string path = dir + "/" + name;
    if (!WriteStarFieldFits(path, field, w, h, bitpix)) {
        std::fprintf(stderr, "synth: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}

}  // namespace nebulka::cli
