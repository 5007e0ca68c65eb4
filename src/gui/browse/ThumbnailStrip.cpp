/*
 * Builds the thumbnail grid: a row of common / individual stretch buttons above an area that holds
 * a painting canvas and a vertical scroll bar. SetFiles maps the listed files onto jobs that point
 * into slots_, which keep their thumbnails until FolderChanging drops them. The canvas paints each
 * visible panel from its slot's Shown picture, taken under that slot's lock because workers
 * replace it. Clicks only emit SelectionRequested, and the selection comes back through
 * ShowSelection. Resizing, scrolling and zooming restart the schedule_ timer, which asks for one
 * batch for what is in sight, and StopThumbnailBatch always runs before jobs_ or slots_ change.
 */
#include "gui/browse/ThumbnailStrip.h"
#include "core/text/TextIds.h"
#include "gui/common/NightView.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QHelpEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

#include "core/app/Workers.h"
#include "core/platform/System.h"
#include "core/view/ImageDocument.h"
#include "gui/browse/ThumbnailPictures.h"
#include "gui/common/CommandRegistry.h"
#include "gui/common/UiText.h"

namespace nebulka {

namespace {
// Panel backgrounds for PaintPanel: a selected panel keeps the selected colour even under the
// mouse, and the hover colour shows only on an unselected one.
const QColor ThumbColourNormal(64, 64, 64);
const QColor ThumbColourSelected(255, 200, 60);
const QColor ThumbColourHover(150, 110, 20);
// Bounds and step for the Ctrl+wheel zoom in Wheel: the size grows by 25 only while it is below
// 400, and shrinks only while it is above 150.
constexpr int kMinSize = 150;
constexpr int kMaxSize = 400;
constexpr int kSizeStep = 25;

}  // namespace

/// The drawing surface of the grid: paints the visible panels and passes the
/// mouse to the strip.
class ThumbnailCanvas : public QWidget {
public:
    // Mouse tracking lets hover follow the pointer with no button held, and the opaque flag holds
    // because paintEvent first fills the whole dirty rectangle black.
    ThumbnailCanvas(ThumbnailStrip& strip, QWidget* area) : QWidget(area), strip_(strip) {
        setObjectName("PanelNahleduPlocha");
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::ClickFocus);
    }

protected:
    // Only panels of the visible rows that meet the dirty rectangle are painted, and the night
    // filter runs last so that it also covers the panels.
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.fillRect(e->rect(), Qt::black);
        if (!strip_.shown_ || strip_.closing_) return;
        int first = 0, last = -1;
        strip_.VisibleRows(first, last);
        for (int row = first; row <= last; ++row) {
            const QRect r = strip_.PanelRect(row);
            if (r.intersects(e->rect())) strip_.PaintPanel(p, row, r);
        }
        if (IsNight(this)) KeepRedOnly(p, e->rect());
    }
    // Repaints only when the hovered row changes, which includes moving onto a gap between panels
    // (row -1).
    void mouseMoveEvent(QMouseEvent* e) override {
        const int row = strip_.RowAt(e->pos());
        if (row != strip_.hoverRow_) {
            strip_.hoverRow_ = row;
            update();
        }
    }
    void leaveEvent(QEvent*) override {
        strip_.hoverRow_ = -1;
        update();
    }
    // The release chooses the file, not the press, and a release over a gap does nothing.
    void mouseReleaseEvent(QMouseEvent* e) override {
        const int row = strip_.RowAt(e->pos());
        if (row >= 0) strip_.NahledMouseUp(row, e->modifiers());
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        const int row = strip_.RowAt(e->pos());
        if (row >= 0) strip_.NahledDvojklik(row);
    }
    void wheelEvent(QWheelEvent* e) override { strip_.Wheel(e); }
    bool event(QEvent* e) override {
        // The hint of a thumbnail: its file name.
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            const int row = strip_.RowAt(help->pos());
            if (row >= 0) {
                // When the path has no '/', rfind gives npos and the +1 wraps to 0, so the whole
                // path is shown.
                const std::string& path = strip_.jobs_[std::size_t(row)].Path;
                QToolTip::showText(help->globalPos(), QString::fromStdString(path.substr(path.rfind('/') + 1)), this);
            } else {
                QToolTip::hideText();
            }
            return true;
        }
        return QWidget::event(e);
    }

private:
    ThumbnailStrip& strip_;
};

ThumbnailStrip::ThumbnailStrip(AppWorkers& workers, const ImageDocument& document, std::atomic<bool>& closing,
                               QWidget* parent)
    : QWidget(parent), workers_(workers), document_(document), closing_(closing) {
    setObjectName("ThumbnailStrip");
    grid_ = new QWidget(this);
    grid_->setObjectName("PanelNahledu");
    grid_->setAutoFillBackground(true);
    QPalette pal = grid_->palette();
    pal.setColor(QPalette::Window, Qt::black);
    grid_->setPalette(pal);
    grid_->installEventFilter(this);
    canvas_ = new ThumbnailCanvas(*this, grid_);
    scrollBar_ = new QScrollBar(Qt::Vertical, grid_);
    scrollBar_->setObjectName("ScrollBar1");
    scrollBar_->hide();
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this] { ScrollBar1Change(); });

    auto* pnl_ovl_nah = new QWidget(this);  // the common / individual stretch buttons
    pnl_ovl_nah->setObjectName("pnl_ovl_nah");
    rb_Nahledy_spolecne = new QRadioButton(pnl_ovl_nah);
    rb_Nahledy_spolecne->setObjectName("rb_Nahledy_spolecne");
    rb_Nahledy_individualne = new QRadioButton(pnl_ovl_nah);
    rb_Nahledy_individualne->setObjectName("rb_Nahledy_individualne");
    auto* group = new QButtonGroup(pnl_ovl_nah);
    group->addButton(rb_Nahledy_spolecne);
    group->addButton(rb_Nahledy_individualne);
    rb_Nahledy_spolecne->setChecked(true);
    auto* tl = new QHBoxLayout(pnl_ovl_nah);
    tl->setContentsMargins(4, 0, 4, 0);
    tl->addWidget(rb_Nahledy_spolecne);
    tl->addWidget(rb_Nahledy_individualne);
    tl->addStretch(1);
    // rb_Nahledy_Click: both buttons render every thumbnail again.
    connect(group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
        if (on && !jobs_.empty()) RegenerateThumbnails(-1);
    });
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(pnl_ovl_nah);
    v->addWidget(grid_, 1);

    switch_ = new QAction(this);
    connect(switch_, &QAction::triggered, this, &ThumbnailStrip::tl_NahledyClick);

    // Each start restarts the 40 ms single-shot timer, so a burst of resizes, scrolls or zoom
    // steps ends in one RequestBatch(false).
    schedule_ = new QTimer(this);
    schedule_->setSingleShot(true);
    schedule_->setInterval(40);
    connect(schedule_, &QTimer::timeout, this, [this] { RequestBatch(false); });

    // One histogram scratch per processor, at least one. MakeThumbnail picks it by worker number
    // minus one, clamped into range.
    histogramScratch_.resize(std::size_t(std::max(1, workers_.ProcessorCount)));
    // These run on worker threads: each finished thumbnail, and the end of a batch, posts one
    // notice to the main thread through NoticeFromWorkers.
    workers_.Thumbnails.MakeThumbnail = [this](int row, int worker) {
        MakeThumbnail(row, worker);
        NoticeFromWorkers();
    };
    workers_.Thumbnails.BatchEnded = [this] { NoticeFromWorkers(); };
    Retranslate(language_);
}

ThumbnailStrip::~ThumbnailStrip() {
    // The batch is stopped before the callbacks are cleared, so no worker calls into a destroyed
    // strip. Once the workers have stopped, neither step is taken.
    if (!workers_.Stopped() && workers_.ThumbnailController) StopThumbnailBatch();
    if (!workers_.Stopped()) {
        workers_.Thumbnails.MakeThumbnail = {};
        workers_.Thumbnails.BatchEnded = {};
    }
}

void ThumbnailStrip::AddCommands(CommandRegistry& registry) { registry.Add(MenuEntry::ThumbnailsSwitch, switch_); }

QWidget* ThumbnailStrip::Canvas() const { return canvas_; }

// Example: a canvas 700 wide with size 150 gives 700 / 170 = 4 columns. A narrow canvas gives 0,
// which is why callers take max(1, …).
int ThumbnailStrip::ThumbnailsPerRow() const { return canvas_->width() / (thumbnailSize_ + 20); }

// Example: s = 150 gives 2 * 71 - 7 = 135, which is exactly the width of PaintPanel's target(142,
// 142) rectangle.
int ThumbnailStrip::PictureEdge() const {
    // The rectangle a panel of edge s paints a picture of s - 8 pixels into
    // (4 pixels in from each side of the centred s - 8 square).
    return std::max(1, 2 * ((thumbnailSize_ - 8) / 2) - 7);
}

// Whole grid rows are returned. Example: size 150 (pitch 170), scroll 0, canvas height 400, 4
// columns: top 0, bottom (400 - 10) / 170 = 2, rows 0 to 11, clamped to n - 1. When first > last,
// nothing is visible.
void ThumbnailStrip::VisibleRows(int& first, int& last) const {
    first = 0;
    last = -1;
    const int n = int(jobs_.size());
    if (n == 0 || !shown_) return;
    const int pitch = thumbnailSize_ + 20;
    const int columns = std::max(1, ThumbnailsPerRow());
    const int scroll = scrollBar_->isVisible() ? scrollBar_->value() : 0;
    // Grid row g spans [g pitch + 10 - scroll, g pitch + 10 + size - scroll).
    const int top = std::max(0, (scroll - 10 - thumbnailSize_) / pitch);
    const int bottom = std::max(0, (scroll + std::max(0, canvas_->height()) - 10) / pitch);
    first = std::min(n, top * columns);
    last = std::min(n - 1, (bottom + 1) * columns - 1);
}

std::size_t ThumbnailStrip::HeldBytes() const {
    std::size_t bytes = 0;
    for (const auto& slot : slots_) {
        // Bytes are counted by capacity: 2 per sample and 4 per pixel. Shown is read under its
        // lock because workers replace it.
        bytes += slot->ThumbSamples.capacity() * sizeof(std::uint16_t) + slot->Picture.capacity() * 4;
        const std::lock_guard<std::mutex> lock(slot->ShownLock);
        bytes += slot->Shown.Pixels.capacity() * 4;
    }
    return bytes;
}

const TStrukturaSouboru* ThumbnailStrip::SlotOfRow(int row) const {
    // Returns null for any row outside the jobs, so callers need no range check of their own.
    if (row < 0 || row >= int(jobs_.size())) return nullptr;
    return jobs_[std::size_t(row)].Slot;
}

QRect ThumbnailStrip::PanelRect(int row) const {
    const int pitch = thumbnailSize_ + 20;
    const int columns = std::max(1, ThumbnailsPerRow());
    const int scroll = scrollBar_->isVisible() ? scrollBar_->value() : 0;
    // Panels sit 10 pixels in with a 20-pixel pitch gap. Example: row 5 with 4 columns and size
    // 150 lies at x = 170 + 10 = 180, y = 180 - scroll.
    return QRect(row % columns * pitch + 10, row / columns * pitch + 10 - scroll, thumbnailSize_, thumbnailSize_);
}

int ThumbnailStrip::RowAt(const QPoint& p) const {
    const int pitch = thumbnailSize_ + 20;
    const int columns = std::max(1, ThumbnailsPerRow());
    const int scroll = scrollBar_->isVisible() ? scrollBar_->value() : 0;
    // The x < 0 test is needed because integer division truncates toward zero, so -5 / 170 would
    // still be column 0.
    const int col = p.x() / pitch, gridRow = (p.y() + scroll) / pitch;
    if (p.x() < 0 || col >= columns) return -1;
    const int row = gridRow * columns + col;
    if (row < 0 || row >= int(jobs_.size())) return -1;
    // Example: x = 165 with pitch 170 is column 0, but panel 0 covers x 10 to 159, so the point
    // falls in the gap and gives -1.
    return PanelRect(row).contains(p) ? row : -1;
}

bool ThumbnailStrip::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes of grid_ relayout here. Every event still goes on to the base filter.
    if (watched == grid_ && event->type() == QEvent::Resize) GridResized();
    return QWidget::eventFilter(watched, event);
}

void ThumbnailStrip::GridResized() {
    // The scroll bar keeps its room at the right edge, so that showing it
    // never changes the number of columns.
    const int sb = scrollBar_->sizeHint().width();
    const int width = grid_->width(), height = grid_->height();
    canvas_->setGeometry(0, 0, std::max(0, width - sb), height);
    scrollBar_->setGeometry(width - sb, 0, sb, height);
    LayoutThumbnails();
    // What comes into sight is made.
    if (shown_ && !jobs_.empty()) schedule_->start();
}

void ThumbnailStrip::Retranslate(TLanguage language) {
    language_ = language;
    // The switch names the view it leads to: "single frame" while the grid is shown, "thumbnails"
    // otherwise.
    switch_->setText(UiText(language, shown_ ? txSingleFrame : txThumbnails));
    rb_Nahledy_spolecne->setText(UiText(language, txDefinedHistogram));
    rb_Nahledy_individualne->setText(UiText(language, txIndividualHistogram));
}

// ---- The view switch and the list.

void ThumbnailStrip::tl_NahledyClick() {
    if (closing_) return;
    shown_ = !shown_;
    Retranslate(language_);
    if (shown_) {
        emit ShownChanged(true);
        show();
        if (!jobs_.empty()) {
            // The wait cursor covers only the layout. RegenerateThumbnails then starts a batch
            // that sets its own busy cursor on the canvas.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            LayoutThumbnails();
            QApplication::restoreOverrideCursor();
            RegenerateThumbnails(-1);
        }
    } else {
        // The batch is stopped before hiding, and ShowCurrentRequested asks the single view to
        // show the current file again.
        StopThumbnailBatch();
        hide();
        scrollBar_->hide();
        emit ShownChanged(false);
        if (!jobs_.empty()) emit ShowCurrentRequested();
    }
}

void ThumbnailStrip::FolderChanging() {
    // Stopping comes first because workers read jobs_ and the slots. Clearing slots_ then drops
    // every held thumbnail and sketch.
    StopThumbnailBatch();
    if (shown_) {
        // A new folder switches the view off; its first file is shown by the scan.
        shown_ = false;
        Retranslate(language_);
        hide();
        scrollBar_->hide();
        emit ShownChanged(false);
    }
    jobs_.clear();
    slots_.clear();
    lastSeen_.clear();
    selected_.clear();
    currentRow_ = -1;
    anchorRow_ = -1;
}

// The batch is stopped before jobs_ is rebuilt. slots_ only grows, up to the highest Slot (a
// negative Slot counts as 0), and existing slots keep their pictures. The path joins folder and
// name with no separator added.
void ThumbnailStrip::SetFiles(const std::string& folder, const std::vector<TSoubor>& files) {
    StopThumbnailBatch();
    std::size_t slotCount = slots_.size();
    for (const TSoubor& f : files) slotCount = std::max(slotCount, std::size_t(std::max(0, f.Slot)) + 1);
    while (slots_.size() < slotCount) slots_.push_back(std::make_unique<TStrukturaSouboru>());
    lastSeen_.resize(slotCount, 0);
    jobs_.clear();
    jobs_.reserve(files.size());
    for (const TSoubor& f : files) {
        const std::size_t slot = std::size_t(std::max(0, f.Slot));
        jobs_.push_back({folder + f.Name, slots_[slot].get(), slot});
    }
    // One selection flag per row, all cleared: NahledMouseUp and PaintPanel index selected_ by
    // row.
    selected_.assign(files.size(), 0);
    hoverRow_ = -1;
    LayoutThumbnails();
    if (shown_ && !jobs_.empty()) RegenerateThumbnails(-1);
}

// Rows outside the list are ignored, and the anchor follows the current row.
void ThumbnailStrip::ShowSelection(const QVector<int>& rows, int current) {
    selected_.assign(jobs_.size(), 0);
    for (int r : rows)
        if (r >= 0 && r < int(selected_.size())) selected_[std::size_t(r)] = 1;
    currentRow_ = current;
    anchorRow_ = current;
    if (shown_ && scrollBar_->isVisible() && current >= 0 && current < int(jobs_.size())) {
        // The current file stays in sight.
        const QRect r = PanelRect(current);
        if (r.top() < 0 || r.bottom() > canvas_->height()) {
            // The new value puts the panel's grid row at the top of the view, with the panel 10
            // pixels down. Example: current row 8 with 4 columns and pitch 170 scrolls to 340,
            // clamped to the maximum.
            const int top = r.top() + scrollBar_->value() - 10;
            scrollBar_->setValue(std::clamp(top, 0, scrollBar_->maximum()));
        }
    }
    canvas_->update();
}

// ---- Layout, scrolling, painting.

void ThumbnailStrip::LayoutThumbnails() {
    if (closing_) return;
    const int pitch = thumbnailSize_ + 20;
    const int columns = std::max(1, ThumbnailsPerRow());
    const int n = int(jobs_.size());
    // Example: 10 files in 3 columns make 4 grid rows, so contentHeight_ = 4 * 170 = 680 for size
    // 150.
    contentHeight_ = (n + columns - 1) / columns * pitch;
    const int client = canvas_->height();
    if (n == 0 || client >= contentHeight_) {
        scrollBar_->hide();
    } else {
        // The blocker keeps setRange from emitting valueChanged, which would repaint and restart
        // the batch timer. The bar is made visible only while the grid is shown.
        const QSignalBlocker block(scrollBar_);
        scrollBar_->setRange(0, contentHeight_ - client);
        scrollBar_->setPageStep(client);
        scrollBar_->setSingleStep(pitch / 4);
        scrollBar_->setVisible(shown_);
    }
    canvas_->update();
}

void ThumbnailStrip::ScrollBar1Change() {
    canvas_->update();
    if (shown_ && !jobs_.empty()) schedule_->start();
}

void ThumbnailStrip::Wheel(QWheelEvent* e) {
    e->accept();
    if (closing_) return;
    // Without Ctrl, the raw angle delta scrolls in pixels: a 120 notch upward lowers the value by
    // 120, clamped to the range.
    const int delta = e->angleDelta().y();
    if (e->modifiers() & Qt::ControlModifier) {
        if (delta == 0) return;
        if (delta > 0) {
            if (thumbnailSize_ < kMaxSize) thumbnailSize_ += kSizeStep;
        } else if (thumbnailSize_ > kMinSize) {
            thumbnailSize_ -= kSizeStep;
        }
        LayoutThumbnails();
        // What is in sight is made again at the new size; the old pictures
        // are shown scaled meanwhile.
        schedule_->start();
    } else if (scrollBar_->isVisible()) {
        scrollBar_->setValue(std::clamp(scrollBar_->value() - delta, 0, scrollBar_->maximum()));
    }
}

void ThumbnailStrip::PaintPanel(QPainter& p, int row, const QRect& r) {
    const Job& job = jobs_[std::size_t(row)];
    const bool selected = selected_[std::size_t(row)] != 0;
    p.fillRect(r, selected ? ThumbColourSelected : row == hoverRow_ ? ThumbColourHover : ThumbColourNormal);
    const int s = thumbnailSize_, m = s / 2;
    auto target = [&](int a, int b) {
        return QRect(QPoint(r.left() + m - a / 2 + 4, r.top() + m - b / 2 + 4),
                     QPoint(r.left() + m + a / 2 - 4, r.top() + m + b / 2 - 4));
    };
    TStrukturaSouboru& slot = *job.Slot;
    // The lock is held until drawing ends because the QImage below wraps Shown.Pixels without
    // copying, and a worker may replace them.
    const std::lock_guard<std::mutex> lock(slot.ShownLock);
    const ThumbnailPicture& shown = slot.Shown;
    if (shown.Failed) {
        int a = 0, b = 0;
        // A file that failed is drawn as the error picture inside the size ThumbnailDrawnSize
        // gives for a 100 by 100 source.
        ThumbnailDrawnSize(100, 100, s, a, b);
        DrawErrorPicture(p, target(a, b));
        return;
    }
    // The hourglass is drawn when there is no picture yet or fewer pixels than width times height.
    if (shown.Pixels.empty() || shown.Width == 0 || shown.Height == 0 ||
        shown.Pixels.size() < std::size_t(shown.Width) * shown.Height) {
        DrawHourglass(p, r);
        return;
    }
    const QImage img(reinterpret_cast<const uchar*>(shown.Pixels.data()), shown.Width, shown.Height,
                     shown.Width * 4, QImage::Format_RGB32);
    const int edge = PictureEdge();
    int w = shown.Width, h = shown.Height;
    if (shown.Edge != edge || shown.FullWidth != 0) {
        // Made for another size, or a sketch: scaled to the size it will
        // have until it is made again (a picture smaller than its edge keeps
        // its size).
        if (shown.FullWidth != 0) {
            w = shown.FullWidth;
            h = shown.FullHeight;
        }
        // Example: a 135 by 90 picture made for edge 135, now shown at edge 159, is reduced, so f
        // = 159 / 135 and it draws 159 by 106. Smoothing is used only for sketches.
        const bool reduced = std::max(w, h) >= int(shown.Edge);
        const double f = reduced ? double(edge) / double(std::max(w, h))
                                 : std::min(1.0, double(edge) / double(std::max(w, h)));
        w = std::max(1, int(w * f));
        h = std::max(1, int(h * f));
        const QRect t(r.left() + (s - w) / 2, r.top() + (s - h) / 2, w, h);
        const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::SmoothPixmapTransform, shown.FullWidth != 0);
        p.drawImage(t, img);
        p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        return;
    }
    // Made at the size it is shown: drawn as it is, centred.
    p.drawImage(QPoint(r.left() + (s - w) / 2, r.top() + (s - h) / 2), img);
}

// ---- Mouse and keys.

void ThumbnailStrip::NahledMouseUp(int index, Qt::KeyboardModifiers modifiers) {
    // A new selection is built on a copy and emitted. selected_ itself changes only when
    // ShowSelection answers.
    if (closing_ || index < 0 || index >= int(jobs_.size())) return;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    std::vector<std::uint8_t> sel = selected_;
    if (!ctrl) std::fill(sel.begin(), sel.end(), 0);
    int current = currentRow_;
    int anchor = anchorRow_ >= 0 && anchorRow_ < int(jobs_.size()) ? anchorRow_ : current;
    int load = -1;
    // Ctrl toggles a row: a selected one is deselected (load stays -1) and becomes the anchor.
    // Otherwise the row is added, becomes current and is shown.
    if (ctrl && selected_[std::size_t(index)]) {
        sel[std::size_t(index)] = 0;  // Ctrl on a selected one: deselected, nothing shown
        anchor = index;
    } else {
        sel[std::size_t(index)] = 1;
        if (ctrl) {
            // Added and shown: it becomes the current row, where a Shift
            // click's range starts.
            current = anchor = index;
        } else if (shift) {
            // The range from the last row clicked (the current row when
            // none was), which stays where the next Shift click starts.
            if (anchor < 0) anchor = current < 0 ? 0 : current;
            current = anchor;
            for (int r = std::min(anchor, index); r <= std::max(anchor, index); ++r) sel[std::size_t(r)] = 1;
        } else {
            current = anchor = index;
        }
        load = index;
    }
    QVector<int> rows;
    for (int r = 0; r < int(sel.size()); ++r)
        if (sel[std::size_t(r)]) rows.push_back(r);
    emit SelectionRequested(rows, current, load);
    // The list's answer has set the anchor to its current row.
    anchorRow_ = anchor;
}

void ThumbnailStrip::NahledDvojklik(int row) {
    if (closing_) return;
    // The release before the double click has normally chosen the file; when
    // none came (or it was a Ctrl or Shift click), the double-clicked one is
    // chosen here, so that the single view shows it.
    if (row != currentRow_) emit SelectionRequested({row}, row, row);
    // The view is toggled after any selection request, so the double click leaves the grid for the
    // single view.
    tl_NahledyClick();
}

}  // namespace nebulka
