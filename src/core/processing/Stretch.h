#pragma once
// Stretch state and the main-thread arithmetic of the stretch: limits, scale,
// gamma table, automatic percentile stretch, limit maxima and the adaptation
// of the limits to a newly loaded image. Plain structs, no globals; the
// pixel work is in the recompute workers (Recompute.h).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/image/DataKind.h"
#include "core/processing/Histograms.h"
#include "core/processing/SampleMapping.h"

namespace nebulka {

/// Stretch mode (settings key "pamatovat").
enum class StretchMode : int {
    DontRemember = 0,  ///< every load resets the limits to the full range
    Remember = 1,      ///< the limits keep their numbers across loads (default)
    Automatic = 2,     ///< every load runs the automatic stretch
};

/// How the automatic stretch chooses its limits (settings key "auto_metoda").
enum class AutoStretchMethod : int {
    Percentiles = 0,  ///< limits at the percentiles proMinimum / proMaximum (default)
    Midtones = 1,     ///< shadows below the background and the midtones curve (processing/Midtones.h)
};

/// The two range sliders as numbers. Positions and maxima are whole numbers
/// held in doubles, in units of the image's range class: 0 (0..255),
/// 1 (0..65535) or 2 (0..4294967295). The lower slider's maximum is always
/// the upper one's minus 1. Positions stay within 0..their maximum.
struct LimitState {
    double Lower = 0.0;         ///< SpodniHranice position
    double Upper = 65535.0;     ///< HorniHranice position
    double LowerMax = 65534.0;  ///< scale maximum of the lower slider
    double UpperMax = 65535.0;  ///< scale maximum of the upper slider (the "limit")
    bool CustomLimitSet = false;  ///< the maximum was entered through the limit dialog
    bool operator==(const LimitState&) const = default;
};

/// What the last automatic stretch with separate channels found for each
/// channel (R, G, B): its limits minus the slider limits (green's, so green's
/// distances are 0), in slider units of range class RangeClass, and the
/// balance of its midtones curve (0.5 none) with the curve's table (through
/// the gamma curve when gamma is on, like MidtonesTable).
struct ChannelStretch {
    bool Valid = false;  ///< found for limits of RangeClass; false: the channels are linked
    int RangeClass = 1;
    std::array<double, 3> LowerOffset{};
    std::array<double, 3> UpperOffset{};
    std::array<double, 3> Midtones{0.5, 0.5, 0.5};
    std::array<std::vector<std::uint16_t>, 3> MidtonesTables;
};

/// Everything that decides how samples become display bytes.
struct StretchState {
    StretchState();  ///< the default gamma (2.2, off)

    LimitState Limits;
    StretchMode Mode = StretchMode::Remember;
    double PercentMin = 0.0;    ///< proMinimum, percent, 0..99.9
    double PercentMax = 99.9;   ///< proMaximum, percent, 0.1..100
    bool GammaEnabled = false;  ///< GammaEnabled (the gamma check box)
    double Gamma = 2.2;         ///< fseGamma value, 0.1..9.9
    float GammaExponent = 0.0f; ///< 1 / Gamma in single precision
    std::vector<std::uint16_t> GammaTable;  ///< 65536 entries while gamma is on; see SetGamma
    bool Inverted = false;      ///< inverted view
    AutoStretchMethod AutoMethod = AutoStretchMethod::Percentiles;
    /// Balance of the midtones curve the last midtones stretch chose; 0.5 (the
    /// identity) when none is in use. While it is in use MidtonesTable (the
    /// curve followed by the gamma curve when gamma is on) takes the gamma
    /// table's place in the mapping.
    double Midtones = 0.5;
    std::vector<std::uint16_t> MidtonesTable;

    /// Colour images (colour kinds and debayered mosaics): the automatic
    /// stretch finds the limits of each channel on its own (settings key
    /// "kanaly_zvlast"), which takes out the colour cast of a bright sky. The
    /// sliders then hold green's limits and the other channels follow them at
    /// the distances in Channels; moving a slider moves every channel alike.
    bool Unlinked = false;
    ChannelStretch Channels;
};

/// Full scale of a range class: 255, 65535 or 4294967295.
double FullScale(int rangeClass);

/// Lower, upper and StretchScale of a recompute: the truncated positions and
/// full scale / (upper - lower) in single precision (a span <= 0 counts as 1).
struct ScaleOfLimits {
    std::int64_t Lower = 0;
    std::int64_t Upper = 1;
    float Scale = 1.0f;
};
ScaleOfLimits ComputeStretchScale(const LimitState& limits, int rangeClass);

/// Sets gamma on/off and the gamma value, and GammaExponent. While gamma is
/// on, GammaTable holds table[i] = Trunc(65535 * (i * (1/65535)) ^ exponent),
/// in double precision with the exponent widened from single precision. The
/// table is built only when gamma is on and it does not already hold this
/// exponent's values: a new state (gamma off) builds nothing, and switching
/// gamma off and on again rebuilds nothing. While gamma is off it may be empty.
void SetGamma(StretchState& state, bool enabled, double gamma);

/// Sets the balance of the midtones curve (0.5 none) and rebuilds its table.
/// 0.5 also drops the channels' own curves.
void SetMidtones(StretchState& state, double midtones);
/// Sets the channels' own midtones balances and rebuilds their tables.
void SetChannelMidtones(StretchState& state, const std::array<double, 3>& midtones);

/// The balances a hand-set midtones value may take (kept away from 0 and 1,
/// where the curve is a step).
inline constexpr double kMidtonesMin = 0.00001;
inline constexpr double kMidtonesMax = 0.99999;

/// The grey point: the limit position (slider units) whose samples the
/// midtones curve shows mid-grey, lower + balance x (upper - lower).
double MidtonesGreyPoint(const LimitState& limits, double midtones);

/// The midtones value set by hand (held within kMidtonesMin .. kMidtonesMax;
/// 0.5 drops the curves). Channels stretched separately keep their own
/// curves relative to it: each channel's curve changes by the same curve
/// (midtones curves compose to a midtones curve, so a balance m stands for
/// the factor k = (1 - m) / m and the channels' factors are multiplied by
/// new k / old k).
void SetMidtonesByHand(StretchState& state, double midtones);

/// After a hand move of a limit from `before` to state.Limits: the midtones
/// curve keeps its grey point where it was in the samples' values, so that
/// a sample that was mid-grey stays mid-grey and the picture changes only as
/// the moved limit says. A grey point that is no longer inside the new limits
/// drops the curve (0.5, a plain linear stretch).
void KeepMidtonesGreyPoint(StretchState& state, const LimitState& before);

/// The mapping parameters of a recompute with this state for an image of the
/// range class (no levels; those are per image, see HistogramState).
MappingParams MakeMappingParams(const StretchState& state, int rangeClass);

/// The mapping parameters of each channel (R, G, B) of a colour image. All
/// three are MakeMappingParams unless the channels are stretched separately
/// (Unlinked, with Channels found for this range class); then channel c has
/// the slider limits moved by its distances (kept within the full scale,
/// upper above lower) and its own midtones table.
std::array<MappingParams, 3> MakeChannelMappingParams(const StretchState& state, int rangeClass);

// ---- Automatic stretch (pure arithmetic on a source histogram).

/// conv(l): bin of the 16-bit histogram -> slider position of the range class
/// (class 0: Round(l / 255), class 1: l, class 2: l * 65535).
double AutoStretchPosition(std::uint32_t bin, int rangeClass);

struct AutoLimits {
    double Lower = 0.0;
    double Upper = 1.0;
};
/// The positions the automatic stretch chooses from the source histogram:
/// joint cumulative counts per channel with flat runs filled by ramps; upper
/// from the top at proMaximum percent of the total, lower from the bottom at
/// proMinimum per mille (T * proMinimum / 1000, not / 100); upper at least 1,
/// lower below upper. Positions are clamped to the full scale (lower to full - 1).
/// A position for which no bin qualifies keeps its value from `start`.
/// With `levels` of kinds 7, 8, 9 (BinsOnly) the bins are those levels' and a
/// bin b becomes the sample value at its start, Round(b * 65536 / Factor -
/// Offset), instead of conv(b).
/// Ramp fill of a cumulative curve of n bins: walking up, every flat run
/// between two changes becomes a straight ramp (C[j] += accumulated step,
/// rounded half to even).
void RampFillCumulative(std::int64_t* cumulative, std::size_t n);

AutoLimits ComputeAutoLimits(const SourceHistogramArray& histogram, int rangeClass, double percentMin,
                             double percentMax, AutoLimits start, const SampleLevels& levels = {});

/// The midtones automatic stretch in slider positions: lower at the shadows
/// bin, upper at the top bin (the full scale, or the largest sample for
/// `levels` of kinds 7, 8, 9), both converted as ComputeAutoLimits converts
/// bins; Midtones is the balance of the curve (processing/Midtones.h).
struct MidtonesLimits {
    double Lower = 0.0;
    double Upper = 1.0;
    double Midtones = 0.5;
};
MidtonesLimits ComputeMidtonesLimits(const SourceHistogramArray& histogram, int rangeClass,
                                     const SampleLevels& levels = {});

/// The automatic stretch of each channel on its own, from a histogram whose
/// arrays hold the channels R, G, B: the percentiles of that channel's counts
/// alone (the rules of ComputeAutoLimits for one channel), or its midtones
/// stretch (ComputeMidtonesLimits of that channel). Unlike the joint
/// curves, a channel's cumulative curve is ramp-filled from its lowest
/// counted bin on, not from bin 0.
struct ChannelAutoLimits {
    std::array<double, 3> Lower{}, Upper{};
    std::array<double, 3> Midtones{0.5, 0.5, 0.5};
};
ChannelAutoLimits ComputeChannelAutoLimits(const SourceHistogramArray& histogram, int rangeClass,
                                           AutoStretchMethod method, double percentMin, double percentMax,
                                           AutoLimits start, const SampleLevels& levels = {});

// ---- Percentile fields.

/// proZkontrolujMaximum: a maximum not above the minimum becomes minimum + 0.1.
void CheckPercentMaximum(double percentMin, double& percentMax);
/// proZkontrolujMinimum: a minimum not below the maximum becomes maximum - 0.1.
void CheckPercentMinimum(double& percentMin, double percentMax);

// ---- Slider scale and positions.

/// Sets a position within its scale (0..maximum), truncated to a whole number.
void SetUpperPosition(LimitState& limits, double position);
void SetLowerPosition(LimitState& limits, double position);
/// The upper slider's change rule: an upper position not above the lower becomes lower + 1.
void KeepUpperAboveLower(LimitState& limits);
/// The lower slider's change rule: a lower position not below the upper becomes upper - 1.
void KeepLowerBelowUpper(LimitState& limits);

/// NastavLimitHistogramu, item "Maximum": clears CustomLimitSet and sets the
/// maxima to the full scale of the range class (254/255, 65534/65535, ...).
/// Positions above their new maximum move down to it; then upper > lower is kept.
void SetLimitToFullScale(LimitState& limits, int rangeClass);
/// NastavLimitHistogramu, item "Set limit", with the limit L entered in the
/// dialog (0 = nothing accepted: no change, returns false): CustomLimitSet = 1,
/// upper maximum = L, lower maximum = L - 1; positions follow as above.
bool SetCustomLimit(LimitState& limits, std::uint64_t limit);

/// LimitValid of the limit dialog: the trimmed text parsed as a 64-bit
/// integer within 1..255 (class 0), 1..65535 (class 1) or 1..4294967295.
bool ParseLimitEntry(const std::string& text, int rangeClass, std::uint64_t& limit);

/// AdoptRange8Bit / AdoptRange16Bit / AdoptRangeWide: adapt the limits after
/// a load of an image of range class 0 / 1 / 2 and DataKind `kind`. The
/// limits end inside the new scale with the upper above the lower (an upper
/// limit that a conversion brings to 0 becomes 1).
void AdoptRange8Bit(LimitState& limits, StretchMode mode, TDataKind kind);
void AdoptRange16Bit(LimitState& limits, StretchMode mode, TDataKind kind);
void AdoptRangeWide(LimitState& limits, StretchMode mode, TDataKind kind);
/// Calls the one of the three that belongs to rangeClass (nothing for -1).
void AdoptRange(LimitState& limits, StretchMode mode, int rangeClass, TDataKind kind);

}  // namespace nebulka
