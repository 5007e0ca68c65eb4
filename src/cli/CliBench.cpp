/*
 * Dispatches the bench command. After a help check and a check of the --only value, it either
 * hands the whole argument list to one standalone section (render, stars, starsfolder, thumbs,
 * folder, raw or sky) and returns its code, or runs the chain sections load, display, orientation,
 * median and ser in that order. Every section gets the unfiltered arguments and reads its own
 * options, so the dispatcher looks only at --only and help flags. With no --only every chain
 * section runs, while the standalone ones run only when named.
 */
#include <cstdio>
#include <string>

#include "cli/Commands.h"

namespace nebulka::cli {

namespace {
// Only this text describes the section options; RunBench reads none of them.
void BenchUsage(std::FILE* out) {
    std::fputs(
        "usage: nebulka-cli bench [--only load|display|orientation|median|stars|starsfolder|render|thumbs|folder|ser|raw|sky]\n"
        "                         [--repeat N] [--rounds N] [--load-size WxH] [--display-size WxH] [--size WxH]\n"
        "                         [--median-size WxH] [--frames N] [--raw-size WxH]\n"
        "  stage timings of the display chain on generated frames\n"
        "  --only S            one section only: load, display, orientation, median, render or ser (render runs\n"
        "                      whole processes against siril-cli and convert; only when asked for)\n"
        "  --repeat N          every figure is the best of N runs (default 5)\n"
        "  --load-size WxH     frame of the load section (default 6000x4000)\n"
        "  --display-size WxH  frame of the display section (default 6000x4000)\n"
        "  --size WxH          frame of the orientation section (default 6000x4000)\n"
        "  --median-size WxH   frame of the median section (default 6000x4000)\n"
        "  --only stars [--stars-size WxH] [--count N] [--rounds N]\n"
        "                      star figures of a generated 16-bit frame (default 6000x4000, 3000 stars)\n"
        "                      beside source-extractor at the same threshold (whole processes)\n"
        "  --only starsfolder [FOLDER] [--count N] [--size WxH]\n"
        "                      star figures of every frame of FOLDER (default: N generated WxH 16-bit star\n"
        "                      fields, 100 of 6000x4000) by the background measuring, beside cat\n"
        "  --only thumbs [FOLDER] [--count N] [--size WxH] [--thumb-size S]\n"
        "                      thumbnails of FOLDER (default: N generated WxH 16-bit frames, 100 of\n"
        "                      6000x4000) with all workers, beside the time cat takes to read them\n"
        "  --only folder [FOLDER] [--count N] [--size WxH]\n"
        "                      opening FOLDER (default: N generated WxH 16-bit frames, 10000 of 128x96)\n"
        "                      as the window does: listed, sorted, the first file stretched; then reloads\n"
        "  --frames N          frames stepped through per video in the ser section (default 600)\n"
        "  --raw-size WxH      sensor of the generated camera raw file of the raw section (default\n"
        "                      6000x4000, with a full-size JPEG preview); raw runs only when asked for\n"
        "  --only sky          the sky coordinates on a 24 MP frame: reading them, a pointer read-out, the grid\n",
        out);
}
}  // namespace

// --only load|display|orientation|render runs one section. The render section
// runs other programs for minutes, so only when it is asked for.
int RunBench(const Args& args) {
    // A help flag anywhere wins over every other option, even an invalid --only, and exits with 0.
    for (const auto& a : args)
        if (IsHelpFlag(a)) {
            BenchUsage(stdout);
            return 0;
        }
    std::string only;
    // The scan stops one short of the end, so a trailing --only with no value is ignored; when
    // --only appears more than once the last one counts, e.g. --only load --only ser runs ser.
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--only") only = args[i + 1];
    // An unknown section name is a usage error with exit code 2, before any section has started.
    if (!only.empty() && only != "load" && only != "display" && only != "orientation" && only != "median" &&
        only != "render" && only != "stars" && only != "starsfolder" && only != "thumbs" && only != "folder" && only != "ser" && only != "raw" &&
        only != "sky") {
        std::fputs("bench: --only wants load, display, orientation, median, stars, starsfolder, render, thumbs, folder, ser, raw or sky\n",
                   stderr);
        return 2;
    }
    // These sections are not part of the default run and end the command with their own exit code.
    if (only == "render") return BenchRender(args);
    if (only == "stars") return BenchStars(args);
    if (only == "starsfolder") return BenchStarsFolder(args);
    if (only == "thumbs") return BenchThumbs(args);
    if (only == "folder") return BenchFolder(args);
    if (only == "raw") return BenchRaw(args);
    if (only == "sky") return BenchSky(args);
    // Codes are combined with bitwise OR, so the result is nonzero when any section failed; one
    // section returning 1 and another returning 2 give 3.
    int rc = 0;
    if (only.empty() || only == "load") rc |= BenchLoad(args);
    if (only.empty() || only == "display") rc |= BenchDisplay(args);
    if (only.empty() || only == "orientation") rc |= BenchOrientation(args);
    if (only.empty() || only == "median") rc |= BenchMedian(args);
    if (only.empty() || only == "ser") rc |= BenchSer(args);
    return rc;
}

}  // namespace nebulka::cli
