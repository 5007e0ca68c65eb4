#include "gui/common/UkazatelPrubehu.h"

#include <QPainter>
#include "gui/common/NightView.h"

namespace nebulka {

TUkazatelPrubehu::TUkazatelPrubehu(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

int TUkazatelPrubehu::ComputeBarWidth() const {
    if (Max == 0) return 0;
    return static_cast<int>(static_cast<long long>(Position) * width() / Max);
}

void TUkazatelPrubehu::SetPosition(int v) {
    if (v == Position) return;
    Position = std::clamp(v, Min, Max);
    const int w = ComputeBarWidth();
    if (w != BarWidth) {
        BarWidth = w;
        repaint();
    }
}

void TUkazatelPrubehu::resizeEvent(QResizeEvent*) { BarWidth = ComputeBarWidth(); }

void TUkazatelPrubehu::paintEvent(QPaintEvent*) {
    if (BarWidth <= 0) return;
    QPainter p(this);
    p.fillRect(QRect(0, 0, BarWidth, height()), SchemeColour(QColor(230, 180, 0), IsNight(this)));
}

}  // namespace nebulka
