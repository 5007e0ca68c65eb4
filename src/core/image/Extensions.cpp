/*
 * Maps a file name's extension onto one table of supported extensions and answers by its position
 * in that table. The kind tests compare the position with the ranges fixed in the header, and the
 * dialog filter is built from the same ranges, so the table's order and those constants must
 * change together. Matching ignores case for ASCII letters only.
 */
#include "core/image/Extensions.h"

namespace nebulka {

const std::array<const char*, 44> SupportedExtensions = {
    "FIT", "FITS", "FTS",
    "3FR", "ARI", "ARW", "SRF", "SR2", "BAY", "CRI", "CRW", "CR2", "CR3", "CAP", "IIQ", "EIP",
    "DCS", "DCR", "DRF", "K25", "KDC", "DNG", "ERF", "FFF", "MEF", "MDC", "MOS", "MRW", "NEF",
    "NRW", "ORF", "PEF", "PTX", "PXN", "R3D", "RAF", "RAW", "RW2", "RWL", "RWZ", "SRW", "X3F",
    "SER", "FZ",
};

std::string UpperExtension(std::string_view fileName) {
    // The last dot counts, so "m31.fits.fz" gives "FZ", and a name ending in a dot gives "", which
    // matches nothing.
    const auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string ext(fileName.substr(dot + 1));
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return ext;
}

int SupportedExtensionIndex(std::string_view fileName) {
    const std::string ext = UpperExtension(fileName);
    if (ext.empty()) return -1;
    for (std::size_t i = 0; i < SupportedExtensions.size(); ++i)
        if (ext == SupportedExtensions[i]) return static_cast<int>(i);
    return -1;
}

bool IsFitsFile(std::string_view fileName) {
    const int i = SupportedExtensionIndex(fileName);
    return (i >= kFirstFitsExtension && i <= kLastFitsExtension) || i == kCompressedFitsExtension;
}

bool IsSerFile(std::string_view fileName) { return SupportedExtensionIndex(fileName) == kSerExtension; }

bool IsRawFile(std::string_view fileName) {
    const int i = SupportedExtensionIndex(fileName);
    return i >= kFirstRawExtension && i <= kLastRawExtension;
}

namespace {
std::string Join(int first, int last) {
    std::string s = "*.";
    for (int i = first; i <= last; ++i) {
        // The separator goes only between entries, so Join(42, 42) gives just "*.SER".
        if (i > first) s += ";*.";
        s += SupportedExtensions[static_cast<std::size_t>(i)];
    }
    return s;
}
}  // namespace

std::string OpenDialogFilter(const std::string& supportedName) {
    // "FZ" sits after SER in the table, so the FITS entry appends it on its own; the final entry
    // spans 0..43 in table order and so ends with *.FZ.
    const std::string fz = ";*." + std::string(SupportedExtensions[kCompressedFitsExtension]);
    return "FITS|" + Join(kFirstFitsExtension, kLastFitsExtension) + fz + "|RAW|" +
           Join(kFirstRawExtension, kLastRawExtension) + "|SER|" + Join(kSerExtension, kSerExtension) + "|" +
           supportedName + "|" + Join(0, kCompressedFitsExtension);
}

}  // namespace nebulka
