#include "view/HistogramPanel.h"

#include <QMouseEvent>
#include <QPainter>

namespace nebulka {

THistogramPanel::THistogramPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("pnl_histogram");
    setMinimumHeight(100);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void THistogramPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (Busy && Busy()) return;
    const QImage picture = ShowStretched ? (Stretched ? Stretched() : QImage()) : (Original ? Original() : QImage());
    if (!picture.isNull()) p.drawImage(rect(), picture);
    const QFontMetrics fm(font());
    const int y = 5 + fm.ascent();
    const int xStretched = width() - fm.horizontalAdvance(StretchedLabel) - 15;
    const int xOriginal = width() - fm.horizontalAdvance(OriginalLabel + StretchedLabel + "W") - 15;
    const QColor lime(0x00, 0xFF, 0x00), green(0x00, 0x80, 0x00);
    p.setPen(ShowStretched ? green : lime);
    p.drawText(xOriginal, y, OriginalLabel);
    p.setPen(ShowStretched ? lime : green);
    p.drawText(xStretched, y, StretchedLabel);
}

void THistogramPanel::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    ShowStretched = !ShowStretched;
    update();
    emit Toggled();
}

}  // namespace nebulka
