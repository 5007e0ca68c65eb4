#pragma once
#include <cstddef>
#include <cstdint>

#include "core/image/DataKind.h"
#include "core/processing/Orientation.h"

namespace nebulka {

struct DebayerKernelSet;

/// Colour-filter mosaic patterns. The letters name the colours of the 2 x 2
/// cell at the top-left corner of the stored samples, row by row: RGGB means
/// row 0 = R G R G ..., row 1 = G B G B ....
enum TMosaicPattern : std::int32_t {
    mpNone = 0,
    mpRGGB = 1,
    mpGRBG = 2,
    mpGBRG = 3,
    mpBGGR = 4,
};

/// Colour of the mosaic site at column x, row y: 0 red, 1 green, 2 blue.
/// `pattern` must be 1..4.
int MosaicColourAt(std::int32_t pattern, std::int64_t x, std::int64_t y);

/// The pattern of the shown samples when the file's samples carry `selected`
/// and the shown samples are in orientation `o` (see TOrientation) with size
/// width x height. Exact for every orientation and for odd sizes too; for
/// even sizes it is the familiar table (RGGB turned right is GRBG, ...).
/// 0 when `selected` is not 1..4.
std::int32_t CorrectMosaicPattern(std::int32_t selected, const TOrientation& o, std::uint32_t width,
                                  std::uint32_t height);

/// Whether a kind is debayered when a pattern is set: the one-plane 8- and
/// 16-bit kinds 0, 2, 3 and 5. Every other kind ignores the pattern.
bool IsMosaicKind(TDataKind kind);

/// The pattern a recompute uses: 0 when no pattern is selected, for camera
/// raw (SourceKind 2, already developed) and for kinds that are not mosaic
/// kinds; otherwise the selected pattern corrected for the orientation.
std::int32_t MosaicPatternOfRecompute(std::int32_t selected, std::int32_t sourceKind, TDataKind dataKind,
                                      const TOrientation& o, std::uint32_t width, std::uint32_t height);

/// A one-plane mosaic image as the debayering reads it.
struct TMosaicSource {
    const void* Samples = nullptr;  ///< whole image, row-major, native-endian samples
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    int BytesPerSample = 1;         ///< 1 (uint8) or 2 (uint16, used at full precision)
    std::int32_t Pattern = mpRGGB;  ///< 1..4, the pattern of the samples as stored
};

/// Bilinear debayering of rows [firstRow, firstRow + rowCount) on the
/// samples' own values (all 16 bits of a 16-bit sample), written to `rgb` as
/// R, G, B per pixel, row after row (rowCount x Width x 3 values, each within
/// the samples' range). Rows and columns count from the top-left of the whole
/// image, and the rows just above and below the range are read from the whole
/// image, so any split of the image into row ranges gives exactly the result
/// of one range over the whole image. Missing neighbours outside the image
/// count as 0 with an unchanged divisor (edges come out darker); sums are
/// integers and the divisions truncate. Any width works: the last column of
/// an odd width is a border column like the others, and nothing past a row is
/// touched.
///
/// At a red site: R centre, G = 4 edge neighbours / 4, B = 4 corners / 4.
/// At a blue site the same with R and B exchanged. At a green site in a row
/// with red: R = left and right / 2, B = above and below / 2; in a row with
/// blue: B = left and right / 2, R = above and below / 2.
///
/// The recompute workers use the one-pass form below (DebayerRowsToDisplay,
/// through DebayerWorkerSlice); this form serves tests, tools and any caller
/// that wants the colours themselves. Does nothing for an invalid source (no
/// samples, a pattern outside 1..4, a sample size other than 1 or 2, rows
/// outside the image).
void DebayerRows(const TMosaicSource& src, std::uint32_t firstRow, std::uint32_t rowCount, std::uint16_t* rgb);
/// The same as 8-bit values, 3 bytes per pixel: the values of 1-byte samples,
/// the high byte of each full-precision value of 2-byte samples.
void DebayerRows(const TMosaicSource& src, std::uint32_t firstRow, std::uint32_t rowCount, std::uint8_t* rgb);

/// Where DebayerRowsToDisplay writes the superpixel picture of its rows: the
/// superpixel pixel of block row firstRow / 2, column 0 (4 bytes per pixel),
/// and the bytes between the starts of its rows.
struct SuperpixelRows {
    std::uint8_t* Pixels = nullptr;
    std::size_t Stride = 0;
};

/// The display table of each channel: the display byte of each channel value
/// (256 entries for 1-byte samples, 65536 for 2-byte samples). All three may
/// be the same table (one stretch for all channels).
struct ChannelTables {
    const std::uint8_t* R = nullptr;
    const std::uint8_t* G = nullptr;
    const std::uint8_t* B = nullptr;
};

/// DebayerRows and the display mapping in one pass, for the recompute
/// workers: each channel value v of a pixel (0..255 for 1-byte samples,
/// 0..65535 for 2-byte samples) becomes the byte of that channel's table,
/// tables.R[v], tables.G[v] or tables.B[v], written as the display word
/// B | G << 8 | R << 16 (fourth byte 0) to `bgrx` (rowCount x Width x 4 bytes,
/// the display pixel of the first row's first column). counts[c] (c = 0 red,
/// 1 green, 2 blue) is incremented per pixel at the channel's value for 1-byte
/// samples (the caller derives both histograms from it: display bin
/// table[v], source bin v * 256), and at the channel's display byte for 2-byte
/// samples.
///
/// With `half` (firstRow even), the superpixel picture of the row pairs
/// (firstRow, firstRow + 1), ... is written in the same pass: each channel of
/// a block is the sum of that channel's values over the block's four pixels
/// shifted right by 2, mapped through the channel's table; the fourth byte is
/// 255. The averages are thus taken on the full-precision values, before the
/// mapping. Blocks are those of BuildSuperpixel (a last odd column or row has
/// none). Nothing is done for an invalid source or a missing table.
/// `kernels`: the build of the row loops of 2-byte samples (tests compare
/// them); null for the one chosen for this processor.
void DebayerRowsToDisplay(const TMosaicSource& src, std::uint32_t firstRow, std::uint32_t rowCount,
                          const ChannelTables& tables, std::uint8_t* bgrx, std::uint64_t (*counts)[256],
                          const SuperpixelRows* half = nullptr, const DebayerKernelSet* kernels = nullptr);

/// DebayerRows (8-bit form) for a worker's pixel range [firstPixel, endPixel), which must
/// cover whole rows (a multiple of Width starting on a row boundary, as the
/// recompute split makes it): rows = (endPixel - firstPixel) / Width.
/// `rgb` receives 3 x (endPixel - firstPixel) bytes.
void DebayerSlice(const TMosaicSource& src, std::uint64_t firstPixel, std::uint64_t endPixel, std::uint8_t* rgb);

/// Size of the half-size superpixel picture: (width / 2) x (height / 2); a
/// last odd column or row is dropped.
inline std::uint32_t SuperpixelWidth(std::uint32_t width) { return width / 2; }
inline std::uint32_t SuperpixelHeight(std::uint32_t height) { return height / 2; }

/// Builds the superpixel picture from a display picture of 4 bytes per pixel
/// (B, G, R, unused). Each output pixel is the 2 x 2 block at (2x, 2y): each
/// of B, G and R is the sum of that byte over the four pixels shifted right
/// by 2, so a colour picture (colour kinds or a debayered 8-bit mosaic) keeps
/// its colours and a grey one stays grey. The fourth byte is written as 255.
/// (A debayered 16-bit mosaic gets its superpixel picture from the
/// full-precision values instead, see DebayerRowsToDisplay.)
/// Strides are in bytes between the starts of rows. Nothing is written when
/// the output would be empty.
void BuildSuperpixel(const std::uint8_t* display, std::uint32_t width, std::uint32_t height,
                     std::size_t displayStride, std::uint8_t* out, std::size_t outStride);

}  // namespace nebulka
