#include <cstdio>
#include <string>

#include "Commands.h"

namespace nebulka::cli {

// --only load|display|orientation|render runs one section. The render section
// runs other programs for minutes, so only when it is asked for.
int RunBench(const Args& args) {
    std::string only;
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--only") only = args[i + 1];
    if (!only.empty() && only != "load" && only != "display" && only != "orientation" && only != "render") {
        std::fputs("bench: --only wants load, display, orientation or render\n", stderr);
        return 2;
    }
    if (only == "render") return BenchRender(args);
    int rc = 0;
    if (only.empty() || only == "load") rc |= BenchLoad(args);
    if (only.empty() || only == "display") rc |= BenchDisplay(args);
    if (only.empty() || only == "orientation") rc |= BenchOrientation(args);
    return rc;
}

}  // namespace nebulka::cli
