#include "gui/browse/ThumbnailStrip.h"
#include "core/text/TextIds.h"
#include "gui/common/NightView.h"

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

#include "core/app/Workers.h"
#include "core/platform/System.h"
#include "core/view/ImageDocument.h"
#include "gui/browse/ThumbnailPictures.h"
#include "gui/common/UiText.h"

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
        int first = 0, last = -1;
        strip_.VisibleRows(first, last);
        for (int row = first; row <= last; ++row) {
            const QRect r = strip_.PanelRect(row);
            if (r.intersects(e->rect())) strip_.PaintPanel(p, row, r);
        }
        if (IsNight(this)) KeepRedOnly(p, e->rect());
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
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->setObjectName("ScrollBar1");
    scrollBar_->hide();
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this] { ScrollBar1Change(); });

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

    schedule_ = new QTimer(this);
    schedule_->setSingleShot(true);
    schedule_->setInterval(40);
    connect(schedule_, &QTimer::timeout, this, [this] { RequestBatch(false); });

    histogramScratch_.resize(std::size_t(std::max(1, workers_.ProcessorCount)));
    workers_.Thumbnails.MakeThumbnail = [this](int row, int worker) {
        MakeThumbnail(row, worker);
        NoticeFromWorkers();
    };
    workers_.Thumbnails.BatchEnded = [this] { NoticeFromWorkers(); };
    Retranslate(language_);
}

ThumbnailStrip::~ThumbnailStrip() {
    if (!workers_.Stopped() && workers_.ThumbnailController) StopThumbnailBatch();
    if (!workers_.Stopped()) {
        workers_.Thumbnails.MakeThumbnail = {};
        workers_.Thumbnails.BatchEnded = {};
    }
    // The tool strip and the button live in the window's layout; they are
    // deleted with it.
}

QWidget* ThumbnailStrip::Canvas() const { return canvas_; }

int ThumbnailStrip::ThumbnailsPerRow() const { return canvas_->width() / (thumbnailSize_ + 20); }

int ThumbnailStrip::PictureEdge() const {
    // The rectangle a panel of edge s paints a picture of s - 8 pixels into
    // (4 pixels in from each side of the centred s - 8 square).
    return std::max(1, 2 * ((thumbnailSize_ - 8) / 2) - 7);
}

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
        bytes += slot->ThumbSamples.capacity() * sizeof(std::uint16_t) + slot->Picture.capacity() * 4;
        const std::lock_guard<std::mutex> lock(slot->ShownLock);
        bytes += slot->Shown.Pixels.capacity() * 4;
    }
    return bytes;
}

const TStrukturaSouboru* ThumbnailStrip::SlotOfRow(int row) const {
    if (row < 0 || row >= int(jobs_.size())) return nullptr;
    return jobs_[std::size_t(row)].Slot;
}

QRect ThumbnailStrip::PanelRect(int row) const {
    const int pitch = thumbnailSize_ + 20;
    const int columns = std::max(1, ThumbnailsPerRow());
    const int scroll = scrollBar_->isVisible() ? scrollBar_->value() : 0;
    return QRect(row % columns * pitch + 10, row / columns * pitch + 10 - scroll, thumbnailSize_, thumbnailSize_);
}

int ThumbnailStrip::RowAt(const QPoint& p) const {
    const int pitch = thumbnailSize_ + 20;
    const int columns = std::max(1, ThumbnailsPerRow());
    const int scroll = scrollBar_->isVisible() ? scrollBar_->value() : 0;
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
    const int sb = scrollBar_->sizeHint().width();
    canvas_->setGeometry(0, 0, std::max(0, width() - sb), height());
    scrollBar_->setGeometry(width() - sb, 0, sb, height());
    LayoutThumbnails();
    // What comes into sight is made.
    if (shown_ && !jobs_.empty()) schedule_->start();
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
        scrollBar_->hide();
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
        scrollBar_->hide();
        pnl_ovl_nah->hide();
        emit ShownChanged(false);
    }
    jobs_.clear();
    slots_.clear();
    lastSeen_.clear();
    selected_.clear();
    currentRow_ = -1;
    anchorRow_ = -1;
}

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
    anchorRow_ = current;
    if (shown_ && scrollBar_->isVisible() && current >= 0 && current < int(jobs_.size())) {
        // The current file stays in sight.
        const QRect r = PanelRect(current);
        if (r.top() < 0 || r.bottom() > canvas_->height()) {
            const int top = r.top() + scrollBar_->value() - 10;
            scrollBar_->setValue(std::clamp(top, 0, scrollBar_->maximum()));
        }
    }
    canvas_->update();
}

// ---- Batches.

bool ThumbnailStrip::Settled() const { return !batchRunning_ && !batchPending_ && !schedule_->isActive(); }

void ThumbnailStrip::RegenerateThumbnails(int target) {
    if (closing_ || !shown_ || jobs_.empty()) return;
    if (target >= int(jobs_.size())) return;
    // Every picture is rendered again when it is next in sight; those in
    // sight now at once. Files that failed are tried again.
    ++stretchStamp_;
    RequestBatch(true);
}

bool ThumbnailStrip::StretchKeyChanged() {
    const StretchState& s = document_.Stretch();
    std::vector<double> key = {s.Limits.Lower,  s.Limits.Upper,  s.Limits.LowerMax, s.PercentMin,
                               s.PercentMax,    double(s.GammaEnabled), s.Gamma,
                               double(s.AutoMethod), s.Midtones, double(s.Unlinked),
                               double(document_.FirstRowAtBottomSetting())};
    if (key == lastStretchKey_) return false;
    lastStretchKey_ = key;
    return true;
}

void ThumbnailStrip::StretchMayHaveChanged() {
    if (!shown_ || closing_) {
        lastStretchKey_.clear();
        return;
    }
    // Only the thumbnails in sight are rendered again; a change that comes
    // while they are being made waits for that batch, and all the changes
    // made meanwhile (a user stepping through the folder) make one batch.
    if (StretchKeyChanged()) {
        ++stretchStamp_;
        RequestBatch(false);
    }
}

void ThumbnailStrip::RequestBatch(bool retryFailed) {
    if (closing_ || !shown_ || jobs_.empty()) return;
    if (batchRunning_) {
        batchPending_ = true;
        // The running batch may end before it reaches the files it was to
        // try again: the next one takes the retry over.
        pendingRetry_ = pendingRetry_ || retryFailed || batchRetry_;
        // The running batch ends after the files its workers hold.
        TOvladaciVlaknoNahledu* controller = workers_.ThumbnailController.get();
        if (controller && !workers_.Stopped()) {
            workers_.Thumbnails.StopThumbnails = true;
            controller->Abort = 1;
        }
        return;
    }
    batchPending_ = false;
    pendingRetry_ = false;
    if (PlanBatch(retryFailed)) RunThumbnailBatch();
}

bool ThumbnailStrip::PlanBatch(bool retryFailed) {
    // No batch runs: the slots are the main thread's alone.
    batchRows_.clear();
    int first = 0, last = -1;
    VisibleRows(first, last);
    const int n = int(jobs_.size());
    if (first > last) return false;
    const int columns = std::max(1, ThumbnailsPerRow());
    const std::uint32_t edge = std::uint32_t(PictureEdge());
    // Neighbours: two screens below and above, as many as the budget holds
    // at the worst (colour pictures of the full edge).
    const std::size_t worst = std::size_t(edge) * edge * 10;
    const int inSight = last - first + 1;
    const int byBudget = int(std::min<std::size_t>(std::size_t(n), cacheBudget_ / std::max<std::size_t>(1, worst)));
    const int window = std::min(n, std::max(inSight, std::min(inSight * 5, byBudget)));
    std::vector<int> rows;
    rows.reserve(std::size_t(window));
    for (int r = first; r <= last; ++r) rows.push_back(r);
    for (int step = 1; int(rows.size()) < window; ++step) {
        const int below = last + 1 + (step - 1) * columns, above = first - step * columns;
        if (below >= n && above + columns <= 0) break;
        for (int r = below; r < std::min(n, below + columns) && int(rows.size()) < window; ++r) rows.push_back(r);
        for (int r = std::max(0, above); r < above + columns && int(rows.size()) < window; ++r) rows.push_back(r);
    }
    std::vector<std::uint8_t> keep(slots_.size(), 0);
    ++seenClock_;
    std::size_t toBuild = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Job& job = jobs_[std::size_t(rows[i])];
        const TStrukturaSouboru& slot = *job.Slot;
        keep[job.SlotIndex] = 1;
        // The rows in sight are the most recently seen.
        lastSeen_[job.SlotIndex] = seenClock_ * 2 + (i < std::size_t(inSight) ? 1 : 0);
        std::uint32_t stamp;
        bool pictured;
        {
            const std::lock_guard<std::mutex> lock(job.Slot->ShownLock);
            stamp = slot.Shown.Stamp;
            pictured = !slot.Shown.Pixels.empty() || slot.Shown.Failed;
        }
        const bool build = slot.ThumbSize == 0 || (slot.ThumbSize < 0 && retryFailed) ||
                           (slot.ThumbSize > 0 && slot.Edge != edge);
        const bool render = i < std::size_t(inSight) && (stamp != stretchStamp_ || !pictured);
        if (build || render) {
            batchRows_.push_back(rows[i]);
            if (build) ++toBuild;
        }
    }
    if (batchRows_.empty()) return false;
    ReleaseLeastRecent(keep, toBuild * std::size_t(edge) * edge * 6);
    batchRetry_ = retryFailed;
    batchEdge_ = edge;
    batchStamp_ = stretchStamp_;
    return true;
}

void ThumbnailStrip::ReleaseLeastRecent(const std::vector<std::uint8_t>& keep, std::size_t reserve) {
    std::size_t held = HeldBytes();
    if (held + reserve <= cacheBudget_) return;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (!keep[i] && slots_[i]->ThumbSize > 0) order.push_back(i);
    std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) { return lastSeen_[a] < lastSeen_[b]; });
    for (std::size_t i : order) {
        if (held + reserve <= cacheBudget_) break;
        TStrukturaSouboru& slot = *slots_[i];
        std::size_t freed = slot.ThumbSamples.capacity() * sizeof(std::uint16_t) + slot.Picture.capacity() * 4;
        std::vector<std::uint16_t>().swap(slot.ThumbSamples);
        std::vector<std::uint32_t>().swap(slot.Picture);
        slot.ThumbSize = 0;
        slot.Edge = 0;
        slot.Drawn.store(0, std::memory_order_release);
        std::size_t kept = 0;
        {
            // A sketch of at most 32 pixels a side stays, shown enlarged
            // when the file is in sight again until it is made anew: a
            // folder seen once never shows the hourglass again.
            const std::lock_guard<std::mutex> lock(slot.ShownLock);
            ThumbnailPicture& shown = slot.Shown;
            freed += shown.Pixels.capacity() * 4;
            if (!shown.Failed && shown.FullWidth == 0 && shown.Width > 0 && shown.Height > 0 &&
                shown.Pixels.size() >= std::size_t(shown.Width) * shown.Height) {
                const std::uint32_t n = (std::max<std::uint32_t>(shown.Width, shown.Height) + 31) / 32;
                std::uint32_t w = 0, h = 0;
                std::vector<std::uint32_t> sketch =
                    AverageThumbnailPicture(shown.Pixels.data(), shown.Width, shown.Height, n, w, h);
                shown.FullWidth = shown.Width;
                shown.FullHeight = shown.Height;
                shown.Width = std::uint16_t(w);
                shown.Height = std::uint16_t(h);
                shown.Pixels = std::move(sketch);
                kept = shown.Pixels.capacity() * 4;
            } else if (shown.FullWidth == 0) {
                shown = ThumbnailPicture();
            }
        }
        held -= std::min(held, freed);
        held += kept;
    }
}

void ThumbnailStrip::RunThumbnailBatch() {
    TOvladaciVlaknoNahledu* controller = workers_.ThumbnailController.get();
    if (!controller || workers_.Stopped() || batchRows_.empty()) return;
    // The stretch of this batch, taken here so that no other thread reads the window.
    const StretchState& s = document_.Stretch();
    ThumbnailStretch st;
    CommonThumbnailLimits(s.Limits.Lower, s.Limits.Upper, s.Limits.LowerMax, st);
    st.Individual = rb_Nahledy_individualne->isChecked();
    st.PercentMin = s.PercentMin;
    st.PercentMax = s.PercentMax;
    st.Midtones = s.AutoMethod == AutoStretchMethod::Midtones;
    st.ChannelsSeparately = s.Unlinked;
    st.FirstRowAtBottom = document_.FirstRowAtBottomSetting();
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
    for (int row : batchRows_) jobs_[std::size_t(row)].Slot->Drawn.store(0, std::memory_order_release);

    // A start left from a stop that met the end of a batch is consumed
    // first: the controller resets it within moments.
    for (int i = 0; i < 2000 && workers_.StartThumbnailController.IsSet() && !closing_; ++i) SleepMs(1);

    // The controller hands out the batch's rows in their order.
    workers_.Thumbnails.FileCount = std::int64_t(batchRows_.size());
    workers_.Thumbnails.StopThumbnails = false;
    controller->Target = -1;
    controller->Done = 0;
    controller->Abort = 0;
    workers_.ThumbnailsFinished.Reset();
    batchRunning_ = true;
    batchPending_ = false;
    pendingRetry_ = false;
    workers_.StartThumbnailController.Set();
    canvas_->setCursor(Qt::BusyCursor);
    // Progress is shown only for a batch that takes a while.
    progressClock_.start();
    lastProgressMs_ = 0;
}

void ThumbnailStrip::NoticeFromWorkers() {
    // Any thread: one notice waits in the main thread's queue at a time.
    if (!noticePending_.exchange(true))
        QMetaObject::invokeMethod(this, &ThumbnailStrip::TakeWorkerNotice, Qt::QueuedConnection);
}

void ThumbnailStrip::TakeWorkerNotice() {
    noticePending_ = false;
    if (!batchRunning_) return;
    canvas_->update();
    const qint64 elapsed = progressClock_.elapsed();
    if (elapsed >= 300 && elapsed - lastProgressMs_ >= 200) {
        int drawn = 0;
        for (int row : batchRows_) drawn += jobs_[std::size_t(row)].Slot->Drawn.load(std::memory_order_acquire) ? 1 : 0;
        emit BatchProgress(drawn, int(batchRows_.size()));
        lastProgressMs_ = elapsed;
    }
    TOvladaciVlaknoNahledu* controller = workers_.ThumbnailController.get();
    // The controller sends its notice between marking the batch done and
    // signalling the end: the signal follows within moments.
    if (controller && controller->Done) workers_.ThumbnailsFinished.Wait();
    if (!controller || (controller->Done && workers_.ThumbnailsFinished.IsSet())) {
        FinishBatch();
        if (batchPending_) RequestBatch(pendingRetry_);
    }
}

void ThumbnailStrip::FinishBatch() {
    batchRunning_ = false;
    batchRows_.clear();
    canvas_->unsetCursor();
    canvas_->update();
    emit BatchProgress(0, 0);
}

void ThumbnailStrip::StopThumbnailBatch() {
    schedule_->stop();
    batchPending_ = false;
    pendingRetry_ = false;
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

void ThumbnailStrip::MakeThumbnail(int index, int worker) {
    // On a worker: jobs_, batchRows_ and the batch's stretch stay fixed while
    // a batch runs, and no other worker holds this row.
    if (index < 0 || index >= int(batchRows_.size())) return;
    const int row = batchRows_[std::size_t(index)];
    if (row < 0 || row >= int(jobs_.size())) return;
    Job& job = jobs_[std::size_t(row)];
    TStrukturaSouboru& slot = *job.Slot;
    if (slot.ThumbSize == 0 || (slot.ThumbSize < 0 && batchRetry_) || (slot.ThumbSize > 0 && slot.Edge != batchEdge_))
        BuildThumbnail(job.Path, slot, nullptr, batchEdge_);
    const std::size_t w = std::size_t(std::clamp(worker, 1, int(histogramScratch_.size())) - 1);
    RenderThumbnail(slot, batchStretch_, histogramScratch_[w]);
    {
        // The new picture replaces the shown one at once.
        const std::lock_guard<std::mutex> lock(slot.ShownLock);
        slot.Shown.Pixels = std::move(slot.Picture);
        slot.Shown.Width = slot.ThumbWidth;
        slot.Shown.Height = slot.ThumbHeight;
        slot.Shown.Failed = slot.Shown.Pixels.empty();
        slot.Shown.Stamp = batchStamp_;
        slot.Shown.Edge = std::uint16_t(batchEdge_);
        slot.Shown.FullWidth = slot.Shown.FullHeight = 0;
    }
    slot.Picture = {};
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
        scrollBar_->hide();
    } else {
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
    const std::lock_guard<std::mutex> lock(slot.ShownLock);
    const ThumbnailPicture& shown = slot.Shown;
    if (shown.Failed) {
        int a = 0, b = 0;
        ThumbnailDrawnSize(100, 100, s, a, b);
        DrawErrorPicture(p, target(a, b));
        return;
    }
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
    if (closing_ || index < 0 || index >= int(jobs_.size())) return;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    std::vector<std::uint8_t> sel = selected_;
    if (!ctrl) std::fill(sel.begin(), sel.end(), 0);
    int current = currentRow_;
    int anchor = anchorRow_ >= 0 && anchorRow_ < int(jobs_.size()) ? anchorRow_ : current;
    int load = -1;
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
    tl_NahledyClick();
}

}  // namespace nebulka
