/*
 * Scales the whole picture to exactly w x h with QImage's smooth transformation, ignoring the
 * aspect ratio.
 */
#include "view/SmoothResize.h"

#include "app/Workers.h"

namespace nebulka {

QImage SmoothResize(const QImage& source, int w, int h, AppWorkers&) {
    return source.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace nebulka
