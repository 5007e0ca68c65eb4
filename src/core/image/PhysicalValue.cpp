#include "core/image/PhysicalValue.h"

#include "core/image/FitsConvert.h"

#include <cmath>

namespace nebulka {

namespace {
// A value undone from a normalised single-precision sample, rounded to the
// decimal step that the sample can still tell apart at the top of its range
// (24 bits of 2^32: 256 / factor), so that a zero in the file reads as 0 and
// not as the rounding residue of the float.
double SnapToResolution(double value, double factor) {
    if (!(factor > 0.0) || !std::isfinite(value)) return value;
    const double step = std::pow(10.0, std::ceil(std::log10(256.0 / factor)));
    if (!(step > 0.0) || !std::isfinite(step)) return value;
    return std::nearbyint(value / step) * step;
}

// The normalisation the loader applied to float samples.
fits::Rescale FloatRescale(const PhysicalScaling& s) {
    fits::MinMax m;
    m.Min = s.FloatMin;
    m.Max = s.FloatMax;
    return fits::RescaleFor(m);
}
}  // namespace

double PhysicalValue(TDataKind kind, double held, const PhysicalScaling& s) {
    if (s.SourceKind != skFits) return held;
    switch (kind) {
        case dkU8FitsShifted:
        case dkU8Rgb:
        case dkU8: return held * s.Bscale + s.Bzero;
        case dkU16Shifted:
        case dkU16RgbShifted:
        case dkU16:
        case dkU16Rgb: return (held - 32768.0) * s.Bscale + s.Bzero;
        case dkU32Shifted:
        case dkU32RgbShifted: return (held - 2147483648.0) * s.Bscale + s.Bzero;
        case dkU32: return (held >= 2147483648.0 ? held - 4294967296.0 : held) * s.Bscale + s.Bzero;
        case dkF32:
        case dkF32Rgb: {
            const fits::Rescale r = FloatRescale(s);
            return r.Apply ? SnapToResolution(held / r.Factor - r.Offset, r.Factor) : held;
        }
        default: return held;  // 12, 14 hold physical values; raw kinds their own
    }
}

double HeldValue(TDataKind kind, double value, const PhysicalScaling& s) {
    if (s.SourceKind != skFits) return value;
    const double stored = s.Bscale != 0.0 ? (value - s.Bzero) / s.Bscale : value;
    switch (kind) {
        case dkU8FitsShifted:
        case dkU8Rgb:
        case dkU8: return stored;
        case dkU16Shifted:
        case dkU16RgbShifted:
        case dkU16:
        case dkU16Rgb: return stored + 32768.0;
        case dkU32Shifted:
        case dkU32RgbShifted: return stored + 2147483648.0;
        case dkU32: return stored < 0.0 ? stored + 4294967296.0 : stored;
        case dkF32:
        case dkF32Rgb: {
            const fits::Rescale r = FloatRescale(s);
            return r.Apply ? (value + r.Offset) * r.Factor : value;
        }
        default: return value;
    }
}

}  // namespace nebulka
