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

TLoadResult LoadRawFile(const std::string& /*path*/, bool /*preview*/, const ProgressCallback& /*progress*/,
                        std::vector<TFitHeaderLine>& /*header*/) {
    TLoadResult r;
    r.ErrorCode = LibRawAvailable() ? leCorrupted : leNoLibRaw;
    return r;
}

}  // namespace nebulka
