#pragma once
#include <array>
#include <cstdint>

namespace nebulka {

/// Flip codes of UpdateOrientation.
enum TFlipCode : int {
    fcNone = 0,
    fcHorizontal = 1,
    fcVertical = 2,
};

/// One rearranging operation on the sample buffer.
enum class TOrientationStep : std::uint8_t {
    RotateLeft,      ///< 90 degrees counter-clockwise
    RotateRight,     ///< 90 degrees clockwise
    Rotate180,
    FlipHorizontal,  ///< mirror left-right
    FlipVertical,    ///< mirror top-bottom
};

/// The accumulated orientation of the shown samples relative to the samples
/// as the file stores them. Meaning, exactly: the shown samples are the file's
/// samples rotated clockwise by RotationAngle, then mirrored horizontally when
/// FlippedHorizontally is set or vertically when FlippedVertically is set.
/// The two flags are never both set; the angle is 0, 90, 180 or 270.
struct TOrientation {
    std::int16_t RotationAngle = 0;
    std::uint8_t FlippedHorizontally = 0;
    std::uint8_t FlippedVertically = 0;

    bool IsIdentity() const { return RotationAngle == 0 && !FlippedHorizontally && !FlippedVertically; }
    bool operator==(const TOrientation&) const = default;
};

/// Records that the shown samples were rotated clockwise by `angle` degrees
/// (-90 left, 90 right, 180) and then flipped by `flip` (TFlipCode). The
/// composition is exact: any sequence of operations leaves a state whose
/// meaning (above) describes the samples, whatever the order of rotations
/// and flips was. The result is normalised: angle in 0..359, a horizontal
/// flip of a half-turned picture is kept as a vertical flip at angle 0.
void UpdateOrientation(TOrientation& o, int angle, int flip);

/// UpdateOrientation for one operation.
void RecordStep(TOrientation& o, TOrientationStep step);

/// At most two operations, applied in order.
struct TOrientationPlan {
    std::array<TOrientationStep, 2> Steps{};
    int Count = 0;

    void Add(TOrientationStep s) { Steps[static_cast<std::size_t>(Count++)] = s; }
    bool operator==(const TOrientationPlan& o) const;
};

/// The operations that bring the file's samples into orientation `o`:
/// the rotation (right for 90, half turn for 180, left for 270), then the flip.
TOrientationPlan PlanFor(const TOrientation& o);

/// What the load routine does with the orientation once the new samples are
/// stored and before the recompute. Updates `remembered` and returns the
/// operations to apply to the new samples.
///  - applyToAll (item "Apply to all images") and not a SER file: the remembered
///    orientation is re-applied; the state is unchanged.
///  - otherwise the state is reset to no rotation and no flip (so that it keeps
///    describing the shown samples); then, when applyExif (settings key
///    exif_rotace; the item "Ignore rotation from EXIF" is then unchecked),
///    the samples are brought upright by ExifOrientationPlan. That turn
///    belongs to the file and is not recorded in the state.
TOrientationPlan OrientationOnLoad(TOrientation& remembered, bool applyToAll, bool isSer, bool applyExif,
                                   std::uint8_t exifOrientation);

/// The operations that show a picture stored with EXIF orientation `value`
/// upright: 2 mirror, 3 half turn, 4 flip top-bottom, 5 right turn and
/// mirror, 6 right turn, 7 left turn and mirror, 8 left turn; any other
/// value none.
TOrientationPlan ExifOrientationPlan(std::uint8_t value);

/// When the EXIF item changes while a picture is shown: the operations that
/// take the shown samples (the file's samples brought upright by the EXIF
/// turn when it was applied, i.e. when `applyExif` is now false, then turned
/// by the user as `manual` records) to what a new load shows now (the file's
/// samples, upright when `applyExif`, with no turn of the user's).
TOrientationPlan ExifSwitchPlan(const TOrientation& manual, std::uint8_t exifOrientation, bool applyExif);

/// Whether the item "Ignore rotation from EXIF" is enabled: exactly when
/// "Apply to all images" is not checked.
inline bool ExifItemEnabled(bool applyToAllChecked) { return !applyToAllChecked; }

}  // namespace nebulka
