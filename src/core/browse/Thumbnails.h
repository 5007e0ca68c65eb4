#pragma once
// Thumbnails of the listed files: the reduced 16-bit samples built once per
// file, and their rendering into a 32-bit picture with the common or the
// file's own stretch limits. No windows here; the thumbnail workers call
// BuildThumbnail and RenderThumbnail, the window only paints the pictures.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/image/DataKind.h"

namespace nebulka {

/// The longest side a thumbnail is built with when no size is asked for.
constexpr std::uint32_t kThumbnailEdge = 400;

/// Size of a thumbnail held for a longest side of `edge` pixels: an image
/// longer than that is reduced so that its longer side is `edge` and the
/// other keeps the proportion (at least 1 pixel; a 2000 x 1 image gives
/// 400 x 1); smaller images keep their size. Each thumbnail pixel is the
/// mean of its block of the source (blocks tile the whole image); Step is the
/// block's nominal width. A source without pixels gives Step 0.
struct ThumbnailGeometry {
    std::uint32_t Step = 0;
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
};
ThumbnailGeometry ThumbnailGeometryFor(std::uint64_t width, std::uint64_t height, std::uint32_t edge = kThumbnailEdge);

/// The picture the grid paints, published by a worker under the slot's
/// lock once a rendering is complete, so that the grid keeps showing the
/// last one while the next is made.
struct ThumbnailPicture {
    std::vector<std::uint32_t> Pixels;  ///< Width x Height pixels of 32 bits (B, G, R, 255)
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
    bool Failed = false;       ///< the file gives no thumbnail: the error picture is shown
    std::uint32_t Stamp = 0;   ///< the stretch the picture was rendered with (the grid's count)
    std::uint16_t Edge = 0;    ///< the longest side it was built for
    /// A sketch (a few dozen pixels kept when the thumbnail was given back,
    /// shown enlarged until it is made again): the size of the picture it was
    /// reduced from; 0 for a full picture.
    std::uint16_t FullWidth = 0;
    std::uint16_t FullHeight = 0;
};

/// One thumbnail slot (one per listed file). A slot that is not built holds
/// no samples and no picture; the histogram of the samples is counted only
/// when a rendering needs it.
struct TStrukturaSouboru {
    std::vector<std::uint16_t> ThumbSamples;  ///< one sample per pixel (grey) or R, G, B per pixel (colour)
    std::uint8_t IsColour = 0;
    std::uint16_t ThumbWidth = 0;
    std::uint16_t ThumbHeight = 0;
    /// 0 not built; -1 building failed; positive: samples (grey) or bytes of
    /// ThumbSamples (colour, 6 per pixel).
    std::int64_t ThumbSize = 0;
    std::uint16_t LowerLimit = 0;  ///< individual limits found at the last individual rendering
    std::uint16_t UpperLimit = 0;
    /// The value range class of the image the samples come from (0 8-bit,
    /// 1 16-bit, 2 wide: RangeClassOfKind); -1 before a build.
    std::int8_t RangeClass = -1;
    /// The longest side the samples were built for (ThumbnailGeometryFor).
    std::uint16_t Edge = 0;
    /// The rendered picture, ThumbWidth x ThumbHeight pixels of 32 bits
    /// (bytes B, G, R, 255); empty for a slot without a thumbnail.
    std::vector<std::uint32_t> Picture;
    /// Picture holds the current rendering. Set (release) by the worker after
    /// writing Picture; the main thread reads Picture only while it is set.
    std::atomic<std::uint8_t> Drawn{0};
    /// Counts the renderings, so that a painter can tell a new picture from
    /// the one it has already scaled.
    std::atomic<std::uint32_t> Renderings{0};
    /// Counts the builds (attempts included), so that one can see that a
    /// built thumbnail is never built again.
    std::atomic<std::uint32_t> Builds{0};
    /// What the grid paints; read and written only under ShownLock.
    std::mutex ShownLock;
    ThumbnailPicture Shown;

    /// The row order of the file the samples come from (set by a build):
    /// 0 not a FITS frame (its rows stay as stored, top first), 1 a FITS frame
    /// without a ROWORDER card (the setting decides), 2 'TOP-DOWN', 3 'BOTTOM-UP'.
    std::uint8_t FitsRowOrder = 0;

    bool Failed() const { return ThumbSize < 0; }
    bool Built() const { return ThumbSize > 0; }
};

/// Whether a built slot's picture shows the file's first row at the bottom
/// (as the main view does, processing/RowOrder.h) under the setting "First
/// row at the bottom".
inline bool ThumbnailRowsFlipped(const TStrukturaSouboru& slot, bool firstRowAtBottom) {
    return slot.FitsRowOrder == 3 || (slot.FitsRowOrder == 1 && firstRowAtBottom);
}

/// ReduceToThumbnail: averages `samples` (data kind `kind`, width x height
/// pixels, rows top to bottom) into the slot, for a longest side of `edge`. Kinds 13, 15 and 18 give no
/// samples (ThumbSize 0); kinds 12 and 14 are normalised by the extremes of
/// the chosen values like the float kinds. Returns true when samples were made.
bool ReduceToThumbnail(TDataKind kind, const void* samples, std::uint32_t width, std::uint32_t height,
                       TStrukturaSouboru& slot, std::uint32_t edge = kThumbnailEdge);

/// What BuildThumbnail reports besides the slot.
struct ThumbnailBuildStats {
    std::uint64_t BytesRead = 0;  ///< bytes of pixel data read from the file
};

/// BuildThumbnail: builds the slot of the file at `path` (kind by extension)
/// for a longest side of `edge` pixels. FITS files are read a block row at a
/// time and averaged at once (float images are rescaled from the extremes
/// found in the same pass);
/// SER files take frame 1 and camera raw files their embedded preview
/// through the image readers. A file that cannot be read, or whose kind
/// holds no samples, gets ThumbSize -1; a file of no supported kind is left
/// unbuilt. Never throws.
void BuildThumbnail(const std::string& path, TStrukturaSouboru& slot, ThumbnailBuildStats* stats = nullptr,
                    std::uint32_t edge = kThumbnailEdge);

/// Individual limits from the histogram of the slot's samples: cumulative
/// counts with flat runs turned into ramps, the upper limit at percentMax
/// percent of the total from the top and the lower at percentMin per mille
/// from the bottom; the upper at least 1, the lower below the upper. A
/// limit no bin qualifies for keeps its value from `lower` / `upper`.
/// `histogram` holds 65536 counts.
/// With `fromLowest` the ramps start at the lowest counted bin rather than at
/// bin 0 (the channels of a colour thumbnail, each of its own sky).
void IndividualLimits(const std::uint64_t* histogram, double percentMin, double percentMax, std::uint16_t& lower,
                      std::uint16_t& upper, bool fromLowest = false);

/// Counts the samples of a built slot (all three values of a colour pixel)
/// into `histogram` (65536 counts, cleared first).
void CountThumbnailHistogram(const TStrukturaSouboru& slot, std::vector<std::uint64_t>& histogram);

/// The stretch of one batch, taken on the main thread when it starts.
struct ThumbnailStretch {
    bool Individual = false;          ///< each thumbnail by its own percentiles
    std::int64_t CommonLower = 0;     ///< common mode: lower limit in thumbnail sample units
    float CommonScale = 1.0f;         ///< common mode: 65535 / (upper - lower)
    double PercentMin = 0.0;          ///< proMinimum
    double PercentMax = 99.9;         ///< proMaximum
    const std::uint16_t* Gamma = nullptr;  ///< 65536-entry gamma table, null when gamma is off
    /// Common mode: the table after the common limits when it is not Gamma
    /// (the main picture's midtones curve through the gamma curve); null: Gamma.
    const std::uint16_t* CommonCurve = nullptr;
    /// Common mode: the value range class of the picture the common limits
    /// come from. A thumbnail of another class cannot share them: its values
    /// mean something else, and the limits would make it all black or all
    /// white. It is stretched by its own limits instead.
    int CommonRangeClass = 1;
    /// Thumbnails stretched by their own limits (individual mode, and those
    /// of another range class in common mode): by their own midtones stretch
    /// (processing/Midtones.h) instead of the percentiles; the curve runs
    /// before the gamma table.
    bool Midtones = false;
    /// Thumbnails stretched by their own limits: a colour one has the limits
    /// (and midtones curve) of each channel found on its own, as the main
    /// picture's automatic stretch does with the colour channels stretched
    /// separately.
    bool ChannelsSeparately = false;
    /// The setting "First row at the bottom": FITS thumbnails without a
    /// ROWORDER card are rendered with the first row at the bottom.
    bool FirstRowAtBottom = false;
};

/// The common limits from the range sliders' positions: lower position,
/// upper position and the lower slider's maximum (it tells the range class).
void CommonThumbnailLimits(double lowerPosition, double upperPosition, double lowerMaximum, ThumbnailStretch& stretch);

/// RenderThumbnail: renders a built slot into its Picture (individual mode,
/// and common mode for a slot whose RangeClass is not CommonRangeClass, also sets
/// LowerLimit and UpperLimit from the samples' histogram, counted
/// into `histogramScratch`: the percentiles, or the shadows and the top of
/// the range with the midtones curve; with ChannelsSeparately each channel
/// of a colour slot by its own histogram, the slot keeping green's limits).
/// The picture's rows run as the main view shows them (ThumbnailRowsFlipped).
/// A slot without samples gets an empty Picture.
/// Does not touch Drawn.
void RenderThumbnail(TStrukturaSouboru& slot, const ThumbnailStretch& stretch,
                     std::vector<std::uint64_t>& histogramScratch);

/// A picture reduced by averaging blocks of n x n pixels (n >= 1) into
/// (width / n) x (height / n) pixels of 32 bits; used before the final
/// scaling at paint time.
std::vector<std::uint32_t> AverageThumbnailPicture(const std::uint32_t* pixels, std::uint32_t width,
                                                   std::uint32_t height, std::uint32_t n, std::uint32_t& outWidth,
                                                   std::uint32_t& outHeight);

/// The size a picture of P x Q pixels is drawn at in a thumbnail panel of
/// edge `size` (the picture fits into size - 8; smaller pictures keep their size).
void ThumbnailDrawnSize(std::uint32_t P, std::uint32_t Q, int size, int& a, int& b);

}  // namespace nebulka
