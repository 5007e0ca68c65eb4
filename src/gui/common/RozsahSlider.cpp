/*
 * Draws a horizontal slider with a 30 pixel knob and keeps a whole-number position within
 * min_..max_. Mouse drags, arrow and page keys, and wheel steps all go through SetPosition, which
 * truncates and clamps. Changed is emitted only when the stored position actually changes. Each
 * drag is bracketed by DragStarted and DragEnded.
 */
#include "gui/common/RozsahSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace nebulka {

namespace {
constexpr int kKnobWidth = 30;
}

TRozsahSlider::TRozsahSlider(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(20);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TRozsahSlider::SetRange(double minimum, double maximum) {
    min_ = minimum;
    // The maximum is never below the minimum, so the clamp in SetPosition always has a valid
    // range.
    max_ = std::max(minimum, maximum);
    if (pos_ > max_ || pos_ < min_) {
        // A position left outside the new range is clamped, which also emits Changed.
        SetPosition(pos_);
    } else {
        update();
    }
}

void TRozsahSlider::SetPosition(double position) {
    // The value is truncated toward zero, then clamped: 12.7 becomes 12, and with range 0..100,
    // 140 becomes 100.
    const double p = std::clamp(std::trunc(position), min_, max_);
    const bool changed = p != pos_;
    pos_ = p;
    update();
    if (changed) emit Changed();
}

QRect TRozsahSlider::KnobRect() const {
    // The knob's left edge travels over the width minus the knob width. With width 230, range
    // 0..100 and position 25, the left edge is at 50.
    const int track = std::max(1, width() - kKnobWidth);
    // An empty range puts the knob at the left end.
    const double f = max_ > min_ ? (pos_ - min_) / (max_ - min_) : 0.0;
    return QRect(int(std::lround(f * track)), 0, kKnobWidth, height());
}

double TRozsahSlider::PositionAt(int x) const {
    const int track = std::max(1, width() - kKnobWidth);
    // This inverts KnobRect, with x clamped to the track.
    const double f = std::clamp(double(x) / track, 0.0, 1.0);
    return min_ + f * (max_ - min_);
}

void TRozsahSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const int cy = height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(pal.color(QPalette::Mid));
    // The track runs between the knob's two extreme centres.
    p.drawRoundedRect(QRectF(kKnobWidth / 2.0, cy - 2, width() - kKnobWidth, 4), 2, 2);
    const QRect k = KnobRect().adjusted(1, 2, -1, -2);
    p.setBrush(isEnabled() ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid));
    p.setPen(QPen(pal.color(QPalette::Dark), 1));
    p.drawRoundedRect(k, 3, 3);
    if (hasFocus()) {
        p.setPen(QPen(pal.color(QPalette::HighlightedText), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(k.adjusted(3, 3, -3, -3), 2, 2);
    }
}

void TRozsahSlider::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    setFocus();
    const QRect k = KnobRect();
    const int x = int(e->position().x());
    // Grabbing the knob keeps the cursor's offset within it; a click elsewhere centres the knob on
    // the cursor.
    grabOffset_ = k.contains(e->position().toPoint()) ? x - k.left() : kKnobWidth / 2;
    dragging_ = true;
    emit DragStarted();
    SetPosition(PositionAt(x - grabOffset_));
}

void TRozsahSlider::mouseMoveEvent(QMouseEvent* e) {
    if (dragging_) SetPosition(PositionAt(int(e->position().x()) - grabOffset_));
}

void TRozsahSlider::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    emit DragEnded();
}

void TRozsahSlider::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_PageUp:
        case Qt::Key_Right: SetPosition(pos_ + step_); break;
        case Qt::Key_PageDown:
        case Qt::Key_Left: SetPosition(pos_ - step_); break;
        default: break;
    }
    e->accept();  // the slider's own key handling never runs
}

void TRozsahSlider::wheelEvent(QWheelEvent* e) {
    // Only the vertical wheel delta counts, and each event moves one step whatever its size.
    if (e->angleDelta().y() != 0) SetPosition(pos_ + (e->angleDelta().y() > 0 ? step_ : -step_));
    e->accept();
}

}  // namespace nebulka
