/*
 * Draws progress as a filled rectangle whose width is Position's share of Max, scaled to the
 * widget's width. ProgressStrip wraps that bar in a black strip with a one-pixel border. It turns
 * a whole-task percent, or done-of-total counts, into the bar's position. The bar caches the
 * filled width and repaints only when that pixel width changes, so frequent calls with close
 * values cost nothing.
 */
#include "gui/common/UkazatelPrubehu.h"

#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include "gui/common/NightView.h"

namespace nebulka {

TUkazatelPrubehu::TUkazatelPrubehu(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

int TUkazatelPrubehu::ComputeBarWidth() const {
    if (Max == 0) return 0;
    // The product is taken in 64 bits so a large position times a wide widget cannot overflow; for
    // example, Position 50, width 200 and Max 100 give 100 pixels.
    return static_cast<int>(static_cast<long long>(Position) * width() / Max);
}

void TUkazatelPrubehu::SetPosition(int v) {
    // An unchanged value returns before the width is worked out.
    if (v == Position) return;
    Position = std::clamp(v, Min, Max);
    const int w = ComputeBarWidth();
    if (w != BarWidth) {
        BarWidth = w;
        repaint();
    }
}

// A new widget width changes the filled pixels for the same position, so the cached width follows
// it before the next paint.
void TUkazatelPrubehu::resizeEvent(QResizeEvent*) { BarWidth = ComputeBarWidth(); }

void TUkazatelPrubehu::paintEvent(QPaintEvent*) {
    // At zero width nothing is drawn, and the strip's black background shows through.
    if (BarWidth <= 0) return;
    QPainter p(this);
    p.fillRect(QRect(0, 0, BarWidth, height()), SchemeColour(QColor(230, 180, 0), IsNight(this)));
}

ProgressStrip::ProgressStrip(QWidget* parent) : QWidget(parent) {
    setObjectName("pnl_ukazatel");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setFixedHeight(7);
    bar_ = new TUkazatelPrubehu(this);
    bar_->setObjectName("Prubeh");
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(1, 1, 1, 1);
    v->addWidget(bar_);
}

void ProgressStrip::Start() {
    bar_->SetPosition(0);
    setVisible(true);
}

void ProgressStrip::SetPosition(int percent) { bar_->SetPosition(percent); }

void ProgressStrip::ShowParts(int done, int total) {
    setVisible(total > 0);
    // done is widened to 64 bits before it is multiplied by 100; 3 of 8 gives 300 / 8 = 37.
    if (total > 0) bar_->SetPosition(int(std::int64_t(done) * 100 / total));
}

}  // namespace nebulka
