#include "Commands.h"

namespace nebulka::cli {

int BenchDisplay(const Args&) { return 0; }

}  // namespace nebulka::cli
