#pragma once
// The reference reading of a FITS file through cfitsio, for comparisons.
#include <string>
#include <vector>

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

}  // namespace nebulka::test
