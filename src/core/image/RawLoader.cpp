#include "image/RawLoader.h"

#include <dlfcn.h>

namespace nebulka {

namespace {
void* OpenLibRaw() {
    static void* handle = [] {
        for (const char* name : {"libraw.so", "libraw.so.23", "libraw.so.20", "libraw.so.19"}) {
            if (void* h = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return h;
        }
        return static_cast<void*>(nullptr);
    }();
    return handle;
}
}  // namespace

bool LibRawAvailable() { return OpenLibRaw() != nullptr; }

TLoadError TRawImageReader::Open(const std::string& /*path*/, const ProgressCallback& /*progress*/) {
    Close();
    ResetDescription();
    return LibRawAvailable() ? leCorrupted : leNoLibRaw;
}

TLoadError TRawImageReader::ReadFrame(std::int64_t /*index*/, TLoadResult& out) {
    out = TLoadResult{};  // no samples, error 1
    return leCorrupted;
}

void TRawImageReader::Close() {}

}  // namespace nebulka
