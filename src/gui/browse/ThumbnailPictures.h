#pragma once
// The pictures the thumbnail grid draws itself in place of a thumbnail.
#include <QPainter>
#include <QRect>

namespace nebulka {

/// The hourglass of a thumbnail not yet drawn, centred in `r`.
void DrawHourglass(QPainter& p, const QRect& r);
/// The picture of a file that gives no thumbnail: a dark frame with a red cross.
void DrawErrorPicture(QPainter& p, const QRect& r);

}  // namespace nebulka
