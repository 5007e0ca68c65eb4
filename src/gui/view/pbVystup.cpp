#include "view/pbVystup.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace nebulka {

TPbVystup::TPbVystup(QWidget* parent) : QWidget(parent) {
    setObjectName("pbVystup");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void TPbVystup::SetErrorText(const QString& text) {
    error_ = text;
    update();
}

void TPbVystup::PaintEmpty(QPainter& p) {
    p.fillRect(rect(), Qt::black);
    if (error_.isEmpty()) return;
    QFont f = font();
    f.setPointSize(20);
    p.setFont(f);
    p.setPen(Qt::red);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, error_);
}

void TPbVystup::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    if (!OnPaint || !OnPaint(p, e->rect())) PaintEmpty(p);
}

void TPbVystup::mousePressEvent(QMouseEvent* e) {
    if (OnMouseDown) OnMouseDown(e);
}
void TPbVystup::mouseMoveEvent(QMouseEvent* e) {
    if (OnMouseMove) OnMouseMove(e);
}
void TPbVystup::mouseReleaseEvent(QMouseEvent* e) {
    if (OnMouseUp) OnMouseUp(e);
}
void TPbVystup::resizeEvent(QResizeEvent*) {
    if (OnResize) OnResize();
}

}  // namespace nebulka
