/*
 * Paints a histogram into a cached pixel plot, then draws the axis, the limit markers and the
 * labels over it on every paint. The setters store what to show and set plotDirty_ only when the
 * plot's pixels depend on the change. paintEvent calls RebuildPlot when that flag is set or the
 * size has changed, so moving a marker repaints over the same cached plot without recomputing it.
 * The histograms are held by pointer and read during paint. The context menu's two checkable items
 * use the same mark-dirty-and-update path as the setters.
 */
#include "gui/common/HistogramPanel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "core/text/TextIds.h"
#include "gui/common/NightView.h"
#include "gui/common/UiText.h"

namespace nebulka {

namespace {
/// The axis strip below the plot: tick marks and one line of values.
int AxisHeight(const QFontMetrics& fm) { return fm.height() + 5; }
}  // namespace

THistogramPanel::THistogramPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("pnl_histogram");
    setMinimumHeight(100);
    // paintEvent fills the whole rectangle black first, so Qt is told it need not erase the
    // background before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    menu_ = new QMenu(this);
    menu_->setObjectName("kont_histogram");
    // The captions stay empty until Retranslate sets them.
    mi_HistLog = menu_->addAction(QString());
    mi_HistLog->setObjectName("mi_HistLog");
    mi_HistZoom = menu_->addAction(QString());
    mi_HistZoom->setObjectName("mi_HistZoom");
    for (QAction* a : {mi_HistLog, mi_HistZoom}) a->setCheckable(true);
    mi_HistLog->setChecked(logarithmic_);
    mi_HistZoom->setChecked(zoomed_);
    // Both options change the plot's pixels, so the cached plot is marked for rebuilding before
    // the repaint.
    connect(mi_HistLog, &QAction::toggled, this, [this](bool on) {
        logarithmic_ = on;
        plotDirty_ = true;
        update();
    });
    connect(mi_HistZoom, &QAction::toggled, this, [this](bool on) {
        zoomed_ = on;
        plotDirty_ = true;
        update();
    });
}

void THistogramPanel::SetHistograms(const HistogramState* histograms, bool colour, int rangeClass) {
    hist_ = histograms;
    colour_ = colour;
    rangeClass_ = rangeClass;
    plotDirty_ = true;
    update();
}

void THistogramPanel::SetMarkers(double lower, double upper, double grey, double full) {
    // This is compared before the fields are overwritten. Only the zoomed plot spans the limits,
    // so when the plot is not zoomed a limit move just redraws the markers over the same plot.
    const bool rangeMoved = zoomed_ && (lower != lower_ || upper != upper_);
    lower_ = lower;
    upper_ = upper;
    grey_ = grey;
    // The full scale sets the unzoomed range 0..full, so a change to it needs a rebuild. The grey
    // point never does, because it is only drawn as a marker.
    if (full != full_) plotDirty_ = true;
    full_ = full;
    if (rangeMoved) plotDirty_ = true;
    update();
}

void THistogramPanel::SetUnits(const FileUnits& units) {
    // Units only affect the axis labels, which are computed at each paint, so the plot is not
    // rebuilt.
    units_ = units;
    update();
}

void THistogramPanel::SetLabels(const QString& original, const QString& stretched) {
    originalLabel_ = original;
    stretchedLabel_ = stretched;
    update();
}

void THistogramPanel::Retranslate(TLanguage language) {
    SetLabels(UiText(language, txOriginal), UiText(language, txStretched));
    mi_HistLog->setText(UiText(language, txLogarithmicCounts));
    mi_HistZoom->setText(UiText(language, txZoomToLimits));
}

void THistogramPanel::SetShowStretched(bool on) {
    showStretched_ = on;
    plotDirty_ = true;
    update();
}

PlotRange THistogramPanel::ShownRange() const {
    if (zoomed_) return ZoomedPlotRange(lower_, upper_, full_);
    return {0.0, full_};
}

double THistogramPanel::XOfPosition(double position) const {
    const PlotRange r = ShownRange();
    // This maps the shown range linearly onto the panel width: with range 0..65535 and width 655,
    // position 32767.5 gives x 327.5.
    return (position - r.From) / (r.To - r.From) * width();
}

// The result is at least 10 pixels however small the panel is. For example, height 100 with a font
// height of 15 gives an axis strip of 20 and a plot of 80.
int THistogramPanel::PlotHeight() const { return std::max(10, height() - AxisHeight(QFontMetrics(font()))); }

void THistogramPanel::RebuildPlot() {
    // The flag is cleared and the old plot dropped first, so with no histogram the plot stays
    // empty and paint shows only the black background.
    plotDirty_ = false;
    plot_ = HistogramPlot{};
    if (!hist_ || !hist_->Source) return;
    HistogramPlotOptions o;
    o.Width = width();
    o.Height = PlotHeight();
    o.Logarithmic = logarithmic_;
    o.Colour = colour_;
    if (showStretched_) {
        // The stretched plot takes the display histogram over its full range. Only the source plot
        // follows the shown range, the range class and the levels.
        DrawDisplayPlot(plot_, hist_->Display, o);
    } else {
        const PlotRange r = ShownRange();
        DrawSourcePlot(plot_, *hist_->Source, r.From, r.To, rangeClass_, hist_->Levels, o);
    }
}

void THistogramPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const bool night = IsNight(this);
    // The plot is rebuilt only when it is marked or its cached size no longer matches the widget;
    // otherwise the cached pixels are reused.
    if (plotDirty_ || plot_.Width != width() || plot_.Height != PlotHeight()) RebuildPlot();
    if (!plot_.Pixels.empty()) {
        // The QImage wraps plot_'s buffer without copying it, at four bytes per pixel, and lives
        // only for this paint.
        const QImage picture(reinterpret_cast<const uchar*>(plot_.Pixels.data()), plot_.Width, plot_.Height,
                             plot_.Width * 4, QImage::Format_RGB32);
        p.drawImage(QPoint(0, 0), picture);
        // Only the plot is multiplied down to red. The axis, markers and labels get their night
        // colours through SchemeColour instead.
        if (night) KeepRedOnly(p, QRect(0, 0, plot_.Width, plot_.Height));
    }
    if (hist_) {
        DrawAxis(p, night);
        // Limit markers are positions on the source scale, so they are left out over the stretched
        // histogram.
        if (!showStretched_) DrawMarkers(p, night);
    }
    DrawLabels(p, night);
}

void THistogramPanel::DrawAxis(QPainter& p, bool night) {
    const QFontMetrics fm(font());
    const int top = PlotHeight();
    p.setPen(SchemeColour(QColor(110, 110, 110), night));
    p.drawLine(0, top, width(), top);
    // Values of the file (the source) or of the display (the stretched one).
    double from = 0, to = 255;
    // The lambda captures from and to by reference, so it uses the values set just below.
    auto xOf = [&](double value) { return (value - from) / (to - from) * width(); };
    if (!showStretched_) {
        const PlotRange r = ShownRange();
        from = units_.OfPosition(r.From);
        to = units_.OfPosition(r.To);
    }
    // The test is written as a negation, so both equal ends and NaN ends return here before the
    // division in xOf.
    if (!(to != from)) return;
    const QString widest = QString::fromStdString(AxisLabel(std::fabs(from) > std::fabs(to) ? from : to));
    // Room for one label is the wider of the larger-magnitude end and four digits, plus two
    // spaces. With a 400 pixel panel and 50 pixel labels, at most 8 ticks are asked for, and never
    // fewer than 2.
    const int labelWidth = std::max(fm.horizontalAdvance(widest), fm.horizontalAdvance("0000")) + fm.horizontalAdvance("  ");
    const int most = std::max(2, width() / std::max(1, labelWidth));
    p.setPen(SchemeColour(QColor(200, 200, 200), night));
    for (const double t : AxisTicks(from, to, most)) {
        const int x = int(std::lround(xOf(t)));
        p.drawLine(x, top, x, top + 3);
        const QString text = QString::fromStdString(AxisLabel(t));
        const int w = fm.horizontalAdvance(text);
        // Each label is centred on its tick but shifted inward at the edges so it stays inside the
        // panel.
        const int left = std::clamp(x - w / 2, 0, std::max(0, width() - w));
        p.drawText(left, top + 3 + fm.ascent(), text);
    }
}

void THistogramPanel::DrawMarkers(QPainter& p, bool night) {
    const int top = PlotHeight();
    const QColor limit = SchemeColour(QColor(255, 170, 0), night);
    const auto marker = [&](double position, const QColor& colour, Qt::PenStyle style) {
        // A limit outside the shown range is pinned to the panel edge rather than disappearing.
        const int x = std::clamp(int(std::lround(XOfPosition(position))), 0, width() - 1);
        p.setPen(QPen(colour, 1, style));
        p.drawLine(x, 0, x, top);
        // A small triangle on the axis line points at the value.
        QPolygon head;
        head << QPoint(x - 4, top) << QPoint(x + 4, top) << QPoint(x, top - 6);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(head);
    };
    marker(lower_, limit, Qt::SolidLine);
    marker(upper_, limit, Qt::SolidLine);
    // A NaN grey point means there is no midtones curve, so no grey marker is drawn.
    if (!std::isnan(grey_)) marker(grey_, SchemeColour(QColor(190, 190, 190), night), Qt::DashLine);
    // This resets the brush that the marker lambda left set.
    p.setBrush(Qt::NoBrush);
}

void THistogramPanel::DrawLabels(QPainter& p, bool night) {
    const QFontMetrics fm(font());
    const int y = 5 + fm.ascent();
    const int xStretched = width() - fm.horizontalAdvance(stretchedLabel_) - 15;
    // Measuring the joined text plus a W places the original label to the left of the stretched
    // one, with a gap one W wide.
    const int xOriginal = width() - fm.horizontalAdvance(originalLabel_ + stretchedLabel_ + "W") - 15;
    // An opaque backing keeps the labels readable over any bars.
    const QRect backing(xOriginal - 4, 3, width() - 15 + 4 - (xOriginal - 4), fm.height() + 4);
    p.fillRect(backing, Qt::black);
    const QColor bright = night ? QColor(255, 0, 0) : QColor(0x00, 0xFF, 0x00);
    const QColor dim = night ? QColor(110, 0, 0) : QColor(0x00, 0x80, 0x00);
    // The histogram being shown gets the bright colour and the other label the dim one.
    p.setPen(showStretched_ ? dim : bright);
    p.drawText(xOriginal, y, originalLabel_);
    p.setPen(showStretched_ ? bright : dim);
    p.drawText(xStretched, y, stretchedLabel_);
}

void THistogramPanel::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // Any left-button release switches the histogram. Toggled is emitted afterwards, so a listener
    // reads the new state from ShowsStretched.
    SetShowStretched(!showStretched_);
    emit Toggled();
}

void THistogramPanel::contextMenuEvent(QContextMenuEvent* e) { menu_->popup(e->globalPos()); }

}  // namespace nebulka
