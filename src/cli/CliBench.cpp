#include <cstdio>

#include "Commands.h"

namespace nebulka::cli {

int RunBench(const Args& args) {
    int rc = BenchLoad(args);
    rc |= BenchDisplay(args);
    rc |= BenchOrientation(args);
    return rc;
}

}  // namespace nebulka::cli
