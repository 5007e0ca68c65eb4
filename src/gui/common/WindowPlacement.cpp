/*
 * Restores a window's stored geometry and maximized state, and reads the placement back for
 * storing. The normal geometry is set first and maximizing is applied on top of it, so
 * un-maximizing later returns to that geometry. A window with too little of itself on any screen
 * is centred on the primary screen. When reading, a maximized, full-screen or minimized window
 * reports its normal geometry, or the stored one when it has none.
 */
#include "gui/common/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace nebulka {

namespace {
void KeepOnScreen(QWidget& window) {
    // A stored place outside every screen (a monitor since removed, or a
    // garbled file) brings the window back onto the primary screen.
    const QRect frame = window.geometry();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->availableGeometry().intersected(frame);
        // A window counts as on screen when at least 100 by 50 pixels of it lie inside some
        // screen's available area.
        if (shared.width() >= 100 && shared.height() >= 50) return;
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    // With no primary screen the window stays where it was put.
    if (!primary) return;
    const QRect area = primary->availableGeometry();
    // The size is cut to the primary screen's available area, so a window larger than that screen
    // still fits after it is centred.
    QRect placed(QPoint(0, 0), frame.size().boundedTo(area.size()));
    placed.moveCenter(area.center());
    window.setGeometry(placed);
}
}  // namespace

void RestorePlacement(QWidget& window, const WindowPlacement& stored) {
    // The window state is cleared first, so the geometry below is the normal geometry and not that
    // of a maximized window.
    window.setWindowState(Qt::WindowNoState);
    window.setGeometry(stored.left, stored.top, stored.width, stored.height);
    KeepOnScreen(window);
    if (stored.maximized) window.setWindowState(Qt::WindowMaximized);
}

WindowPlacement CurrentPlacement(const QWidget& window, const WindowPlacement& stored) {
    WindowPlacement p;
    p.maximized = window.isMaximized();
    QRect normal = window.geometry();
    if (window.isMaximized() || window.isFullScreen() || window.isMinimized()) {
        normal = window.normalGeometry();
        if (!normal.isValid()) normal = QRect(stored.left, stored.top, stored.width, stored.height);
    }
    p.left = normal.x();
    p.top = normal.y();
    // Width and height are kept at least 1, so the stored size is never zero or negative.
    p.width = std::max(normal.width(), 1);
    p.height = std::max(normal.height(), 1);
    return p;
}

}  // namespace nebulka
