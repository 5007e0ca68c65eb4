// The pictures the grid draws itself in place of a thumbnail.
#include "gui/browse/ThumbnailPictures.h"

#include <QPainterPath>
#include <QPen>
#include <algorithm>

namespace nebulka {

/// The hourglass of a thumbnail not yet drawn, centred in `r`.
void DrawHourglass(QPainter& p, const QRect& r) {
    const int w = 28, h = 40;
    const QPointF c = QRectF(r).center();
    const double x0 = c.x() - w / 2.0, y0 = c.y() - h / 2.0;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 200, 200), 2));
    p.drawLine(QPointF(x0 - 2, y0), QPointF(x0 + w + 2, y0));
    p.drawLine(QPointF(x0 - 2, y0 + h), QPointF(x0 + w + 2, y0 + h));
    QPainterPath glass;
    glass.moveTo(x0 + 2, y0 + 2);
    glass.lineTo(x0 + w - 2, y0 + 2);
    glass.lineTo(c.x() + 2, c.y());
    glass.lineTo(x0 + w - 2, y0 + h - 2);
    glass.lineTo(x0 + 2, y0 + h - 2);
    glass.lineTo(c.x() - 2, c.y());
    glass.closeSubpath();
    p.setPen(QPen(QColor(200, 200, 200), 1.5));
    p.drawPath(glass);
    QPainterPath sand;  // a little sand left above, a heap below
    sand.moveTo(x0 + 8, y0 + 9);
    sand.lineTo(x0 + w - 8, y0 + 9);
    sand.lineTo(c.x(), c.y() - 1);
    sand.closeSubpath();
    sand.moveTo(c.x(), y0 + h - 12);
    sand.lineTo(x0 + w - 5, y0 + h - 3);
    sand.lineTo(x0 + 5, y0 + h - 3);
    sand.closeSubpath();
    p.fillPath(sand, QColor(230, 180, 60));
    p.restore();
}

/// The picture of a file that gives no thumbnail: a dark frame with a red cross.
void DrawErrorPicture(QPainter& p, const QRect& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(r, QColor(40, 20, 20));
    p.setPen(QPen(QColor(150, 60, 60), 2));
    p.drawRect(QRectF(r).adjusted(1, 1, -1, -1));
    const int e = std::max(4, std::min(r.width(), r.height()) / 4);
    const QPoint c = r.center();
    p.setPen(QPen(QColor(220, 60, 60), std::max(3, e / 4), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPoint(-e, -e), c + QPoint(e, e));
    p.drawLine(c + QPoint(-e, e), c + QPoint(e, -e));
    p.restore();
}

}  // namespace nebulka
