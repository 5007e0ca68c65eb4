#pragma once
// How the main view lays the picture out at the moment: what the navigator
// and the magnifier need to know of it.
#include <QPoint>
#include <QSize>

namespace nebulka {

struct ViewGeometry {
    QSize Canvas;    ///< pbVystup: the picture as laid out (zoomed)
    QSize Viewport;  ///< the scroll box's client area
    QPoint Scroll;   ///< the scroll positions
    /// View pixels per pixel of the shown picture.
    double Scale = 1.0;
    bool Superpixel = false;  ///< the view shows the half-size superpixel picture
    QSize Shown;              ///< size of the shown picture
    /// The view is on the screen and the picture larger than its box: the
    /// navigator is of use.
    bool Navigable = false;
    /// The view shows the picture averaged by this step (0: not averaged).
    int AveragingStep = 0;
};

}  // namespace nebulka
