/*
 * Draws the world-coordinate grid over the canvas. Paint rebuilds the cached grid_ with
 * sky::MakeSkyGrid only when the WCS object, the stored size or the centre has changed. Every grid
 * point is then mapped from file pixels to held pixels through the document's placement, and to
 * canvas pixels by viewScale / heldPerShown. Each drawn polyline and its line's label are recorded
 * for Lines and Labels, and Forget empties the cache so that the next paint traces the grid again.
 */
#include "gui/view/SkyGridOverlay.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <algorithm>

#include "core/sky/SkyPlacement.h"
#include "core/view/ImageDocument.h"

namespace nebulka {

void SkyGridOverlay::Forget() {
    // With the pointer nulled, the next Paint always sees a different WCS and remakes the grid.
    wcs_ = nullptr;
    grid_ = {};
    lines_.clear();
    labels_.clear();
}

void SkyGridOverlay::Paint(QPainter& p, const ImageDocument& doc, double heldPerShown, double viewScale,
                           const QRect& canvas, bool night) {
    lines_.clear();
    labels_.clear();
    const sky::TSkyWcs* wcs = doc.SkyWcs();
    // Returns with lines_ and labels_ empty but the cached grid kept, so a later paint with the
    // same coordinates skips the tracing.
    if (!wcs || heldPerShown <= 0 || viewScale <= 0) return;
    const sky::TSkyPlacement placement = doc.SkyPlacement();
    const sky::TWcsSummary& s = wcs->Summary();
    // The grid is traced again only for other world coordinates (the
    // document reads them anew after every load).
    if (wcs != wcs_ || width_ != placement.StoredWidth() || height_ != placement.StoredHeight() ||
        centreLon_ != s.CentreLon || centreLat_ != s.CentreLat) {
        wcs_ = wcs;
        width_ = placement.StoredWidth();
        height_ = placement.StoredHeight();
        centreLon_ = s.CentreLon;
        centreLat_ = s.CentreLat;
        grid_ = sky::MakeSkyGrid(*wcs, width_, height_);
    }
    // Canvas pixels per held pixel: a superpixel picture (heldPerShown 2) shown at viewScale 1.5
    // gives f = 0.75.
    const double f = viewScale / heldPerShown;
    // In the night scheme a clear red, nothing in green or blue.
    const QColor colour = night ? QColor(255, 0, 0) : QColor(255, 205, 90);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(colour, 1));
    p.setBrush(Qt::NoBrush);
    // Labels are kept 2 px inside the canvas edge.
    const QRectF inside = QRectF(canvas).adjusted(2, 2, -2, -2);
    const QFontMetrics fm(p.font());
    for (const sky::TGridLine& line : grid_.Lines) {
        // One label per grid line: after the first piece that gets one, later pieces are drawn and
        // recorded without it.
        bool labelled = false;
        const QString label = QString::fromStdString(line.Label);
        for (const auto& piece : line.Pieces) {
            QPolygonF poly;
            poly.reserve(qsizetype(piece.size()));
            for (const sky::TGridPoint& g : piece) {
                double hx, hy;
                placement.FitsToHeld(g.X, g.Y, hx, hy);
                poly << QPointF(hx * f, hy * f);
            }
            p.drawPolyline(poly);
            lines_ << poly;
            // Labels gets one entry per piece, so it stays index-aligned with Lines.
            labels_ << label;
            // The label where the line first comes onto the picture.
            if (labelled) continue;
            for (const QPointF& q : poly) {
                if (!inside.contains(q)) continue;
                const QRect box = fm.boundingRect(label);
                // The label starts 3 px right of and 3 px above the first point inside, clamped so
                // that its box and its baseline (kept between ascent and descent) stay within the
                // inset rectangle.
                const double x = std::clamp(q.x() + 3, inside.left(), inside.right() - box.width());
                const double y = std::clamp(q.y() - 3, inside.top() + fm.ascent(), inside.bottom() - fm.descent());
                // A half-transparent black box behind the text keeps it readable over bright sky.
                p.fillRect(QRectF(x - 2, y - fm.ascent() - 1, box.width() + 4, fm.height() + 2), QColor(0, 0, 0, 150));
                p.drawText(QPointF(x, y), label);
                labelled = true;
                break;
            }
        }
    }
    // Restores the pen, brush and antialiasing that the caller had set.
    p.restore();
}

}  // namespace nebulka
