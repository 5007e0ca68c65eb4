#include "view/ImageDocument.h"

#include <algorithm>
#include <utility>

#include "platform/System.h"
#include "processing/Debayer.h"
#include "processing/DebayerWorker.h"
#include "processing/Lanczos.h"
#include "processing/Rotation.h"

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

std::uint8_t ImageDocument::Load(const std::string& path, const LoadOptions& options) {
    Free(false);
    header_.clear();
    hasPicture_ = false;
    const std::int64_t t0 = MonotonicUs();
    std::uint8_t code;
    {
        const FlagScope reading(loading_);
        code = LoadImageFile(path, options, image_, header_, &reader_);
    }
    timings_.LoadMs = MsSince(t0);
    hist_.NewImage();
    if (code != leNone) header_.clear();
    return code;
}

void ImageDocument::Adopt(LoadedImage&& image, std::vector<TFitHeaderLine> header) {
    Free(false);
    image_ = std::move(image);
    header_ = std::move(header);
    hasPicture_ = false;
    hist_.NewImage();
}

void ImageDocument::Free(bool pictures) {
    reader_.reset();
    image_.FreeSamples();
    image_.Samples.Free();
    if (pictures) {
        display_.Clear();
        superpixel_.Clear();
        stretchedHistogram_ = HistogramBitmap{};
        originalHistogram_ = HistogramBitmap{};
        hasPicture_ = false;
    }
}

std::int64_t ImageDocument::FrameCount() const {
    if (!HasImage()) return 0;
    return reader_ ? reader_->FrameCount() : 1;
}

std::uint8_t ImageDocument::SetFrame(std::int64_t index) {
    if (!reader_ || loading_ || index < 0 || index >= reader_->FrameCount()) return leCorrupted;
    TLoadResult frame;
    const std::uint8_t code = reader_->ReadFrame(index, frame);
    if (code != leNone) return code;
    const std::int32_t source = image_.SourceKind;
    const std::int64_t frames = image_.SerFrameCount;
    image_.FreeSamples();
    image_.Samples.Free();
    AcceptLoadResult(frame, source, image_);
    image_.SerFrameCount = frames;
    image_.SerFrame = index + 1;
    // The new frame is shown as the one before it was.
    const TOrientationPlan plan = PlanFor(orientation_);
    if (plan.Count > 0) ApplyPlan(image_, plan, &rotationSpare_);
    hist_.NewImage();
    hasPicture_ = false;
    return leNone;
}

bool ImageDocument::OrientAfterLoad(bool applyToAll, bool exifRotationChecked, std::uint8_t exifOrientation) {
    const TOrientationPlan plan = OrientationOnLoad(orientation_, applyToAll, image_.SourceKind == skSer,
                                                    exifRotationChecked, exifOrientation);
    return plan.Count > 0 && HasImage() && ApplyPlan(image_, plan, &rotationSpare_);
}

bool ImageDocument::Orient(TOrientationStep step) {
    if (!HasImage() || loading_) return false;
    return OrientImage(image_, orientation_, step, &rotationSpare_);
}

void ImageDocument::SetLimitsRangeClass(int rangeClass) {
    if (rangeClass >= 0 && rangeClass <= 2) limitsRangeClass_ = rangeClass;
}

bool ImageDocument::StretchAfterLoad(StretchMode mode) {
    if (!HasImage()) return false;
    hist_.NewImage();
    stretch_.Mode = mode;
    // The limits go from the units of the previous image's range class into
    // those of the new one (a float frame after a 16-bit one must not keep
    // 16-bit numbers on a 2^32 scale, which shows it white).
    static constexpr std::int32_t kKindOfClass[3] = {dkU8FitsShifted, dkU16, dkU32};
    AdoptRange(stretch_.Limits, mode, image_.RangeClass, kKindOfClass[std::clamp(limitsRangeClass_, 0, 2)]);
    SetLimitsRangeClass(image_.RangeClass);
    if (mode == StretchMode::Automatic) return AutoStretch(mode);
    const std::int64_t t0 = MonotonicUs();
    if (!hist_.HistogramDone) ComputeSourceHistogram(recompute_, image_, hist_, &originalHistogram_);
    timings_.HistogramMs = MsSince(t0);
    return true;
}

bool ImageDocument::AutoStretch(StretchMode mode) {
    if (!HasImage() || loading_) return false;
    stretch_.Mode = mode;
    const std::int64_t t0 = MonotonicUs();
    const bool ok = nebulka::AutoStretch(recompute_, image_, stretch_, hist_, &originalHistogram_);
    timings_.HistogramMs = MsSince(t0);
    return ok;
}

void ImageDocument::SetUpperLimit(double position) {
    SetUpperPosition(stretch_.Limits, position);
    KeepUpperAboveLower(stretch_.Limits);
}

void ImageDocument::SetLowerLimit(double position) {
    SetLowerPosition(stretch_.Limits, position);
    KeepLowerBelowUpper(stretch_.Limits);
}

void ImageDocument::SetLimitToFullScale() { nebulka::SetLimitToFullScale(stretch_.Limits, RangeClassForLimits()); }

bool ImageDocument::SetCustomLimit(std::uint64_t limit) { return nebulka::SetCustomLimit(stretch_.Limits, limit); }

RecomputeOptions ImageDocument::MosaicOptions(std::int32_t selectedPattern) const {
    RecomputeOptions o;
    o.MosaicPattern = MosaicPatternOfRecompute(selectedPattern, image_.SourceKind, image_.DataKind, orientation_,
                                               image_.ImageWidth, image_.ImageHeight);
    o.Debayer = &DebayerWorkerSlice;
    return o;
}

bool ImageDocument::Recompute(const DisplaySettings& settings) {
    if (loading_ || recomputing_ || image_.ImageWidth == 0 || image_.ImageHeight == 0) return false;
    const FlagScope busy(recomputing_);
    const std::int64_t t0 = MonotonicUs();
    stretch_.Inverted = settings.Inverted;
    if (stretch_.GammaEnabled != settings.GammaEnabled || stretch_.Gamma != settings.Gamma)
        SetGamma(stretch_, settings.GammaEnabled, settings.Gamma);
    hasPicture_ = nebulka::Recompute(recompute_, image_, stretch_, hist_, display_, &stretchedHistogram_,
                                     MosaicOptions(settings.BayerPattern));
    if (!hasPicture_ || !UpdateSuperpixelBitmap(display_, settings.Superpixel, superpixel_)) superpixel_.Clear();
    if (!hasPicture_) display_.Clear();
    timings_.RecomputeMs = MsSince(t0);
    return hasPicture_;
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
    std::int64_t t0 = MonotonicUs();
    bool ok;
    DisplayBitmap averaged;
    {
        const FlagScope busy(recomputing_);
        stretch_.Inverted = settings.Inverted;
        if (stretch_.GammaEnabled != settings.GammaEnabled || stretch_.Gamma != settings.Gamma)
            SetGamma(stretch_, settings.GammaEnabled, settings.Gamma);
        if (!hist_.HistogramDone) ComputeSourceHistogram(recompute_, image_, hist_, &originalHistogram_);
        // The full-size pictures no longer match the samples' mapping.
        display_.Clear();
        superpixel_.Clear();
        hasPicture_ = false;
        ok = RecomputeReduced(recompute_, image_, stretch_, hist_, int(step), averaged, &stretchedHistogram_);
    }
    timings_.RecomputeMs = MsSince(t0);
    if (timings) timings->AverageMs = 0;  // inside the recompute
    if (!ok) return false;
    t0 = MonotonicUs();
    ok = LanczosResize(recompute_, averaged, output, width, height);
    if (timings) timings->LanczosMs = MsSince(t0);
    return ok;
}

bool ImageDocument::SmoothReduce(std::uint32_t width, std::uint32_t height, DisplayBitmap& output) const {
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
    return BuildNavigatorPicture(averaging_, display_, boxWidth, boxHeight, output);
}

}  // namespace nebulka
