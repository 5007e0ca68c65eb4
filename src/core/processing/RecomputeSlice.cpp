// The pixel work of one recompute run over a worker's slice. The sample kind
// is selected once per run (Work) and a loop specialised for it does the rest:
// no per-pixel switch, no per-pixel indirect call, no allocation.
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "processing/SampleMapping.h"
#include "processing/vlakna_prepocet_obrazu.h"

namespace nebulka {

static_assert(std::endian::native == std::endian::little,
              "display pixels are written as 32-bit words holding the bytes B, G, R, X");

namespace {

using Counts = std::array<std::uint64_t, 65536>;

MappingParams ParamsOf(const TVlaknoPrepoctu& w) {
    MappingParams p;
    p.Lower = std::int64_t(w.LowerLimit);
    p.Upper = std::int64_t(w.UpperLimit);
    p.Scale = w.Scale;
    p.Inverted = w.Inverted != 0;
    p.Gamma = w.GammaTable;
    p.LevelsOffset = w.LevelsOffset;
    p.LevelsFactor = w.LevelsFactor;
    return p;
}

inline std::uint32_t Grey(std::uint32_t b) { return b * 0x010101u; }
inline std::uint32_t Colour(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return b | (g << 8) | (r << 16); }

// ---- Kinds whose samples have 8 or 16 bits: a table of display bytes per value.

template <class T, ByteRule R>
void BuildLut(TVlaknoPrepoctu& w, const MappingParams& p) {
    constexpr std::int64_t values = std::int64_t(1) << (8 * sizeof(T));
    for (std::int64_t v = 0; v < values; ++v) w.Lut[std::size_t(v)] = std::uint8_t(MapIntegerSample<R>(v, p));
}

template <class T, bool IsColour, bool Display>
void RunTableKind(TVlaknoPrepoctu& w, std::size_t first, std::size_t count) {
    constexpr unsigned binShift = sizeof(T) == 1 ? 8 : 0;
    constexpr std::size_t values = std::size_t(1) << (8 * sizeof(T));
    constexpr std::size_t channels = IsColour ? 3 : 1;
    const T* s = static_cast<const T*>(w.Samples) + first * channels;
    Counts& cr = w.SourceCounts[0];
    Counts& cg = w.SourceCounts[1];
    Counts& cb = w.SourceCounts[2];
    const std::uint8_t* lut = w.Lut.data();
    std::uint32_t* out = reinterpret_cast<std::uint32_t*>(w.OutputPosition);
    for (std::size_t i = 0; i < count; ++i) {
        if constexpr (IsColour) {
            const std::uint32_t r = s[3 * i], g = s[3 * i + 1], b = s[3 * i + 2];
            if constexpr (Display) out[i] = Colour(lut[r], lut[g], lut[b]);
            ++cr[r << binShift];
            ++cg[g << binShift];
            ++cb[b << binShift];
        } else {
            const std::uint32_t v = s[i];
            if constexpr (Display) out[i] = Grey(lut[v]);
            ++cr[v << binShift];
        }
    }
    if constexpr (Display) {
        // Every sample of value v became the byte lut[v]: the display counts
        // follow from the source counts of the slice.
        for (std::size_t c = 0; c < channels; ++c)
            for (std::size_t v = 0; v < values; ++v) w.DisplayCounts[c][lut[v]] += w.SourceCounts[c][v << binShift];
    }
}

// ---- Wide kinds: every sample is mapped on its own.

// Maps one sample of a wide kind: returns false for a non-finite sample
// (black, counted nowhere); otherwise sets the display byte and the source bin.
template <class T, ByteRule R>
struct WideSample;

template <ByteRule R>
struct WideSample<std::uint32_t, R> {
    const MappingParams& p;
    bool operator()(std::uint32_t v, std::uint32_t& byte, std::uint32_t& bin) const {
        byte = MapIntegerSample<R>(std::int64_t(v), p);
        bin = v >> 16;
        return true;
    }
};

template <ByteRule R>
struct WideSample<float, R> {
    const MappingParams& p;
    float lowerF, upperF;
    bool operator()(float v, std::uint32_t& byte, std::uint32_t& bin) const {
        if (!IsFiniteSample(v)) return false;
        byte = MapFloatSample<R>(v, lowerF, upperF, p);
        bin = WideBin(v);
        return true;
    }
};

template <ByteRule R>
struct WideSample<std::int64_t, R> {
    const MappingParams& p;
    bool operator()(std::int64_t v, std::uint32_t& byte, std::uint32_t& bin) const {
        const double x = (double(v) + p.LevelsOffset) * p.LevelsFactor;
        if (!IsFiniteSample(x)) return false;
        byte = MapNormalisedSample(x, p);
        bin = WideBin(x);
        return true;
    }
};

template <ByteRule R>
struct WideSample<double, R> {
    const MappingParams& p;
    bool operator()(double v, std::uint32_t& byte, std::uint32_t& bin) const {
        const double x = (v + p.LevelsOffset) * p.LevelsFactor;
        if (!IsFiniteSample(x)) return false;
        byte = MapNormalisedSample(x, p);
        bin = WideBin(x);
        return true;
    }
};

template <class T, ByteRule R>
WideSample<T, R> MakeWideSample(const MappingParams& p) {
    if constexpr (std::is_same_v<T, float>)
        return WideSample<T, R>{p, float(p.Lower), float(p.Upper)};
    else
        return WideSample<T, R>{p};
}

template <class T, ByteRule R, bool IsColour, bool Display>
void RunWideKind(TVlaknoPrepoctu& w, const MappingParams& p, std::size_t first, std::size_t count) {
    constexpr std::size_t channels = IsColour ? 3 : 1;
    const T* s = static_cast<const T*>(w.Samples) + first * channels;
    const auto map = MakeWideSample<T, R>(p);
    std::uint32_t* out = reinterpret_cast<std::uint32_t*>(w.OutputPosition);
    for (std::size_t i = 0; i < count; ++i) {
        if constexpr (IsColour) {
            std::uint32_t bytes[3], bins[3];
            for (std::size_t c = 0; c < 3; ++c) {
                if (map(s[3 * i + c], bytes[c], bins[c])) {
                    ++w.SourceCounts[c][bins[c]];
                    if constexpr (Display) ++w.DisplayCounts[c][bytes[c]];
                } else {
                    bytes[c] = 0;
                }
            }
            if constexpr (Display) out[i] = Colour(bytes[0], bytes[1], bytes[2]);
        } else {
            std::uint32_t byte, bin;
            if (map(s[i], byte, bin)) {
                ++w.SourceCounts[0][bin];
                if constexpr (Display) {
                    ++w.DisplayCounts[0][byte];
                    out[i] = Grey(byte);
                }
            } else if constexpr (Display) {
                out[i] = 0;
            }
        }
    }
}

// ---- Other modes.

template <class T>
void RunLevels(TVlaknoPrepoctu& w, std::size_t first, std::size_t count, std::size_t channels) {
    const T* s = static_cast<const T*>(w.Samples) + first * channels;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < count * channels; ++i) {
        const double v = double(s[i]);
        if (!IsFiniteSample(v)) continue;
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
    const T* s = static_cast<const T*>(w.Samples);
    if (!colour) {
        if (w.Planes[0]) std::memcpy(static_cast<T*>(w.Planes[0]) + first, s + first, count * sizeof(T));
        return;
    }
    T* r = static_cast<T*>(w.Planes[0]);
    T* g = static_cast<T*>(w.Planes[1]);
    T* b = static_cast<T*>(w.Planes[2]);
    if (!r || !g || !b) return;
    for (std::size_t i = first; i < first + count; ++i) {
        r[i] = s[3 * i];
        g[i] = s[3 * i + 1];
        b[i] = s[3 * i + 2];
    }
}

// Calls f.template operator()<T, Rule, Colour>() for the kind: the one switch of a run.
template <class F>
bool WithKind(std::int32_t kind, F&& f) {
    switch (kind) {
        case 0: case 2: f.template operator()<std::uint8_t, ByteRule::Byte8, false>(); return true;
        case 1: case 17: f.template operator()<std::uint8_t, ByteRule::Byte8, true>(); return true;
        case 3: case 5: f.template operator()<std::uint16_t, ByteRule::Word16, false>(); return true;
        case 4: case 6: case 16: f.template operator()<std::uint16_t, ByteRule::Byte16, true>(); return true;
        case 7: case 8: f.template operator()<std::uint32_t, ByteRule::Word32, false>(); return true;
        case 9: f.template operator()<std::uint32_t, ByteRule::Byte32, true>(); return true;
        case 10: f.template operator()<float, ByteRule::Word32, false>(); return true;
        case 11: f.template operator()<float, ByteRule::Byte32, true>(); return true;
        case 12: f.template operator()<std::int64_t, ByteRule::Word32, false>(); return true;
        case 14: f.template operator()<double, ByteRule::Word32, false>(); return true;
        default: return false;  // kinds 13, 15, 18 hold no samples to show
    }
}

}  // namespace

void TVlaknoPrepoctu::Work() {
    if (Job) {
        Job(JobContext, Index - 1, JobParts);
        return;
    }
    const bool display = !HistogramOnly && !SplitPlanes && !LevelsOnly;
    if (display)
        for (auto& c : DisplayCounts) c.fill(0);
    for (auto& c : SourceCounts) c.fill(0);
    if (EndPixel <= FirstPixel || Samples == nullptr) {
        LevelMin = LevelMax = 0.0;
        LevelCount = 0;
        return;
    }
    const std::size_t first = FirstPixel, count = EndPixel - FirstPixel;

    if (display && MosaicPattern != 0 && DebayerSlice && (Kind == 0 || Kind == 2 || Kind == 3 || Kind == 5)) {
        DebayerSlice(*this);
        return;
    }
    const MappingParams p = ParamsOf(*this);
    WithKind(Kind, [&]<class T, ByteRule R, bool IsColour>() {
        const std::size_t channels = IsColour ? 3 : 1;
        if (SplitPlanes) {
            RunSplit<T>(*this, first, count, IsColour);
        } else if (LevelsOnly) {
            RunLevels<T>(*this, first, count, channels);
        } else if constexpr (sizeof(T) <= 2) {
            if (display) {
                BuildLut<T, R>(*this, p);
                RunTableKind<T, IsColour, true>(*this, first, count);
            } else {
                RunTableKind<T, IsColour, false>(*this, first, count);
            }
        } else {
            if (display)
                RunWideKind<T, R, IsColour, true>(*this, p, first, count);
            else
                RunWideKind<T, R, IsColour, false>(*this, p, first, count);
        }
    });
}

}  // namespace nebulka
