#pragma once
// Held samples back to the file's own values: BZERO / BSCALE applied, float
// data before the normalisation into 0..2^32.
#include <cstdint>

#include "core/image/DataKind.h"

namespace nebulka {

/// What relates a loaded image's held samples to its physical values.
struct PhysicalScaling {
    std::int32_t SourceKind = skFits;  ///< SER and camera raw samples are their own values
    double Bzero = 0.0;                ///< FITS BZERO of the file
    double Bscale = 1.0;               ///< FITS BSCALE of the file
    /// Float kinds 10 and 11: the extremes of the finite converted values the
    /// loader rescaled from (the reader's MinValue / MaxValue); Min > Max
    /// when there was no finite sample (nothing was rescaled).
    double FloatMin = 1.0;
    double FloatMax = 0.0;
};

/// The physical value of one held sample `held` of TDataKind `kind` (a
/// channel value of a colour kind): for FITS the stored value × BSCALE +
/// BZERO, recovering the stored value from the held one as the reader made
/// it (16-bit kinds hold stored + 32768, 32-bit kinds 7 and 9 stored + 2^31,
/// kind 8 the stored bits unsigned); float kinds 10 and 11 undo the
/// normalisation (held / factor - offset); kinds 12 and 14, SER and camera raw
/// samples are their own values.
double PhysicalValue(TDataKind kind, double held, const PhysicalScaling& scaling);

/// The inverse of PhysicalValue: the held sample (not rounded) that stands
/// for the file's value `value`. Kind 8 gives the unsigned bits of a
/// negative value (value + 2^32). A BSCALE of 0 gives the value itself.
double HeldValue(TDataKind kind, double value, const PhysicalScaling& scaling);

}  // namespace nebulka
