#pragma once
// One switch from a run-time data kind to the sample type of the kind. The
// selection happens once per call (a run, a file), never per pixel.
#include <cstdint>
#include <type_traits>

#include "core/image/DataKind.h"

namespace nebulka {

/// What DispatchDataKind passes: the sample type and the kind as constants.
template <class T, TDataKind K, bool IsColour>
struct TDataKindTag {
    using Sample = T;                                 ///< type of one sample (one channel)
    static constexpr TDataKind Kind = K;
    static constexpr bool Colour = IsColour;          ///< pixel-interleaved R, G, B
    static constexpr int Channels = IsColour ? 3 : 1;
};

/// Calls f(tag) with the TDataKindTag of `kind` and returns its result. For
/// the kinds without samples (dkI64Special, dkF80, dkUnknown and any other
/// number) f is not called and a value-initialised result is returned
/// (nothing for void, false for bool). f must return the same type for every kind.
template <class F>
auto DispatchDataKind(TDataKind kind, F&& f) -> decltype(f(TDataKindTag<std::uint8_t, dkU8, false>{})) {
    using R = decltype(f(TDataKindTag<std::uint8_t, dkU8, false>{}));
    switch (kind) {
        case dkU8FitsShifted: return f(TDataKindTag<std::uint8_t, dkU8FitsShifted, false>{});
        case dkU8Rgb: return f(TDataKindTag<std::uint8_t, dkU8Rgb, true>{});
        case dkU8: return f(TDataKindTag<std::uint8_t, dkU8, false>{});
        case dkU16Shifted: return f(TDataKindTag<std::uint16_t, dkU16Shifted, false>{});
        case dkU16RgbShifted: return f(TDataKindTag<std::uint16_t, dkU16RgbShifted, true>{});
        case dkU16: return f(TDataKindTag<std::uint16_t, dkU16, false>{});
        case dkU16Rgb: return f(TDataKindTag<std::uint16_t, dkU16Rgb, true>{});
        case dkU32Shifted: return f(TDataKindTag<std::uint32_t, dkU32Shifted, false>{});
        case dkU32: return f(TDataKindTag<std::uint32_t, dkU32, false>{});
        case dkU32RgbShifted: return f(TDataKindTag<std::uint32_t, dkU32RgbShifted, true>{});
        case dkF32: return f(TDataKindTag<float, dkF32, false>{});
        case dkF32Rgb: return f(TDataKindTag<float, dkF32Rgb, true>{});
        case dkI64: return f(TDataKindTag<std::int64_t, dkI64, false>{});
        case dkF64: return f(TDataKindTag<double, dkF64, false>{});
        case dkRawRgb16: return f(TDataKindTag<std::uint16_t, dkRawRgb16, true>{});
        case dkRawPreview8: return f(TDataKindTag<std::uint8_t, dkRawPreview8, true>{});
        default:  // dkI64Special, dkF80, dkUnknown: no samples
            if constexpr (std::is_void_v<R>) return;
            else return R{};
    }
}

}  // namespace nebulka
