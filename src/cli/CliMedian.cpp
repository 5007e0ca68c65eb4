#include <cstdio>

#include "Commands.h"

namespace nebulka::cli {

int RunMedian(const Args&) {
    std::fputs("median: not available yet\n", stderr);
    return 2;
}

}  // namespace nebulka::cli
