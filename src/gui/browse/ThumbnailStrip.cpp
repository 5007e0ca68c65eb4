#include "browse/ThumbnailStrip.h"
#include "app/TextIds.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHelpEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

#include "app/UiText.h"
#include "app/Workers.h"
#include "browse/ThumbnailPictures.h"
#include "platform/System.h"
#include "view/ImageDocument.h"

namespace nebulka {

namespace {
const QColor ThumbColourNormal(64, 64, 64);
const QColor ThumbColourSelected(255, 200, 60);
const QColor ThumbColourHover(150, 110, 20);
constexpr int kMinSize = 150;
constexpr int kMaxSize = 400;
constexpr int kSizeStep = 25;

}  // namespace

/// The drawing surface of the grid: paints the visible panels and passes the
/// mouse to the strip.
class ThumbnailCanvas : public QWidget {
public:
    explicit ThumbnailCanvas(ThumbnailStrip& strip) : QWidget(&strip), strip_(strip) {
        setObjectName("PanelNahleduPlocha");
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::ClickFocus);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.fillRect(e->rect(), Qt::black);
        if (!strip_.shown_ || strip_.closing_) return;
        const int n = int(strip_.jobs_.size());
        for (int row = 0; row < n; ++row) {
            const QRect r = strip_.PanelRect(row);
            if (r.bottom() < e->rect().top()) continue;
            if (r.top() > e->rect().bottom()) break;
            if (r.intersects(e->rect())) strip_.PaintPanel(p, row, r);
        }
    }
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
    setObjectName("PanelNahledu");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    canvas_ = new ThumbnailCanvas(*this);
    ScrollBar1 = new QScrollBar(Qt::Vertical, this);
    ScrollBar1->setObjectName("ScrollBar1");
    ScrollBar1->hide();
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] { ScrollBar1Change(); });

    pnl_ovl_nah = new QWidget;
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
    pnl_ovl_nah->hide();
    // rb_Nahledy_Click: both buttons render every thumbnail again.
    connect(group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
        if (on && !jobs_.empty()) RegenerateThumbnails(-1);
    });

    tl_Nahledy = new QPushButton;
    tl_Nahledy->setObjectName("tl_Nahledy");
    connect(tl_Nahledy, &QPushButton::clicked, this, &ThumbnailStrip::tl_NahledyClick);

    poll_ = new QTimer(this);
    connect(poll_, &QTimer::timeout, this, &ThumbnailStrip::PollBatch);

    histogramScratch_.resize(std::size_t(std::max(1, workers_.ProcessorCount)));
    workers_.Thumbnails.MakeThumbnail = [this](int row, int worker) { MakeThumbnail(row, worker); };
    Retranslate(language_);
}

ThumbnailStrip::~ThumbnailStrip() {
    if (!workers_.Stopped() && workers_.ThumbnailController) StopThumbnailBatch();
    if (!workers_.Stopped()) workers_.Thumbnails.MakeThumbnail = {};
    // The tool strip and the button live in the window's layout; they are
    // deleted with it.
}

QWidget* ThumbnailStrip::Canvas() const { return canvas_; }

int ThumbnailStrip::ThumbnailsPerRow() const { return canvas_->width() / (thumbnailSize_ + 20); }

const TStrukturaSouboru* ThumbnailStrip::SlotOfRow(int row) const {
    if (row < 0 || row >= int(jobs_.size())) return nullptr;
    return jobs_[std::size_t(row)].Slot;
}

QRect ThumbnailStrip::PanelRect(int row) const {
    const int pitch = thumbnailSize_ + 20;
    const int columns = std::max(1, ThumbnailsPerRow());
    const int scroll = ScrollBar1->isVisible() ? ScrollBar1->value() : 0;
    return QRect(row % columns * pitch + 10, row / columns * pitch + 10 - scroll, thumbnailSize_, thumbnailSize_);
}

int ThumbnailStrip::RowAt(const QPoint& p) const {
    const int pitch = thumbnailSize_ + 20;
    const int columns = std::max(1, ThumbnailsPerRow());
    const int scroll = ScrollBar1->isVisible() ? ScrollBar1->value() : 0;
    const int col = p.x() / pitch, gridRow = (p.y() + scroll) / pitch;
    if (p.x() < 0 || col >= columns) return -1;
    const int row = gridRow * columns + col;
    if (row < 0 || row >= int(jobs_.size())) return -1;
    return PanelRect(row).contains(p) ? row : -1;
}

void ThumbnailStrip::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // PanelNahleduResize. The scroll bar keeps its room at the right edge, so
    // that showing it never changes the number of columns.
    const int sb = ScrollBar1->sizeHint().width();
    canvas_->setGeometry(0, 0, std::max(0, width() - sb), height());
    ScrollBar1->setGeometry(width() - sb, 0, sb, height());
    LayoutThumbnails();
}

void ThumbnailStrip::Retranslate(int language) {
    language_ = language;
    tl_Nahledy->setText(UiText(language, shown_ ? txSingleFrame : txThumbnails));
    rb_Nahledy_spolecne->setText(UiText(language, txDefinedHistogram));
    rb_Nahledy_individualne->setText(UiText(language, txIndividualHistogram));
}

// ---- The view switch and the list.

void ThumbnailStrip::tl_NahledyClick() {
    if (closing_) return;
    shown_ = !shown_;
    Retranslate(language_);
    if (shown_) {
        pnl_ovl_nah->show();
        emit ShownChanged(true);
        show();
        if (!jobs_.empty()) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            LayoutThumbnails();
            QApplication::restoreOverrideCursor();
            RegenerateThumbnails(-1);
        }
    } else {
        StopThumbnailBatch();
        hide();
        ScrollBar1->hide();
        emit ShownChanged(false);
        if (!jobs_.empty()) emit ShowCurrentRequested();
        pnl_ovl_nah->hide();
    }
}

void ThumbnailStrip::FolderChanging() {
    StopThumbnailBatch();
    if (shown_) {
        // A new folder switches the view off; its first file is shown by the scan.
        shown_ = false;
        Retranslate(language_);
        hide();
        ScrollBar1->hide();
        pnl_ovl_nah->hide();
        emit ShownChanged(false);
    }
    jobs_.clear();
    slots_.clear();
    cache_.clear();
    selected_.clear();
    currentRow_ = -1;
}

void ThumbnailStrip::SetFiles(const std::string& folder, const std::vector<TSoubor>& files) {
    StopThumbnailBatch();
    std::size_t slotCount = slots_.size();
    for (const TSoubor& f : files) slotCount = std::max(slotCount, std::size_t(std::max(0, f.Slot)) + 1);
    while (slots_.size() < slotCount) slots_.push_back(std::make_unique<TStrukturaSouboru>());
    cache_.resize(slotCount);
    jobs_.clear();
    jobs_.reserve(files.size());
    for (const TSoubor& f : files) {
        const std::size_t slot = std::size_t(std::max(0, f.Slot));
        jobs_.push_back({folder + f.Name, slots_[slot].get(), slot});
    }
    selected_.assign(files.size(), 0);
    hoverRow_ = -1;
    LayoutThumbnails();
    if (shown_ && !jobs_.empty()) RegenerateThumbnails(-1);
}

void ThumbnailStrip::ShowSelection(const QVector<int>& rows, int current) {
    selected_.assign(jobs_.size(), 0);
    for (int r : rows)
        if (r >= 0 && r < int(selected_.size())) selected_[std::size_t(r)] = 1;
    currentRow_ = current;
    if (shown_ && ScrollBar1->isVisible() && current >= 0 && current < int(jobs_.size())) {
        // The current file stays in sight.
        const QRect r = PanelRect(current);
        if (r.top() < 0 || r.bottom() > canvas_->height()) {
            const int top = r.top() + ScrollBar1->value() - 10;
            ScrollBar1->setValue(std::clamp(top, 0, ScrollBar1->maximum()));
        }
    }
    canvas_->update();
}

// ---- Batches.

void ThumbnailStrip::RegenerateThumbnails(int target) {
    if (closing_ || !shown_ || jobs_.empty()) return;
    if (batchRunning_) StopThumbnailBatch();
    if (target >= int(jobs_.size())) return;
    if (target < 0) {
        for (Job& j : jobs_) j.Slot->Drawn.store(0, std::memory_order_release);
        emit BatchProgress(0, int(jobs_.size()));
    } else {
        jobs_[std::size_t(target)].Slot->Drawn.store(0, std::memory_order_release);
    }
    RunThumbnailBatch(target);
}

bool ThumbnailStrip::StretchKeyChanged() {
    const StretchState& s = document_.Stretch();
    std::vector<double> key = {s.Limits.Lower,  s.Limits.Upper,  s.Limits.LowerMax, s.PercentMin,
                               s.PercentMax,    double(s.GammaEnabled), s.Gamma,
                               double(s.AutoMethod), s.Midtones, double(s.Unlinked)};
    if (key == lastStretchKey_) return false;
    lastStretchKey_ = key;
    return true;
}

void ThumbnailStrip::StretchMayHaveChanged() {
    if (!shown_ || closing_) {
        lastStretchKey_.clear();
        return;
    }
    if (StretchKeyChanged()) RegenerateThumbnails(-1);
}

void ThumbnailStrip::RunThumbnailBatch(int target) {
    TOvladaciVlaknoNahledu* controller = workers_.ThumbnailController.get();
    if (!controller || workers_.Stopped()) return;
    // The stretch of this batch, taken here so that no other thread reads the window.
    const StretchState& s = document_.Stretch();
    ThumbnailStretch st;
    CommonThumbnailLimits(s.Limits.Lower, s.Limits.Upper, s.Limits.LowerMax, st);
    st.Individual = rb_Nahledy_individualne->isChecked();
    st.PercentMin = s.PercentMin;
    st.PercentMax = s.PercentMax;
    st.Midtones = s.AutoMethod == AutoStretchMethod::Midtones;
    st.ChannelsSeparately = s.Unlinked;
    if (s.GammaEnabled && s.GammaTable.size() == 65536) {
        batchGamma_ = s.GammaTable;
        st.Gamma = batchGamma_.data();
    }
    // Common limits with the main picture's midtones curve: its table (the
    // curve through the gamma curve) takes the gamma table's place for the
    // thumbnails that share the limits.
    if (!st.Individual && s.Midtones != 0.5 && s.MidtonesTable.size() == 65536) {
        batchCurve_ = s.MidtonesTable;
        st.CommonCurve = batchCurve_.data();
    }
    batchStretch_ = st;
    StretchKeyChanged();  // remembers the stretch of this batch

    // A start left from a stop that met the end of a batch is consumed
    // first: the controller resets it within moments.
    for (int i = 0; i < 2000 && workers_.StartThumbnailController.IsSet() && !closing_; ++i) SleepMs(1);

    workers_.Thumbnails.FileCount = std::int64_t(jobs_.size());
    workers_.Thumbnails.StopThumbnails = false;
    controller->Target = target;
    controller->Done = 0;
    controller->Abort = 0;
    workers_.ThumbnailsFinished.Reset();
    batchRunning_ = true;
    batchAllFiles_ = target < 0;
    workers_.StartThumbnailController.Set();
    canvas_->setCursor(Qt::BusyCursor);
    progressClock_.start();
    poll_->start(batchAllFiles_ ? 200 : 50);
}

void ThumbnailStrip::PollBatch() {
    if (!batchRunning_) {
        poll_->stop();
        return;
    }
    canvas_->update();
    if (batchAllFiles_ && progressClock_.elapsed() >= 200) {
        int drawn = 0;
        for (const Job& j : jobs_) drawn += j.Slot->Drawn.load(std::memory_order_acquire) ? 1 : 0;
        emit BatchProgress(drawn, int(jobs_.size()));
        progressClock_.restart();
    }
    TOvladaciVlaknoNahledu* controller = workers_.ThumbnailController.get();
    if (!controller || (controller->Done && workers_.ThumbnailsFinished.IsSet())) FinishBatch();
}

void ThumbnailStrip::FinishBatch() {
    poll_->stop();
    batchRunning_ = false;
    canvas_->unsetCursor();
    canvas_->update();
    emit BatchProgress(0, 0);
}

void ThumbnailStrip::StopThumbnailBatch() {
    if (!batchRunning_) return;
    TOvladaciVlaknoNahledu* controller = workers_.ThumbnailController.get();
    if (controller && !workers_.Stopped()) {
        workers_.Thumbnails.StopThumbnails = true;
        if (!controller->Done) {
            controller->Abort = 1;
            workers_.ThumbnailsFinished.Reset();
            workers_.StartThumbnailController.Set();
        }
        workers_.ThumbnailsFinished.Wait();
    }
    FinishBatch();
}

void ThumbnailStrip::MakeThumbnail(int row, int worker) {
    // On a worker: jobs_ and the batch's stretch stay fixed while a batch runs,
    // and no other worker holds this row.
    if (row < 0 || row >= int(jobs_.size())) return;
    Job& job = jobs_[std::size_t(row)];
    TStrukturaSouboru& slot = *job.Slot;
    if (slot.ThumbSize <= 0) BuildThumbnail(job.Path, slot);
    const std::size_t w = std::size_t(std::clamp(worker, 1, int(histogramScratch_.size())) - 1);
    RenderThumbnail(slot, batchStretch_, histogramScratch_[w]);
    slot.Drawn.store(1, std::memory_order_release);
}

// ---- Layout, scrolling, painting.

void ThumbnailStrip::LayoutThumbnails() {
    if (closing_) return;
    const int pitch = thumbnailSize_ + 20;
    const int columns = std::max(1, ThumbnailsPerRow());
    const int n = int(jobs_.size());
    contentHeight_ = (n + columns - 1) / columns * pitch;
    const int client = canvas_->height();
    if (n == 0 || client >= contentHeight_) {
        ScrollBar1->hide();
    } else {
        const QSignalBlocker block(ScrollBar1);
        ScrollBar1->setRange(0, contentHeight_ - client);
        ScrollBar1->setPageStep(client);
        ScrollBar1->setSingleStep(pitch / 4);
        ScrollBar1->setVisible(shown_);
    }
    canvas_->update();
}

void ThumbnailStrip::ScrollBar1Change() { canvas_->update(); }

void ThumbnailStrip::Wheel(QWheelEvent* e) {
    e->accept();
    if (closing_) return;
    const int delta = e->angleDelta().y();
    if (e->modifiers() & Qt::ControlModifier) {
        if (delta == 0) return;
        if (delta > 0) {
            if (thumbnailSize_ < kMaxSize) thumbnailSize_ += kSizeStep;
        } else if (thumbnailSize_ > kMinSize) {
            thumbnailSize_ -= kSizeStep;
        }
        LayoutThumbnails();
    } else if (ScrollBar1->isVisible()) {
        ScrollBar1->setValue(std::clamp(ScrollBar1->value() - delta, 0, ScrollBar1->maximum()));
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
    const TStrukturaSouboru& slot = *job.Slot;
    Cached* cached = job.SlotIndex < cache_.size() ? &cache_[job.SlotIndex] : nullptr;
    if (!slot.Drawn.load(std::memory_order_acquire)) {
        // Rendering again: the last picture stays until the new one is there.
        if (cached && !cached->Picture.isNull() && cached->Size == s) {
            const QRect t(r.left() + (s - cached->Picture.width()) / 2, r.top() + (s - cached->Picture.height()) / 2,
                          cached->Picture.width(), cached->Picture.height());
            p.drawPixmap(t, cached->Picture);
        } else {
            DrawHourglass(p, r);
        }
        return;
    }
    if (slot.ThumbSize <= 0 || slot.Picture.empty()) {
        int a = 0, b = 0;
        ThumbnailDrawnSize(100, 100, s, a, b);
        DrawErrorPicture(p, target(a, b));
        if (cached) cached->Picture = QPixmap();
        return;
    }
    const std::uint32_t renderings = slot.Renderings.load(std::memory_order_relaxed);
    if (cached && (cached->Picture.isNull() || cached->Renderings != renderings || cached->Size != s)) {
        const std::uint32_t P = slot.ThumbWidth, Q = slot.ThumbHeight;
        int a = 0, b = 0;
        ThumbnailDrawnSize(P, Q, s, a, b);
        const QRect t = target(a, b);
        // Reduced by a whole factor with averaging first, then scaled smoothly.
        const std::uint32_t n = std::max<std::uint32_t>(1, a > 0 ? P / std::uint32_t(a) : 1);
        std::uint32_t w = 0, h = 0;
        std::vector<std::uint32_t> reduced = AverageThumbnailPicture(slot.Picture.data(), P, Q, n, w, h);
        const QImage img(reinterpret_cast<const uchar*>(reduced.data()), int(w), int(h), int(w * 4),
                         QImage::Format_RGB32);
        cached->Picture = QPixmap::fromImage(
            img.scaled(std::max(1, t.width()), std::max(1, t.height()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        cached->Renderings = renderings;
        cached->Size = s;
    }
    if (cached) {
        int a = 0, b = 0;
        ThumbnailDrawnSize(slot.ThumbWidth, slot.ThumbHeight, s, a, b);
        p.drawPixmap(target(a, b).topLeft(), cached->Picture);
    }
}

// ---- Mouse and keys.

void ThumbnailStrip::NahledMouseUp(int index, Qt::KeyboardModifiers modifiers) {
    if (closing_ || index < 0 || index >= int(jobs_.size())) return;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    std::vector<std::uint8_t> sel = selected_;
    if (!ctrl) std::fill(sel.begin(), sel.end(), 0);
    int current = currentRow_;
    int load = -1;
    if (ctrl && selected_[std::size_t(index)]) {
        sel[std::size_t(index)] = 0;  // Ctrl on a selected one: deselected, nothing shown
    } else {
        sel[std::size_t(index)] = 1;
        if (!ctrl) {
            if (shift) {
                if (current < 0) current = 0;
                for (int r = std::min(current, index); r <= std::max(current, index); ++r) sel[std::size_t(r)] = 1;
            } else {
                current = index;
            }
        }
        load = index;
    }
    QVector<int> rows;
    for (int r = 0; r < int(sel.size()); ++r)
        if (sel[std::size_t(r)]) rows.push_back(r);
    emit SelectionRequested(rows, current, load);
}

void ThumbnailStrip::NahledDvojklik(int row) {
    if (closing_) return;
    // The release before the double click has normally chosen the file; when
    // none came (or it was a Ctrl or Shift click), the double-clicked one is
    // chosen here, so that the single view shows it.
    if (row != currentRow_) emit SelectionRequested({row}, row, row);
    tl_NahledyClick();
}

}  // namespace nebulka
