#include <cstdio>

#include "Commands.h"

namespace nebulka::cli {

int RunRender(const Args&) {
    std::fputs("render: not available yet\n", stderr);
    return 2;
}

}  // namespace nebulka::cli
