/*
 * Shows either a compute button or a minimum, maximum and median table for one file, reading the
 * statistics from a MedianStore that it only looks up by file name. ZobrazPanelMedianu picks the
 * mode, fills values through HodnotyMedianu and sets the strip height, then positions with
 * LayoutColumns or PlaceButton; resizeEvent reruns whichever layout is showing. Design-pixel sizes
 * are multiplied by uiScale_ and rounded, so a new SetUiScale takes effect at the next layout.
 */
#include "gui/view/MedianStrip.h"
#include "core/text/TextIds.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "core/browse/MedianStore.h"
#include "gui/common/UiText.h"

namespace nebulka {

namespace {
// Labels start hidden; ZobrazPanelMedianu decides which appear.
QLabel* StripLabel(const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->hide();
    return l;
}

// Rounds to the nearest pixel: 16 at scale 1.25 gives 20.
int Scaled(double v, double scale) { return int(std::lround(v * scale)); }
}  // namespace

MedianStrip::MedianStrip(const MedianStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName("pnl_median");
    lbl_Min = StripLabel("lbl_Min", this);
    lbl_Max = StripLabel("lbl_Max", this);
    lbl_Median = StripLabel("lbl_Median", this);
    lbl_R = StripLabel("lbl_R", this);
    lbl_G = StripLabel("lbl_G", this);
    lbl_B = StripLabel("lbl_B", this);
    lbl_R->setText("R");
    lbl_G->setText("G");
    lbl_B->setText("B");
    lbl_miR = StripLabel("lbl_miR", this);
    lbl_miG = StripLabel("lbl_miG", this);
    lbl_miB = StripLabel("lbl_miB", this);
    lbl_maR = StripLabel("lbl_maR", this);
    lbl_maG = StripLabel("lbl_maG", this);
    lbl_maB = StripLabel("lbl_maB", this);
    lbl_meR = StripLabel("lbl_meR", this);
    lbl_meG = StripLabel("lbl_meG", this);
    lbl_meB = StripLabel("lbl_meB", this);
    tl_median = new QPushButton(this);
    tl_median->setObjectName("tl_median");
    // The click only emits ComputeRequested; nothing is computed here.
    connect(tl_median, &QPushButton::clicked, this, &MedianStrip::ComputeRequested);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    hide();
}

void MedianStrip::HodnotyMedianu(const std::string& name) {
    const TMedianStats* s = store_.Find(name);
    // A name without stored values leaves the labels as they are.
    if (!s) return;
    const auto text = [this](double v) {
        // With file units on, each sample value is converted by units_ before formatting;
        // otherwise MedianValueText formats it as held.
        return QString::fromStdString(units_.On ? FileValueText(units_.OfSample(v)) : MedianValueText(v));
    };
    if (s->HasR) {
        lbl_miR->setText(text(s->MinR));
        lbl_maR->setText(text(s->MaxR));
        lbl_meR->setText(text(s->MedianR));
    }
    if (s->HasG) {
        lbl_miG->setText(text(s->MinG));
        lbl_maG->setText(text(s->MaxG));
        lbl_meG->setText(text(s->MedianG));
    }
    if (s->HasB) {
        lbl_miB->setText(text(s->MinB));
        lbl_maB->setText(text(s->MaxB));
        lbl_meB->setText(text(s->MedianB));
    }
}

void MedianStrip::ZobrazPanelMedianu(const std::string& name) {
    // Remembered so Retranslate can lay the strip out again for the same file.
    name_ = name;
    const TMedianStats* s = store_.Find(name);
    QLabel* heads[] = {lbl_Min, lbl_Max, lbl_Median};
    QLabel* rows[] = {lbl_R, lbl_G, lbl_B};
    QLabel* values[3][3] = {{lbl_miR, lbl_maR, lbl_meR}, {lbl_miG, lbl_maG, lbl_meG}, {lbl_miB, lbl_maB, lbl_meB}};
    if (s && s->HasR) {
        tl_median->hide();
        HodnotyMedianu(name);
        // Colour means both G and B are stored; otherwise only the first row of values shows, and
        // no row labels.
        const bool colour = s->HasG && s->HasB;
        // Rows a line apart at least, whatever the font.
        const int line = std::max(Scaled(16, uiScale_), fontMetrics().height());
        const int top = Scaled(8, uiScale_);
        for (QLabel* l : heads) l->move(l->x(), top);
        for (int r = 0; r < 3; ++r) {
            const bool shown = r == 0 || colour;
            rows[r]->setVisible(colour);
            rows[r]->move(Scaled(8, uiScale_), top + (r + 1) * line);
            for (QLabel* v : values[r]) {
                v->setVisible(shown);
                v->move(v->x(), top + (r + 1) * line);
            }
        }
        for (QLabel* l : heads) l->show();
        // Sizes are fitted to the texts before LayoutColumns, which reads the label widths.
        for (QLabel* l : heads) l->adjustSize();
        for (auto& row : values)
            for (QLabel* v : row) v->adjustSize();
        for (QLabel* l : rows) l->adjustSize();
        // At that scale a colour table needs 12 + 4 * 24 + 12 = 120, below the design minimum of
        // 123, so the strip is 123 high.
        setFixedHeight(std::max(Scaled(colour ? 82 : 52, uiScale_), top + (colour ? 4 : 2) * line + top));
        LayoutColumns();
    } else {
        for (QLabel* l : heads) l->hide();
        for (QLabel* l : rows) l->hide();
        for (auto& row : values)
            for (QLabel* v : row) v->hide();
        tl_median->show();
        // Drops the minimum width that LayoutColumns set for the table.
        setMinimumWidth(0);
        setFixedHeight(std::max(Scaled(45, uiScale_), tl_median->sizeHint().height() + Scaled(8, uiScale_)));
        PlaceButton();
    }
    show();
}

void MedianStrip::LayoutColumns() {
    // Each column starts after the widest label of the one before, 30 design
    // pixels apart, closer when the column is too narrow for that (the last
    // column must stay whole: "Medián" is wider than "Median").
    const int left = Scaled(32, uiScale_);
    // Row positions set by ZobrazPanelMedianu are kept; only the x positions change here.
    const int top = lbl_Min->y();
    const int w1 = std::max({lbl_Min->width(), lbl_miR->width(), lbl_miG->width(), lbl_miB->width()});
    const int w2 = std::max({lbl_Max->width(), lbl_maR->width(), lbl_maG->width(), lbl_maB->width()});
    const int w3 = std::max({lbl_Median->width(), lbl_meR->width(), lbl_meG->width(), lbl_meB->width()});
    const int margin = Scaled(4, uiScale_);
    const int minGap = Scaled(8, uiScale_);
    // Gap example at scale 1: strip 300 wide, columns 50, 50 and 60 wide: (300 - 32 - 160 - 4) / 2
    // = 52, clamped to 30.
    const int gap = std::clamp((width() - left - w1 - w2 - w3 - margin) / 2, minGap, Scaled(30, uiScale_));
    // The minimum width is the table at the smallest gap: 32 + 160 + 16 + 4 = 212 in that example.
    setMinimumWidth(left + w1 + w2 + w3 + 2 * minGap + margin);
    lbl_Min->move(left, top);
    lbl_Max->move(left + w1 + gap, top);
    lbl_Median->move(lbl_Max->x() + w2 + gap, top);
    QLabel* values[3][3] = {{lbl_miR, lbl_maR, lbl_meR}, {lbl_miG, lbl_maG, lbl_meG}, {lbl_miB, lbl_maB, lbl_meB}};
    for (auto& row : values) {
        row[0]->move(lbl_Min->x(), row[0]->y());
        row[1]->move(lbl_Max->x(), row[1]->y());
        row[2]->move(lbl_Median->x(), row[2]->y());
    }
}

void MedianStrip::PlaceButton() {
    // The button alone: in the middle of the strip.
    const QSize hint = tl_median->sizeHint();
    const int w = std::max(Scaled(155, uiScale_), hint.width());
    // The height is capped two pixels below the strip's, so the button fits inside it.
    const int h = std::min(std::max(Scaled(34, uiScale_), hint.height()), height() - 2);
    tl_median->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void MedianStrip::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // isHidden reflects each child's own hide call, which tells the two modes apart even while the
    // strip itself is hidden.
    if (!tl_median->isHidden()) {
        PlaceButton();
    } else if (!lbl_Min->isHidden()) {
        LayoutColumns();
    }
}

void MedianStrip::ShowNothing() {
    // With the name cleared, Retranslate no longer lays the strip out again.
    name_.clear();
    hide();
}

void MedianStrip::Retranslate(TLanguage language) {
    lbl_Min->setText(UiText(language, txMinimum));
    lbl_Max->setText(UiText(language, txMaximum));
    lbl_Median->setText(UiText(language, txMedian));
    tl_median->setText(UiText(language, txCalculateMedian));
    // New texts have new widths, so a shown table is laid out again; ZobrazPanelMedianu calls
    // show, hence the isHidden guard.
    if (!isHidden() && !name_.empty()) ZobrazPanelMedianu(name_);
}

void MedianStrip::SetButtonEnabled(bool on) { tl_median->setEnabled(on); }

}  // namespace nebulka
