/*
 * Answers, by one switch per question, what a data kind's samples look like: interleaved RGB or
 * not, bytes per sample and per pixel, and the class of value range.
 */
#include "core/image/DataKind.h"

namespace nebulka {

bool IsColourKind(TDataKind kind) {
    switch (kind) {
        case dkU8Rgb: case dkU16RgbShifted: case dkU16Rgb: case dkU32RgbShifted: case dkF32Rgb:
        case dkRawRgb16: case dkRawPreview8:
            return true;
        default: return false;
    }
}

int BytesPerSample(TDataKind kind) {
    switch (kind) {
        case dkU8FitsShifted: case dkU8Rgb: case dkU8: case dkRawPreview8: return 1;
        case dkU16Shifted: case dkU16RgbShifted: case dkU16: case dkU16Rgb: case dkRawRgb16: return 2;
        case dkU32Shifted: case dkU32: case dkU32RgbShifted: case dkF32: case dkF32Rgb: return 4;
        case dkI64: case dkF64: return 8;
        // Kinds without samples give 0 here, so BytesPerPixel also gives 0 for them.
        default: return 0;  // dkI64Special, dkF80, dkUnknown
    }
}

// For example, dkU16Rgb gives 2 × 3 = 6 bytes, dkF64 gives 8 × 1 = 8, and dkF80 gives 0.
int BytesPerPixel(TDataKind kind) { return BytesPerSample(kind) * (IsColourKind(kind) ? 3 : 1); }

int RangeClassOfKind(TDataKind kind) {
    switch (kind) {
        case dkU8FitsShifted: case dkU8Rgb: case dkU8: case dkRawPreview8: return 0;
        case dkU16Shifted: case dkU16RgbShifted: case dkU16: case dkU16Rgb: case dkRawRgb16: return 1;
        case dkU32Shifted: case dkU32: case dkU32RgbShifted: case dkF32: case dkF32Rgb: case dkI64: case dkF64:
        // dkF80 has a range class although it has no sample size.
        case dkF80:
            return 2;
        default: return -1;  // dkI64Special, dkUnknown
    }
}

}  // namespace nebulka
