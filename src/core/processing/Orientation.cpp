/*
 * Keeps an orientation state exact under any sequence of rotations and flips by turning it into an
 * angle plus a horizontal mirror, composing in that form and turning it back. The plan functions
 * turn a state or an EXIF value into at most two buffer operations. ExifSwitchPlan builds a net
 * state from undo steps and EXIF steps and plans it once.
 */
#include "core/processing/Orientation.h"

namespace nebulka {

namespace {

// Working form: shown = H^mirrored (R_angle (file)), H the horizontal mirror,
// R_a the clockwise rotation. A vertical mirror is H after a half turn.
struct Canonical {
    int angle;
    bool mirrored;
};

// In C++ the remainder keeps the sign of the dividend, so -90 gives -90 and is lifted to 270.
int Normalise(int angle) {
    angle %= 360;
    return angle < 0 ? angle + 360 : angle;
}

Canonical ToCanonical(const TOrientation& o) {
    // A vertical flip after rotation a is the horizontal mirror after rotation a+180, so {90,
    // vertical} becomes {270, mirrored}.
    if (o.FlippedVertically) return {Normalise(o.RotationAngle + 180), true};
    return {Normalise(o.RotationAngle), o.FlippedHorizontally != 0};
}

TOrientation FromCanonical(Canonical c) {
    TOrientation o;
    c.angle = Normalise(c.angle);
    // A mirror at 180 is stored as a vertical flip at angle 0, the header's normal form, so {0,
    // vertical} round-trips unchanged.
    if (c.mirrored && c.angle == 180) {
        o.FlippedVertically = 1;
    } else {
        o.RotationAngle = static_cast<std::int16_t>(c.angle);
        o.FlippedHorizontally = c.mirrored ? 1 : 0;
    }
    return o;
}

}  // namespace

void UpdateOrientation(TOrientation& o, int angle, int flip) {
    Canonical c = ToCanonical(o);
    // A rotation after a mirror: R_a H = H R_-a.
    c.angle += c.mirrored ? -angle : angle;
    if (flip == fcHorizontal) {
        c.mirrored = !c.mirrored;
    } else if (flip == fcVertical) {
        // V = H R_180, and R_180 commutes with H.
        c.mirrored = !c.mirrored;
        // The angle may leave 0..359 here; FromCanonical normalises it.
        c.angle += 180;
    }
    o = FromCanonical(c);
}

void RecordStep(TOrientation& o, TOrientationStep step) {
    switch (step) {
        case TOrientationStep::RotateLeft: UpdateOrientation(o, -90, fcNone); break;
        case TOrientationStep::RotateRight: UpdateOrientation(o, 90, fcNone); break;
        case TOrientationStep::Rotate180: UpdateOrientation(o, 180, fcNone); break;
        case TOrientationStep::FlipHorizontal: UpdateOrientation(o, 0, fcHorizontal); break;
        case TOrientationStep::FlipVertical: UpdateOrientation(o, 0, fcVertical); break;
    }
}

bool TOrientationPlan::operator==(const TOrientationPlan& o) const {
    // Only the first Count steps are compared; the unused slot is ignored.
    if (Count != o.Count) return false;
    for (int i = 0; i < Count; ++i)
        if (Steps[static_cast<std::size_t>(i)] != o.Steps[static_cast<std::size_t>(i)]) return false;
    return true;
}

TOrientationPlan PlanFor(const TOrientation& o) {
    TOrientationPlan p;
    // Any angle other than 90, 180 or 270 after normalising plans no rotation.
    switch (Normalise(o.RotationAngle)) {
        case 90: p.Add(TOrientationStep::RotateRight); break;
        case 180: p.Add(TOrientationStep::Rotate180); break;
        case 270: p.Add(TOrientationStep::RotateLeft); break;
        default: break;
    }
    if (o.FlippedHorizontally)
        p.Add(TOrientationStep::FlipHorizontal);
    else if (o.FlippedVertically)
        p.Add(TOrientationStep::FlipVertical);
    return p;
}

TOrientationPlan ExifOrientationPlan(std::uint8_t value) {
    TOrientationPlan p;
    switch (value) {
        case 2: p.Add(TOrientationStep::FlipHorizontal); break;
        case 3: p.Add(TOrientationStep::Rotate180); break;
        case 4: p.Add(TOrientationStep::FlipVertical); break;
        case 5:  // transposed
            p.Add(TOrientationStep::RotateRight);
            p.Add(TOrientationStep::FlipHorizontal);
            break;
        case 6: p.Add(TOrientationStep::RotateRight); break;
        case 7:  // transversed
            p.Add(TOrientationStep::RotateLeft);
            p.Add(TOrientationStep::FlipHorizontal);
            break;
        case 8: p.Add(TOrientationStep::RotateLeft); break;
        default: break;
    }
    return p;
}

namespace {
TOrientationStep Inverse(TOrientationStep step) {
    switch (step) {
        case TOrientationStep::RotateLeft: return TOrientationStep::RotateRight;
        case TOrientationStep::RotateRight: return TOrientationStep::RotateLeft;
        default: return step;  // a half turn and the mirrors undo themselves
    }
}

/// Records the steps that undo `plan`: its inverses in reverse order.
void RecordUndo(TOrientation& o, const TOrientationPlan& plan) {
    // Undoing A then B needs B's inverse first, then A's.
    for (int i = plan.Count - 1; i >= 0; --i) RecordStep(o, Inverse(plan.Steps[std::size_t(i)]));
}
}  // namespace

TOrientationPlan ExifSwitchPlan(const TOrientation& manual, std::uint8_t exifOrientation, bool applyExif) {
    TOrientation net;
    // net starts at identity, so it first takes the shown samples back to the orientation they had
    // before the user's turns.
    RecordUndo(net, PlanFor(manual));
    const TOrientationPlan exif = ExifOrientationPlan(exifOrientation);
    // applyExif true means the EXIF turn was not applied before and must be added; false means the
    // earlier EXIF turn is undone.
    if (applyExif) {
        for (int i = 0; i < exif.Count; ++i) RecordStep(net, exif.Steps[std::size_t(i)]);
    } else {
        RecordUndo(net, exif);
    }
    // Composing in the state collapses up to four steps into one rotation and one flip.
    return PlanFor(net);
}

TOrientationPlan OrientationOnLoad(TOrientation& remembered, bool applyToAll, bool isSer, bool applyExif,
                                   std::uint8_t exifOrientation) {
    if (applyToAll && !isSer) return PlanFor(remembered);
    // Reset before the EXIF plan is returned, because the EXIF turn is not recorded in the state.
    remembered = TOrientation{};
    return applyExif ? ExifOrientationPlan(exifOrientation) : TOrientationPlan{};
}

}  // namespace nebulka
