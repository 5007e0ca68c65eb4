#pragma once
// FITS files whose image our own reader does not take directly: tile-compressed
// images (".fz", a binary-table extension decoded by cfitsio) and files whose
// primary HDU holds no data while an extension holds the image. The image is
// rebuilt, sample for sample as stored, into an anonymous in-memory plain FITS
// file, which the ordinary reader then converts exactly as it converts a plain
// file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/image/ImageModel.h"

namespace nebulka {

/// True for names ending in ".fz" (".fits.fz", ".fit.fz", ".fts.fz" or a bare ".fz").
bool IsCompressedFitsName(std::string_view fileName);

/// Largest uncompressed size accepted per byte of a compressed file. Deflate
/// cannot exceed about 1032:1 and Rice stays far below; a header promising
/// more describes data the file cannot hold, and is refused before anything
/// is allocated.
inline constexpr std::int64_t kMaxCompressionRatio = 4096;

/// The image HDU found and rebuilt by UnpackFitsImage.
struct TUnpackedFits {
    TUnpackedFits() = default;
    ~TUnpackedFits();
    TUnpackedFits(const TUnpackedFits&) = delete;
    TUnpackedFits& operator=(const TUnpackedFits&) = delete;

    /// A path under which the rebuilt plain file can be opened while this
    /// object lives ("/proc/self/fd/N").
    std::string Path;
    /// The image HDU's header cards as the uncompressed image has them
    /// (compression bookkeeping left out), in file order.
    std::vector<TFitHeaderLine> Header;
    /// 0-based number of the HDU (0 = primary).
    int Hdu = 0;
    /// EXTNAME of the HDU, "" when it has none.
    std::string ExtName;
    bool Compressed = false;

    int Fd = -1;
};

/// Finds the first image HDU of `path` that holds a two- or three-axis image
/// (with `hdu` >= 0: takes HDU `hdu`, 0-based, when it holds one) and
/// rebuilds it into `out`. Progress (may be empty) runs 0..100 while the
/// samples are decoded. Returns leNone, leCannotRead when the file cannot be
/// opened or the library that decodes it is missing (image/CfitsioBinding.h),
/// leExtendedData when the file holds no image in any HDU, and
/// leCorrupted for a damaged or hostile file (tiles that do not decode,
/// sizes the file cannot justify), leNoMemory when memory ran out.
TLoadError UnpackFitsImage(const std::string& path, const ProgressCallback& progress, TUnpackedFits& out,
                           int hdu = -1);

/// The cards shown for an unpacked image: a row naming the HDU (key "HDU",
/// value its number and EXTNAME, e.g. "1 COMPRESSED_IMAGE" or "2 SCI")
/// followed by the HDU's own cards.
std::vector<TFitHeaderLine> UnpackedHeaderRows(const TUnpackedFits& unpacked);

}  // namespace nebulka
