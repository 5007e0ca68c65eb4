#pragma once
#include <QImage>

namespace nebulka {

class AppWorkers;

/// The smooth (Lanczos) redraw of the view: the whole picture resampled to w x h.
QImage SmoothResize(const QImage& source, int w, int h, AppWorkers& workers);

}  // namespace nebulka
