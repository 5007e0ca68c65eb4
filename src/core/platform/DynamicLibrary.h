#pragma once
// Libraries the program opens at run time (dlopen): which names to try, the
// first that opens, and its entry points.
#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace nebulka {

/// The names to try for a library: the one name the environment variable
/// `variable` holds (none at all for "none"), or `usual` when it is unset or
/// empty.
inline std::vector<std::string> LibraryNames(const char* variable, std::vector<std::string> usual) {
    if (const char* chosen = std::getenv(variable); chosen && *chosen) {
        if (std::string(chosen) == "none") return {};
        return {chosen};
    }
    return usual;
}

/// Opens the first of `names` that opens, with RTLD_NOW | RTLD_LOCAL and
/// `extraFlags`; stores its name in `opened` when given. Null when none opens.
inline void* OpenFirstLibrary(const std::vector<std::string>& names, int extraFlags = 0,
                              std::string* opened = nullptr) {
    for (const std::string& n : names) {
        if (n.empty()) continue;
        if (void* h = dlopen(n.c_str(), RTLD_NOW | RTLD_LOCAL | extraFlags)) {
            if (opened) *opened = n;
            return h;
        }
    }
    return nullptr;
}

/// Looks up `name` in the opened library `lib` and stores it in `out`, typed
/// as the caller's function pointer. False when the library lacks it.
template <class F>
bool ResolveSymbol(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(lib, name));
    return out != nullptr;
}

}  // namespace nebulka
