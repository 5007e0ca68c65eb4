#include "image/CfitsioBinding.h"

#include <dlfcn.h>

#include <cstdlib>

namespace nebulka {

namespace {

template <class F>
bool Resolve(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(lib, name));
    return out != nullptr;
}

bool Bind(TCfitsioApi& a) {
    void* lib = nullptr;
    for (const std::string& n : CfitsioSearchNames())
        if (!n.empty() && (lib = dlopen(n.c_str(), RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
    if (!lib) return false;
    bool all = true;
    all &= Resolve(lib, "ffdkopn", a.OpenDiskFile);
    all &= Resolve(lib, "ffclos", a.CloseFile);
    all &= Resolve(lib, "ffthdu", a.NumHdus);
    all &= Resolve(lib, "ffmahd", a.MoveToHdu);
    all &= Resolve(lib, "ffgidm", a.ImageDimensions);
    all &= Resolve(lib, "ffgiszll", a.ImageSize);
    all &= Resolve(lib, "ffgidt", a.ImageType);
    all &= Resolve(lib, "fits_is_compressed_image", a.IsCompressedImage);
    all &= Resolve(lib, "ffghadll", a.HduAddress);
    all &= Resolve(lib, "ffcnvthdr2str", a.HeaderToText);
    all &= Resolve(lib, "fffree", a.FreeMemory);
    all &= Resolve(lib, "ffgky", a.ReadKey);
    all &= Resolve(lib, "ffpscl", a.SetScaling);
    all &= Resolve(lib, "ffgpv", a.ReadImage);
    if (!all) dlclose(lib);
    return all;
}

}  // namespace

std::vector<std::string> CfitsioSearchNames() {
    if (const char* chosen = std::getenv("NEBULKA_CFITSIO"); chosen && *chosen) {
        if (std::string(chosen) == "none") return {};
        return {chosen};
    }
    return {"libcfitsio.so." + std::to_string(CFITSIO_SONAME), "libcfitsio.so"};
}

const TCfitsioApi* Cfitsio() {
    static TCfitsioApi api;
    static const bool bound = Bind(api);
    return bound ? &api : nullptr;
}

}  // namespace nebulka
