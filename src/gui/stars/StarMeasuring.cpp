/*
 * StarMeasuring wraps a StarSurvey whose workers call two callbacks from their own threads: one
 * for each finished file and one with the shown frame's stars. Both end in Notice, which queues at
 * most one TakeNotices call on this object's thread. TakeNotices keeps the shown stars only if
 * their token still matches the frame shown. It then reads the survey's progress and emits signals
 * only when that changed. FrameMayHaveChanged builds a key for the shown frame and, when the key
 * differs, copies the samples and hands them to the survey under a new token.
 */
#include "gui/stars/StarMeasuring.h"

#include <QMetaObject>
#include <cstring>

#include "core/image/DataKind.h"
#include "core/processing/BayerFromFile.h"
#include "core/view/ImageDocument.h"

namespace nebulka {

StarMeasuring::StarMeasuring(int workers, QObject* parent) : QObject(parent) {
    // The first callback ignores its arguments: a finished file only triggers a notice, and
    // TakeNotices reads the progress itself. The second stores the latest shown-frame result under
    // the mutex, replacing any result not yet taken.
    survey_ = std::make_unique<StarSurvey>(
        workers, [this](std::uint64_t, std::size_t) { Notice(); },
        [this](std::uint64_t token, std::shared_ptr<const TFrameStars> stars) {
            {
                std::lock_guard lock(shownMutex_);
                arrivedToken_ = token;
                arrivedStars_ = std::move(stars);
            }
            Notice();
        });
}

StarMeasuring::~StarMeasuring() {
    // The workers end after the file each holds; no notice reaches this object after.
    survey_.reset();
}

void StarMeasuring::Notice() {
    // Any thread: one notice waits in the main thread's queue at a time.
    if (!noticePending_.exchange(true))
        QMetaObject::invokeMethod(this, &StarMeasuring::TakeNotices, Qt::QueuedConnection);
}

void StarMeasuring::TakeNotices() {
    // Cleared before the reads, so a notice that arrives during them posts another call and is not
    // lost.
    noticePending_ = false;
    std::shared_ptr<const TFrameStars> stars;
    {
        std::lock_guard lock(shownMutex_);
        // Stars for a frame no longer shown are dropped: a token mismatch, or any token after
        // ClearShown set shownToken_ to 0. The reset discards them either way.
        if (arrivedStars_ && arrivedToken_ == shownToken_) stars = std::move(arrivedStars_);
        arrivedStars_.reset();
    }
    if (stars) {
        shownStars_ = std::move(stars);
        emit ShownStarsChanged();
    }
    int done = 0, total = 0;
    Progress(done, total);
    // lastDone_ and lastTotal_ are -1 after SetFolder and SetRawPreview, so the first pass after
    // those calls always emits, even for 0 of 0.
    if (done != lastDone_ || total != lastTotal_) {
        lastDone_ = done;
        lastTotal_ = total;
        emit FiguresChanged();
        emit ProgressChanged(done, total);
    }
}

void StarMeasuring::SetFolder(const std::string& folder, const std::vector<TSoubor>& files) {
    folder_ = folder;
    paths_.clear();
    paths_.reserve(files.size());
    // Folder and name are joined as they stand, with no separator added.
    for (const TSoubor& f : files) paths_.push_back(folder + f.Name);
    survey_->SetFiles(paths_, rawPreview_);
    lastDone_ = lastTotal_ = -1;
    TakeNotices();
}

void StarMeasuring::SetRawPreview(bool preview) {
    // The setting has not changed, so the survey keeps its work.
    if (preview == rawPreview_) return;
    rawPreview_ = preview;
    survey_->SetFiles(paths_, rawPreview_);
    lastDone_ = lastTotal_ = -1;
    TakeNotices();
}

void StarMeasuring::ClearShown() {
    shownKey_.clear();
    shownToken_ = 0;
    if (shownStars_) {
        shownStars_.reset();
        emit ShownStarsChanged();
    }
}

void StarMeasuring::FrameMayHaveChanged(const ImageDocument& document, const DisplaySettings& settings) {
    const LoadedImage& image = document.Image();
    if (image.PixelCount == 0 || image.Samples.Data() == nullptr) {
        ClearShown();
        return;
    }
    const TOrientation& o = document.Orientation();
    std::int32_t pattern = 0;
    if (!IsColourKind(image.DataKind)) {
        pattern = settings.BayerPattern;
        // A settings pattern outside 1..4 means the file's own pattern is looked up. Colour data
        // keeps 0.
        if (pattern < 1 || pattern > 4)
            pattern = BayerPatternOfFile(image.SourceKind, document.Header(), image.ImageHeight);
    }
    // The key names the frame by the address of its sample buffer and by every field that changes
    // what is measured: size, data kind, SER frame, FITS HDU, rotation, flips, row order and
    // mosaic pattern.
    std::vector<std::uint64_t> key = {std::uint64_t(reinterpret_cast<std::uintptr_t>(image.Samples.Data())),
                                      image.ImageWidth,
                                      image.ImageHeight,
                                      std::uint64_t(image.DataKind),
                                      std::uint64_t(image.SerFrame),
                                      std::uint64_t(std::int64_t(image.FitsHdu)),
                                      std::uint64_t(std::int64_t(o.RotationAngle)),
                                      o.FlippedHorizontally,
                                      o.FlippedVertically,
                                      document.RowsFromBottom() ? 1u : 0u,
                                      std::uint64_t(pattern)};
    if (key == shownKey_) return;
    // The old frame's stars go at once, so listeners never keep them over the new frame.
    ClearShown();
    auto frame = std::make_unique<TShownFrame>();
    try {
        frame->Samples.resize(image.Samples.Size());
    } catch (const std::bad_alloc&) {
        // shownKey_ and shownToken_ stay cleared, so the next call tries the copy again and
        // ShownPending reads false.
        return;  // no memory for a copy: the frame goes without its stars
    }
    std::memcpy(frame->Samples.data(), image.Samples.Data(), image.Samples.Size());
    // The counter is shared by every instance and only grows, so tokens start at 1 and 0 stays
    // free to mean no frame.
    static std::uint64_t tokens = 0;
    shownKey_ = std::move(key);
    shownToken_ = ++tokens;
    frame->Token = shownToken_;
    frame->DataKind = image.DataKind;
    frame->Width = image.ImageWidth;
    frame->Height = image.ImageHeight;
    frame->MosaicPattern = pattern;
    frame->PixelScale = PixelScaleFromHeader(document.Header());
    survey_->MeasureShown(std::move(frame));
    // Emitted while shownStars_ is still null, so listeners see ShownPending true.
    emit ShownStarsChanged();
}

TStarFigures StarMeasuring::Figures(int row) const {
    return row < 0 ? TStarFigures{} : survey_->Figures(std::size_t(row));
}

std::vector<TStarFigures> StarMeasuring::AllFigures() const { return survey_->AllFigures(); }

void StarMeasuring::Progress(int& done, int& total) const {
    std::size_t d = 0, t = 0;
    survey_->Progress(d, t);
    done = int(d);
    total = int(t);
}

void StarMeasuring::Forget(const std::string& path) { survey_->Forget(path); }

void StarMeasuring::WaitIdle() {
    survey_->WaitIdle();
    // The notices are taken at once rather than by the queued call, so figures and shown stars are
    // current on return.
    TakeNotices();
}

}  // namespace nebulka
