#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/image/DataKind.h"
#include "core/image/LoadError.h"
#include "core/image/PhysicalValue.h"
#include "core/image/SampleBuffer.h"

namespace nebulka {

/// One stored FITS card.
/// A header card as the information list shows it. Readers keep Value without
/// the blanks and control characters around it (the list shows it as it is).
struct TFitHeaderLine {
    std::string Key;
    std::string Value;
    /// The card's 80 bytes exactly as read (FITS only; empty elsewhere), so
    /// that a header can be written back with its unchanged cards untouched.
    std::string Card;
};

/// One EXIF tag with a value.
struct TExifTag {
    std::uint16_t Tag = 0;  ///< tag number (274 Orientation, 33434 ExposureTime, ...)
    std::string Key;        ///< full key, e.g. "Exif.Photo.ExposureTime"
    std::string Name;       ///< tag name, e.g. "ExposureTime"
    std::string Value;      ///< the value as stored (numbers as text, rationals as "n/d")
    std::string Text;       ///< the value as the information list shows it
};

/// The EXIF block of one file.
struct TExifInfo {
    /// Value of tag 274 (Orientation) of the main image; 0 when absent.
    std::uint8_t Orientation = 0;
    /// The tags with a value, in the block's order (maker notes, the EXIF
    /// thumbnail's directory and the directory pointers left out).
    std::vector<TExifTag> Tags;
};

/// What a loader returns. The buffer passes to LoadedImage on success.
struct TLoadResult {
    SampleBuffer Data;
    TLoadError ErrorCode = leCorrupted;
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    TDataKind Kind = dkUnknown;
    std::uint8_t IsColour = 0;
    double Bzero = 0.0;
    double Bscale = 1.0;
    std::int32_t RangeClass = 0;
    std::int64_t PixelCount = 0;
    /// Float kinds: the extremes of the finite values the samples were
    /// rescaled from (Min > Max: nothing was rescaled). See PhysicalScaling.
    double FloatMin = 1.0;
    double FloatMax = 0.0;
};

/// Progress of a long operation, in percent (0..100). May be empty.
using ProgressCallback = std::function<void(int percent)>;

/// The one in-memory image the program works on.
struct LoadedImage {
    SampleBuffer Samples;
    std::int64_t PixelCount = 0;   ///< pixels; samples (w*h*3) for kinds 16 and 17; 0 = nothing held
    std::uint32_t ImageWidth = 0;
    std::uint32_t ImageHeight = 0;
    TDataKind DataKind = dkU16;
    std::int32_t RangeClass = 0;
    std::int32_t SourceKind = skNone;  ///< a TSourceKind: skNone, skFits, skRaw, skSer
    std::int64_t SerFrameCount = 0;
    std::int64_t SerFrame = 0;
    /// FITS: the 0-based HDU whose image is held (0 the primary); -1 otherwise.
    std::int32_t FitsHdu = -1;
    /// How the held samples relate to the file's own values (BZERO, BSCALE,
    /// the float rescale); set by every load.
    PhysicalScaling Physical;
    /// EXIF of a camera raw file's preview: ExifOrientation and KeptExifTags.
    /// Emptied by every load, so it always belongs to the file shown.
    TExifInfo Exif;

    /// Frees the sample buffer (the image state keeps its kind).
    void FreeSamples() {
        if (PixelCount != 0) {
            Samples.Free();
            PixelCount = 0;
        }
    }
};

}  // namespace nebulka
