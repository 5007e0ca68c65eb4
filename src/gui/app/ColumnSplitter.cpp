#include "gui/app/ColumnSplitter.h"

#include <QLayout>

#include <algorithm>
#include <cmath>

#include "core/app/Settings.h"

namespace nebulka {

ColumnSplitter::ColumnSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
    setObjectName("Rozdelovac");
    connect(this, &QSplitter::splitterMoved, this, &ColumnSplitter::TakeUserWidths);
}

void ColumnSplitter::SetColumns(QWidget* left, QWidget* image, QWidget* information) {
    left_ = left;
    information_ = information;
    addWidget(left);
    addWidget(image);
    addWidget(information);
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    setStretchFactor(2, 0);
    setSizes({230, 700, 280});
}

void ColumnSplitter::SetWantedWidths(int leftPixels, int informationPixels) {
    const ColumnLimits limits = Limits();
    leftWidth_ = std::max(leftPixels, limits.LeftMinimum);
    informationWidth_ = std::max(informationPixels, limits.InformationMinimum);
}

ColumnLimits ColumnSplitter::Limits() const {
    ColumnLimits limits;
    // The left column: its controls whole; the information column: the
    // median table, key names and the values beside them; the image: the
    // SER playback bar and a useful piece of the frame.
    limits.LeftMinimum = std::max(int(std::lround(210 * uiScale_)), left_->minimumSizeHint().width());
    limits.InformationMinimum = std::max(int(std::lround(250 * uiScale_)), information_->minimumSizeHint().width());
    limits.ImageMinimum = int(std::lround(300 * uiScale_));
    return limits;
}

void ColumnSplitter::ShareWidth() {
    if (!left_ || !information_) return;
    const bool informationShown = !information_->isHidden();
    const int handles = handleWidth() * (informationShown ? 2 : 1);
    // Before the window is first shown the splitter may not have its width yet.
    const int total = width() > 100 ? width() : window()->width();
    const ColumnWidths w = ShareColumns(total - handles, leftWidth_, informationWidth_, informationShown, Limits());
    const QList<int> shared{w.Left, w.Image, w.Information};
    if (sizes() != shared) setSizes(shared);
    sharedSizes_ = sizes();
    if (!informationShown) information_->resize(informationWidth_, information_->height());
}

void ColumnSplitter::TakeUserWidths() {
    const QList<int> now = sizes();
    if (!information_ || now.size() != 3 || now == sharedSizes_) return;
    if (now[0] > 0) leftWidth_ = now[0];
    if (!information_->isHidden() && now[2] > 0) informationWidth_ = now[2];
    sharedSizes_ = now;
}

void ColumnSplitter::resizeEvent(QResizeEvent* e) {
    // The width is shared again whenever it changes.
    ShareWidth();
    QSplitter::resizeEvent(e);
}

void ColumnSplitter::ApplyStoredWidths(int leftUnits, int informationUnits) {
    SetWantedWidths(ScaledWidth(leftUnits, uiScale_), ScaledWidth(informationUnits, uiScale_));
    // The splitter takes its real width from the window first, so that the
    // widths are not shared out for a not yet laid-out splitter.
    if (QLayout* l = window()->layout()) l->activate();
    ShareWidth();
}

void ColumnSplitter::StoreWidths(int& leftUnits, int& informationUnits) {
    TakeUserWidths();
    leftUnits = StoredWidth(leftWidth_, uiScale_);
    informationUnits = StoredWidth(informationWidth_, uiScale_);
}

}  // namespace nebulka
