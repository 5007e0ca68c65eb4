#pragma once
#include <QImage>

#include "core/processing/DisplayBitmap.h"

namespace nebulka {

/// A picture over the bitmap's memory: nothing is copied, so it is valid only
/// while the bitmap keeps its memory.
inline QImage PictureOf(const DisplayBitmap& b) {
    return QImage(b.Bytes(), int(b.Width()), int(b.Height()), qsizetype(b.BytesPerLine()), QImage::Format_RGB32);
}

}  // namespace nebulka
