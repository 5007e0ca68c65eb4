#include "image/ImageModel.h"

namespace nebulka {

bool IsColourKind(std::int32_t kind) {
    switch (kind) {
        case 1: case 4: case 6: case 9: case 11: case 16: case 17: return true;
        default: return false;
    }
}

int BytesPerSample(std::int32_t kind) {
    switch (kind) {
        case 0: case 1: case 2: case 17: return 1;
        case 3: case 4: case 5: case 6: case 16: return 2;
        case 7: case 8: case 9: case 10: case 11: return 4;
        case 12: case 14: return 8;
        default: return 0;
    }
}

int BytesPerPixel(std::int32_t kind) { return BytesPerSample(kind) * (IsColourKind(kind) ? 3 : 1); }

int RangeClassOfKind(std::int32_t kind) {
    switch (kind) {
        case 0: case 1: case 2: case 17: return 0;
        case 3: case 4: case 5: case 6: case 16: return 1;
        case 7: case 8: case 9: case 10: case 11: case 12: case 14: case 15: return 2;
        default: return -1;
    }
}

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
