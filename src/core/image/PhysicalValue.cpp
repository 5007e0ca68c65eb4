#include "image/PhysicalValue.h"

#include "image/FitsConvert.h"

namespace nebulka {

double PhysicalValue(std::int32_t kind, double held, const PhysicalScaling& s) {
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
            fits::MinMax m;
            m.Min = s.FloatMin;
            m.Max = s.FloatMax;
            const fits::Rescale r = fits::RescaleFor(m);
            return r.Apply ? held / r.Factor - r.Offset : held;
        }
        default: return held;  // 12, 14 hold physical values; raw kinds their own
    }
}

}  // namespace nebulka
