#include <cstdio>
#include <string>

#include "Commands.h"

namespace nebulka::cli {

// --only load|display|orientation runs one section.
int RunBench(const Args& args) {
    std::string only;
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--only") only = args[i + 1];
    if (!only.empty() && only != "load" && only != "display" && only != "orientation") {
        std::fputs("bench: --only wants load, display or orientation\n", stderr);
        return 2;
    }
    int rc = 0;
    if (only.empty() || only == "load") rc |= BenchLoad(args);
    if (only.empty() || only == "display") rc |= BenchDisplay(args);
    if (only.empty() || only == "orientation") rc |= BenchOrientation(args);
    return rc;
}

}  // namespace nebulka::cli
