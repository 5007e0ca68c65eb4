#pragma once
// The sky grid over the main view: the coordinate lines of the shown
// image's world coordinates, traced once per image in the file's pixels and
// placed at every paint as the picture is shown (orientation, row order,
// superpixel picture, zoom).
#include <QList>
#include <QPolygonF>
#include <QString>

#include "core/sky/SkyGrid.h"

class QPainter;
class QRect;

namespace nebulka {

class ImageDocument;

class SkyGridOverlay {
public:
    /// Draws the grid of `doc`'s image over a canvas that shows the held
    /// samples reduced by `heldPerShown` (2 for the superpixel picture) and
    /// then scaled by `viewScale` view pixels per shown pixel, in red alone
    /// for the night scheme (`night`). Nothing when
    /// the image has no celestial world coordinates.
    void Paint(QPainter& p, const ImageDocument& doc, double heldPerShown, double viewScale, const QRect& canvas,
               bool night);
    /// The lines of the last paint in canvas pixels, and their labels.
    const QList<QPolygonF>& Lines() const { return lines_; }
    const QList<QString>& Labels() const { return labels_; }
    /// The grid is made again at the next paint.
    void Forget();

private:
    const sky::TSkyWcs* wcs_ = nullptr;  // the world coordinates the grid was made from
    long long width_ = 0, height_ = 0;
    double centreLon_ = 0, centreLat_ = 0;
    sky::TSkyGrid grid_;
    QList<QPolygonF> lines_;
    QList<QString> labels_;
};

}  // namespace nebulka
