/*
 * Binds the FITS library's entry points at run time. The first name of CfitsioSearchNames that
 * opens gives the handle. Each needed symbol is looked up into the TCfitsioApi table, and the
 * table is handed out only when every lookup succeeded.
 */
#include "core/image/CfitsioBinding.h"

#include <dlfcn.h>

#include "core/platform/DynamicLibrary.h"

namespace nebulka {

namespace {

bool Bind(TCfitsioApi& a) {
    void* lib = OpenFirstLibrary(CfitsioSearchNames());
    if (!lib) return false;
    // With "&=" every ResolveSymbol still runs after a failed one; the result is false as soon as
    // any lookup fails.
    bool all = true;
    all &= ResolveSymbol(lib, "ffdkopn", a.OpenDiskFile);
    all &= ResolveSymbol(lib, "ffclos", a.CloseFile);
    all &= ResolveSymbol(lib, "ffthdu", a.NumHdus);
    all &= ResolveSymbol(lib, "ffmahd", a.MoveToHdu);
    all &= ResolveSymbol(lib, "ffgidm", a.ImageDimensions);
    all &= ResolveSymbol(lib, "ffgiszll", a.ImageSize);
    all &= ResolveSymbol(lib, "ffgidt", a.ImageType);
    all &= ResolveSymbol(lib, "fits_is_compressed_image", a.IsCompressedImage);
    all &= ResolveSymbol(lib, "ffghadll", a.HduAddress);
    all &= ResolveSymbol(lib, "ffcnvthdr2str", a.HeaderToText);
    all &= ResolveSymbol(lib, "fffree", a.FreeMemory);
    all &= ResolveSymbol(lib, "ffgky", a.ReadKey);
    all &= ResolveSymbol(lib, "ffpscl", a.SetScaling);
    all &= ResolveSymbol(lib, "ffgpv", a.ReadImage);
    all &= ResolveSymbol(lib, "ffgcno", a.ColumnNumber);
    all &= ResolveSymbol(lib, "ffgnrwll", a.RowCount);
    all &= ResolveSymbol(lib, "ffgdesll", a.ReadDescriptor);
    all &= ResolveSymbol(lib, "ffgcvb", a.ReadBytes);
    // After a failed lookup the handle is closed, and Cfitsio never returns the partly filled
    // table.
    if (!all) dlclose(lib);
    return all;
}

}  // namespace

std::vector<std::string> CfitsioSearchNames() {
    return LibraryNames("NEBULKA_CFITSIO", {"libcfitsio.so." + std::to_string(CFITSIO_SONAME), "libcfitsio.so"});
}

const TCfitsioApi* Cfitsio() {
    static TCfitsioApi api;
    // A function-local static is initialised once, even with concurrent first calls. Bind
    // therefore runs a single time, and a failed binding is not retried; later calls return null.
    static const bool bound = Bind(api);
    return bound ? &api : nullptr;
}

}  // namespace nebulka
