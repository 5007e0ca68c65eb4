#include "view/pbVystup.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>

namespace nebulka {

TPbVystup::TPbVystup(QWidget* parent) : QWidget(parent) {
    setObjectName("pbVystup");
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPbVystup::SetPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void TPbVystup::SetErrorText(const QString& text) {
    error_ = text;
    update();
}

void TPbVystup::paintEvent(QPaintEvent* e) {
    QElapsedTimer t;
    t.start();
    QPainter p(this);
    if (picture_.isNull()) {
        p.fillRect(rect(), Qt::black);
        if (!error_.isEmpty()) {
            QFont f = font();
            f.setPointSize(20);
            p.setFont(f);
            p.setPen(Qt::red);
            p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, error_);
        }
        return;
    }
    p.fillRect(e->rect(), Qt::black);
    p.drawImage(e->rect().topLeft(), picture_, e->rect());
    if (OnPainted) OnPainted(double(t.nsecsElapsed()) / 1e6);
}

}  // namespace nebulka
