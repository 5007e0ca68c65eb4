#pragma once
// The reference reading of a FITS file through cfitsio, for comparisons.
#include <string>
#include <vector>

#include "core/image/ImageModel.h"

namespace nebulka::test {

struct CfitsioImage {
    int Status = 0;                 ///< cfitsio status; 0 when everything was read
    int Bitpix = 0;
    long Width = 0, Height = 0, Planes = 1;  ///< Planes: NAXIS3, 1 when absent
    std::vector<long long> Stored;  ///< integer data: the stored values (no scaling)
    std::vector<double> Physical;   ///< BZERO + BSCALE x stored, as cfitsio computes it
    std::vector<std::string> Cards; ///< the header cards as cfitsio lists them
};

/// Reads the first `planes` planes (all when 0) of the primary image.
CfitsioImage ReadWithCfitsio(const std::string& path, long planes = 0);

/// Checks every sample of a loaded image against cfitsio's reading of the
/// same file (read with at least as many planes as the image holds), by the
/// rule of the image's kind:
///   bytes: the stored byte; 16-bit: stored + 32768 (mod 2^16); 32-bit with
///   BZERO 2^31: stored + 2^31 (mod 2^32); 32-bit: the stored bits;
///   64-bit integers: BZERO + BSCALE x stored, exactly (unsigned64: the bits
///   of an unsigned value); float32: cfitsio's physical value in single
///   precision, then mapped into 0..2^32 from the finite extremes;
///   float64: cfitsio's physical value. NaN matches NaN.
/// Returns "" when all match, else a description of the first mismatches.
std::string CompareWithCfitsio(const TLoadResult& r, bool unsigned64, const CfitsioImage& ref);

/// fitsverify's full report of a file (the program `fitsverify`, with its
/// path; "" when it could not be run).
std::string FitsverifyReport(const std::string& fitsverify, const std::string& path);

}  // namespace nebulka::test
