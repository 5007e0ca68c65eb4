/*
 * Keeps the night-scheme flag as a dynamic property on top-level windows. Provides the red
 * conversions that painters use: a multiply that keeps only red, a colour mapped to red
 * brightness, and pixmaps and icons recoloured in one red.
 */
#include "gui/common/NightView.h"

#include <QPainter>
#include <QRect>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace nebulka {

namespace {
constexpr const char* kNight = "nebulkaNight";
}

void SetNightWindow(QWidget* window, bool night) {
    if (window) window->setProperty(kNight, night);
}

bool IsNight(const QWidget* widget) {
    // The flag is read from the widget's window, so any child of a marked window counts as night.
    const QWidget* w = widget ? widget->window() : nullptr;
    return w && w->property(kNight).toBool();
}

void KeepRedOnly(QPainter& painter, const QRect& area) {
    painter.save();
    // Multiplying by pure red zeroes green and blue and leaves red unchanged. save and restore
    // keep the composition mode from leaking to later drawing.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.fillRect(area, QColor(255, 0, 0));
    painter.restore();
}

QColor NightColour(const QColor& c) {
    if (c.green() <= c.red() && c.blue() <= c.red() && c.green() < 40 && c.blue() < 40) return c;
    const int grey = (c.red() + c.green() + c.blue()) / 3;
    // Brightness is mapped into 70..255 and black stays black: grey 128 gives 162, and grey 255
    // gives 255. Alpha is kept.
    return QColor(grey == 0 ? 0 : std::clamp(70 + grey * 185 / 255, 0, 255), 0, 0, c.alpha());
}

QPixmap NightPixmap(const QPixmap& pixmap) {
    if (pixmap.isNull()) return pixmap;
    // The glyph's shape in one clear red: the icons are simple glyphs, and
    // their own dark ink would vanish on the dark red buttons.
    QPixmap out = pixmap;
    QPainter p(&out);
    // SourceIn keeps the pixmap's alpha and replaces every colour with the fill.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), QColor(215, 0, 0));
    return out;
}

QIcon NightIcon(const QIcon& icon) {
    if (icon.isNull()) return icon;
    QIcon out;
    QList<QSize> sizes = icon.availableSizes();
    // An icon that reports no sizes is still rendered once, at 24 by 24.
    if (sizes.isEmpty()) sizes << QSize(24, 24);
    for (const QSize& s : sizes) out.addPixmap(NightPixmap(icon.pixmap(s)));
    return out;
}

}  // namespace nebulka
