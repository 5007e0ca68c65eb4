/*
 * Lookup tables over the numeric data kinds: which kinds hold three samples per pixel, bytes per
 * sample and per pixel, the range class, the kind's display text, and the text index of a load
 * error.
 */
#include "image/ImageModel.h"

#include "app/jazyk.h"

namespace nebulka {

bool IsColourKind(std::int32_t kind) {
    switch (kind) {
        case 1: case 4: case 6: case 9: case 11: case 16: case 17: return true;
        default: return false;
    }
}

// Unknown kinds give 0, which makes BytesPerPixel 0 as well. Kinds 13 and 15 are among them here,
// although DataKindText names them.
int BytesPerSample(std::int32_t kind) {
    switch (kind) {
        case 0: case 1: case 2: case 17: return 1;
        case 3: case 4: case 5: case 6: case 16: return 2;
        case 7: case 8: case 9: case 10: case 11: return 4;
        case 12: case 14: return 8;
        default: return 0;
    }
}

// For example, kind 4 gives 2 × 3 = 6 bytes, and kind 8 gives 4.
int BytesPerPixel(std::int32_t kind) { return BytesPerSample(kind) * (IsColourKind(kind) ? 3 : 1); }

// Kind 15 belongs to class 2; kind 13 and unknown kinds give -1.
int RangeClassOfKind(std::int32_t kind) {
    switch (kind) {
        case 0: case 1: case 2: case 17: return 0;
        case 3: case 4: case 5: case 6: case 16: return 1;
        case 7: case 8: case 9: case 10: case 11: case 12: case 14: case 15: return 2;
        default: return -1;
    }
}

std::string DataKindText(std::int32_t kind, int language) {
    const char* prefix = nullptr;
    bool floating = false;
    switch (kind) {
        case 0: case 2: case 17: prefix = "8 bit "; break;
        case 1: prefix = "8 bit RGB "; break;
        case 3: case 5: case 16: prefix = "16 bit "; break;
        case 4: case 6: prefix = "16 bit RGB "; break;
        case 7: case 8: prefix = "32 bit "; break;
        case 9: prefix = "32 bit RGB "; break;
        case 10: prefix = "32 bit "; floating = true; break;
        case 11: prefix = "32 bit RGB "; floating = true; break;
        case 12: case 13: prefix = "64 bit "; break;
        case 14: prefix = "64 bit "; floating = true; break;
        case 15: prefix = "80 bit "; floating = true; break;
        default: return "???";
    }
    // The text is the size prefix plus text 46 for floating kinds or 47 for the others. For
    // example, kind 11 gives "32 bit RGB " followed by text 46.
    return std::string(prefix) + Text(language, floating ? 46 : 47);
}

// leNone, leNoMemory and any other code fall to index 0.
int LoadErrorTextIndex(std::uint8_t code) {
    switch (code) {
        case leCorrupted: return 1;
        case leNoLibRaw: return 2;
        case leCannotRead: return 5;
        case leExtendedData: return 6;
        default: return 0;
    }
}

}  // namespace nebulka
