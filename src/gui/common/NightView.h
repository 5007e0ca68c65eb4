#pragma once
// The night scheme's view of the pictures: what the image, its histogram,
// the magnifier, the navigator and the thumbnails show is seen through the
// red channel only, a multiply of the painted area with pure red (no second
// recompute; only the exposed part is touched). The colour scheme marks the
// windows it puts into the night scheme; the painters ask their window.
#include <QColor>
#include <QIcon>
#include <QPixmap>

class QPainter;
class QRect;
class QWidget;

namespace nebulka {

/// Marks `window` as shown in the night scheme (or not).
void SetNightWindow(QWidget* window, bool night);
/// The window of `widget` is shown in the night scheme.
bool IsNight(const QWidget* widget);

/// Keeps only the red channel of what `painter` has drawn inside `area`.
void KeepRedOnly(QPainter& painter, const QRect& area);

/// A colour for the night scheme: its brightness in red ((r + g + b) / 3
/// brought up to at least a visible red); a colour that is red already stays.
QColor NightColour(const QColor& colour);
/// `colour`, or its night form when `night`.
inline QColor SchemeColour(const QColor& colour, bool night) { return night ? NightColour(colour) : colour; }

/// A picture or icon redrawn in red: its shape (transparency) in one clear
/// red that stays visible on a dark red button.
QPixmap NightPixmap(const QPixmap& pixmap);
QIcon NightIcon(const QIcon& icon);

}  // namespace nebulka
