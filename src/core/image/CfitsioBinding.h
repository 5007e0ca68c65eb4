#pragma once
// The FITS library that decodes tile-compressed images and finds images in
// extensions, opened at run time on first use. Linked in, it and the network
// and crypto libraries it pulls in (about 30 of them) would cost every start
// of the program some 8 MiB and 10 ms, although most sessions never meet a
// compressed file. Without it such files cannot be read; everything else
// works.
//
// The binding is made once, on first use, and only read afterwards: any
// number of threads may use it, each with files of its own.
#include <fitsio.h>

#include <string>
#include <vector>

namespace nebulka {

/// The library's entry points the program calls, typed from its header.
struct TCfitsioApi {
    decltype(&ffdkopn) OpenDiskFile = nullptr;
    decltype(&ffclos) CloseFile = nullptr;
    decltype(&ffthdu) NumHdus = nullptr;
    decltype(&ffmahd) MoveToHdu = nullptr;
    decltype(&ffgidm) ImageDimensions = nullptr;
    decltype(&ffgiszll) ImageSize = nullptr;
    decltype(&ffgidt) ImageType = nullptr;
    decltype(&fits_is_compressed_image) IsCompressedImage = nullptr;
    decltype(&ffghadll) HduAddress = nullptr;
    decltype(&ffcnvthdr2str) HeaderToText = nullptr;
    decltype(&fffree) FreeMemory = nullptr;
    decltype(&ffgky) ReadKey = nullptr;
    decltype(&ffpscl) SetScaling = nullptr;
    decltype(&ffgpv) ReadImage = nullptr;
    decltype(&ffgcno) ColumnNumber = nullptr;
    decltype(&ffgnrwll) RowCount = nullptr;
    decltype(&ffgdesll) ReadDescriptor = nullptr;
    decltype(&ffgcvb) ReadBytes = nullptr;
};

/// The names tried in order: the library of the header the program was built
/// with (libcfitsio.so.N), then libcfitsio.so. The environment variable
/// NEBULKA_CFITSIO, when set, replaces the list by the one name it holds
/// ("none": no library).
std::vector<std::string> CfitsioSearchNames();

/// The program-wide binding, made on first use; null when no library opened
/// or one of the entry points is missing.
const TCfitsioApi* Cfitsio();

}  // namespace nebulka
