#pragma once
// The debayering and superpixel steps of a recompute.
//
// Use: RecomputeOptions options;
//      options.MosaicPattern = MosaicPatternOfRecompute(selected, image.SourceKind, image.DataKind,
//                                                       orientation, image.ImageWidth, image.ImageHeight);
//      options.Debayer = &DebayerWorkerSlice;
//      Recompute(pool, image, stretch, hist, display, &bmpStretched, options);
#include "processing/DisplayBitmap.h"
#include "processing/vlakna_prepocet_obrazu.h"

namespace nebulka {

/// A DebayerSliceFn: debayers the worker's slice of a one-plane 8- or 16-bit
/// mosaic (kinds 0, 2, 3, 5; pattern in MosaicPattern, 1..4) on 8-bit values
/// and maps the three channels for display in one pass.
///  - An 8-bit kind maps a channel value v with the worker's limits and scale
///    like an 8-bit sample. A 16-bit kind uses the high byte of each sample and
///    compares v with the limits shifted right by 8, with the worker's 16-bit
///    scale, which brings the scaled difference back to 0..255; then the 8-bit
///    rules (gamma at 255 t, inversion) apply.
///  - Each channel's display byte is counted in that channel's display counts;
///    each channel value v is counted in the red source counts at bin v * 256.
/// The slice must cover whole rows (as the recompute split makes it); rows
/// just outside it are read from the whole image, so the result does not
/// depend on the split. Counts are expected cleared (the worker does that).
void DebayerWorkerSlice(TVlaknoPrepoctu& worker);

/// The superpixel step after a recompute: with the switch on, `superpixel`
/// becomes (display width / 2) x (display height / 2) and receives the 2 x 2
/// block averages of each channel (see BuildSuperpixel); with it off, or for
/// a display smaller than 2 x 2, it is emptied (0 x 0). False when the memory
/// is not available (the bitmap is then empty).
bool UpdateSuperpixelBitmap(const DisplayBitmap& display, bool switchOn, DisplayBitmap& superpixel);

}  // namespace nebulka
