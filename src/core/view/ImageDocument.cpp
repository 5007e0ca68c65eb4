#include "core/view/ImageDocument.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/image/SerReader.h"
#include "core/platform/System.h"
#include "core/processing/BayerFromFile.h"
#include "core/processing/Debayer.h"
#include "core/processing/DebayerWorker.h"
#include "core/processing/Lanczos.h"
#include "core/processing/Rotation.h"
#include "core/processing/RowOrder.h"

namespace nebulka {

namespace {
double MsSince(std::int64_t t0) { return double(MonotonicUs() - t0) / 1000.0; }

/// Sets a flag for the length of a scope.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};
}  // namespace

ImageDocument::ImageDocument(RecomputePool& recompute, AveragingPool& averaging, SkippingPool* skipping)
    : recompute_(recompute), averaging_(averaging), skipping_(skipping) {}

TLoadError ImageDocument::Load(const std::string& path, const LoadOptions& options) {
    Free(false);
    header_.clear();
    ForgetSkyWcs();
    DropPictureState();
    const std::int64_t t0 = MonotonicUs();
    TLoadError code;
    {
        const FlagScope reading(loading_);
        code = LoadImageFile(path, options, image_, header_, &reader_);
    }
    // The image HDUs from the headers alone: also after a failed read, so
    // that another HDU of the file can still be chosen.
    hdus_.clear();
    shownHdu_ = -1;
    const auto slash = path.rfind('/');
    if (SourceKindOfName(slash == std::string::npos ? path : path.substr(slash + 1)) == skFits) {
        hdus_ = ScanImageHdus(path).Images;
        if (code == leNone) shownHdu_ = image_.FitsHdu;
        else if (options.FitsHdu >= 0) shownHdu_ = options.FitsHdu;
        else if (!hdus_.empty()) shownHdu_ = hdus_.front().Index;  // the one a load tries first
    }
    timings_.LoadMs = MsSince(t0);
    hist_.NewImage();
    if (code != leNone) header_.clear();
    ApplyRowOrder();
    return code;
}

void ImageDocument::ApplyRowOrder() {
    rowsFlipped_ = false;
    if (!HasImage() || !FirstRowAtBottom(image_.SourceKind, header_, firstRowAtBottom_)) return;
    // In place, row by row: no memory beyond the samples.
    rowsFlipped_ = FlipVertically(image_);
}

bool ImageDocument::SetFirstRowAtBottom(bool atBottom) {
    outOfMemory_ = false;
    firstRowAtBottom_ = atBottom;
    if (!HasImage() || loading_) return false;
    const bool flip = FirstRowAtBottom(image_.SourceKind, header_, atBottom);
    if (flip == rowsFlipped_) return false;
    if (!ApplyPlan(image_, RowOrderSwitchPlan(orientation_), &rotationSpare_)) {
        outOfMemory_ = true;
        return false;
    }
    rowsFlipped_ = flip;
    if (fullPending_) DropPictureState();  // its samples are gone
    return true;
}

void ImageDocument::Adopt(LoadedImage&& image, std::vector<TFitHeaderLine> header) {
    Free(false);
    image_ = std::move(image);
    header_ = std::move(header);
    ForgetSkyWcs();
    DropPictureState();
    hist_.NewImage();
    ApplyRowOrder();
}

void ImageDocument::Free(bool pictures) {
    rowsFlipped_ = false;
    reader_.reset();
    frameSpare_.Free();
    image_.FreeSamples();
    image_.Samples.Free();
    if (pictures) {
        display_.Clear();
        superpixel_.Clear();
        viewPicture_.Clear();
        stretchedHistogram_ = HistogramBitmap{};
        originalHistogram_ = HistogramBitmap{};
        DropPictureState();
    }
}

void ImageDocument::RelabelSerRows(TLanguage language) {
    if (image_.SourceKind != skSer) return;
    const std::vector<std::string> labels = SerRowLabels(language);
    if (header_.size() != labels.size()) return;
    for (std::size_t i = 0; i < labels.size(); ++i) header_[i].Key = labels[i];
}

std::int64_t ImageDocument::FrameCount() const {
    if (!HasImage()) return 0;
    return reader_ ? reader_->FrameCount() : 1;
}

bool ImageDocument::ReadFrameCounting(std::int64_t index, TLoadError& code) {
    // Only a frame shown as stored: a turned or flipped one is read whole and then rearranged.
    if (!reader_->ReadsFrameParts() || rowsFlipped_ || PlanFor(orientation_).Count > 0) return false;
    const std::int64_t t0 = MonotonicUs();
    TLoadResult frame;
    frame.Data = std::move(frameSpare_);  // the block of the frame before last, read into again
    code = reader_->PrepareFrame(index, frame);
    if (code != leNone) {
        timings_.LoadMs = MsSince(t0);
        return true;
    }
    // The new frame is counted on its own until it is whole; the one shown stays meanwhile.
    LoadedImage next;
    AcceptLoadResult(frame, image_.SourceKind, next);
    const TImageReader& reader = *reader_;
    bool counted = false;
    try {
        counted = ReadAndCountSource(recompute_, next, hist_, &originalHistogram_,
                                     [&reader, index](std::uint64_t first, std::uint64_t count, std::uint8_t* samples) {
                                         return reader.ReadFramePart(index, first, count, samples);
                                     });
    } catch (const std::bad_alloc&) {
    }
    timings_.LoadMs = MsSince(t0);
    timings_.HistogramMs = 0;  // counted while reading
    if (!counted) {
        code = leCorrupted;
        frameSpare_ = std::move(next.Samples);
        return true;
    }
    const std::int64_t frames = image_.SerFrameCount;
    frameSpare_ = std::move(image_.Samples);
    image_.PixelCount = 0;
    frame.Data = std::move(next.Samples);
    frame.ErrorCode = leNone;
    AcceptLoadResult(frame, image_.SourceKind, image_);
    image_.SerFrameCount = frames;
    image_.SerFrame = index + 1;
    DropPictureState();
    return true;
}

TLoadError ImageDocument::SetFrame(std::int64_t index) {
    if (!reader_ || loading_ || index < 0 || index >= reader_->FrameCount()) return leCorrupted;
    // The frame after this one in the direction of the steps is asked of the
    // disk now, so that it is read while this one is shown.
    const std::int64_t ahead = index + (index >= image_.SerFrame - 1 ? 1 : -1);
    TLoadError fused = leNone;
    if (ReadFrameCounting(index, fused)) {
        if (fused == leNone) reader_->WillRead(ahead);
        return fused;
    }
    const std::int64_t t0 = MonotonicUs();
    TLoadResult frame;
    frame.Data = std::move(frameSpare_);  // the block of the frame before last, read into again
    const TLoadError code = reader_->ReadFrame(index, frame);
    timings_.LoadMs = MsSince(t0);
    if (code != leNone) return code;
    const std::int32_t source = image_.SourceKind;
    const std::int64_t frames = image_.SerFrameCount;
    frameSpare_ = std::move(image_.Samples);
    image_.PixelCount = 0;
    AcceptLoadResult(frame, source, image_);
    image_.SerFrameCount = frames;
    image_.SerFrame = index + 1;
    // The new frame is shown as the one before it was.
    if (rowsFlipped_) FlipVertically(image_);
    const TOrientationPlan plan = PlanFor(orientation_);
    if (plan.Count > 0) ApplyPlan(image_, plan, &rotationSpare_);
    hist_.NewImage();
    DropPictureState();
    // The histogram pass of the new frame: the original histogram picture
    // follows the frames, and the recompute that follows only maps.
    const std::int64_t t1 = MonotonicUs();
    try {
        ComputeSourceHistogram(recompute_, image_, hist_, &originalHistogram_);
    } catch (const std::bad_alloc&) {
        // The recompute counts it then.
    }
    timings_.HistogramMs = MsSince(t1);
    reader_->WillRead(ahead);
    return leNone;
}

bool ImageDocument::OrientAfterLoad(bool applyToAll, bool applyExif, std::uint8_t exifOrientation) {
    outOfMemory_ = false;
    const TOrientationPlan plan = OrientationOnLoad(orientation_, applyToAll, image_.SourceKind == skSer,
                                                    applyExif, exifOrientation);
    if (plan.Count == 0 || !HasImage()) return false;
    // Only a quarter turn can fail, for want of its spare block.
    if (!ApplyPlan(image_, plan, &rotationSpare_)) outOfMemory_ = true;
    if (fullPending_) DropPictureState();  // its samples are gone
    return !outOfMemory_;
}

bool ImageDocument::SwitchExifOrientation(bool applyExif, std::uint8_t exifOrientation) {
    outOfMemory_ = false;
    if (!HasImage() || loading_ || image_.SourceKind == skSer) return false;
    const TOrientationPlan plan = ExifSwitchPlan(orientation_, exifOrientation, applyExif);
    orientation_ = TOrientation{};
    if (plan.Count == 0) return false;
    if (!ApplyPlan(image_, plan, &rotationSpare_)) outOfMemory_ = true;
    if (fullPending_) DropPictureState();  // its samples are gone
    return !outOfMemory_;
}

bool ImageDocument::Orient(TOrientationStep step) {
    outOfMemory_ = false;
    if (!HasImage() || loading_) return false;
    if (OrientImage(image_, orientation_, step, &rotationSpare_)) {
        if (fullPending_) DropPictureState();  // its samples are gone
        return true;
    }
    outOfMemory_ = true;
    return false;
}

void ImageDocument::SetLimitsRangeClass(int rangeClass) {
    if (rangeClass < 0 || rangeClass > 2) return;
    limitsRangeClass_ = rangeClass;
    adopted_ = false;  // the limits held now count in this class
}

bool ImageDocument::StretchAfterLoad(StretchMode mode, std::int32_t selectedPattern) {
    outOfMemory_ = false;
    if (!HasImage()) return false;
    hist_.NewImage();
    stretch_.Mode = mode;
    // A midtones curve belongs to the stretch it was found with: the full
    // range of "don't remember" shows the samples without it.
    if (mode == StretchMode::DontRemember) {
        nebulka::SetMidtones(stretch_, 0.5);
        stretch_.Channels = ChannelStretch{};  // likewise the channels' own limits
    }
    // The limits go into the units of the new image's range class (a float
    // frame after a 16-bit one must not keep 16-bit numbers on a 2^32 scale,
    // which shows it white). They are converted from the limits as last
    // given, so that visits to coarser scales do not wear them down.
    // (An image without a range class leaves the limits as they are.)
    if (image_.RangeClass >= 0 && image_.RangeClass <= 2) {
        if (!adopted_ || !(stretch_.Limits == adoptedLimits_)) {
            givenLimits_ = stretch_.Limits;
            givenRangeClass_ = limitsRangeClass_;
        }
        static constexpr TDataKind kKindOfClass[3] = {dkU8FitsShifted, dkU16, dkU32};
        LimitState limits = givenLimits_;
        AdoptRange(limits, mode, image_.RangeClass, kKindOfClass[givenRangeClass_]);
        stretch_.Limits = limits;
        SetLimitsRangeClass(image_.RangeClass);
        adoptedLimits_ = limits;
        adopted_ = true;
        if (mode == StretchMode::DontRemember) {
            // The full scale of this image is what the user sees from now on.
            givenLimits_ = limits;
            givenRangeClass_ = limitsRangeClass_;
        }
    }
    if (mode == StretchMode::Automatic) return AutoStretch(mode, selectedPattern);
    const std::int64_t t0 = MonotonicUs();
    try {
        if (!hist_.HistogramDone) ComputeSourceHistogram(recompute_, image_, hist_, &originalHistogram_);
    } catch (const std::bad_alloc&) {
        outOfMemory_ = true;
        return false;
    }
    timings_.HistogramMs = MsSince(t0);
    return true;
}

bool ImageDocument::AutoStretch(StretchMode mode, std::int32_t selectedPattern) {
    outOfMemory_ = false;
    if (!HasImage() || loading_) return false;
    stretch_.Mode = mode;
    const std::int64_t t0 = MonotonicUs();
    bool ok = false;
    try {
        ok = nebulka::AutoStretch(recompute_, image_, stretch_, hist_, &originalHistogram_,
                                  MosaicOptions(selectedPattern).MosaicPattern);
    } catch (const std::bad_alloc&) {
        outOfMemory_ = true;  // the tables of the percentile search
    }
    timings_.HistogramMs = MsSince(t0);
    return ok;
}

void ImageDocument::SetUpperLimit(double position) {
    const LimitState before = stretch_.Limits;
    SetUpperPosition(stretch_.Limits, position);
    KeepUpperAboveLower(stretch_.Limits);
    KeepMidtonesGreyPoint(stretch_, before);
}

void ImageDocument::SetLowerLimit(double position) {
    const LimitState before = stretch_.Limits;
    SetLowerPosition(stretch_.Limits, position);
    KeepLowerBelowUpper(stretch_.Limits);
    KeepMidtonesGreyPoint(stretch_, before);
}

void ImageDocument::SetLimitToFullScale() {
    const LimitState before = stretch_.Limits;
    nebulka::SetLimitToFullScale(stretch_.Limits, RangeClassForLimits());
    KeepMidtonesGreyPoint(stretch_, before);
}

void ImageDocument::SetMidtones(double midtones) { SetMidtonesByHand(stretch_, midtones); }

bool ImageDocument::SetCustomLimit(std::uint64_t limit) {
    const LimitState before = stretch_.Limits;
    if (!nebulka::SetCustomLimit(stretch_.Limits, limit)) return false;
    KeepMidtonesGreyPoint(stretch_, before);
    return true;
}

RecomputeOptions ImageDocument::MosaicOptions(std::int32_t selectedPattern) const {
    RecomputeOptions o;
    // A pattern, chosen or declared, describes the samples as the file
    // stores them: the row-order flip and the user's turns are corrected for.
    const TOrientation shown = StoredToShown(orientation_, rowsFlipped_);
    if (selectedPattern == kBayerFromFile) {
        const bool turned = shown.RotationAngle == 90 || shown.RotationAngle == 270;
        selectedPattern = BayerPatternOfFile(image_.SourceKind, header_, turned ? image_.ImageWidth : image_.ImageHeight);
    }
    o.MosaicPattern = MosaicPatternOfRecompute(selectedPattern, image_.SourceKind, image_.DataKind, shown,
                                               image_.ImageWidth, image_.ImageHeight);
    o.Debayer = &DebayerWorkerSlice;
    return o;
}

void ImageDocument::DropPictureState() {
    hasPicture_ = false;
    fullPending_ = false;
    viewPictureStep_ = 0;
}

void ImageDocument::ApplyDisplaySettings(const DisplaySettings& settings) {
    stretch_.Inverted = settings.Inverted;
    if (stretch_.GammaEnabled != settings.GammaEnabled || stretch_.Gamma != settings.Gamma)
        SetGamma(stretch_, settings.GammaEnabled, settings.Gamma);
}

bool ImageDocument::RecomputeFull(const DisplaySettings& settings, HistogramBitmap* stretched) {
    // The picture's memory first: without it there is nothing to map into.
    // A picture of the same size keeps its memory (no fresh pages to fault in).
    if (HasImage() && !display_.Resize(image_.ImageWidth, image_.ImageHeight)) {
        outOfMemory_ = true;
        return false;
    }
    RecomputeOptions options = MosaicOptions(settings.BayerPattern);
    options.Superpixel = settings.Superpixel ? &superpixel_ : nullptr;
    return nebulka::Recompute(recompute_, image_, stretch_, hist_, display_, stretched, options);
}

bool ImageDocument::RecomputeForView(const DisplaySettings& settings) {
    const int step = viewStep_;
    if (step < 2 || step > 255 || settings.Superpixel || !HasImage() || image_.ImageWidth / std::uint32_t(step) == 0 ||
        image_.ImageHeight / std::uint32_t(step) == 0 || MosaicOptions(settings.BayerPattern).MosaicPattern != 0)
        return false;
    if (!hist_.HistogramDone) ComputeSourceHistogram(recompute_, image_, hist_, &originalHistogram_);
    if (!RecomputeReduced(recompute_, image_, stretch_, hist_, step, viewPicture_, &stretchedHistogram_)) return false;
    viewPictureStep_ = step;
    fullPending_ = true;
    pendingSettings_ = settings;
    return true;
}

bool ImageDocument::Recompute(const DisplaySettings& settings) {
    outOfMemory_ = false;
    if (loading_ || recomputing_ || image_.ImageWidth == 0 || image_.ImageHeight == 0) return false;
    const FlagScope busy(recomputing_);
    const std::int64_t t0 = MonotonicUs();
    DropPictureState();
    try {
        ApplyDisplaySettings(settings);
        // The window's reduced picture straight from the samples when that is
        // all it shows; else (or when its scratch memory is short) the full picture.
        hasPicture_ = RecomputeForView(settings) || RecomputeFull(settings, &stretchedHistogram_);
    } catch (const std::bad_alloc&) {
        outOfMemory_ = true;
        DropPictureState();
    }
    if (!hasPicture_ || !settings.Superpixel) superpixel_.Clear();
    if (!hasPicture_) display_.Clear();
    timings_.RecomputeMs = MsSince(t0);
    return hasPicture_;
}

void ImageDocument::EnsureFullPicture() const {
    if (!fullPending_ || !hasPicture_ || loading_ || recomputing_) return;
    // The document itself is never const (only references to it are): the
    // full-size picture is a cache of what the samples and the stretch give.
    auto& self = const_cast<ImageDocument&>(*this);
    self.fullPending_ = false;
    const FlagScope busy(self.recomputing_);
    bool ok = false;
    try {
        ok = self.RecomputeFull(pendingSettings_, nullptr);
    } catch (const std::bad_alloc&) {
        self.outOfMemory_ = true;
    }
    if (!ok) self.display_.Clear();
}

std::uint32_t ImageDocument::ShownWidth() const {
    if (!hasPicture_) return 0;
    if (!superpixel_.Empty()) return superpixel_.Width();
    return fullPending_ ? image_.ImageWidth : display_.Width();
}

std::uint32_t ImageDocument::ShownHeight() const {
    if (!hasPicture_) return 0;
    if (!superpixel_.Empty()) return superpixel_.Height();
    return fullPending_ ? image_.ImageHeight : display_.Height();
}

bool ImageDocument::ReduceFromSamples(const DisplaySettings& settings, int step, DisplayBitmap* colour,
                                      GreyBitmap* grey) {
    const std::int64_t t0 = MonotonicUs();
    bool ok;
    {
        const FlagScope busy(recomputing_);
        ApplyDisplaySettings(settings);
        if (!hist_.HistogramDone) ComputeSourceHistogram(recompute_, image_, hist_, &originalHistogram_);
        // The full-size pictures no longer match the samples' mapping.
        display_.Clear();
        superpixel_.Clear();
        DropPictureState();
        ok = grey ? RecomputeReducedGrey(recompute_, image_, stretch_, hist_, step, *grey, &stretchedHistogram_)
                  : RecomputeReduced(recompute_, image_, stretch_, hist_, step, *colour, &stretchedHistogram_);
    }
    timings_.RecomputeMs = MsSince(t0);
    return ok;
}

void ImageDocument::ReleaseSamples() {
    Free(false);
    rotationSpare_.Free();
    // No next frame of this document will want the block just freed.
    SampleBuffer::ReleaseSpare();
}

bool ImageDocument::RecomputeToWidth(const DisplaySettings& settings, std::uint32_t width, DisplayBitmap& output,
                                     ReduceTimings* timings) {
    if (loading_ || recomputing_ || image_.ImageWidth == 0 || image_.ImageHeight == 0) return false;
    const std::uint32_t w = image_.ImageWidth, h = image_.ImageHeight;
    const bool reduces = width != 0 && width < w;
    const std::uint32_t height = reduces ? HeightAtWidth(w, h, width) : h;
    const std::uint32_t step = reduces ? AveragingStep(w, h, width, height) : 1;
    if (step < 2 || settings.Superpixel || MosaicOptions(settings.BayerPattern).MosaicPattern != 0)
        return Recompute(settings) && ReduceToWidth(width, output, timings);
    DisplayBitmap averaged;
    const bool ok = ReduceFromSamples(settings, int(step), &averaged, nullptr);
    if (timings) timings->AverageMs = 0;  // inside the recompute
    if (!ok) return false;
    const std::int64_t t0 = MonotonicUs();
    const bool done = LanczosResize(recompute_, averaged, output, width, height);
    if (timings) timings->LanczosMs = MsSince(t0);
    return done;
}

bool ImageDocument::RenderAndRelease(const DisplaySettings& settings, std::uint32_t width, RenderedPicture& picture,
                                     ReduceTimings* timings) {
    picture.Grey.Clear();
    picture.Colour.Clear();
    if (loading_ || recomputing_ || image_.ImageWidth == 0 || image_.ImageHeight == 0) {
        ReleaseSamples();
        return false;
    }
    const std::uint32_t w = image_.ImageWidth, h = image_.ImageHeight;
    // As ResizeToWidth: a width of 0 or the image's own is the picture itself
    // (the superpixel picture, which is half the size, goes the other way).
    const bool copies = width == 0 || width == w;
    const std::uint32_t height = copies ? h : HeightAtWidth(w, h, width);
    const std::uint32_t step = width != 0 && width < w ? AveragingStep(w, h, width, height) : 1;
    const bool mosaic = MosaicOptions(settings.BayerPattern).MosaicPattern != 0;
    const bool grey = !IsColourKind(image_.DataKind) && !settings.Superpixel && !mosaic;
    if (!grey && (step < 2 || settings.Superpixel || mosaic)) {
        // The full-size picture, then its reduction (RecomputeToWidth's way).
        const bool shown = Recompute(settings) && !Shown().Empty();
        ReleaseSamples();
        bool ok = shown;
        if (shown && width == 0) picture.Colour = std::move(superpixel_.Empty() ? display_ : superpixel_);
        else if (shown) ok = ReduceToWidth(width, picture.Colour, timings);  // of the shown picture's size
        display_.Clear();
        superpixel_.Clear();
        DropPictureState();
        return ok;
    }
    // Straight from the samples: averaged by the step (1: mapped only), then Lanczos.
    DisplayBitmap averaged;
    GreyBitmap averagedGrey;
    bool ok = ReduceFromSamples(settings, std::max<int>(1, int(step)), grey ? nullptr : &averaged,
                                grey ? &averagedGrey : nullptr);
    ReleaseSamples();
    if (timings) timings->AverageMs = 0;  // inside the recompute
    if (!ok) return false;
    const std::int64_t t0 = MonotonicUs();
    if (copies) picture.Grey = std::move(averagedGrey);  // grey: a colour picture that copies has step 1
    else if (grey) ok = LanczosResize(recompute_, averagedGrey, picture.Grey, width, height);
    else ok = LanczosResize(recompute_, averaged, picture.Colour, width, height);
    if (timings) timings->LanczosMs = MsSince(t0);
    return ok;
}

bool ImageDocument::SmoothReduce(std::uint32_t width, std::uint32_t height, DisplayBitmap& output) const {
    if (fullPending_ && hasPicture_ && superpixel_.Empty() && !loading_ && !recomputing_ && width > 0 && height > 0) {
        // What SmoothResize does to the full-size picture, from its average by
        // the step: the view's picture when that is the step, else averaged
        // straight from the samples (see EnsureFullPicture for the const).
        const std::uint32_t step = AveragingStep(image_.ImageWidth, image_.ImageHeight, width, height);
        if (step >= 2) {
            if (int(step) == viewPictureStep_ && !viewPicture_.Empty())
                return LanczosResize(recompute_, viewPicture_, output, width, height);
            auto& self = const_cast<ImageDocument&>(*this);
            const FlagScope busy(self.recomputing_);
            DisplayBitmap averaged;
            bool ok = false;
            try {
                ok = RecomputeReduced(recompute_, image_, stretch_, self.hist_, int(step), averaged);
            } catch (const std::bad_alloc&) {
            }
            if (ok) return LanczosResize(recompute_, averaged, output, width, height);
        }
    }
    return SmoothResize(recompute_, averaging_, Shown(), width, height, output);
}

bool ImageDocument::ReduceByStep(RedrawMethod method, int step, DisplayBitmap& output) const {
    return nebulka::ReduceByStep(averaging_, skipping_, method, Shown(), step, output);
}

bool ImageDocument::ReduceToWidth(std::uint32_t width, DisplayBitmap& output, ReduceTimings* timings) const {
    return ResizeToWidth(recompute_, averaging_, Shown(), width, output, timings);
}

bool ImageDocument::BuildNavigator(int boxWidth, int boxHeight, DisplayBitmap& output) const {
    if (!hasPicture_) {
        output.Clear();
        return false;
    }
    if (fullPending_ && !loading_ && !recomputing_ && boxWidth > 0 && boxHeight > 0) {
        // Averaged straight from the samples too, as from the full picture.
        // (The pool's mapping tables and the display counts are set again to
        // what they are: see EnsureFullPicture for the const.)
        const NavigatorPlan plan = PlanNavigator(image_.ImageWidth, image_.ImageHeight, boxWidth, boxHeight);
        auto& self = const_cast<ImageDocument&>(*this);
        const FlagScope busy(self.recomputing_);
        DisplayBitmap averaged;
        bool ok = false;
        try {
            ok = plan.Step >= 2 && image_.ImageWidth / std::uint32_t(plan.Step) > 0 &&
                 image_.ImageHeight / std::uint32_t(plan.Step) > 0 &&
                 RecomputeReduced(recompute_, image_, stretch_, self.hist_, plan.Step, averaged);
        } catch (const std::bad_alloc&) {
        }
        if (ok) return NavigatorFromAveraged(averaged, plan, output);
    }
    return BuildNavigatorPicture(averaging_, Display(), boxWidth, boxHeight, output);
}

}  // namespace nebulka
