#pragma once
// A window's stored place on the screen: restored at start, taken at the end.
#include "core/app/Settings.h"

class QWidget;

namespace nebulka {

/// Places `window` as stored: the normal geometry (brought back onto the
/// primary screen when it lies outside every screen), then maximized on top
/// of it, so that restoring the window later returns to that geometry.
void RestorePlacement(QWidget& window, const WindowPlacement& stored);

/// Where `window` is now: the geometry of the normal window, also when it is
/// maximized. A window that was maximized from the start and never restored
/// has no normal geometry of its own: it keeps `stored`'s.
WindowPlacement CurrentPlacement(const QWidget& window, const WindowPlacement& stored);

}  // namespace nebulka
