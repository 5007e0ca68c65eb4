#pragma once
// The image HDUs of a FITS file, found from the headers alone: the primary
// HDU when it holds an image, IMAGE extensions, and tile-compressed images
// (binary tables marked ZIMAGE). The data units are skipped, never read.
#include <cstdint>
#include <string>
#include <vector>

namespace nebulka {

/// One image HDU of a file.
struct TImageHdu {
    int Index = 0;              ///< 0-based HDU number: 0 the primary, 1 the first extension
    bool Compressed = false;    ///< a tile-compressed image in a binary table
    std::int64_t Width = 0;     ///< NAXIS1 (ZNAXIS1 of a compressed image)
    std::int64_t Height = 0;    ///< NAXIS2
    std::int64_t Planes = 1;    ///< NAXIS3; 1 for a two-axis image
    int Bitpix = 0;             ///< of the image (ZBITPIX of a compressed one)
    std::string ExtName;        ///< EXTNAME, "" when absent (at most 68 characters)
    bool DataInFile = true;     ///< false when the file ends before the HDU's data does
};

/// Bounds of a scan. A file of many tiny HDUs (each one header block) is
/// read header by header; these keep a hostile one from costing more than
/// a useful one ever needs.
struct THduScanLimits {
    int MaxHdus = 10000;        ///< HDUs looked at
    int MaxImages = 1000;       ///< image HDUs listed
    int MaxHeaderBlocks = 255;  ///< 2880-byte blocks of one header
};

struct THduScan {
    std::vector<TImageHdu> Images;  ///< in file order
    int HdusSeen = 0;               ///< HDUs whose header was read whole
    /// The scan stopped before the end of the file: a limit was reached, a
    /// header had no END, a data unit ran past the end of the file, or what
    /// followed was not a header.
    bool Stopped = false;
};

/// Reads the headers of `path` (read-only) one after another, skipping each
/// data unit by the size its header gives (|BITPIX| / 8 x GCOUNT x (PCOUNT +
/// NAXIS1 x ... x NAXISn)). Memory is bounded by the limits, the bytes read by
/// the file's headers. An image HDU is one with two or three axes, each at
/// least 1 (a compressed image: ZNAXIS and ZNAXISn), as the loader takes.
/// A file that cannot be opened, or has no valid primary header, gives an
/// empty list.
THduScan ScanImageHdus(const std::string& path, const THduScanLimits& limits = {});

/// Position (0-based) of the HDU `index` in `images`, -1 when it is not there.
int ImageHduPosition(const std::vector<TImageHdu>& images, int index);

/// The header cards of HDU `index` (0-based) as stored, one 80-character
/// card a string, END left out. False when the file has no such HDU or its
/// header has no END within the limits.
bool ReadHduCards(const std::string& path, int index, std::vector<std::string>& cards,
                  const THduScanLimits& limits = {});

}  // namespace nebulka
