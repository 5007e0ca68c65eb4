/*
 * Converts between the held units the stretch works in and the file's own values, and turns those
 * values into text and back. FileUnitsOf decides whether conversion is on. OfSample and OfPosition
 * go from held to file values through PhysicalValue. PositionOf goes back through HeldValue, and
 * for dkI64 and dkF64 it also redoes the normalisation by the levels. The label, range and dialog
 * functions use these conversions.
 */
#include "core/view/FileUnits.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "core/processing/Stretch.h"

namespace nebulka {

namespace {
// Kinds 12 and 14 compare normalised samples with the limits.
bool PositionsNormalised(const FileUnits& u) {
    return (u.Kind == dkI64 || u.Kind == dkF64) && u.Levels.Valid && !u.Levels.BinsOnly && u.Levels.Factor != 0.0;
}
}  // namespace

double FileUnits::OfSample(double held) const { return On ? PhysicalValue(Kind, held, Scaling) : held; }

double FileUnits::OfPosition(double position) const {
    if (!On) return position;
    const double held = PositionsNormalised(*this) ? position / Levels.Factor - Levels.Offset : position;
    return PhysicalValue(Kind, held, Scaling);
}

bool FileUnits::PositionOf(double value, std::uint64_t& position) const {
    if (!std::isfinite(value)) return false;
    double p = On ? HeldValue(Kind, value, Scaling) : value;
    if (On && PositionsNormalised(*this)) p = (p + Levels.Offset) * Levels.Factor;
    p = std::nearbyint(p);
    // The negated test also rejects NaN. Positions run from 1 to the full scale.
    if (!(p >= 1.0) || p > FullScale(RangeClass)) return false;
    position = std::uint64_t(p);
    return true;
}

FileUnits FileUnitsOf(const LoadedImage& image, const SampleLevels& levels, int limitsRangeClass, bool on) {
    FileUnits u;
    u.RangeClass = limitsRangeClass;
    // Limits counted in another range class would be converted with the wrong scale, so conversion
    // stays off for them.
    u.On = on && image.PixelCount != 0 && image.RangeClass == limitsRangeClass;
    u.Kind = image.DataKind;
    u.Scaling = image.Physical;
    u.Levels = levels;
    return u;
}

std::string FileValueText(double v) {
    // Independent of the C locale: a point, never a comma.
    char buf[64];
    // -0.0 compares equal to 0.0, so this assignment stores +0.0.
    if (v == 0.0) v = 0.0;  // no "-0"
    const bool whole = std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15;
    const auto r = whole ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 0)
                         : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
    return std::string(buf, r.ptr);
}

std::string LimitText(const FileUnits& units, double position) {
    // Truncated so the label names the whole position the limit stands at.
    const double p = std::trunc(position);
    return units.On ? FileValueText(units.OfPosition(p)) : FileValueText(p);
}

std::string LimitRangeText(const FileUnits& units) {
    const double full = FullScale(units.RangeClass);
    double a = units.OfPosition(1.0), b = units.OfPosition(full);
    // The conversion may reverse the order, so the smaller end is put first.
    if (a > b) std::swap(a, b);
    return "(" + FileValueText(a) + ".." + FileValueText(b) + ")";
}

bool ParseLimitInUnits(const std::string& text, const FileUnits& units, std::uint64_t& limit) {
    if (!units.On) return ParseLimitEntry(text, units.RangeClass, limit);
    std::string t = text;
    for (char& c : t)
        if (c == ',') c = '.';
    const auto b = t.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return false;
    const auto e = t.find_last_not_of(" \t\r\n");
    t = t.substr(b, e - b + 1);
    // std::from_chars rejects a leading '+'.
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // Trailing characters make the entry invalid.
    if (ec != std::errc() || ptr != t.data() + t.size()) return false;
    return units.PositionOf(value, limit);
}

}  // namespace nebulka
