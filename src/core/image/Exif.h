#pragma once
// EXIF metadata of the JPEG previews embedded in camera raw files: the tags
// the information list shows, the tags kept for an exported picture, and the
// orientation the picture was taken in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/image/ImageModel.h"

namespace nebulka {

// TExifTag and TExifInfo are in image/ImageModel.h.

/// Exiv2 set up once for the whole program (quiet, its XMP parser ready),
/// safe to call from any thread before Exiv2 is used.
void PrepareExiv2();

/// ListPreviewExif: reads the EXIF block of the JPEG in `data`. False (and
/// `out` untouched) when the JPEG has no EXIF block, the block holds no tag
/// with a value, or it cannot be read.
bool ReadJpegExif(const std::uint8_t* data, std::size_t size, TExifInfo& out);

/// The information list's text of an ExposureTime value "n/d": "1/250 s",
/// "30 s", "2.5 s". A value that is not of that form, or has denominator 0,
/// is shown as it is.
std::string ExposureTimeText(const std::string& value);

/// The rows of the information list for the tags: name and shown text.
std::vector<TFitHeaderLine> ExifRows(const TExifInfo& exif);

}  // namespace nebulka
