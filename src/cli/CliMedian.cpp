#include <cstdio>

#include "Commands.h"

namespace nebulka::cli {

namespace {
void MedianUsage(std::FILE* out) {
    std::fputs(
        "usage: nebulka-cli median FILE\n"
        "  the channel medians of FILE (not available yet)\n",
        out);
}
}  // namespace

int RunMedian(const Args& args) {
    for (const auto& a : args) {
        if (IsHelpFlag(a)) {
            MedianUsage(stdout);
            return 0;
        }
        if (IsOptionLike(a)) {
            std::fprintf(stderr, "median: unknown option '%s'\n", a.c_str());
            MedianUsage(stderr);
            return 2;
        }
    }
    std::fputs("median: not available yet\n", stderr);
    return 2;
}

}  // namespace nebulka::cli
