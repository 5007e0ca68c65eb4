/*
 * Drives an image document, doc_: it loads a file or one of its HDUs, orients and stretches it,
 * and recomputes the displayed picture, announcing each stage through signals. loading_ guards
 * re-entry, because a load processes events for its progress and most actions return early
 * meanwhile. Changes that come in bursts (limits, midtones, gamma) go through RequestRecompute,
 * which merges them into one Recompute on the next event-loop turn. Frame, orientation and mosaic
 * changes recompute at once. lastPath_ and lastHdu_ remember the shown file so that an HDU switch,
 * a raw-preview toggle or an orientation that ran out of memory can read it again.
 */
#include "gui/image/ImageController.h"

#include <QApplication>
#include <QTimer>
#include <cmath>

#include "core/app/Settings.h"
#include "core/app/Workers.h"

namespace nebulka {

ImageController::ImageController(AppWorkers& workers, QObject* parent)
    : QObject(parent), doc_(*workers.Recompute, *workers.Averaging, workers.Skipping.get()) {
    setObjectName("ImageController");
}

void ImageController::LoadAndShow(const std::string& path, int hdu) {
    // A second load is dropped, not queued. processEvents inside the progress callback could
    // otherwise start one from a timer or a signal.
    if (loading_) return;
    loading_ = true;
    lastLoadError_ = leNone;
    lastPath_ = path;
    lastHdu_ = hdu;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    emit LoadStarted();
    // The reader reports its progress; the window stays alive meanwhile, and
    // loading_ keeps a second load from starting.
    LoadOptions options;
    options.Language = language_;
    options.RawPreview = rawPreview_;
    options.FitsHdu = hdu;
    options.Progress = [this](int percent) {
        emit LoadProgress(percent);
        // User input is excluded, so clicks and keys wait until the load ends, while repaints and
        // timers still run.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const TLoadError code = doc_.Load(path, options);
    lastLoadError_ = code;
    // Loaded first carries the reader's result from before orientation and stretching. It fires a
    // second time, with leNoMemory, if those run out of memory.
    emit Loaded(code);
    QApplication::restoreOverrideCursor();
    if (code == leNone) {
        // The image's EXIF orientation is passed in, and SizeChanged is sent only when the call
        // reports that it turned the image.
        if (doc_.OrientAfterLoad(applyToAll_, applyExif_, doc_.Image().Exif.Orientation)) emit SizeChanged();
        if (!doc_.OutOfMemory()) StretchAfterLoad();
        if (doc_.OutOfMemory()) {
            // Read, but not to be shown as it should be (a turn, the picture
            // or the stretch lacked memory): a failed load after all.
            lastLoadError_ = leNoMemory;
            // loading_ is still true here, so FreeImage keeps lastPath_ and the HDU list, and the
            // file can still be reached for a retry or an HDU switch.
            FreeImage(true);
            emit Loaded(leNoMemory);
        }
    } else {
        FreeImage(true);
    }
    emit LoadFinished();
    // loading_ is cleared only after LoadFinished, so slots run directly by that signal still see
    // a load and the guarded methods they call return early.
    loading_ = false;
}

void ImageController::ShowImageHdu(int hdu) {
    if (loading_ || lastPath_.empty() || hdu < 0) return;
    const std::string path = lastPath_;
    LoadAndShow(path, hdu);
}

void ImageController::FreeImage(bool pictures) {
    // While a load runs, the path and HDUs belong to that load, so only the image data is freed.
    if (pictures && !loading_) {
        lastPath_.clear();  // no file shown any more
        doc_.ForgetHdus();
    }
    doc_.Free(pictures);
    if (pictures) emit PictureChanged();
}

void ImageController::ShowFrame(qint64 index) {
    if (loading_ || !doc_.HasImage()) return;
    doc_.SetFrame(index);
    // In automatic mode, each frame gets its own stretch before the picture is recomputed.
    if (mode_ == StretchMode::Automatic) doc_.AutoStretch(mode_, settings_.BayerPattern);
    Recompute();
}

void ImageController::StretchAfterLoad() {
    doc_.StretchAfterLoad(mode_, settings_.BayerPattern);
    if (!doc_.OutOfMemory()) Recompute();
}

void ImageController::AutoStretch() {
    if (!doc_.AutoStretch(mode_, settings_.BayerPattern)) return;
    Recompute();
}

void ImageController::Recompute() {
    // Nothing is computed during a document load or for an image with no width or height, and
    // PictureChanged is not emitted then.
    if (doc_.Loading() || doc_.Width() == 0 || doc_.Height() == 0) return;
    doc_.Recompute(settings_);
    emit PictureChanged();
}

void ImageController::RequestRecompute() {
    // The flag stays set until the zero-delay timer fires, so changes within one event-loop turn
    // share a single recompute. For example, moving both limits emits LimitsChanged twice but
    // recomputes once.
    if (recomputePending_) return;
    recomputePending_ = true;
    QTimer::singleShot(0, this, [this] {
        recomputePending_ = false;
        Recompute();
    });
}

void ImageController::SetUpperLimit(double position) {
    doc_.SetUpperLimit(position);
    emit LimitsChanged();
    RequestRecompute();
}

void ImageController::SetLowerLimit(double position) {
    doc_.SetLowerLimit(position);
    emit LimitsChanged();
    RequestRecompute();
}

void ImageController::SetLimitToFullScale() {
    doc_.SetLimitToFullScale();
    // The document sets the new upper limit, and passing it back through SetUpperLimit announces
    // the limits and schedules the recompute.
    SetUpperLimit(doc_.Stretch().Limits.Upper);
}

void ImageController::SetCustomLimit(std::uint64_t limit) {
    doc_.SetCustomLimit(limit);
    SetUpperLimit(doc_.Stretch().Limits.Upper);
}

void ImageController::SetStretchOptions(bool inverted, bool gammaEnabled, double gamma) {
    // A new gamma value while gamma is off changes no pixel.
    const bool changed =
        inverted != settings_.Inverted || gammaEnabled != settings_.GammaEnabled || (gammaEnabled && gamma != settings_.Gamma);
    settings_.Inverted = inverted;
    settings_.GammaEnabled = gammaEnabled;
    settings_.Gamma = gamma;
    if (changed) RequestRecompute();
}

void ImageController::SetMidtones(double midtones) {
    if (midtones == doc_.Stretch().Midtones) return;
    doc_.SetMidtones(midtones);
    emit LimitsChanged();
    RequestRecompute();
}

void ImageController::SetPercentiles(double percentMin, double percentMax) {
    // Only the percentiles are stored; nothing is recomputed until the next automatic stretch.
    doc_.Stretch().PercentMin = percentMin;
    doc_.Stretch().PercentMax = percentMax;
}

void ImageController::SetAutoMethod(AutoStretchMethod method) {
    StretchState& s = doc_.Stretch();
    if (s.AutoMethod == method) return;
    s.AutoMethod = method;
    // Without an image, or during a load, only the state changes. Choosing percentiles still
    // resets the midtones to 0.5 for the next stretch.
    if (!doc_.HasImage() || loading_) {
        if (method == AutoStretchMethod::Percentiles) nebulka::SetMidtones(s, 0.5);
        return;
    }
    if (mode_ == StretchMode::Automatic) {
        AutoStretch();
    } else if (method == AutoStretchMethod::Percentiles && s.Midtones != 0.5) {
        nebulka::SetMidtones(s, 0.5);
        RequestRecompute();
    }
}

void ImageController::SetChannelsSeparately(bool on) {
    StretchState& s = doc_.Stretch();
    if (s.Unlinked == on) return;
    s.Unlinked = on;
    if (!doc_.HasImage() || loading_) return;
    // New channel limits are needed only when the automatic stretch chose the limits; otherwise a
    // recompute is enough.
    if (mode_ == StretchMode::Automatic) AutoStretch();
    else RequestRecompute();  // the channels' limits on or off; the thumbnails follow
}

void ImageController::SetMosaic(int pattern, bool superpixel) {
    const bool patternChanged = pattern != settings_.BayerPattern;
    settings_.BayerPattern = pattern;
    settings_.Superpixel = superpixel;
    // Without a picture, the stored pattern and superpixel choice take effect at the next
    // computation.
    if (!doc_.HasPicture()) return;
    // The channels of a mosaic come from its colour sites: a new pattern
    // finds them again when the automatic stretch is the mode.
    if (patternChanged && doc_.Stretch().Unlinked && mode_ == StretchMode::Automatic)
        AutoStretch();
    else
        Recompute();
}

void ImageController::SetOrientationOnLoad(bool applyToAll, bool applyExif) {
    const bool exifChanged = applyExif != applyExif_;
    applyToAll_ = applyToAll;
    applyExif_ = applyExif;
    // The picture shown follows the EXIF item at once, as a load would show it.
    if (!exifChanged || applyToAll || loading_ || !doc_.HasImage()) return;
    const std::uint8_t exif = doc_.Image().Exif.Orientation;
    // Only EXIF orientation values 2 to 8 turn or mirror the picture; 0, 1 and larger values leave
    // it as read.
    if (exif < 2 || exif > 8) return;
    if (doc_.SwitchExifOrientation(applyExif, exif)) {
        emit SizeChanged();
        Recompute();
    } else if (doc_.OutOfMemory() && !lastPath_.empty()) {
        LoadAndShow(std::string(lastPath_), lastHdu_);  // half turned: read again
    }
}

void ImageController::SetFirstRowAtBottom(bool atBottom) {
    if (atBottom == doc_.FirstRowAtBottomSetting()) return;
    if (loading_) {
        doc_.SetFirstRowAtBottom(atBottom);  // a load that runs decides with it
        return;
    }
    if (doc_.SetFirstRowAtBottom(atBottom)) {
        emit SizeChanged();  // the same size; the view lays the new picture out again
        Recompute();
    } else if (doc_.OutOfMemory() && !lastPath_.empty()) {
        LoadAndShow(lastPath_);  // half turned: read again
    }
}

void ImageController::SetRawPreview(bool preview) {
    if (preview == rawPreview_) return;
    rawPreview_ = preview;
    // Only raw camera files depend on the preview option, so other files are not read again.
    if (!loading_ && !lastPath_.empty() && SourceKindOfName(lastPath_) == skRaw) LoadAndShow(lastPath_);
}

void ImageController::Orient(TOrientationStep step) {
    if (loading_ || !doc_.Orient(step)) return;
    emit SizeChanged();
    Recompute();
}

void ImageController::AdoptSkySolution(const std::vector<std::string>& cards) {
    if (loading_ || !doc_.AdoptSkySolution(cards)) return;
    emit PictureChanged();
}

void ImageController::ApplySettings(const ::nebulka::Settings& s) {
    LimitState& limits = doc_.Stretch().Limits;
    limits.CustomLimitSet = s.customLimit;
    // A custom limit takes the top of the scale from the stored maximum; otherwise the range
    // class's full scale is used. For example, a custom maximum of 4096 gives UpperMax 4096 and
    // LowerMax 4095, keeping the lower scale one below the upper.
    limits.UpperMax = s.customLimit ? double(s.limit1Max) : FullScale(s.limitsRangeClass);
    limits.LowerMax = limits.UpperMax - 1;
    SetUpperPosition(limits, double(s.limit1Position));
    SetLowerPosition(limits, double(s.limit2Position));
    doc_.SetLimitsRangeClass(s.limitsRangeClass);
    // No curve unless a midtones stretch chose the limits.
    nebulka::SetMidtones(doc_.Stretch(), s.midtones);
}

void ImageController::StoreSettings(::nebulka::Settings& s) const {
    const StretchState& stretch = doc_.Stretch();
    // Limits are stored as integers truncated toward zero, so an upper position of 1234.9 is saved
    // as 1234.
    s.limit1Max = std::int64_t(std::trunc(stretch.Limits.UpperMax));
    s.limit1Position = std::int64_t(std::trunc(stretch.Limits.Upper));
    s.limit2Position = std::int64_t(std::trunc(stretch.Limits.Lower));
    s.customLimit = stretch.Limits.CustomLimitSet;
    s.midtones = stretch.Midtones;
    s.limitsRangeClass = doc_.LimitsRangeClass();
}

}  // namespace nebulka
