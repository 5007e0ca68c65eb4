/*
 * Holds the main-thread arithmetic behind the stretch sliders: it turns the slider limits, gamma
 * and midtones curves of a StretchState into MappingParams for the pixel workers, and derives
 * limits from a source histogram. SetGamma must run before the midtones tables are built, since
 * each midtones table is built with the gamma table in force; SetGamma and SetMidtones therefore
 * rebuild the tables downstream of them. The automatic stretch builds cumulative curves,
 * ramp-fills their flat runs and scans them for percentile positions, converting bins to slider
 * positions. The remaining functions keep LimitState positions whole, inside 0..maximum and upper
 * above lower, also when a load changes the range class.
 */
#include "core/processing/Stretch.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "core/image/DataKind.h"
#include "core/processing/Midtones.h"

namespace nebulka {

// Builds no gamma table because gamma starts off, and through SetMidtones(0.5) starts with no
// midtones curve on any channel.
StretchState::StretchState() { SetGamma(*this, false, 2.2); }

// Any class other than 0 or 1, including -1, falls to the wide full scale.
double FullScale(int rangeClass) {
    switch (rangeClass) {
        case 0: return 255.0;
        case 1: return 65535.0;
        default: return 4294967295.0;
    }
}

// Positions are truncated before subtracting, so limits 100.7 and 300.2 give Lower 100, Upper 300,
// span 200 and, for class 1, Scale = float(65535 / 200) = 327.675. Equal or crossed limits use
// span 1, so the division never meets zero.
ScaleOfLimits ComputeStretchScale(const LimitState& limits, int rangeClass) {
    ScaleOfLimits s;
    s.Lower = std::int64_t(std::trunc(limits.Lower));
    s.Upper = std::int64_t(std::trunc(limits.Upper));
    std::int64_t span = s.Upper - s.Lower;
    if (span <= 0) span = 1;
    s.Scale = float(FullScale(rangeClass) / double(span));
    return s;
}

namespace {
// The table is dropped only when the single-precision exponent changes; turning gamma off keeps
// it, so turning it on again with the same value skips the 65536 pow calls. Entry 0 is 0 and entry
// 65535 is 65535 for every exponent.
void BuildGammaTable(StretchState& state, bool enabled, double gamma) {
    const float exponent32 = float(1.0 / gamma);
    if (exponent32 != state.GammaExponent) state.GammaTable.clear();  // it belongs to the old exponent
    state.GammaEnabled = enabled;
    state.Gamma = gamma;
    state.GammaExponent = exponent32;
    if (!enabled || !state.GammaTable.empty()) return;
    const double exponent = double(exponent32);
    const double step = 1.0 / 65535.0;
    state.GammaTable.resize(65536);
    for (std::size_t i = 0; i < 65536; ++i)
        state.GammaTable[i] = std::uint16_t(std::trunc(65535.0 * std::pow(double(i) * step, exponent)));
}

// Null unless gamma is on and the table is complete; the mapping treats null as no gamma.
const std::uint16_t* GammaOf(const StretchState& state) {
    return state.GammaEnabled && state.GammaTable.size() == 65536 ? state.GammaTable.data() : nullptr;
}
}  // namespace

void SetGamma(StretchState& state, bool enabled, double gamma) {
    BuildGammaTable(state, enabled, gamma);
    SetMidtones(state, state.Midtones);  // the midtones curve runs through the new gamma curve
}

void SetMidtones(StretchState& state, double midtones) {
    state.Midtones = midtones;
    // Balance 0.5 is the identity: no table, and the channels' curves are reset to 0.5 too, so no
    // channel curve outlives the linked one.
    if (midtones == 0.5) {
        state.MidtonesTable.clear();
        SetChannelMidtones(state, {0.5, 0.5, 0.5});
        return;
    }
    BuildMidtonesTable(midtones, GammaOf(state), state.MidtonesTable);
    // Without this the channel tables would still hold the previous gamma curve.
    SetChannelMidtones(state, state.Channels.Midtones);  // through the gamma curve in force
}

void SetChannelMidtones(StretchState& state, const std::array<double, 3>& midtones) {
    ChannelStretch& ch = state.Channels;
    ch.Midtones = midtones;
    for (std::size_t c = 0; c < 3; ++c) {
        if (midtones[c] == 0.5) ch.MidtonesTables[c].clear();
        else BuildMidtonesTable(midtones[c], GammaOf(state), ch.MidtonesTables[c]);
    }
}

// The span is at least 1, so limits 0..1000 with balance 0.25 give grey point 250, and equal
// limits still give a point at or above lower.
double MidtonesGreyPoint(const LimitState& limits, double midtones) {
    const double lower = std::trunc(limits.Lower), upper = std::trunc(limits.Upper);
    return lower + midtones * std::max(1.0, upper - lower);
}

namespace {
/// k = (1 - m) / m of a balance m: MTF(m1, MTF(m2, x)) has the factor k1 k2.
double FactorOf(double m) { return (1.0 - m) / m; }
double BalanceOf(double k) { return 1.0 / (1.0 + k); }
}  // namespace

// Example: old balance 0.25 (k = 3), new 0.2 (k = 4) gives change 4/3; a channel at 0.4 (k = 1.5)
// moves to k = 2, balance 1/3. With no curve in use the old k is 1, so each channel's factor is
// simply multiplied by the new k.
void SetMidtonesByHand(StretchState& state, double midtones) {
    // Out-of-range values drop every curve rather than being clamped.
    if (!(midtones > 0.0 && midtones < 1.0) || midtones == 0.5) {  // also NaN: no curve
        SetMidtones(state, 0.5);
        return;
    }
    midtones = std::clamp(midtones, kMidtonesMin, kMidtonesMax);
    std::array<double, 3> channels = state.Channels.Midtones;
    const double change = FactorOf(midtones) / FactorOf(state.Midtones);
    // Each channel result is clamped again, since multiplying factors can push a balance toward 0
    // or 1.
    for (double& m : channels) m = std::clamp(BalanceOf(FactorOf(m) * change), kMidtonesMin, kMidtonesMax);
    state.Channels.Midtones = channels;
    // SetMidtones runs last so it rebuilds the channel tables from the balances just stored.
    SetMidtones(state, midtones);
}

// Example: limits 0..1000 with balance 0.25 have grey point 250; moving lower to 100 gives m = 150
// / 900, about 0.167, while moving it to 300 gives a negative m and drops the curve.
void KeepMidtonesGreyPoint(StretchState& state, const LimitState& before) {
    if (state.Midtones == 0.5) return;
    const double grey = MidtonesGreyPoint(before, state.Midtones);
    const double lower = std::trunc(state.Limits.Lower), upper = std::trunc(state.Limits.Upper);
    const double m = upper > lower ? (grey - lower) / (upper - lower) : 0.5;
    if (!(m >= kMidtonesMin && m <= kMidtonesMax)) {
        SetMidtones(state, 0.5);
        return;
    }
    // An unchanged m leaves the tables alone; otherwise the hand-set path also carries the channel
    // curves along.
    if (m != state.Midtones) SetMidtonesByHand(state, m);
}

MappingParams MakeMappingParams(const StretchState& state, int rangeClass) {
    const ScaleOfLimits s = ComputeStretchScale(state.Limits, rangeClass);
    MappingParams p;
    p.Lower = s.Lower;
    p.Upper = s.Upper;
    p.Scale = s.Scale;
    p.Inverted = state.Inverted;
    p.Gamma = GammaOf(state);
    // A midtones table already contains the gamma curve, so it replaces the gamma pointer instead
    // of being combined with it.
    if (state.Midtones != 0.5 && state.MidtonesTable.size() == 65536) p.Gamma = state.MidtonesTable.data();
    return p;
}

std::array<MappingParams, 3> MakeChannelMappingParams(const StretchState& state, int rangeClass) {
    const MappingParams linked = MakeMappingParams(state, rangeClass);
    std::array<MappingParams, 3> p{linked, linked, linked};
    const ChannelStretch& ch = state.Channels;
    // Any of these conditions returns the linked parameters unchanged for all three channels.
    if (!state.Unlinked || !ch.Valid || ch.RangeClass != rangeClass) return p;
    const double full = FullScale(rangeClass);
    for (std::size_t c = 0; c < 3; ++c) {
        LimitState l = state.Limits;
        // Upper is clamped to 1..full first so the lower clamp can use Upper - 1 as its ceiling;
        // e.g. class 0, Upper 250 with offset +10 becomes 255.
        l.Upper = std::clamp(std::trunc(l.Upper + ch.UpperOffset[c]), 1.0, full);
        l.Lower = std::clamp(std::trunc(l.Lower + ch.LowerOffset[c]), 0.0, l.Upper - 1.0);
        const ScaleOfLimits s = ComputeStretchScale(l, rangeClass);
        p[c].Lower = s.Lower;
        p[c].Upper = s.Upper;
        p[c].Scale = s.Scale;
        // A channel whose non-neutral table is not complete keeps the linked pointer from
        // MakeMappingParams.
        if (ch.Midtones[c] != 0.5 && ch.MidtonesTables[c].size() == 65536) p[c].Gamma = ch.MidtonesTables[c].data();
        else if (ch.Midtones[c] == 0.5) p[c].Gamma = GammaOf(state);
    }
    return p;
}

// ---- Automatic stretch.

double AutoStretchPosition(std::uint32_t bin, int rangeClass) {
    // Class 0 divides by 255 and rounds, so bin 65535 becomes 257; class 2 multiplies by 65535,
    // and 65535 x 65535 = 4294836225 still fits in 32 bits.
    switch (rangeClass) {
        case 0: return std::nearbyint(double(bin) * 0.00392156862745098);
        case 1: return double(bin);
        default: return double(std::uint32_t(bin * 65535u));
    }
}

// Example: 5, 5, 5, 8 becomes 5, 6, 7, 8. A run of one bin has nothing to fill, and a flat run
// after the last change stays flat.
void RampFillCumulative(std::int64_t* C, std::size_t n) {
    if (n == 0) return;
    std::size_t h = 0;
    std::int64_t atH = C[0];
    for (std::size_t i = 1; i < n; ++i) {
        if (C[i] == atH) continue;
        if (i - h >= 2) {
            // C[j] equals atH throughout the run, so adding acc climbs linearly from atH toward
            // C[i].
            const double step = double(C[i] - atH) / double(i - h);
            double acc = 0.0;
            for (std::size_t j = h + 1; j < i; ++j) {
                acc += step;
                C[j] = std::int64_t(std::nearbyint(double(C[j]) + acc));
            }
        }
        h = i;
        atH = C[i];
    }
}

namespace {
/// A bin of the source histogram as a slider position.
double BinPosition(std::size_t bin, int rangeClass, const SampleLevels& levels) {
    // Only BinsOnly levels with a positive factor map bins back to sample values; every other case
    // uses the fixed conversion of the range class.
    const bool sampleBins = levels.Valid && levels.BinsOnly && levels.Factor > 0.0;
    if (!sampleBins) return AutoStretchPosition(std::uint32_t(bin), rangeClass);
    // Clamped so a result below zero or past the full scale stays on the slider scale.
    return std::clamp(std::nearbyint(double(bin) * 65536.0 / levels.Factor - levels.Offset), 0.0, FullScale(rangeClass));
}
}  // namespace

MidtonesLimits ComputeMidtonesLimits(const SourceHistogramArray& histogram, int rangeClass, const SampleLevels& levels) {
    const MidtonesStretch m = ComputeMidtonesStretch(histogram);
    const double full = FullScale(rangeClass);
    MidtonesLimits r;
    // The top bin fixes the upper limit, at least 1 and at most the full scale; the lower is then
    // capped at upper - 1.
    r.Upper = std::max(1.0, std::min(BinPosition(65535, rangeClass, levels), full));
    r.Lower = std::min(BinPosition(m.ShadowsBin, rangeClass, levels), r.Upper - 1.0);
    r.Midtones = m.Midtones;
    return r;
}

namespace {
/// The percentile scan over cumulative curves of `channels` channels (flat
/// runs already ramp-filled) whose counts total T.
AutoLimits AutoLimitsOfCumulative(std::int64_t* const* C, std::size_t channels, double T, int rangeClass,
                                  double percentMin, double percentMax, AutoLimits start, const SampleLevels& levels) {
    constexpr std::size_t N = 65536;
    const double full = FullScale(rangeClass);
    auto position = [&](std::size_t bin) { return BinPosition(bin, rangeClass, levels); };
    AutoLimits r = start;
    // With g = T / 100000, high is T x percentMax / 100 and low is T x percentMin / 1000; e.g. T =
    // 1000000 and percentMax 99.9 give high 999000.
    const double g = T * 0.00001;
    const std::int64_t high = std::int64_t(std::trunc(g * percentMax * 1000.0));
    bool found = false;
    // Scans down from the top bin; the first bin where any channel's cumulative count is at most
    // high sets the upper limit, and the break plus the !found test end both loops.
    for (std::size_t l = N; l-- > 0 && !found;)
        for (std::size_t c = 0; c < channels; ++c)
            if (C[c][l] <= high) {
                r.Upper = std::min(position(l), full);
                found = true;
                break;
            }
    // An upper position of 0 leaves no span above the lower limit; 1 keeps one.
    if (r.Upper == 0.0) r.Upper = 1.0;
    const std::int64_t low = std::int64_t(std::nearbyint(g * percentMin * 100.0));
    found = false;
    // With percentMin 0, low is 0 and bin 0 qualifies, so the lower limit is the position of bin
    // 0.
    for (std::size_t m = 0; m < N && !found; ++m)
        for (std::size_t c = 0; c < channels; ++c)
            if (C[c][m] >= low) {
                r.Lower = std::min(position(m), full - 1.0);
                found = true;
                break;
            }
    // Also covers a start value left in place when a scan found no bin.
    if (r.Lower >= r.Upper) r.Lower = r.Upper - 1.0;
    return r;
}
}  // namespace

AutoLimits ComputeAutoLimits(const SourceHistogramArray& hist, int rangeClass, double percentMin, double percentMax,
                             AutoLimits start, const SampleLevels& levels) {
    constexpr std::size_t N = 65536;
    // Joint cumulative counts: each channel's count on top of all counts of lower bins.
    std::vector<std::int64_t> cumulative(3 * N);
    std::int64_t* C[3] = {cumulative.data(), cumulative.data() + N, cumulative.data() + 2 * N};
    std::uint64_t S = 0;
    for (std::size_t i = 0; i < N; ++i) {
        // Example: bin 0 counts (2, 3, 4) give 2, 3, 4 and S = 9; bin 1 counts (1, 0, 0) give 10,
        // 9, 9. T is therefore the total over all three channels.
        for (std::size_t c = 0; c < 3; ++c) C[c][i] = std::int64_t(S + hist[c][i]);
        S += hist[0][i] + hist[1][i] + hist[2][i];
    }
    // Ramps start at bin 0 here, unlike the per-channel curves.
    for (std::size_t c = 0; c < 3; ++c) RampFillCumulative(C[c], N);
    return AutoLimitsOfCumulative(C, 3, double(S), rangeClass, percentMin, percentMax, start, levels);
}

ChannelAutoLimits ComputeChannelAutoLimits(const SourceHistogramArray& hist, int rangeClass, AutoStretchMethod method,
                                           double percentMin, double percentMax, AutoLimits start,
                                           const SampleLevels& levels) {
    constexpr std::size_t N = 65536;
    ChannelAutoLimits r;
    // Value-initialized by make_unique and allocated once for all three channels; each pass
    // overwrites only array 0.
    auto one = std::make_unique<SourceHistogramArray>();  // one channel in the first array, the others empty
    std::vector<std::int64_t> cumulative(N);
    for (std::size_t c = 0; c < 3; ++c) {
        // The midtones method fills Lower, Upper and Midtones; the percentile path below leaves
        // Midtones at 0.5.
        if (method == AutoStretchMethod::Midtones) {
            (*one)[0] = hist[c];
            const MidtonesLimits m = ComputeMidtonesLimits(*one, rangeClass, levels);
            r.Lower[c] = m.Lower;
            r.Upper[c] = m.Upper;
            r.Midtones[c] = m.Midtones;
            continue;
        }
        std::uint64_t S = 0;
        std::size_t firstCounted = N;
        for (std::size_t i = 0; i < N; ++i) {
            cumulative[i] = std::int64_t(S += hist[c][i]);
            // firstCounted stays N for an empty channel, which then skips the ramp fill and is
            // scanned with T = 0.
            if (S && firstCounted == N) firstCounted = i;
        }
        // The ramps start at the channel's lowest sample: a ramp up from bin 0
        // would put the lower limit of 8-bit data (every 256th bin) at a
        // fraction of the channel's sky, a different one for each channel.
        if (firstCounted < N) RampFillCumulative(cumulative.data() + firstCounted, N - firstCounted);
        std::int64_t* C[1] = {cumulative.data()};
        const AutoLimits a = AutoLimitsOfCumulative(C, 1, double(S), rangeClass, percentMin, percentMax, start, levels);
        r.Lower[c] = a.Lower;
        r.Upper[c] = a.Upper;
    }
    return r;
}

// ---- Percentile fields.

namespace {
// Rounds to one decimal, half to even under the default rounding mode.
double OneDecimal(double v) { return std::nearbyint(v * 10.0) / 10.0; }
}  // namespace

// Example: a minimum of 20 and a maximum of 15 move the maximum to 20.1; the result is held within
// 0.1..100.
void CheckPercentMaximum(double percentMin, double& percentMax) {
    if (percentMax <= percentMin) percentMax = std::clamp(OneDecimal(percentMin + 0.1), 0.1, 100.0);
}

void CheckPercentMinimum(double& percentMin, double percentMax) {
    if (percentMin >= percentMax) percentMin = std::clamp(OneDecimal(percentMax - 0.1), 0.0, 99.9);
}

// ---- Slider scale and positions.

void SetUpperPosition(LimitState& l, double position) {
    // Example: 300.9 on a scale with maximum 255 becomes 255; a negative maximum is treated as 0.
    l.Upper = std::clamp(std::trunc(position), 0.0, std::max(0.0, l.UpperMax));
}

void SetLowerPosition(LimitState& l, double position) {
    l.Lower = std::clamp(std::trunc(position), 0.0, std::max(0.0, l.LowerMax));
}

void KeepUpperAboveLower(LimitState& l) {
    if (l.Upper <= l.Lower) SetUpperPosition(l, l.Lower + 1.0);
}

void KeepLowerBelowUpper(LimitState& l) {
    if (l.Lower >= l.Upper) SetLowerPosition(l, l.Upper - 1.0);
}

namespace {
// Keeps LowerMax = UpperMax - 1 with UpperMax at least 1 and pulls positions down onto the new
// maxima; it never raises them.
void SetMaxima(LimitState& l, double upperMax) {
    l.UpperMax = std::max(1.0, upperMax);
    l.LowerMax = l.UpperMax - 1.0;
    l.Upper = std::min(l.Upper, l.UpperMax);
    l.Lower = std::min(l.Lower, l.LowerMax);
}
}  // namespace

void SetLimitToFullScale(LimitState& l, int rangeClass) {
    l.CustomLimitSet = false;
    SetMaxima(l, FullScale(rangeClass));
    KeepUpperAboveLower(l);
}

// Zero is refused before any field changes, so a rejected entry leaves the state as it was.
bool SetCustomLimit(LimitState& l, std::uint64_t limit) {
    if (limit == 0) return false;
    l.CustomLimitSet = true;
    SetMaxima(l, double(limit));
    KeepUpperAboveLower(l);
    return true;
}

// Whitespace is trimmed at both ends and the whole remainder must parse: " 200 " passes for class
// 0, "200x" fails, a leading minus parses but fails the range check, and a number beyond 64 bits
// fails with an out-of-range error.
bool ParseLimitEntry(const std::string& text, int rangeClass, std::uint64_t& limit) {
    const auto b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return false;
    const auto e = text.find_last_not_of(" \t\r\n");
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    std::int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last) return false;
    if (value < 1 || double(value) > FullScale(rangeClass)) return false;
    limit = std::uint64_t(value);
    return true;
}

// ---- Adapting the limits to a loaded image.

namespace {
enum KindGroup { Group8, Group16, GroupWide, Group2And12, GroupNone };

KindGroup GroupOf(TDataKind kind) {
    switch (kind) {
        case dkU8FitsShifted: case dkU8Rgb: case dkRawPreview8: return Group8;
        case dkU16Shifted: case dkU16RgbShifted: case dkU16: case dkU16Rgb: case dkRawRgb16: return Group16;
        case dkU32Shifted: case dkU32: case dkU32RgbShifted: case dkF32: case dkF32Rgb: case dkI64Special:
        case dkF64: case dkF80:
            return GroupWide;
        case dkU8: case dkI64: return Group2And12;
        default: return GroupNone;
    }
}

// Positions always scale by positionFactor; the maximum stays the full scale unless a custom limit
// is set, which scales by maximumFactor and is capped at full.
void Scale(LimitState& l, double full, double positionFactor, double maximumFactor) {
    l.Lower = std::trunc(l.Lower * positionFactor);
    l.Upper = std::trunc(l.Upper * positionFactor);
    double upperMax = full;
    if (l.CustomLimitSet) upperMax = std::min(std::trunc(l.UpperMax * maximumFactor), full);
    SetMaxima(l, upperMax);
}

constexpr double kTo8 = 0.00392156862745098;

// Example: class 0 after wide data: upper 4294967295 x (1 / 16777215), about 256.00002, truncates
// to 256, then SetMaxima pulls it to 255. Class 1 after 8-bit data multiplies by 255, so upper 255
// becomes 65025.
void Adopt(LimitState& l, StretchMode mode, int operationClass, TDataKind kind) {
    const double full = FullScale(operationClass);
    // Only DontRemember resets; Automatic takes the same path as Remember here.
    if (mode == StretchMode::DontRemember) {
        l.LowerMax = full - 1.0;
        l.UpperMax = full;
        l.Lower = 0.0;
        l.Upper = full;
        return;
    }
    const KindGroup g = GroupOf(kind);
    double pos = 0.0, max = 0.0;  // 0 = nothing changes
    switch (operationClass) {
        case 0:
            if (g == Group16 || g == Group2And12) pos = max = kTo8;
            else if (g == GroupWide) pos = 1.0 / 16777215.0, max = kTo8;
            break;
        case 1:
            if (g == Group8) pos = max = 255.0;
            else if (g == GroupWide) pos = max = 1.0 / 65535.0;
            break;
        default:
            if (g == Group8) pos = max = 16777215.0;
            else if (g == Group16) pos = max = 65535.0;
            break;
    }
    // A group already in the class's units, or any pair without a factor above, leaves the limits
    // and maxima untouched.
    if (pos == 0.0) return;
    Scale(l, full, pos, max);
    // A small upper limit can become 0 on a coarser scale: the picture would
    // be all white. The upper stays at least 1 and above the lower.
    if (l.Upper < 1.0) l.Upper = 1.0;
    if (l.Lower >= l.Upper) l.Lower = l.Upper - 1.0;
}
}  // namespace

void AdoptRange8Bit(LimitState& l, StretchMode mode, TDataKind kind) { Adopt(l, mode, 0, kind); }
void AdoptRange16Bit(LimitState& l, StretchMode mode, TDataKind kind) { Adopt(l, mode, 1, kind); }
void AdoptRangeWide(LimitState& l, StretchMode mode, TDataKind kind) { Adopt(l, mode, 2, kind); }

// Any other class, such as -1, leaves the limits unchanged.
void AdoptRange(LimitState& l, StretchMode mode, int rangeClass, TDataKind kind) {
    if (rangeClass >= 0 && rangeClass <= 2) Adopt(l, mode, rangeClass, kind);
}

}  // namespace nebulka
