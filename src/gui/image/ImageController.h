#pragma once
// The window's face of the core image document: it runs loads and
// recomputes on the main thread, refuses re-entry while either runs, and
// tells the rest of the window through signals what changed.
#include <QObject>
#include <QString>
#include <cstdint>
#include <string>

#include "core/processing/Orientation.h"
#include "core/processing/Stretch.h"
#include "core/text/jazyk.h"
#include "core/view/ImageDocument.h"

namespace nebulka {

class AppWorkers;
struct Settings;

class ImageController : public QObject {
    Q_OBJECT
public:
    ImageController(AppWorkers& workers, QObject* parent = nullptr);

    const ImageDocument& Document() const { return doc_; }
    /// The stretch state, for reading and writing the stored settings.
    StretchState& Stretch() { return doc_.Stretch(); }
    /// LoadAndShow runs: no second load, no closing, no turning.
    bool Loading() const { return loading_; }
    /// The error code of the last load (0 after a successful one).
    TLoadError LastLoadError() const { return lastLoadError_; }
    const DisplaySettings& Settings() const { return settings_; }

    /// LoadAndShow: frees the previous image, loads the file and, when that
    /// succeeds, orients, stretches and recomputes it. Signals Loaded first,
    /// then the picture's signals.
    /// With `hdu` >= 0, the image of that HDU (0-based) of a FITS file.
    void LoadAndShow(const std::string& path, int hdu = -1);
    /// Shows another image HDU (0-based HDU number) of the file shown, or
    /// last tried, as a load of it would, the stretch mode kept.
    void ShowImageHdu(int hdu);
    /// The HDU the last load asked for (-1: the file's first image).
    int RequestedHdu() const { return lastHdu_; }
    /// The file shown or last tried.
    const std::string& ShownPath() const { return lastPath_; }
    /// A plate solution's cards give the shown image its sky coordinates
    /// (until the next load); the pictures' signals follow.
    void AdoptSkySolution(const std::vector<std::string>& cards);
    /// FreeImage: the samples go; with `pictures` also the pictures (PictureChanged).
    void FreeImage(bool pictures);
    /// Shows frame `index` (0-based) of the video shown: read, then the
    /// automatic stretch when that is the mode, then the recompute with the
    /// pattern, superpixel view, gamma, inversion and orientation in force.
    /// A frame that cannot be read leaves the samples as they were and is
    /// still redrawn.
    void ShowFrame(qint64 index);
    /// The language of the header rows (0 Czech, 1 English): of the next
    /// loads, and of the rows of the video shown now.
    void SetLanguage(TLanguage language) {
        language_ = language;
        doc_.RelabelSerRows(language);
    }

    /// Maps the samples into the display picture now.
    void Recompute();
    /// Runs a recompute soon, once, however many changes arrive before it
    /// (slider drags stay live on large frames).
    void RequestRecompute();
    /// The automatic stretch with the stretch mode, then a recompute.
    void AutoStretch();

    // Changes that end in a recompute.
    void SetStretchMode(StretchMode mode) { mode_ = mode; }
    void SetUpperLimit(double position);
    void SetLowerLimit(double position);
    void SetLimitToFullScale();
    void SetCustomLimit(std::uint64_t limit);
    void SetStretchOptions(bool inverted, bool gammaEnabled, double gamma);
    /// The midtones value set by hand (0.5: no curve).
    void SetMidtones(double midtones);
    /// The percentiles the automatic stretch uses from now on.
    void SetPercentiles(double percentMin, double percentMax);
    /// The automatic stretch's method. A change re-runs the automatic stretch
    /// in the automatic mode; choosing percentiles drops a midtones curve.
    void SetAutoMethod(AutoStretchMethod method);
    /// Colour channels stretched separately by the automatic stretch, or
    /// linked. A change re-runs the automatic stretch in the automatic mode;
    /// in the other modes the channels' limits found by the last automatic
    /// stretch are used or not (recomputed at once; the next automatic
    /// stretch finds them when there are none).
    void SetChannelsSeparately(bool on);
    /// The range class of the limits as they were stored (before the first image).
    void SetLimitsRangeClass(int rangeClass) { doc_.SetLimitsRangeClass(rangeClass); }
    /// The stored limits and their range class (the numbers count in it; 16-bit
    /// in files from before it was stored: the first image takes them into its
    /// own), and the midtones curve that goes with them.
    void ApplySettings(const ::nebulka::Settings& s);
    void StoreSettings(::nebulka::Settings& s) const;
    /// The selected pattern and the superpixel view; recomputes at once when
    /// a picture is shown.
    void SetMosaic(int pattern, bool superpixel);
    /// The averaging step of the window's reduced view: the next recomputes
    /// fill that picture straight from the samples (0: the view needs the full picture).
    void SetViewStep(int step) { doc_.SetViewStep(step); }
    /// The orientation kept for the next loads ("apply to all", EXIF turn).
    void SetOrientationOnLoad(bool applyToAll, bool applyExif);
    /// The setting "First row at the top / at the bottom": the next loads
    /// and the picture shown follow it (a FITS frame without a ROWORDER card).
    void SetFirstRowAtBottom(bool atBottom);
    /// Camera raw files: the embedded preview (true) or the developed data.
    /// When the file shown (or last tried) is a camera raw file, it is
    /// loaded again in the new mode.
    void SetRawPreview(bool preview);
    void Orient(TOrientationStep step);

signals:
    /// A load begins; its progress in percent follows.
    void LoadStarted();
    void LoadProgress(int percent);
    /// The file was read (code 0) or not (the load error code). Sent before
    /// the picture is made. When the picture then cannot be made for want of
    /// memory, the image is freed and a second Loaded(leNoMemory) follows.
    void Loaded(TLoadError code);
    /// The load is over, picture made or not.
    void LoadFinished();
    /// The size of the shown samples changed (a turn).
    void SizeChanged();
    /// The display picture, the histogram pictures and the limits are new.
    void PictureChanged();
    /// The limits changed without a recompute yet.
    void LimitsChanged();

private:
    void StretchAfterLoad();

    ImageDocument doc_;
    DisplaySettings settings_;
    StretchMode mode_ = StretchMode::Remember;
    bool applyToAll_ = false;
    bool applyExif_ = false;
    bool rawPreview_ = true;
    std::string lastPath_;
    int lastHdu_ = -1;
    TLanguage language_ = kEnglish;
    bool loading_ = false;
    bool recomputePending_ = false;
    TLoadError lastLoadError_ = leNone;
};

}  // namespace nebulka
