// The thumbnail grid's batches: which rows a batch works on, what the
// held thumbnails give back to stay within the budget, and the run of the
// thumbnail controller and its workers with their notices to the window.
#include "gui/browse/ThumbnailStrip.h"

#include <QMetaObject>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>

#include "core/app/Workers.h"
#include "core/platform/System.h"
#include "core/view/ImageDocument.h"
#include "gui/browse/ThumbnailPictures.h"

namespace nebulka {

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
    Canvas()->setCursor(Qt::BusyCursor);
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
    Canvas()->update();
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
    Canvas()->unsetCursor();
    Canvas()->update();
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

}  // namespace nebulka
