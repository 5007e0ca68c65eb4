#pragma once
// Which edge of the picture a file's first stored row belongs to. FITS files
// store their rows from the bottom of the picture up by convention, and may
// say so (or the opposite) in the ROWORDER card; the window's setting
// "First row at the top / at the bottom" decides for files that say nothing.
// The first row at the bottom is shown as a vertical flip of the stored
// samples, the read-out then counts rows from the bottom, so that a row
// number is the row the file stores.
#include <cstdint>
#include <vector>

#include "core/image/ImageModel.h"
#include "core/processing/Orientation.h"

namespace nebulka {

/// What a file's ROWORDER card says.
enum class TRowOrderCard : std::uint8_t {
    Absent,    ///< no card, or a value that names neither order
    TopDown,   ///< 'TOP-DOWN': the first stored row is the top of the picture
    BottomUp,  ///< 'BOTTOM-UP': the first stored row is the bottom of the picture
};

/// The ROWORDER card of a header (value in quotes or bare, any case, blanks
/// and a comment allowed); the last such card counts.
TRowOrderCard RowOrderCard(const std::vector<TFitHeaderLine>& header);

/// Whether a loaded file's first stored row is shown at the bottom: for FITS
/// the ROWORDER card when present, else `settingAtBottom`; SER videos and
/// camera raw files keep their rows as their formats store them, top first.
bool FirstRowAtBottom(std::int32_t sourceKind, const std::vector<TFitHeaderLine>& header, bool settingAtBottom);

/// The operations that turn the shown samples, which are the file's samples
/// (with or without the row-order flip) turned by the user as `manual`
/// records, into the same with the row-order flip toggled, the user's turns
/// kept: undo `manual`, flip top-bottom, do `manual` again.
TOrientationPlan RowOrderSwitchPlan(const TOrientation& manual);

/// The orientation of the shown samples relative to the file's stored
/// samples: the row-order flip (when `rowsFlipped`) followed by `manual`.
TOrientation StoredToShown(const TOrientation& manual, bool rowsFlipped);

/// The row number the read-out shows for row `row` of the shown picture of
/// `height` rows: `row` itself, or counted from the bottom row (0) when
/// `fromBottom`. A fractional position keeps its fraction within the row,
/// so that the whole part is always the row number read out.
std::int64_t ReadoutRow(std::int64_t row, std::uint32_t height, bool fromBottom);
float ReadoutRow(float row, std::uint32_t height, bool fromBottom);

}  // namespace nebulka
