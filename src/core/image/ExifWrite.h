#pragma once
// The EXIF block of an exported picture: the camera's tags of a raw file, or
// a few tags derived from the FITS header.
#include <cstdint>
#include <string>
#include <vector>

#include "core/image/ImageModel.h"

namespace nebulka {

/// An unsigned EXIF rational.
struct TExifRational {
    std::uint32_t Numerator = 0;
    std::uint32_t Denominator = 1;
};

/// The number of a FITS header value as the information list shows it
/// ("300.5 / comment", "1.5E+01", "2.0D1", "'120'"). False when the value is
/// not a finite number.
bool HeaderNumber(const std::string& value, double& out);

/// A positive number as an EXIF rational: 1/n for exposures like 1/250 s,
/// otherwise the shortest decimal fraction (up to 6 places) that gives it.
/// False for 0, negative, not finite or too large a number.
bool ToExifRational(double value, TExifRational& out);

/// DATE-OBS ("'2024-03-15T21:34:56.120' / UTC") in the form EXIF readers
/// take: "2024:03:15 21:34:56". A date without a time gets blank time
/// fields ("2024:03:15   :  :  "), the EXIF form of an unknown part. False
/// when the value is not an ISO date.
bool ExifDateTime(const std::string& value, std::string& out);

/// The text of a quoted header value ("'ZWO ASI294MC' / camera" gives
/// "ZWO ASI294MC"); empty when less than two characters follow the opening
/// apostrophe.
std::string HeaderQuotedText(const std::string& value);

/// Puts an EXIF block into the encoded JPEG `jpeg`. For a camera raw file
/// (`sourceKind` skRaw) the camera's tags `kept` (except those describing
/// the preview itself: orientation and pixel size); otherwise ExposureTime
/// (EXPTIME), DateTime (DATE-OBS), FocalLength (FOCALLEN), FNumber
/// (FOCALLEN / APTDIA) and Model (INSTRUME) from `header`. A value that is
/// not a number or not a date leaves its tag out. False (and `jpeg`
/// unchanged) when the block cannot be written.
bool WriteExifForExport(std::vector<std::uint8_t>& jpeg, const std::vector<TFitHeaderLine>& header,
                        const TExifInfo& kept, std::uint8_t sourceKind);

}  // namespace nebulka
