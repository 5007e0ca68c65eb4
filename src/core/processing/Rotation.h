#pragma once
#include <cstddef>
#include <cstdint>

#include "core/image/ImageModel.h"
#include "core/processing/Orientation.h"

namespace nebulka {

/// Rearranging of a sample buffer of width x height elements, row-major, each
/// element `elementSize` bytes (all channels of one pixel). Supported element
/// sizes: 1, 2, 3, 4, 6, 8, 10, 12; the functions return false for others and
/// for an empty image.

/// Quarter turn from `src` (width x height) into `dst` (height x width).
/// Clockwise: old (x, y) goes to new (height - 1 - y, x); counter-clockwise:
/// old (x, y) goes to new (y, width - 1 - x). The buffers must not overlap.
/// One pass over both buffers, in tiles so that reads and writes stay in cache.
bool RotateQuarter(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t width,
                   std::uint32_t height, int elementSize, bool clockwise);

/// Half turn in place: element k swaps with element N - 1 - k.
bool Rotate180InPlace(std::uint8_t* data, std::uint32_t width, std::uint32_t height, int elementSize);

/// Mirror left-right in place (element x of each row swaps with width - 1 - x).
bool FlipHorizontalInPlace(std::uint8_t* data, std::uint32_t width, std::uint32_t height, int elementSize);

/// Mirror top-bottom in place (row r swaps with row height - 1 - r).
bool FlipVerticalInPlace(std::uint8_t* data, std::uint32_t width, std::uint32_t height, int elementSize);

/// Bytes of one element of the loaded image as the rearranging sees it: all
/// channels of one pixel (1 for 8-bit mono ... 12 for 32-bit colour), 0 for
/// kinds that hold no samples.
int OrientationElementSize(TDataKind kind);

/// The operations on the loaded image. Each returns false, doing nothing, when
/// no image is held (SourceKind 0, no samples, no element size, a buffer
/// smaller than the image); otherwise it rearranges the samples and, for a
/// quarter turn, swaps ImageWidth and ImageHeight. The caller resizes the
/// display bitmap, records the step (RecordStep) and recomputes.
///
/// A quarter turn writes into a second buffer of the same size, which then
/// replaces Samples: the sample address changes. Without `spare` that buffer
/// is allocated for the turn and the old block freed. With `spare` (owned by
/// the caller, e.g. next to the image state) the turn writes into it when it
/// is large enough (allocating it once otherwise), and afterwards `spare`
/// holds the previous block, ready for the next turn: repeated turns then
/// touch no fresh memory, which matters because first-touch page faults of a
/// new 50 MB block can cost more than the turn itself. The owner frees
/// `spare` when it no longer wants to keep the memory. When no buffer can be
/// had, nothing is done and false returned.
/// The half turn and the flips work in place with no extra memory.
bool RotujObraz(LoadedImage& img, int direction, SampleBuffer* spare = nullptr);  ///< 0 left (counter-clockwise), 1 right
bool RotujObraz180(LoadedImage& img);
bool FlipHorizontally(LoadedImage& img);
bool FlipVertically(LoadedImage& img);

/// One step of a plan on the loaded image.
bool ApplyStep(LoadedImage& img, TOrientationStep step, SampleBuffer* spare = nullptr);

/// A menu command: does the step and, only when it was done, records it in
/// the orientation state. True when done (the caller then resizes the display
/// bitmap and recomputes).
bool OrientImage(LoadedImage& img, TOrientation& orientation, TOrientationStep step, SampleBuffer* spare = nullptr);

/// All steps of a plan, in order. True when every step was done (an empty
/// plan is true).
bool ApplyPlan(LoadedImage& img, const TOrientationPlan& plan, SampleBuffer* spare = nullptr);

}  // namespace nebulka
