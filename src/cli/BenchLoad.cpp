#include "Commands.h"

namespace nebulka::cli {

int BenchLoad(const Args&) { return 0; }

}  // namespace nebulka::cli
