#include "core/app/StatusTexts.h"

#include "core/image/ImageModel.h"
#include "core/text/TextIds.h"

namespace nebulka {

std::string DataKindText(TDataKind kind, TLanguage language) {
    const char* prefix = nullptr;
    bool floating = false;
    switch (kind) {
        case dkU8FitsShifted: case dkU8: case dkRawPreview8: prefix = "8 bit "; break;
        case dkU8Rgb: prefix = "8 bit RGB "; break;
        case dkU16Shifted: case dkU16: case dkRawRgb16: prefix = "16 bit "; break;
        case dkU16RgbShifted: case dkU16Rgb: prefix = "16 bit RGB "; break;
        case dkU32Shifted: case dkU32: prefix = "32 bit "; break;
        case dkU32RgbShifted: prefix = "32 bit RGB "; break;
        case dkF32: prefix = "32 bit "; floating = true; break;
        case dkF32Rgb: prefix = "32 bit RGB "; floating = true; break;
        case dkI64: case dkI64Special: prefix = "64 bit "; break;
        case dkF64: prefix = "64 bit "; floating = true; break;
        case dkF80: prefix = "80 bit "; floating = true; break;
        default: return "???";
    }
    return std::string(prefix) + Text(language, floating ? txFloat : txInteger);
}

int LoadErrorTextIndex(TLoadError code) {
    switch (code) {
        case leCorrupted: return txFileCorruptedOrUnsupported;
        case leNoLibRaw: return txLibRawNotFound;
        case leCannotRead: return txCannotReadFile;
        case leExtendedData: return txFileContainsExtendedData;
        case leNoMemory: return txNotEnoughMemory;
        default: return 0;  // no error: no text
    }
}

}  // namespace nebulka
