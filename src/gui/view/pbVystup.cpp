/*
 * Fills itself black on each paint and, when an error text is set, draws it centred and
 * word-wrapped in red at 20 points.
 */
#include "gui/view/pbVystup.h"

#include <QPaintEvent>
#include <QPainter>

namespace nebulka {

TPbVystup::TPbVystup(QWidget* parent) : QWidget(parent) {
    setObjectName("pbVystup");
    // Every paint fills the whole rect, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void TPbVystup::SetErrorText(const QString& text) {
    error_ = text;
    update();
}

void TPbVystup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (error_.isEmpty()) return;
    QFont f = font();
    f.setPointSize(20);
    p.setFont(f);
    p.setPen(Qt::red);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, error_);
}

}  // namespace nebulka
