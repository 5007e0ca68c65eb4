#pragma once
// Checks made on a tile-compressed FITS file before and while the FITS
// library opens it. The library trusts what the file says: a tile size of 0
// divides by zero as the file is opened, a tile that ends early makes its
// decoders read past their buffers, a gzip tile cut short makes it grow its
// output buffer for minutes. Each check here reads the file the way the
// library will and refuses what the library cannot survive, never reading
// outside the bytes it is given.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/image/CfitsioBinding.h"

namespace nebulka {

/// `s` without leading and trailing blanks and control characters.
std::string TrimBlanks(std::string_view s);

/// The parameters a Rice-compressed HDU's tiles are decoded with, found by
/// ScanRiceHeaders.
struct RiceHdu {
    std::int64_t headerStart = 0;  // byte offset of the HDU's header
    int bytePix = 4;
    int blockSize = 32;
};

/// Walks the headers of every HDU of the file `fd` (`size` bytes) before the
/// library opens it. False, the file refused, for a header the library
/// cannot open safely; the Rice-compressed HDUs are collected into `out`.
bool ScanRiceHeaders(int fd, std::int64_t size, std::vector<RiceHdu>& out);

/// Whether a Rice-compressed tile of `length` bytes holds `pixels` samples
/// of `bytePix` bytes (1, 2 or 4) in blocks of `blockSize`: the first sample
/// as stored, then per block a code of 3, 4 or 5 bits (0: every difference
/// zero; the highest: raw differences of the sample's width; otherwise the
/// number of low bits plus one, each difference its high part in unary and
/// then its low bits). Reads nothing past `bytes + length`; bytes left over
/// after the last block are allowed.
bool RiceTileDecodesWithin(const std::uint8_t* bytes, std::size_t length, std::int64_t pixels, int bytePix,
                           int blockSize);

/// The tiles of a compressed image (the current HDU of `f`, a binary table)
/// lie inside the table's heap.
bool TilesInsideTheHeap(const TCfitsioApi& c, fitsfile* f);

/// The tiles the image's first `planes` planes are decoded from (the current
/// HDU, a compressed image of `naxis` axes `naxes`) decode within their
/// bytes: gzip tiles end their stream and inflate to at most a tile of
/// 8-byte samples, Rice tiles hold all their samples (with the parameters in
/// `riceHdus`). Tiles of other compressions are not looked at.
bool TilesDecodeWithin(const TCfitsioApi& c, fitsfile* f, int naxis, const LONGLONG naxes[3], std::int64_t planes,
                       const std::vector<RiceHdu>& riceHdus);

}  // namespace nebulka
