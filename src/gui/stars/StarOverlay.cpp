/*
 * A transparent child widget, kept at the size of its parent, draws the shown frame's stars.
 * SetStars and SetOn decide whether it is visible. The event filter on the parent resets the
 * geometry to the parent's rect on every resize. Sample coordinates are scaled to widget
 * coordinates by the ratio of the widget's size to the document's size.
 */
#include "gui/stars/StarOverlay.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "core/view/ImageDocument.h"
#include "gui/common/NightView.h"

namespace nebulka {

StarOverlay::StarOverlay(const ImageDocument& document, QWidget* parent) : QWidget(parent), doc_(document) {
    setObjectName("StarOverlay");
    // Mouse events pass through to the view below, and no background is painted, so the picture
    // stays visible.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void StarOverlay::showEvent(QShowEvent* e) {
    FollowParent();
    QWidget::showEvent(e);
}

void StarOverlay::FollowParent() {
    if (QWidget* p = parentWidget()) {
        // Removed and then installed, so the filter stays installed once however often this runs.
        p->removeEventFilter(this);
        p->installEventFilter(this);
        if (geometry() != p->rect()) setGeometry(p->rect());
    }
}

bool StarOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return false;
}

void StarOverlay::SetStars(std::shared_ptr<const TFrameStars> stars) {
    stars_ = std::move(stars);
    // Shown only when wanted and holding at least one star. A null or empty list hides it.
    setVisible(on_ && stars_ && !stars_->Stars.empty());
    FollowParent();
    update();
}

void StarOverlay::SetOn(bool on) {
    on_ = on;
    SetStars(stars_);
}

double StarOverlay::ViewScale() const {
    const std::uint32_t w = doc_.Width();
    // Example: a 3000-pixel-wide document in a 750-pixel widget gives 0.25. A document width of 0
    // gives 1.
    return w == 0 ? 1.0 : double(width()) / double(w);
}

QPointF StarOverlay::ViewPoint(double x, double y) const {
    // Pixel i of the samples covers i - 0.5 .. i + 0.5; the paint box holds
    // the whole picture (full size, reduced, enlarged or superpixels).
    const std::uint32_t w = doc_.Width(), h = doc_.Height();
    if (w == 0 || h == 0) return {};
    // Example: a 750-pixel widget over 3000 samples maps x = 0 to (0 + 0.5) * 750 / 3000 = 0.125,
    // the centre of the first sample's quarter pixel.
    return {(x + 0.5) * double(width()) / double(w), (y + 0.5) * double(height()) / double(h)};
}

void StarOverlay::paintEvent(QPaintEvent* e) {
    if (!stars_ || !on_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const bool night = IsNight(this);
    const double s = ViewScale();
    // The repaint rect is widened by 40 pixels on each side, so circles whose centre lies just
    // outside it are still drawn.
    const QRectF area = QRectF(e->rect()).adjusted(-40, -40, 40, 40);
    // Night: red alone, the eccentricity told by the line (solid, dashed, dotted).
    const QColor round = night ? QColor(255, 0, 0) : QColor(60, 230, 60);
    const QColor oval = night ? QColor(255, 0, 0) : QColor(250, 210, 40);
    const QColor long_ = night ? QColor(255, 0, 0) : QColor(255, 60, 60);
    const QColor flagged = night ? QColor(150, 0, 0) : QColor(170, 170, 170);
    for (const TStar& star : stars_->Stars) {
        const QPointF c = ViewPoint(star.X, star.Y);
        if (!area.contains(c)) continue;
        // A star with any reject flag gets a fixed 3-pixel cross and no circle.
        if (star.Flags & kStarRejectFlags) {
            p.setPen(QPen(flagged, 1));
            const double r = 3;
            p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
            p.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
            continue;
        }
        // Eccentricity below 0.3 is round, 0.3 up to 0.5 is oval, and 0.5 and above is elongated.
        // At night all three are the same red and only the pen style tells them apart.
        QPen pen(star.Eccentricity < 0.3 ? round : star.Eccentricity < 0.5 ? oval : long_, 1.5);
        if (night && star.Eccentricity >= 0.3) pen.setStyle(star.Eccentricity < 0.5 ? Qt::DashLine : Qt::DotLine);
        p.setPen(pen);
        // The HFR's circle, two view pixels out so that it stays apart from
        // the star's core at any zoom.
        const double r = std::max(3.0, star.Hfr * s) + 2.0;
        p.drawEllipse(c, r, r);
    }
}

}  // namespace nebulka
