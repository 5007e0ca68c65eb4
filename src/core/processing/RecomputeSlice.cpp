// The pixel work of one recompute run over a worker's slice. The sample kind
// is selected once per run (Work) and a loop specialised for it does the rest:
// no per-pixel switch, no per-pixel indirect call, no allocation.
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "core/image/DataKind.h"
#include "core/processing/Debayer.h"
#include "core/processing/SampleMapping.h"
#include "core/processing/vlakna_prepocet_obrazu.h"

namespace nebulka {

static_assert(std::endian::native == std::endian::little,
              "display pixels are written as 32-bit words holding the bytes B, G, R, X");

namespace {

using Counts = std::array<std::uint64_t, 65536>;

// NaN and infinities, told by their bits: this file is compiled on the
// assumption that no arithmetic sees them (see display.cmake), so they are
// recognised before any arithmetic and replaced.
inline bool IsBlank(float v) { return (std::bit_cast<std::uint32_t>(v) & 0x7F800000u) == 0x7F800000u; }
inline bool IsBlank(double v) {
    return (std::bit_cast<std::uint64_t>(v) & 0x7FF0000000000000ull) == 0x7FF0000000000000ull;
}
template <class T>
inline bool IsBlankSample(T v) {
    if constexpr (std::is_floating_point_v<T>) return IsBlank(v);
    else return false;
}

MappingParams ParamsOf(const TVlaknoPrepoctu& w) {
    MappingParams p;
    p.Lower = std::int64_t(w.Params.Mapping.LowerLimit);
    p.Upper = std::int64_t(w.Params.Mapping.UpperLimit);
    p.Scale = w.Params.Mapping.Scale;
    p.Inverted = w.Params.Mapping.Inverted;
    p.Gamma = w.Params.Mapping.GammaTable;
    p.LevelsOffset = w.Params.Image.LevelsOffset;
    p.LevelsFactor = w.Params.Image.LevelsFactor;
    return p;
}

// The mapping of channel c of a colour picture (ParamsOf unless the channels
// are stretched separately).
MappingParams ChannelParamsOf(const TVlaknoPrepoctu& w, std::size_t c) {
    MappingParams p = ParamsOf(w);
    if (!w.Params.Mapping.ChannelsSeparate) return p;
    p.Lower = std::int64_t(w.Params.Mapping.ChannelLower[c]);
    p.Upper = std::int64_t(w.Params.Mapping.ChannelUpper[c]);
    p.Scale = w.Params.Mapping.ChannelScale[c];
    p.Gamma = w.Params.Mapping.ChannelGamma[c];
    return p;
}

inline std::uint32_t Grey(std::uint32_t b) { return b * 0x010101u; }
inline std::uint32_t Colour(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return b | (g << 8) | (r << 16); }

// ---- Kinds whose samples have 8 or 16 bits: a table of display bytes per value.

template <class T, ByteRule R>
void BuildLut(std::uint8_t* lut, const MappingParams& p) {
    constexpr std::int64_t values = std::int64_t(1) << (8 * sizeof(T));
    for (std::int64_t v = 0; v < values; ++v) lut[std::size_t(v)] = std::uint8_t(MapIntegerSample<R>(v, p));
}

// Folds the sub-histograms of a monochrome run (kept in the unused G and B
// arrays, so that neighbouring equal samples do not wait on one counter)
// into the R array and clears them. Only every `stride`-th bin can be in use.
void FoldSubCounts(std::array<std::array<std::uint64_t, 65536>, 3>& counts, std::size_t stride) {
    for (std::size_t k = 0; k < 65536; k += stride) {
        counts[0][k] += counts[1][k] + counts[2][k];
        counts[1][k] = counts[2][k] = 0;
    }
}
void FoldSubCounts(std::array<std::array<std::uint64_t, 256>, 3>& counts) {
    for (std::size_t k = 0; k < 256; ++k) {
        counts[0][k] += counts[1][k] + counts[2][k];
        counts[1][k] = counts[2][k] = 0;
    }
}

// Display pixels only: the caller derives both histograms from the counts of
// the histogram pass (every sample of value v became the byte Lut[v]).
template <class T, bool IsColour>
void MapTableKind(TVlaknoPrepoctu& w, std::size_t first, std::size_t count) {
    const T* __restrict s = static_cast<const T*>(w.Params.Image.Samples) + first * (IsColour ? 3 : 1);
    const std::uint8_t* __restrict lut = IsColour ? w.TableOf(0) : w.Lut.data();
    const std::uint8_t* __restrict lutG = w.TableOf(1);
    const std::uint8_t* __restrict lutB = w.TableOf(2);
    std::uint32_t* __restrict out = reinterpret_cast<std::uint32_t*>(w.Params.Target.Output);
    for (std::size_t i = 0; i < count; ++i) {
        if constexpr (IsColour) out[i] = Colour(lut[s[3 * i]], lutG[s[3 * i + 1]], lutB[s[3 * i + 2]]);
        else out[i] = Grey(lut[s[i]]);
    }
}

// Fold = false leaves a monochrome run's sub-histograms for EndSourceCount
// (a slice counted in many blocks folds once).
template <class T, bool IsColour, bool Display, bool Fold = true>
void RunTableKind(TVlaknoPrepoctu& w, std::size_t first, std::size_t count) {
    constexpr unsigned binShift = sizeof(T) == 1 ? 8 : 0;
    constexpr std::size_t values = std::size_t(1) << (8 * sizeof(T));
    constexpr std::size_t channels = IsColour ? 3 : 1;
    const T* s = static_cast<const T*>(w.Params.Image.Samples) + first * channels;
    Counts& c0 = w.SourceCounts[0];
    Counts& c1 = w.SourceCounts[1];
    Counts& c2 = w.SourceCounts[2];
    const std::uint8_t* lut = w.Lut.data();
    std::uint32_t* out = reinterpret_cast<std::uint32_t*>(w.Params.Target.Output);
    if constexpr (IsColour) {
        const std::uint8_t* lutR = w.TableOf(0);
        const std::uint8_t* lutG = w.TableOf(1);
        const std::uint8_t* lutB = w.TableOf(2);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t r = s[3 * i], g = s[3 * i + 1], b = s[3 * i + 2];
            if constexpr (Display) out[i] = Colour(lutR[r], lutG[g], lutB[b]);
            ++c0[r << binShift];
            ++c1[g << binShift];
            ++c2[b << binShift];
        }
    } else {
        // Three pixels at a time, each counted in its own sub-histogram.
        std::size_t i = 0;
        for (; i + 3 <= count; i += 3) {
            const std::uint32_t v0 = s[i], v1 = s[i + 1], v2 = s[i + 2];
            if constexpr (Display) {
                out[i] = Grey(lut[v0]);
                out[i + 1] = Grey(lut[v1]);
                out[i + 2] = Grey(lut[v2]);
            }
            ++c0[v0 << binShift];
            ++c1[v1 << binShift];
            ++c2[v2 << binShift];
        }
        for (; i < count; ++i) {
            const std::uint32_t v = s[i];
            if constexpr (Display) out[i] = Grey(lut[v]);
            ++c0[v << binShift];
        }
        if constexpr (Fold) FoldSubCounts(w.SourceCounts, std::size_t(1) << binShift);
    }
    if constexpr (Display) {
        // Every sample of value v became the byte lut[v]: the display counts
        // follow from the source counts of the slice.
        for (std::size_t c = 0; c < channels; ++c) {
            const std::uint8_t* table = w.TableOf(int(c));
            for (std::size_t v = 0; v < values; ++v) w.DisplayCounts[c][table[v]] += w.SourceCounts[c][v << binShift];
        }
    }
}

// ---- Wide kinds (32-bit, float, 64-bit): every sample is mapped on its own.
//
// For these kinds the display byte of an in-range sample depends only on
// ClampToWord(t >> 16), for the mono and the colour rule alike. A run
// tabulates the byte of each of the 65536 values (plus white, black and
// blank, at the codes of WideKernels.h: the float loops read the same table)
// in the worker's Lut; the pixels are then done in blocks: first every
// sample becomes a code (a table index) and a source bin, in a loop without
// branches that the compiler can vectorise, then the codes are looked up,
// written and counted.

constexpr std::size_t kBlock = 1024;  // samples per block

template <ByteRule R>
void BuildWideTable(std::uint8_t* lut, const MappingParams& p) {
    for (std::int64_t u = 0; u < 65536; ++u) lut[std::size_t(u)] = std::uint8_t(DisplayByteFromT<R>(u << 16, p));
    lut[kWideWhiteCode] = p.Inverted ? 0 : 255;
    lut[kWideBlackCode] = p.Inverted ? 255 : 0;
    lut[kWideBlankCode] = 0;
}

inline std::uint32_t WordIndex(std::int64_t t) {  // ClampToWord(t >> 16) for 0 <= t < 2^47
    const std::int64_t u = t >> 16;
    return u > 65535 ? 65535u : std::uint32_t(u);
}

// Codes and bins of n samples. Blank samples get the blank code and bin 0.
template <class T>
struct WideCoder;

template <>
struct WideCoder<float> {
    float lower, upper, scale;
    template <bool Bins, std::size_t Stride = 1>
    std::uint32_t Run(const float* __restrict s, std::size_t n, std::uint32_t* __restrict code,
                      std::uint32_t* __restrict bin) const {
        // Trunc(x) >> 16 equals Trunc(x / 65536) for x >= 0, and the division by
        // 65536 is exact in single precision (also when folded into the scale), so
        // the conversions below stay within int32. The clamps are written so that
        // a NaN or infinite sample also lands inside the range before any
        // conversion; its code is then replaced by the blank code.
        const float scale16 = scale * (1.0f / 65536.0f);
        std::uint32_t blanks = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t j = k * Stride;
            const float raw = s[j];
            const bool blank = IsBlank(raw);
            blanks += blank;
            const float v = blank ? 0.0f : raw;
            float t = (v - lower) * scale16;
            t = t > 0.0f ? t : 0.0f;
            t = t < 65535.0f ? t : 65535.0f;
            std::int32_t c = std::int32_t(t);
            c = v <= lower ? std::int32_t(kWideBlackCode) : c;
            c = v >= upper ? std::int32_t(kWideWhiteCode) : c;
            code[j] = blank ? kWideBlankCode : std::uint32_t(c);
            if constexpr (Bins) {
                // Source bin: below 0 -> 0; from 2^32 on -> 65535 (4294967040 is the largest float below 2^32).
                float b = v > 0.0f ? v : 0.0f;
                b = b < 4294967040.0f ? b : 4294967040.0f;
                bin[j] = blank ? 0u : std::uint32_t(std::int32_t(b * (1.0f / 65536.0f)));
            }
        }
        return blanks;
    }
};

template <>
struct WideCoder<std::uint32_t> {
    std::int64_t lower, upper;
    float scale;
    // Source bin = ((v + offset) * factor) >> 16 (SampleLevels of kinds 7, 8, 9):
    // the image's own minimum .. maximum over the 65536 bins.
    double offset, binFactor;  // binFactor = factor / 65536
    template <bool Bins, std::size_t Stride = 1>
    std::uint32_t Run(const std::uint32_t* s, std::size_t n, std::uint32_t* code, std::uint32_t* bin) const {
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t j = k * Stride;
            const std::int64_t x = s[j];
            if constexpr (Bins) {
                const double b = (double(s[j]) + offset) * binFactor;
                bin[j] = b <= 0.0 ? 0u : b >= 65535.0 ? 65535u : std::uint32_t(b);
            }
            code[j] = x >= upper ? kWideWhiteCode
                      : x <= lower ? kWideBlackCode
                                   : WordIndex(std::int64_t(float(x - lower) * scale));
        }
        return 0;
    }
};

// Kinds 12 and 14: normalised into the wide range first.
template <class T>
struct NormalisedCoder {
    double lower, upper, offset, factor;
    float scale;
    template <bool Bins, std::size_t Stride = 1>
    std::uint32_t Run(const T* s, std::size_t n, std::uint32_t* code, std::uint32_t* bin) const {
        std::uint32_t blanks = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t j = k * Stride;
            if (IsBlankSample(s[j])) {
                code[j] = kWideBlankCode;
                bin[j] = 0;
                ++blanks;
                continue;
            }
            const double x = (double(s[j]) + offset) * factor;
            bin[j] = std::uint32_t(std::int64_t(std::min(std::max(x, 0.0), 4294967295.0)) >> 16);
            code[j] = x >= upper ? kWideWhiteCode
                      : x <= lower ? kWideBlackCode
                                   : WordIndex(std::int64_t(float(x - lower) * scale));
        }
        return blanks;
    }
};
template <>
struct WideCoder<double> : NormalisedCoder<double> {};
template <>
struct WideCoder<std::int64_t> : NormalisedCoder<std::int64_t> {};

template <class T>
WideCoder<T> MakeWideCoder(const MappingParams& p) {
    if constexpr (std::is_same_v<T, float>)
        return WideCoder<T>{float(p.Lower), float(p.Upper), p.Scale};
    else if constexpr (std::is_same_v<T, std::uint32_t>)
        return WideCoder<T>{p.Lower, p.Upper, p.Scale, p.LevelsOffset, p.LevelsFactor * (1.0 / 65536.0)};
    else
        return WideCoder<T>{{double(p.Lower), double(p.Upper), p.LevelsOffset, p.LevelsFactor, p.Scale}};
}

// Monochrome float samples: the loops built for this processor (WideKernels.h),
// in pieces small enough for their 32-bit counters.
template <bool Display, bool Source>
void RunFloatMono(TVlaknoPrepoctu& w, const MappingParams& p, std::size_t first, std::size_t count) {
    const WideKernelSet& kernels = SelectedWideKernels();
    const FloatMonoKernel kernel = Display && Source ? kernels.DisplayAndSource
                                   : Display        ? kernels.Display
                                                    : kernels.Source;
    FloatMonoMapping m;
    m.Lower = float(p.Lower);
    m.Upper = float(p.Upper);
    m.Scale16 = p.Scale * (1.0f / 65536.0f);
    m.Table = p.Gamma ? w.Lut.data() : nullptr;  // the table-less form has no gamma
    m.InvertMask = p.Inverted ? 255u : 0u;
    const float* s = static_cast<const float*>(w.Params.Image.Samples) + first;
    std::uint32_t* out = reinterpret_cast<std::uint32_t*>(w.Params.Target.Output);
    KernelCounts& k = w.Scratch;
    std::uint64_t blanks = 0;
    for (std::size_t at = 0; at < count; at += kMaxKernelPixels) {
        const std::size_t n = std::min(kMaxKernelPixels, count - at);
        blanks += kernel(s + at, n, Display ? out + at : nullptr, m, k);
        if constexpr (Display) {
            for (std::size_t b = 0; b < 256; ++b) {
                std::uint64_t sum = 0;
                for (std::size_t sub = 0; sub < KernelCounts::kDisplaySubs; ++sub) {
                    sum += k.Display[sub * 256 + b];
                    k.Display[sub * 256 + b] = 0;
                }
                w.DisplayCounts[0][b] += sum;
            }
        }
        if constexpr (Source) {
            for (std::size_t b = 0; b < 65536; ++b) {
                w.SourceCounts[0][b] += std::uint64_t(k.Source[b]) + k.Source[65536 + b];
                k.Source[b] = k.Source[65536 + b] = 0;
            }
        }
    }
    // Blank samples were counted at bin 0 and byte 0: take them out.
    if constexpr (Source) w.SourceCounts[0][0] -= blanks;
    if constexpr (Display) w.DisplayCounts[0][0] -= blanks;
}

// Display: write pixels and count display bytes; Source: count source bins.
template <class T, bool IsColour, bool Display, bool Source = true>
void RunWideKind(TVlaknoPrepoctu& w, const MappingParams& p, std::size_t first, std::size_t count) {
    if constexpr (std::is_same_v<T, float> && !IsColour) {
        RunFloatMono<Display, Source>(w, p, first, count);
        return;
    }
    constexpr std::size_t channels = IsColour ? 3 : 1;
    constexpr std::size_t pixelsPerBlock = kBlock / channels;
    const T* s = static_cast<const T*>(w.Params.Image.Samples) + first * channels;
    const auto coder = MakeWideCoder<T>(p);
    const std::uint8_t* table = w.Lut.data();
    // Channels stretched separately: each channel coded with its own limits and
    // looked up in its own table.
    const bool separate = IsColour && w.Params.Mapping.ChannelsSeparate;
    const std::array<WideCoder<T>, 3> coders{MakeWideCoder<T>(ChannelParamsOf(w, 0)),
                                            MakeWideCoder<T>(ChannelParamsOf(w, 1)),
                                            MakeWideCoder<T>(ChannelParamsOf(w, 2))};
    const std::uint8_t* tables[3] = {w.TableOf(0), w.TableOf(1), w.TableOf(2)};
    std::uint32_t* out = reinterpret_cast<std::uint32_t*>(w.Params.Target.Output);
    std::uint32_t code[kBlock], bin[kBlock];
    std::uint64_t blanks[3] = {0, 0, 0};
    for (std::size_t at = 0; at < count; at += pixelsPerBlock) {
        const std::size_t n = std::min(pixelsPerBlock, count - at);
        std::uint32_t blankSamples = 0;
        if (separate)
            for (std::size_t c = 0; c < 3; ++c)
                blankSamples += coders[c].template Run<Source, 3>(s + at * 3 + c, n, code + c, bin + c);
        else
            blankSamples = coder.template Run<Source>(s + at * channels, n * channels, code, bin);
        std::uint32_t* o = out + at;
        if constexpr (IsColour) {
            if (blankSamples)
                for (std::size_t j = 0; j < 3 * n; ++j) blanks[j % 3] += code[j] == kWideBlankCode;
            for (std::size_t j = 0; j < n; ++j) {
                std::uint32_t bytes[3];
                for (std::size_t c = 0; c < 3; ++c) {
                    bytes[c] = tables[c][code[3 * j + c]];
                    if constexpr (Source) ++w.SourceCounts[c][bin[3 * j + c]];
                    if constexpr (Display) ++w.DisplayCounts[c][bytes[c]];
                }
                if constexpr (Display) o[j] = Colour(bytes[0], bytes[1], bytes[2]);
            }
        } else {
            blanks[0] += blankSamples;
            // Neighbouring pixels go to different sub-histograms (the unused G and B
            // arrays), so runs of equal values do not wait on one counter.
            std::size_t j = 0;
            for (; j + 3 <= n; j += 3) {
                const std::uint32_t b0 = table[code[j]], b1 = table[code[j + 1]], b2 = table[code[j + 2]];
                if constexpr (Source) {
                    ++w.SourceCounts[0][bin[j]];
                    ++w.SourceCounts[1][bin[j + 1]];
                    ++w.SourceCounts[2][bin[j + 2]];
                }
                if constexpr (Display) {
                    ++w.DisplayCounts[0][b0];
                    ++w.DisplayCounts[1][b1];
                    ++w.DisplayCounts[2][b2];
                    o[j] = Grey(b0);
                    o[j + 1] = Grey(b1);
                    o[j + 2] = Grey(b2);
                }
            }
            for (; j < n; ++j) {
                const std::uint32_t b = table[code[j]];
                if constexpr (Source) ++w.SourceCounts[0][bin[j]];
                if constexpr (Display) {
                    ++w.DisplayCounts[0][b];
                    o[j] = Grey(b);
                }
            }
        }
    }
    if constexpr (!IsColour) {
        if constexpr (Source) FoldSubCounts(w.SourceCounts, 1);
        if constexpr (Display) FoldSubCounts(w.DisplayCounts);
    }
    // Blank samples were counted at bin 0 and byte 0 (their table entry): take them out.
    for (std::size_t c = 0; c < channels; ++c) {
        if constexpr (Source) w.SourceCounts[c][0] -= blanks[c];
        if constexpr (Display) w.DisplayCounts[c][0] -= blanks[c];
    }
}

// The display tables of a run: Lut from p, and for a colour picture whose
// channels are stretched separately each channel's table from its own mapping.
template <class T, ByteRule R, bool IsColour>
void BuildTables(TVlaknoPrepoctu& w, const MappingParams& p) {
    auto build = [](std::uint8_t* lut, const MappingParams& q) {
        if constexpr (sizeof(T) <= 2) BuildLut<T, R>(lut, q);
        else BuildWideTable<R>(lut, q);
    };
    if (!(IsColour && w.Params.Mapping.ChannelsSeparate)) {
        build(w.Lut.data(), p);
        return;
    }
    for (int c = 0; c < 3; ++c) build(w.TableOf(c), ChannelParamsOf(w, std::size_t(c)));
}

// ---- Other modes.

template <class T>
void RunLevels(TVlaknoPrepoctu& w, std::size_t first, std::size_t count, std::size_t channels) {
    const T* s = static_cast<const T*>(w.Params.Image.Samples) + first * channels;
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < count * channels; ++i) {
        if (IsBlankSample(s[i])) continue;
        const double v = double(s[i]);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        ++n;
    }
    w.LevelMin = lo;
    w.LevelMax = hi;
    w.LevelCount = n;
}

template <class T>
void RunSplit(TVlaknoPrepoctu& w, std::size_t first, std::size_t count, bool colour) {
    const T* s = static_cast<const T*>(w.Params.Image.Samples);
    const std::array<void*, 3>& planes = w.Params.Target.Planes;
    if (!colour) {
        if (planes[0]) std::memcpy(static_cast<T*>(planes[0]) + first, s + first, count * sizeof(T));
        return;
    }
    T* r = static_cast<T*>(planes[0]);
    T* g = static_cast<T*>(planes[1]);
    T* b = static_cast<T*>(planes[2]);
    if (!r || !g || !b) return;
    for (std::size_t i = first; i < first + count; ++i) {
        r[i] = s[3 * i];
        g[i] = s[3 * i + 1];
        b[i] = s[3 * i + 2];
    }
}

// Calls f.template operator()<T, Rule, Colour>() for the kind: the one switch of a run.
// Its own switch rather than DispatchDataKind (image/DataKindDispatch.h): kinds
// that share a loop share one call here, so each loop body is instantiated
// and inlined exactly once.
template <class F>
bool WithKind(TDataKind kind, F&& f) {
    switch (kind) {
        case dkU8FitsShifted: case dkU8:
            f.template operator()<std::uint8_t, ByteRule::Byte8, false>();
            return true;
        case dkU8Rgb: case dkRawPreview8:
            f.template operator()<std::uint8_t, ByteRule::Byte8, true>();
            return true;
        case dkU16Shifted: case dkU16:
            f.template operator()<std::uint16_t, ByteRule::Word16, false>();
            return true;
        case dkU16RgbShifted: case dkU16Rgb: case dkRawRgb16:
            f.template operator()<std::uint16_t, ByteRule::Byte16, true>();
            return true;
        case dkU32Shifted: case dkU32: f.template operator()<std::uint32_t, ByteRule::Word32, false>(); return true;
        case dkU32RgbShifted: f.template operator()<std::uint32_t, ByteRule::Byte32, true>(); return true;
        case dkF32: f.template operator()<float, ByteRule::Word32, false>(); return true;
        case dkF32Rgb: f.template operator()<float, ByteRule::Byte32, true>(); return true;
        case dkI64: f.template operator()<std::int64_t, ByteRule::Word32, false>(); return true;
        case dkF64: f.template operator()<double, ByteRule::Word32, false>(); return true;
        default: return false;  // dkI64Special, dkF80, dkUnknown hold no samples to show
    }
}

}  // namespace

void TVlaknoPrepoctu::Work() {
    const RecomputeJob& job = Params;
    if (job.Mode == RecomputeMode::PoolJob) {
        if (job.Job.Run) job.Job.Run(job.Job.Context, Index - 1, job.Job.Parts);
        return;
    }
    const bool display = job.Mode == RecomputeMode::Display;
    const bool countSource = !display || job.Target.CountSource;
    if (display)
        for (auto& c : DisplayCounts) c.fill(0);
    // A display run that leaves the source bins to the histogram pass never
    // touches them (1.5 MB of counters not cleared for nothing).
    if (countSource)
        for (auto& c : SourceCounts) c.fill(0);
    if (job.EndPixel <= job.FirstPixel || job.Image.Samples == nullptr) {
        LevelMin = LevelMax = 0.0;
        LevelCount = 0;
        return;
    }
    const std::size_t first = job.FirstPixel, count = job.EndPixel - job.FirstPixel;

    if (display && job.Target.MosaicPattern != 0 && job.Target.DebayerSlice && IsMosaicKind(job.Image.Kind)) {
        job.Target.DebayerSlice(*this);
        return;
    }
    const MappingParams p = ParamsOf(*this);
    WithKind(job.Image.Kind, [&]<class T, ByteRule R, bool IsColour>() {
        const std::size_t channels = IsColour ? 3 : 1;
        if (job.Mode == RecomputeMode::SplitPlanes) {
            RunSplit<T>(*this, first, count, IsColour);
        } else if (job.Mode == RecomputeMode::LevelsOnly) {
            RunLevels<T>(*this, first, count, channels);
        } else if constexpr (sizeof(T) <= 2) {
            if (display && !countSource) {
                BuildTables<T, R, IsColour>(*this, p);
                MapTableKind<T, IsColour>(*this, first, count);
            } else if (display) {
                BuildTables<T, R, IsColour>(*this, p);
                RunTableKind<T, IsColour, true>(*this, first, count);
            } else {
                RunTableKind<T, IsColour, false>(*this, first, count);
            }
        } else {
            // Monochrome float without gamma needs no table (see RunFloatMono).
            if (!(std::is_same_v<T, float> && !IsColour && !p.Gamma)) BuildTables<T, R, IsColour>(*this, p);
            if (display && !countSource)
                RunWideKind<T, IsColour, true, false>(*this, p, first, count);
            else if (display)
                RunWideKind<T, IsColour, true>(*this, p, first, count);
            else
                RunWideKind<T, IsColour, false>(*this, p, first, count);
        }
    });
}

bool TVlaknoPrepoctu::BeginSourceCount() {
    bool counts = false;
    WithKind(Params.Image.Kind, [&]<class T, ByteRule R, bool IsColour>() { counts = sizeof(T) <= 2; });
    if (!counts) return false;
    // An 8-bit kind counts at every 256th bin only.
    const std::size_t stride = BytesPerSample(Params.Image.Kind) == 1 ? 256 : 1;
    for (auto& c : SourceCounts)
        for (std::size_t k = 0; k < 65536; k += stride) c[k] = 0;
    return true;
}

void TVlaknoPrepoctu::CountSourcePixels(std::uint64_t first, std::uint64_t count) {
    if (count == 0 || Params.Image.Samples == nullptr) return;
    WithKind(Params.Image.Kind, [&]<class T, ByteRule R, bool IsColour>() {
        if constexpr (sizeof(T) <= 2) RunTableKind<T, IsColour, false, false>(*this, first, count);
    });
}

void TVlaknoPrepoctu::EndSourceCount() {
    if (!IsColourKind(Params.Image.Kind)) FoldSubCounts(SourceCounts, BytesPerSample(Params.Image.Kind) == 1 ? 256 : 1);
}

void TVlaknoPrepoctu::PrepareDisplay() {
    for (auto& c : DisplayCounts) c.fill(0);
    const MappingParams p = ParamsOf(*this);
    WithKind(Params.Image.Kind, [&]<class T, ByteRule R, bool IsColour>() {
        if (sizeof(T) <= 2 || !(std::is_same_v<T, float> && !IsColour && !p.Gamma)) BuildTables<T, R, IsColour>(*this, p);
    });
}

void TVlaknoPrepoctu::MapDisplayPixels(std::uint64_t first, std::uint64_t count, std::uint32_t* out) {
    if (count == 0 || Params.Image.Samples == nullptr) return;
    std::uint8_t* const position = Params.Target.Output;
    Params.Target.Output = reinterpret_cast<std::uint8_t*>(out);
    const MappingParams p = ParamsOf(*this);
    WithKind(Params.Image.Kind, [&]<class T, ByteRule R, bool IsColour>() {
        if constexpr (sizeof(T) <= 2) MapTableKind<T, IsColour>(*this, first, count);
        else RunWideKind<T, IsColour, true, false>(*this, p, first, count);
    });
    Params.Target.Output = position;
}

}  // namespace nebulka
