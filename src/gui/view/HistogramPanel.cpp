/*
 * Paints one of two histogram pictures stretched over the whole panel, with the two labels at the
 * top right over a dark backing. A left-button release switches between the pictures and emits
 * Toggled.
 */
#include "view/HistogramPanel.h"

#include <QMouseEvent>
#include <QPainter>

namespace nebulka {

THistogramPanel::THistogramPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("pnl_histogram");
    setMinimumHeight(100);
    // paintEvent first fills the whole rectangle with black, so Qt need not clear the background
    // before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void THistogramPanel::SetPictures(const QImage& stretched, const QImage& original) {
    stretched_ = stretched;
    original_ = original;
    update();
}

void THistogramPanel::SetLabels(const QString& original, const QString& stretched) {
    originalLabel_ = original;
    stretchedLabel_ = stretched;
    update();
}

void THistogramPanel::SetShowStretched(bool on) {
    showStretched_ = on;
    update();
}

void THistogramPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const QImage& picture = showStretched_ ? stretched_ : original_;
    if (!picture.isNull()) p.drawImage(rect(), picture);
    const QFontMetrics fm(font());
    const int y = 5 + fm.ascent();
    // The stretched label ends 15 px from the right edge, and the original label sits left of it
    // with a gap one "W" wide; for example, with a width of 300, advances of 60 and 50 and a "W"
    // of 10, xStretched is 225 and xOriginal is 165.
    const int xStretched = width() - fm.horizontalAdvance(stretchedLabel_) - 15;
    const int xOriginal = width() - fm.horizontalAdvance(originalLabel_ + stretchedLabel_ + "W") - 15;
    // A dark backing keeps the labels readable over high bars.
    const QRect backing(xOriginal - 4, 3, width() - 15 + 4 - (xOriginal - 4), fm.height() + 4);
    // The backing runs from 4 px left of the original label to 4 px past the end of the stretched
    // label, with the text height plus 4 px, at alpha 190.
    p.fillRect(backing, QColor(0, 0, 0, 190));
    const QColor lime(0x00, 0xFF, 0x00), green(0x00, 0x80, 0x00);
    // The label of the picture being shown is drawn in lime, and the other label in green.
    p.setPen(showStretched_ ? green : lime);
    p.drawText(xOriginal, y, originalLabel_);
    p.setPen(showStretched_ ? lime : green);
    p.drawText(xStretched, y, stretchedLabel_);
}

// The panel acts on the release of the left button only; other buttons leave the choice unchanged.
void THistogramPanel::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    SetShowStretched(!showStretched_);
    emit Toggled();
}

}  // namespace nebulka
