#pragma once
// The per-sample rules that turn a source sample into a display byte.
// Header-only so that every pixel loop (recompute workers, debayering)
// inlines them; nothing here allocates.
#include <cmath>
#include <cstdint>

namespace nebulka {

/// ClampToWord: x < 0 gives 0; 0..65535 gives x; 65536..2147483647 gives
/// 65535; anything larger gives 0.
constexpr std::int64_t ClampToWord(std::int64_t x) {
    if (x < 0) return 0;
    if (x <= 65535) return x;
    if (x <= 2147483647) return 65535;
    return 0;
}

/// Everything a mapping run needs, fixed for the whole run.
struct MappingParams {
    std::int64_t Lower = 0;             ///< whole-number lower limit (units of the range class)
    std::int64_t Upper = 1;             ///< whole-number upper limit
    float Scale = 1.0f;                 ///< StretchScale = full scale / (upper - lower), single precision
    bool Inverted = false;
    const std::uint16_t* Gamma = nullptr;  ///< 65536-entry gamma table; null when gamma is off
    /// Kinds 12 and 14: a sample v is first normalised to (v + LevelsOffset) * LevelsFactor
    /// (into 0..2^32, the range of the rescaled float kinds). Kinds 7, 8 and 9 use the
    /// same normalisation for their source bins only. See SampleLevels.
    double LevelsOffset = 0.0;
    double LevelsFactor = 1.0;
};

/// How the display byte is derived from t (the scaled difference).
enum class ByteRule {
    Byte8,   ///< 8-bit kinds: t (saturated at 255); gamma: Gamma[255 t] >> 8; inversion 255 - byte
    Word16,  ///< 16-bit mono: u = t
    Byte16,  ///< 16-bit colour: t >> 8 (saturated); gamma: Gamma[t] >> 8; inversion 255 - byte
    Word32,  ///< wide mono (32-bit, float, 64-bit): u = t >> 16
    Byte32,  ///< wide colour: t >> 24 (saturated); gamma: Gamma[t >> 16] >> 8; inversion 255 - byte
};

/// Display byte of an in-range sample from t (t >= 0). The "Word" rules go
/// through the 16-bit intermediate u: u = ClampToWord(..), gamma, u = 65535 - u
/// when inverted, byte = u >> 8.
template <ByteRule R>
inline std::uint32_t DisplayByteFromT(std::int64_t t, const MappingParams& p) {
    if constexpr (R == ByteRule::Word16 || R == ByteRule::Word32) {
        std::int64_t u = ClampToWord(R == ByteRule::Word16 ? t : (t >> 16));
        if (p.Gamma) u = p.Gamma[u];
        if (p.Inverted) u = 65535 - u;
        return std::uint32_t(u) >> 8;
    } else {
        std::uint32_t b;
        if (p.Gamma) {
            const std::int64_t index = R == ByteRule::Byte8 ? 255 * t : R == ByteRule::Byte16 ? t : (t >> 16);
            b = std::uint32_t(p.Gamma[ClampToWord(index)]) >> 8;
        } else {
            // The plain rules keep the low byte of the shifted t; t never leaves the
            // kind's range in exact arithmetic, but single-precision rounding can lift
            // it by one step at the very top, where keeping the low byte would turn
            // white into black. Saturate instead.
            const std::int64_t shifted = R == ByteRule::Byte8 ? t : R == ByteRule::Byte16 ? (t >> 8) : (t >> 24);
            b = shifted > 255 ? 255u : std::uint32_t(shifted);
        }
        return p.Inverted ? 255u - b : b;
    }
}

/// Display byte of an integer sample v (kinds with integer samples compare v
/// with the 64-bit limits): v >= upper gives white, v <= lower black (swapped
/// when inverted), otherwise t = Trunc(single(single(v - lower) * scale)).
template <ByteRule R>
inline std::uint32_t MapIntegerSample(std::int64_t v, const MappingParams& p) {
    if (v >= p.Upper) return p.Inverted ? 0u : 255u;
    if (v <= p.Lower) return p.Inverted ? 255u : 0u;
    const float product = float(v - p.Lower) * p.Scale;
    return DisplayByteFromT<R>(std::int64_t(product), p);
}

}  // namespace nebulka
