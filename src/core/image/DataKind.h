#pragma once
// The numbered kinds of the image model: how samples are stored (TDataKind)
// and where an image came from (TSourceKind), with the properties of a data
// kind. Light on purpose: files that only need these include this header, not
// image/ImageModel.h.
#include <cstdint>

namespace nebulka {

/// How the samples of an image are stored (values 0..18).
/// Colour kinds hold pixel-interleaved R, G, B samples.
enum TDataKind : std::int32_t {
    dkU8FitsShifted = 0,   ///< uint8 mono (FITS 8 bit with BZERO -128; SER 8-bit mono)
    dkU8Rgb = 1,           ///< uint8 R,G,B
    dkU8 = 2,              ///< uint8 mono (FITS 8 bit, BZERO 0)
    dkU16Shifted = 3,      ///< uint16 mono (FITS 16 bit with BZERO; SER 16-bit mono)
    dkU16RgbShifted = 4,   ///< uint16 R,G,B
    dkU16 = 5,             ///< uint16 mono (FITS 16 bit, BZERO 0)
    dkU16Rgb = 6,          ///< uint16 R,G,B (BZERO 0)
    dkU32Shifted = 7,      ///< uint32 mono (FITS 32 bit with BZERO 2^31)
    dkU32 = 8,             ///< uint32 mono (FITS 32 bit, BZERO 0)
    dkU32RgbShifted = 9,   ///< uint32 R,G,B
    dkF32 = 10,            ///< float32 mono, rescaled to 0..2^32; blank samples are NaN
    dkF32Rgb = 11,         ///< float32 R,G,B, rescaled; blank samples are NaN
    dkI64 = 12,            ///< int64 mono, the physical value (FITS BZERO 2^63: bits of the unsigned value)
    dkI64Special = 13,     ///< no samples (FITS 64 bit with the special BZERO)
    dkF64 = 14,            ///< float64 mono (physical values, not rescaled); blank samples are NaN
    dkF80 = 15,            ///< 80-bit extended float (never loaded)
    dkRawRgb16 = 16,       ///< uint16 R,G,B developed camera raw
    dkRawPreview8 = 17,    ///< uint8 R,G,B embedded preview of a camera raw file
    dkUnknown = 18,        ///< not determined
};

/// True for the kinds whose samples are pixel-interleaved R, G, B.
bool IsColourKind(TDataKind kind);
/// Bytes of one sample (one channel) of the kind; 0 for kinds without samples.
int BytesPerSample(TDataKind kind);
/// Bytes of one pixel (all channels) of the kind.
int BytesPerPixel(TDataKind kind);
/// 0 = 8-bit range, 1 = 16-bit range, 2 = wide range; -1 for kinds without a range.
int RangeClassOfKind(TDataKind kind);

/// Where the loaded image came from (LoadedImage::SourceKind).
enum TSourceKind : std::int32_t {
    skNone = 0,  ///< nothing loaded, or a file of no supported kind
    skFits = 1,
    skRaw = 2,   ///< camera raw
    skSer = 3,   ///< SER video
};

}  // namespace nebulka
