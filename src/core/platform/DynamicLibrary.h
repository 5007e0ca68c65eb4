#pragma once
// Entry points of libraries the program opens at run time (dlopen).
#include <dlfcn.h>

namespace nebulka {

/// Looks up `name` in the opened library `lib` and stores it in `out`, typed
/// as the caller's function pointer. False when the library lacks it.
template <class F>
bool ResolveSymbol(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(lib, name));
    return out != nullptr;
}

}  // namespace nebulka
