#pragma once
// The values the user reads and enters in the file's own units: BZERO and
// BSCALE applied, float data before the normalisation into 0..2^32. The
// limits, the histogram and every table stay in the held units; this only
// converts what the labels, the limit dialog, the magnifier and the median
// strip show.
#include <cstdint>
#include <string>

#include "core/image/ImageModel.h"
#include "core/image/PhysicalValue.h"
#include "core/processing/Histograms.h"

namespace nebulka {

/// How held samples and limit positions of the image shown turn into the
/// file's values. Off: every conversion gives its argument back, so the
/// texts are those of the held units.
struct FileUnits {
    bool On = false;
    TDataKind Kind = dkU16;
    std::int32_t RangeClass = 1;  ///< the class the limit positions are counted in
    PhysicalScaling Scaling;
    SampleLevels Levels;          ///< kinds 12 and 14: positions are normalised samples

    /// A held sample (a channel of a colour kind, or a statistic of held samples).
    double OfSample(double held) const;
    /// A limit position (units of RangeClass).
    double OfPosition(double position) const;
    /// The limit position (rounded) that stands for the file's value `value`;
    /// false when it falls outside 1 .. the full scale of RangeClass.
    bool PositionOf(double value, std::uint64_t& position) const;
};

/// The conversions for `image` as the limits are counted now: on only when
/// asked for (`on`), an image is held and the limits are in its range class.
FileUnits FileUnitsOf(const LoadedImage& image, const SampleLevels& levels, int limitsRangeClass, bool on);

/// A file value as text: whole numbers without decimals, others with seven
/// significant digits (the precision of single-precision samples).
std::string FileValueText(double value);

/// The text of a limit position: the decimal position when off, else the
/// file's value it stands for.
std::string LimitText(const FileUnits& units, double position);

/// The range a limit may be entered in, "(1..65535)" or in the file's units
/// "(-32767..32768)".
std::string LimitRangeText(const FileUnits& units);

/// The limit dialog's entry: off, a whole number as ParseLimitEntry takes it;
/// on, a decimal number (point or comma) in the file's units, turned into
/// the position it stands for. False when it does not parse or falls outside.
bool ParseLimitInUnits(const std::string& text, const FileUnits& units, std::uint64_t& limit);

}  // namespace nebulka
