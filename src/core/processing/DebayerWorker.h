#pragma once
// The debayering and superpixel steps of a recompute.
//
// Use: RecomputeOptions options;
//      options.MosaicPattern = MosaicPatternOfRecompute(selected, image.SourceKind, image.DataKind,
//                                                       orientation, image.ImageWidth, image.ImageHeight);
//      options.Debayer = &DebayerWorkerSlice;
//      Recompute(pool, image, stretch, hist, display, &bmpStretched, options);
#include <cstdint>

#include "core/processing/DisplayBitmap.h"
#include "core/processing/SampleMapping.h"
#include "core/processing/vlakna_prepocet_obrazu.h"

namespace nebulka {

/// A DebayerSliceFn: debayers the worker's slice of a one-plane 8- or 16-bit
/// mosaic (kinds 0, 2, 3, 5; pattern in MosaicPattern, 1..4) on the samples'
/// own precision and maps the three channels for display in one pass, each
/// through its table in DebayerTables. The worker's Lut is built here from its
/// limits, scale, gamma and inversion when the tables point there (as they do
/// unless the channels are stretched separately).
///  - A 16-bit kind interpolates on all 16 bits and maps each channel value v
///    with the table of a monochrome 16-bit frame (the same limits, scale,
///    gamma and inversion: v is shown exactly as a sample v would be). The
///    source counts are not touched: the source histogram of a 16-bit mosaic
///    is that of its samples, from the histogram pass (Recompute). With
///    SuperpixelOutput set, the slice's superpixel rows are written in the
///    same pass from the full-precision block averages (DebayerRowsToDisplay).
///  - An 8-bit kind maps a channel value v with the worker's limits and scale
///    like an 8-bit sample; each channel value is counted in the red source
///    counts at bin v * 256. SuperpixelOutput is not used.
///  - Each channel's display byte is counted in that channel's display counts.
/// The slice must cover whole rows (as the recompute split makes it) and
/// start on an even row; rows just outside it are read from the whole image,
/// so the result does not depend on the split. Counts are expected cleared
/// (the worker does that).
void DebayerWorkerSlice(TVlaknoPrepoctu& worker);

/// The display table of a mosaic channel: 65536 entries by the rule of a
/// monochrome 16-bit frame (`twoBytes`), else 256 by that of an 8-bit one.
void BuildMosaicTable(std::uint8_t* table, const MappingParams& p, bool twoBytes);

/// The superpixel step after a recompute from the display picture: with the
/// switch on, `superpixel` becomes (display width / 2) x (display height / 2)
/// and receives the 2 x 2 block averages of each channel's display bytes (see
/// BuildSuperpixel); with it off, or for a display smaller than 2 x 2, it is
/// emptied (0 x 0). False when the memory is not available (the bitmap is
/// then empty). Recompute does this itself when given a superpixel bitmap
/// (RecomputeOptions::Superpixel), and a debayered 16-bit mosaic's picture
/// comes from its full-precision values there instead.
bool UpdateSuperpixelBitmap(const DisplayBitmap& display, bool switchOn, DisplayBitmap& superpixel);

}  // namespace nebulka
