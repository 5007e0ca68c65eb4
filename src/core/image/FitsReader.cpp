#include "image/FitsReader.h"

#include <fstream>

namespace nebulka {

TLoadResult LoadFits(const std::string& path, const ProgressCallback& /*progress*/, std::vector<TFitHeaderLine>& /*header*/) {
    TLoadResult r;
    std::ifstream f(path, std::ios::binary);
    r.ErrorCode = f ? leCorrupted : leCannotRead;
    return r;
}

}  // namespace nebulka
