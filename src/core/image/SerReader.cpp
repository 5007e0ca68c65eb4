#include "image/SerReader.h"

namespace nebulka {

TLoadError TSerImageReader::Open(const std::string& /*path*/, const ProgressCallback& /*progress*/) {
    Close();
    ResetDescription();
    return leCorrupted;
}

TLoadError TSerImageReader::ReadFrame(std::int64_t /*index*/, TLoadResult& out) {
    out = TLoadResult{};  // no samples, error 1
    return leCorrupted;
}

void TSerImageReader::Close() {}

}  // namespace nebulka
