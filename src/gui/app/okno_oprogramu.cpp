#include "app/okno_oprogramu.h"

#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QVBoxLayout>

#include "app/AboutText.h"
#include "app/Named.h"
#include "app/TextIds.h"
#include "app/UiText.h"
#include "image/LibRawBinding.h"

namespace nebulka {

QPixmap LogoPicture(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // The night sky in a round frame.
    QRadialGradient sky(s * 0.5, s * 0.5, s * 0.5);
    sky.setColorAt(0.0, QColor(24, 30, 70));
    sky.setColorAt(1.0, QColor(6, 8, 24));
    p.setBrush(sky);
    p.setPen(QPen(QColor(120, 140, 210), s * 0.03));
    p.drawEllipse(QRectF(s * 0.03, s * 0.03, s * 0.94, s * 0.94));
    // The nebula: two soft glows.
    p.setPen(Qt::NoPen);
    QRadialGradient red(s * 0.42, s * 0.55, s * 0.33);
    red.setColorAt(0.0, QColor(255, 90, 140, 220));
    red.setColorAt(0.6, QColor(190, 40, 120, 90));
    red.setColorAt(1.0, QColor(120, 20, 90, 0));
    p.setBrush(red);
    p.drawEllipse(QPointF(s * 0.42, s * 0.55), s * 0.33, s * 0.26);
    QRadialGradient blue(s * 0.6, s * 0.42, s * 0.28);
    blue.setColorAt(0.0, QColor(120, 220, 255, 200));
    blue.setColorAt(0.7, QColor(40, 120, 220, 70));
    blue.setColorAt(1.0, QColor(20, 60, 160, 0));
    p.setBrush(blue);
    p.drawEllipse(QPointF(s * 0.6, s * 0.42), s * 0.28, s * 0.2);
    // Stars.
    const QPointF stars[] = {{0.22, 0.28}, {0.74, 0.7}, {0.3, 0.78}, {0.8, 0.3}, {0.55, 0.18}, {0.5, 0.5}};
    const double radii[] = {0.018, 0.022, 0.012, 0.014, 0.01, 0.03};
    p.setBrush(QColor(255, 255, 240));
    for (std::size_t i = 0; i < std::size(stars); ++i)
        p.drawEllipse(QPointF(stars[i].x() * s, stars[i].y() * s), radii[i] * s, radii[i] * s);
    // The brightest star's spikes.
    p.setPen(QPen(QColor(255, 255, 240, 200), s * 0.008));
    p.drawLine(QPointF(s * 0.5, s * 0.4), QPointF(s * 0.5, s * 0.6));
    p.drawLine(QPointF(s * 0.4, s * 0.5), QPointF(s * 0.6, s * 0.5));
    return pm;
}

Tfrm_oprogramu::Tfrm_oprogramu(QWidget* parent) : QDialog(parent) {
    setObjectName("frm_oprogramu");
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    Label1 = Named(new QLabel("Nebulka", this), "Label1");
    QFont title("Noto Sans");
    title.setPixelSize(48);
    Label1->setFont(title);
    Label1->setAlignment(Qt::AlignCenter);
    Image1 = Named(new QLabel(this), "Image1");
    Image1->setFixedSize(100, 100);
    Image1->setPixmap(LogoPicture(100));  // FormCreate: the logo
    Label5 = Named(new QLabel(this), "Label5");
    Label5->setAlignment(Qt::AlignCenter);
    Label5->setWordWrap(false);
    Label5->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Button1 = Named(new QPushButton("OK", this), "Button1");
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    auto* head = new QHBoxLayout;
    head->addStretch(1);
    head->addWidget(Image1);
    head->addSpacing(12);
    head->addWidget(Label1);
    head->addStretch(1);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(24, 18, 24, 14);
    v->addLayout(head);
    v->addSpacing(10);
    v->addWidget(Label5, 1);
    v->addSpacing(8);
    v->addWidget(Button1, 0, Qt::AlignHCenter);
}

void Tfrm_oprogramu::Retranslate(int language) {
    language_ = language;
    setWindowTitle("Nebulka");
    if (isVisible()) FormShow();
}

QString Tfrm_oprogramu::InfoText(int language) const {
    const std::vector<std::string> environment = {
        std::string("Qt ") + qVersion() + ", GCC " + __VERSION__,
    };
    return QString::fromUtf8(AboutText(language, BuildDateOf(__DATE__), environment, LibRaw()).c_str()).trimmed();
}

void Tfrm_oprogramu::FormShow() {
    Label5->setText(InfoText(language_));
    // Fixed size, just large enough for the text; centred on the main window.
    adjustSize();
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
    if (QWidget* owner = parentWidget()) move(owner->geometry().center() - rect().center());
}

void Tfrm_oprogramu::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

void Tfrm_oprogramu::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Space:
        case Qt::Key_F1:
            accept();
            return;
        default:
            QDialog::keyPressEvent(e);
    }
}

}  // namespace nebulka
