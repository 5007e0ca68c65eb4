// nebulka-cli: the headless front end on the same core as the program.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "cli/Commands.h"
#include "core/app/Version.h"

namespace {
// The usage text goes to stdout when help is asked for, and to stderr, along with exit code 2,
// when the command line is wrong.
void Usage(std::FILE* out) {
    std::fputs(
        "usage: nebulka-cli COMMAND [ARGS]\n"
        "  info FILE [--json] [--hdu N]   kind, size, data kind and load result of FILE\n"
        "                                 (--hdu N: FITS HDU N, 0 the primary; also for render,\n"
        "                                 median and header)\n"
        "  synth DIR [--size WxH] [--bitpix B] [--name NAME]\n"
        "                                 write the sample folder, or one generated frame\n"
        "  render FILE -o OUT.png|OUT.jpg [options]   the display chain into a picture\n"
        "  median FILE...                 minimum, maximum and median of every channel\n"
        "  stars FILE... [--json|--csv] [--list]\n"
        "                                 star count, HFR, FWHM, eccentricity, background and noise\n"
        "  wcs FILE [X Y]... [--json]     sky coordinates: the header's projection, centre, scale,\n"
        "                                 north and field, and the sky position of pixels X Y\n"
        "  watch DIR [--json] [--render OUT.jpg [--width W]]\n"
        "                                 follow a capture folder: figures of every new whole frame\n"
        "  solve FILE [--write]           plate solving with solve-field and the installed index\n"
        "                                 files; --write puts the solution into the header\n"
        "  header FILE... [--set KEY=VALUE] [--delete KEY] [--copy-to DIR --prefix P --suffix S]\n"
        "                                 list or change FITS header cards, in place or into copies\n"
        "  bench [--only load|display|orientation|median|stars|render|thumbs] [--repeat N] [--rounds N]\n"
        "                                 stage timings of the chain; render: whole-process\n"
        "                                 times against siril-cli and convert\n"
        "  icon DIR                       write the program's icon (SVG and PNG sizes)\n"
        "  COMMAND --help                 the usage of one command\n"
        "  --version                      the version of the program\n"
        "exit codes: 0 done, 1 cannot load or write, 2 wrong arguments, 3 not enough memory\n",
        out);
}
}  // namespace

namespace {
// Dispatches on the first argument and returns the process exit code. The command gets only the
// arguments after its own name.
int Run(int argc, char** argv) {
    // No command at all counts as wrong arguments.
    if (argc < 2) {
        Usage(stderr);
        return 2;
    }
    const std::string cmd = argv[1];
    // argv + 2 up to argv + argc: "nebulka-cli info a.fits --json" passes {"a.fits", "--json"} to
    // RunInfo.
    nebulka::cli::Args args(argv + 2, argv + argc);
    if (cmd == "info") return nebulka::cli::RunInfo(args);
    if (cmd == "synth") return nebulka::cli::RunSynth(args);
    if (cmd == "render") return nebulka::cli::RunRender(args);
    if (cmd == "median") return nebulka::cli::RunMedian(args);
    if (cmd == "stars") return nebulka::cli::RunStars(args);
    if (cmd == "wcs") return nebulka::cli::RunWcs(args);
    if (cmd == "watch") return nebulka::cli::RunWatch(args);
    if (cmd == "solve") return nebulka::cli::RunSolve(args);
    if (cmd == "bench") return nebulka::cli::RunBench(args);
    if (cmd == "header") return nebulka::cli::RunHeader(args);
    if (cmd == "icon") return nebulka::cli::RunIcon(args);
    // Version and help are matched only as the whole first argument, after every command name has
    // been tried.
    if (cmd == "--version" || cmd == "-V") {
        std::printf("nebulka-cli %s\n", NEBULKA_VERSION);
        return 0;
    }
    if (cmd == "-h" || cmd == "--help" || cmd == "help") {
        Usage(stdout);
        return 0;
    }
    // An unknown command is named in quotes and followed by the full usage on stderr, exit code 2.
    std::fprintf(stderr, "nebulka-cli: unknown command '%s'\n", cmd.c_str());
    Usage(stderr);
    return 2;
}
}  // namespace

// Catches only std::bad_alloc, so running out of memory anywhere below Run ends with a message and
// exit code 3 rather than an abort; other exceptions are not caught here.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Whatever ran out of memory outside the checked allocations.
        std::fputs("nebulka-cli: not enough memory\n", stderr);
        return nebulka::cli::kExitNoMemory;
    }
}
