#pragma once
// Recompute: samples of the loaded image -> 32-bit display pixels and both
// histograms, split among the recompute workers. Also the histogram pass and
// the automatic stretch, which run on the same pool.
//
// Typical use by the program (main thread):
//   after a load:   hist.NewImage(); AdoptRange(stretch.Limits, stretch.Mode, image.RangeClass, image.DataKind);
//                   if (stretch.Mode == StretchMode::Automatic) AutoStretch(pool, image, stretch, hist, &bmpOriginal);
//                   else if (!hist.HistogramDone) ComputeSourceHistogram(pool, image, hist, &bmpOriginal);
//                   Recompute(pool, image, stretch, hist, display, &bmpStretched);
//   after a change of a limit, gamma or inversion: Recompute(...) again.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/image/ImageModel.h"
#include "core/processing/DisplayBitmap.h"
#include "core/processing/Histograms.h"
#include "core/processing/Stretch.h"
#include "core/processing/vlakna_prepocet_obrazu.h"

namespace nebulka {

/// Pixels a recompute covers: PixelCount, or PixelCount / 3 for kinds 16 and 17.
std::uint64_t DisplayPixelTotal(const LoadedImage& image);

/// Extra inputs of a recompute.
struct RecomputeOptions {
    std::int32_t MosaicPattern = 0;      ///< 0 none, 1 RGGB, 2 GRBG, 3 GBRG, 4 BGGR
    DebayerSliceFn Debayer = nullptr;    ///< used for kinds 0, 2, 3, 5 when MosaicPattern != 0
    /// The superpixel picture (null: none is made). A debayered 16-bit mosaic
    /// fills it in the same pass from its full-precision channels (Debayer
    /// must then be DebayerWorkerSlice, or write SuperpixelOutput likewise);
    /// any other picture gets it from the display bytes afterwards
    /// (UpdateSuperpixelBitmap). Emptied when it cannot be made.
    DisplayBitmap* Superpixel = nullptr;
};

/// Makes sure hist.Levels holds the normalisation of kinds 7, 8, 9, 12 and 14
/// for this image (one pool run finding the finite minimum and maximum);
/// nothing for other kinds. Called by the two functions below.
void EnsureSampleLevels(RecomputePool& pool, const LoadedImage& image, HistogramState& hist);

/// ComputeSourceHistogram: counts every finite sample into hist.Source (the
/// workers split the pixels into equal parts), reduces it to hist.SourceReduced
/// / SourceMax, sets HistogramDone and draws `original` (may be null).
/// Returns false (and does nothing) for an image without samples.
bool ComputeSourceHistogram(RecomputePool& pool, const LoadedImage& image, HistogramState& hist,
                            HistogramBitmap* original = nullptr);

/// Reads part of the samples: bytes [first, first + count) of the sample
/// block into `samples` + first. Called on the workers at once for disjoint
/// parts of whole pixels. False when the part could not be read.
using SamplePartReader = std::function<bool(std::uint64_t first, std::uint64_t count, std::uint8_t* samples)>;

/// ComputeSourceHistogram fused with reading the samples: each worker reads
/// its share of `image`'s sample block (already sized) part by part through
/// `read` and counts each part while it is still in the cache, so the
/// samples are gone over once. Gives exactly the counts, the reduced
/// histogram and the picture ComputeSourceHistogram gives. For the kinds of
/// at most 16 bits; false for others (nothing read) and when a part could
/// not be read (the samples are then partly read, `hist` is untouched).
bool ReadAndCountSource(RecomputePool& pool, LoadedImage& image, HistogramState& hist, HistogramBitmap* original,
                        const SamplePartReader& read);

/// Recompute in display mode: maps every sample with the limits, gamma and
/// inversion of `stretch`, writes `display` (resized to the image size when it
/// differs) and stores the merged histograms: hist.Display / DisplayMax and
/// hist.Source. Once HistogramDone is set and no mosaic pattern is given, the
/// source counts are those of the histogram pass and are kept instead of being
/// counted again, and for the kinds of at most 16 bits the display counts are
/// derived from them (each sample value has one display byte). A debayered
/// 16-bit mosaic keeps the histogram pass's source counts as well (the pass
/// is run first when it has not been); a debayered 8-bit mosaic counts its
/// debayered values instead. Anything that
/// changes the samples other than by moving them (a new frame of a video)
/// must therefore clear HistogramDone (hist.NewImage()). Draws `stretched` (may be
/// null). Slices of whole rows, an even number of rows each, the last worker
/// takes the rest. NaN and infinite samples are black and counted nowhere.
/// Returns false (nothing done) for an empty image or a kind without samples.
bool Recompute(RecomputePool& pool, const LoadedImage& image, const StretchState& stretch, HistogramState& hist,
               DisplayBitmap& display, HistogramBitmap* stretched = nullptr, const RecomputeOptions& options = {});

/// A recompute straight into the picture that averaging the display picture
/// by `step` (1..255) would give: `reduced` becomes (width div step) x (height
/// div step), each pixel the truncated per-channel average of its step x step
/// block of display pixels, byte for byte what Recompute followed by
/// ResampleAveraging writes (the fourth byte aside, which is not written), and
/// grey for a one-plane image. The full-size picture is not built: each
/// worker maps `step` rows at a time into a strip of its own and averages it.
/// Sets hist.Display / DisplayMax as Recompute does and draws `stretched`
/// (may be null). No mosaic pattern (the samples are mapped as they are).
/// Wants the histogram pass done (hist.HistogramDone, whose source counts are
/// kept); false otherwise, for an image without samples, a step outside
/// 1..255 or larger than a side, or when memory is short.
bool RecomputeReduced(RecomputePool& pool, const LoadedImage& image, const StretchState& stretch,
                      HistogramState& hist, int step, DisplayBitmap& reduced, HistogramBitmap* stretched = nullptr);

/// RecomputeReduced for a one-plane image into a grey picture of one byte a
/// pixel: each byte is the B (= G = R) byte RecomputeReduced writes. False as
/// RecomputeReduced, and for a colour image.
bool RecomputeReducedGrey(RecomputePool& pool, const LoadedImage& image, const StretchState& stretch,
                          HistogramState& hist, int step, GreyBitmap& reduced, HistogramBitmap* stretched = nullptr);

/// The automatic stretch up to (not including) its recompute: the histogram
/// pass when HistogramDone is clear, slider scale back to the full range
/// ("Maximum"), then the positions of ComputeAutoLimits with the state's
/// percentiles (or the midtones stretch). The caller recomputes afterwards.
/// False for an empty image.
/// With stretch.Unlinked, a colour image, or a mosaic shown debayered
/// (`mosaicPattern`, the pattern of the recompute, 1..4), has each channel
/// stretched on its own (StretchChannels); otherwise stretch.Channels is
/// cleared (the channels are linked).
bool AutoStretch(RecomputePool& pool, const LoadedImage& image, StretchState& stretch, HistogramState& hist,
                 HistogramBitmap* original = nullptr, std::int32_t mosaicPattern = 0);

/// The automatic stretch of each channel from `channels` (histogram arrays R,
/// G, B): the sliders get green's limits, stretch.Channels the distances of
/// the other channels from them (and with the midtones method each channel's
/// curve). The slider scale must already be the full range.
void StretchChannels(StretchState& stretch, const SourceHistogramArray& channels, int rangeClass,
                     const SampleLevels& levels = {});

/// The source histogram of a one-plane 8- or 16-bit mosaic counted per
/// colour site of `pattern` (1..4, as the recompute uses it): the samples of
/// red sites in the R array, and so on, at the bins of the kind (8-bit v *
/// 256, 16-bit v). Null for other kinds or patterns.
std::unique_ptr<SourceHistogramArray> CountMosaicChannels(RecomputePool& pool, const LoadedImage& image,
                                                           std::int32_t pattern);

/// Split-planes run: copies the samples into planes[0..2] at the same pixel
/// index (monochrome kinds into planes[0] only), each element as wide as a
/// sample of the kind. Each plane must hold DisplayPixelTotal(image) elements.
void SplitPlanes(RecomputePool& pool, const LoadedImage& image, void* r, void* g, void* b);

}  // namespace nebulka
