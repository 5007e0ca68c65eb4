#pragma once
// The one shown image and everything made from it: the samples and header
// cards, the stretch and histogram state, the orientation, the display
// pictures and the range class the limits are counted in. The window and
// `nebulka-cli render` both drive a document, so a frame travels one way:
// reader -> document -> display picture -> view.
//
// Typical use (one thread; the pools do the pixel work):
//   ImageDocument doc(recompute, averaging, &skipping);
//   if (doc.Load(path, {}) == leNone) {
//       doc.OrientAfterLoad(applyToAll, applyExif, doc.Image().Exif.Orientation);
//       doc.StretchAfterLoad(mode);
//       doc.Recompute(settings);       // doc.Shown() is the picture
//   }
//   doc.SetUpperLimit(9000); doc.Recompute(settings);   // after every change
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/image/FitsHdus.h"
#include "core/image/ImageModel.h"
#include "core/image/Loader.h"
#include "core/processing/Histograms.h"
#include "core/processing/Orientation.h"
#include "core/processing/Recompute.h"
#include "core/processing/Resamplers.h"
#include "core/processing/Stretch.h"
#include "core/sky/SkyPlacement.h"
#include "core/sky/SkyWcs.h"
#include "core/text/jazyk.h"
#include "core/view/Navigator.h"
#include "core/view/PictureWriter.h"
#include "core/view/Reduction.h"

namespace nebulka {

/// What the display picture depends on besides the limits.
struct DisplaySettings {
    bool Inverted = false;
    bool GammaEnabled = false;
    double Gamma = 2.2;             ///< 0.1 .. 9.9
    /// As selected for the file's samples: 0 none, 1 RGGB, 2 GRBG, 3 GBRG, 4 BGGR,
    /// 5 (kBayerFromFile) the pattern the file declares (processing/BayerFromFile.h).
    std::int32_t BayerPattern = 0;
    bool Superpixel = false;        ///< show the half-size superpixel picture

    bool operator==(const DisplaySettings&) const = default;
};

/// A picture made to be written once (ImageDocument::RenderAndRelease): a
/// grey picture of one byte a pixel when Grey is not empty, else Colour.
struct RenderedPicture {
    GreyBitmap Grey;
    DisplayBitmap Colour;

    PictureView View() const { return Grey.Empty() ? ViewOf(Colour) : ViewOf(Grey); }
    std::uint32_t Width() const { return Grey.Empty() ? Colour.Width() : Grey.Width(); }
    std::uint32_t Height() const { return Grey.Empty() ? Colour.Height() : Grey.Height(); }
};

/// Milliseconds of the stages of the last load and recompute.
struct DocumentTimings {
    double LoadMs = 0;       ///< reading the file (Load), or the frame (SetFrame)
    double HistogramMs = 0;  ///< histogram pass and automatic stretch of the last stretch call
    double RecomputeMs = 0;  ///< the last Recompute, superpixel included
};

class ImageDocument {
public:
    /// The pools must outlive the document. Without a skipping pool the
    /// reductions by skipping average instead.
    ImageDocument(RecomputePool& recompute, AveragingPool& averaging, SkippingPool* skipping = nullptr);
    ImageDocument(const ImageDocument&) = delete;
    ImageDocument& operator=(const ImageDocument&) = delete;

    // ---- the image -------------------------------------------------------------

    /// Frees the previous samples (the pictures stay until the next
    /// recompute) and loads `path` with the reader its extension names.
    /// Returns the load error code (TLoadError); after an error the document
    /// holds no samples and no header. The histogram state is reset.
    TLoadError Load(const std::string& path, const LoadOptions& options);
    /// Takes an image already in memory (generated frames, tests) as Load would.
    void Adopt(LoadedImage&& image, std::vector<TFitHeaderLine> header = {});
    /// Frees the samples (and lets go of the file of a video); with `pictures`
    /// also the display and histogram pictures.
    void Free(bool pictures);
    /// The image HDUs of the FITS file last loaded (Load lists them whether
    /// the image could be read or not; empty for other files and after
    /// ForgetHdus), and the position among them of the HDU read (-1 none).
    const std::vector<TImageHdu>& ImageHdus() const { return hdus_; }
    int ShownHduPosition() const { return ImageHduPosition(hdus_, shownHdu_); }
    /// The 0-based HDU the last load asked for or found (-1: none).
    int ShownHdu() const { return shownHdu_; }
    /// No file shown any more: the list goes.
    void ForgetHdus() {
        hdus_.clear();
        shownHdu_ = -1;
    }
    /// Frames of the file shown (1 for single pictures, 0 without an image).
    std::int64_t FrameCount() const;
    /// Replaces the samples by frame `index` (0-based) of the file shown, in
    /// the orientation of the frame before it, and counts its source
    /// histogram (with the original histogram picture). The load error code; leCorrupted for a file of one frame or an
    /// index out of range (the samples then stay as they were).
    TLoadError SetFrame(std::int64_t index);
    /// True when the last OrientAfterLoad, Orient, StretchAfterLoad,
    /// AutoStretch or Recompute stopped because memory could not be had (a
    /// spare block for a quarter turn, the display picture, the tables of
    /// the stretch). After a load that counts as load error 5: the image
    /// cannot be shown as it should.
    bool OutOfMemory() const { return outOfMemory_; }
    /// True while Load runs (its progress callback may let other work run):
    /// recomputes and orientation changes are refused meanwhile.
    bool Loading() const { return loading_; }

    bool HasImage() const { return image_.PixelCount != 0; }
    const LoadedImage& Image() const { return image_; }
    const std::vector<TFitHeaderLine>& Header() const { return header_; }
    /// The labels of a SER video's header rows in another language (0 Czech,
    /// 1 English); nothing for other files.
    void RelabelSerRows(TLanguage language);
    std::uint32_t Width() const { return image_.ImageWidth; }
    std::uint32_t Height() const { return image_.ImageHeight; }
    /// The celestial world coordinates of the shown FITS image's header, read
    /// when first asked for after a load; null when it has none.
    const sky::TSkyWcs* SkyWcs() const;
    /// World coordinates found for the image (a plate solution, 80-character
    /// cards) replace those of its header until the next load. False (nothing
    /// changed) when they hold no usable celestial coordinates.
    bool AdoptSkySolution(const std::vector<std::string>& cards);
    /// Where the file's pixels lie in the samples held (its orientation and row order).
    sky::TSkyPlacement SkyPlacement() const;

    // ---- orientation -------------------------------------------------------------

    /// After a load: the remembered orientation applied again (applyToAll,
    /// not for SER videos) or reset, then the EXIF turn when asked for
    /// (see OrientationOnLoad). True when the samples were rearranged.
    bool OrientAfterLoad(bool applyToAll, bool applyExif, std::uint8_t exifOrientation);
    /// The EXIF item changed while this picture is shown: the samples are
    /// brought to what a new load with `applyExif` shows (see
    /// ExifSwitchPlan; the user's turns are dropped, as a load drops them).
    /// True when the samples were rearranged; false without an image, while
    /// loading, for a SER video, or when memory for a quarter turn is
    /// missing (OutOfMemory(); the samples are then to be loaded again).
    bool SwitchExifOrientation(bool applyExif, std::uint8_t exifOrientation);
    /// Turns or flips the samples and records it. False (nothing done) without
    /// an image, while loading, or when the memory for a quarter turn is missing.
    bool Orient(TOrientationStep step);
    const TOrientation& Orientation() const { return orientation_; }
    /// The setting "First row at the top / at the bottom": with `atBottom`
    /// the FITS files whose header does not say otherwise (ROWORDER) are
    /// shown with their first stored row at the bottom. Takes effect at the
    /// next load and, for the picture shown, at once: its samples are
    /// flipped top-bottom under the user's turns, which stay. True when the
    /// samples were rearranged (the caller recomputes); false when nothing
    /// changed for this picture, or when memory for a quarter turn is
    /// missing (OutOfMemory(); the file is then to be loaded again).
    bool SetFirstRowAtBottom(bool atBottom);
    bool FirstRowAtBottomSetting() const { return firstRowAtBottom_; }
    /// True when the picture shows the file's first stored row at the bottom
    /// (the samples are held flipped top-bottom): the read-out then counts
    /// rows from the bottom, so that its numbers are the file's rows.
    bool RowsFromBottom() const { return rowsFlipped_; }

    // ---- stretch ---------------------------------------------------------------------

    /// The stretch state: limits, percentiles, mode, gamma. Changes take
    /// effect at the next Recompute.
    StretchState& Stretch() { return stretch_; }
    const StretchState& Stretch() const { return stretch_; }
    /// The range class the limits are counted in (0 8-bit, 1 16-bit, 2 wide);
    /// that of the last image, 16-bit before the first.
    int LimitsRangeClass() const { return limitsRangeClass_; }
    void SetLimitsRangeClass(int rangeClass);
    /// The range class a limit entered now is checked against: the image's,
    /// or 16-bit without an image.
    int RangeClassForLimits() const { return HasImage() ? image_.RangeClass : 1; }

    /// After a load: the limits are brought into the units of the new image's
    /// range class (AdoptRange), then the automatic stretch runs (mode
    /// Automatic) or the histogram pass. False without an image. The limits
    /// are converted from the numbers they were last given (by hand, by the
    /// automatic stretch, from the settings) in the class they were given
    /// in, never from an earlier conversion: conversions to a coarser scale
    /// lose digits, and a chain of them over a long folder of mixed kinds
    /// would wear the limits down to 0.
    /// `selectedPattern` is the Bayer choice of the next recompute
    /// (DisplaySettings::BayerPattern): with the channels stretched
    /// separately, a mosaic shown debayered has its channels found from its
    /// colour sites.
    bool StretchAfterLoad(StretchMode mode, std::int32_t selectedPattern = 0);
    /// The automatic stretch: histogram pass when needed, full scale, limits
    /// from the percentiles (or the midtones stretch); with
    /// Stretch().Unlinked each channel of a colour picture on its own (see
    /// nebulka::AutoStretch). False without an image or while loading.
    bool AutoStretch(StretchMode mode, std::int32_t selectedPattern = 0);
    /// The upper (lower) limit moved to `position`: held within its scale and
    /// kept above (below) the other limit. A midtones curve keeps its grey
    /// point in the samples' values (KeepMidtonesGreyPoint), here and in the
    /// two changes of the scale below.
    void SetUpperLimit(double position);
    void SetLowerLimit(double position);
    /// The scale of the limits back to the full range of the image's class.
    void SetLimitToFullScale();
    /// The midtones value set by hand (0.5: none), see SetMidtonesByHand.
    void SetMidtones(double midtones);
    /// The scale of the limits set to an entered maximum (0: nothing entered, no change).
    bool SetCustomLimit(std::uint64_t limit);

    // ---- the pictures ----------------------------------------------------------------

    /// Maps every sample into the display picture with the stretch state and
    /// `settings` (debayering, superpixel picture), and draws the histogram
    /// pictures. False (no picture) without an image, while loading or for a
    /// kind without samples.
    /// With a view step of 2 or more (SetViewStep), and neither a mosaic nor
    /// the superpixel picture asked for, the samples are mapped and averaged
    /// by that step in one pass into ViewPicture() instead; the full-size
    /// picture is then made when first asked for (Display, Shown and the
    /// reductions of it), in the memory of the previous one, and is byte for
    /// byte what this call would have made.
    bool Recompute(const DisplaySettings& settings);
    /// The averaging step at which the window shows the picture (0 or 1: it
    /// shows the full-size picture). Takes effect at the next Recompute.
    void SetViewStep(int step) { viewStep_ = step; }
    /// The display picture averaged by ViewPictureStep() as the last
    /// Recompute made it, byte for byte ReduceByStep(Average, step) of the
    /// full-size picture (the fourth byte aside). Only while ViewPictureStep()
    /// is not 0 (0: that recompute built the full-size picture).
    const DisplayBitmap& ViewPicture() const { return viewPicture_; }
    int ViewPictureStep() const { return viewPictureStep_; }
    /// Width and height of Shown() without making the full-size picture (0 x 0 without a picture).
    std::uint32_t ShownWidth() const;
    std::uint32_t ShownHeight() const;
    /// The picture that Recompute(settings) followed by ReduceToWidth(width)
    /// gives, byte for byte, made without the full-size display picture when
    /// the averaging step of the reduction is 2 or more and neither a mosaic
    /// nor the superpixel picture is asked for: the samples are mapped and
    /// averaged in one pass (RecomputeReduced), then Lanczos does the rest.
    /// Otherwise it is those two calls. The histograms are set as by
    /// Recompute. After the one-pass route the document holds no full-size
    /// picture (HasPicture is false until the next Recompute). False as for
    /// Recompute, or when memory is short.
    bool RecomputeToWidth(const DisplaySettings& settings, std::uint32_t width, DisplayBitmap& output,
                          ReduceTimings* timings = nullptr);
    /// The last use of the image, for a picture written once (nebulka-cli
    /// render): the picture of RecomputeToWidth(settings, width), or of
    /// Recompute (Shown()) for width 0, made in the least memory. A one-plane
    /// image shown without a mosaic or the superpixel picture comes as a grey
    /// picture of one byte a pixel (the B = G = R bytes of the other way), and
    /// its full-size picture is never made; the samples (with the spare
    /// blocks of frames and turns) are freed as soon as the picture that is
    /// resized has been made. The document then holds no image and no
    /// picture; the stretch and the histograms stay as RecomputeToWidth
    /// leaves them. False as for RecomputeToWidth (the image is freed all the same).
    bool RenderAndRelease(const DisplaySettings& settings, std::uint32_t width, RenderedPicture& picture,
                          ReduceTimings* timings = nullptr);
    /// True after a successful recompute of the image held now.
    bool HasPicture() const { return hasPicture_; }
    /// The full-size display picture (32-bit pixels B, G, R, X), made now
    /// when the last Recompute left it for later (empty when its memory
    /// cannot be had then).
    const DisplayBitmap& Display() const {
        EnsureFullPicture();
        return display_;
    }
    /// What the view shows: the superpixel picture when that is on, else the
    /// display picture (empty without a picture).
    const DisplayBitmap& Shown() const { return superpixel_.Empty() ? Display() : superpixel_; }
    /// True while the full-size picture is still to be made from the samples.
    bool FullPicturePending() const { return fullPending_; }
    bool SuperpixelShown() const { return !superpixel_.Empty(); }
    const HistogramState& Histograms() const { return hist_; }
    const HistogramBitmap& StretchedHistogram() const { return stretchedHistogram_; }
    const HistogramBitmap& OriginalHistogram() const { return originalHistogram_; }
    const DocumentTimings& Timings() const { return timings_; }

    // ---- reductions of the shown picture ------------------------------------------

    /// Smooth (averaging, then Lanczos) reduction to width x height. While the
    /// full-size picture is still to be made and the averaging step is 2 or
    /// more, it is not made: the average comes from the view's picture or
    /// straight from the samples (the same bytes).
    bool SmoothReduce(std::uint32_t width, std::uint32_t height, DisplayBitmap& output) const;
    /// Reduction by the integer step with the redraw method's resampler.
    bool ReduceByStep(RedrawMethod method, int step, DisplayBitmap& output) const;
    /// The shown picture reduced (smoothly) to a width, aspect kept; 0 or its
    /// own width: a copy.
    bool ReduceToWidth(std::uint32_t width, DisplayBitmap& output, ReduceTimings* timings = nullptr) const;
    /// The navigator picture of the display picture for a box of the given size.
    bool BuildNavigator(int boxWidth, int boxHeight, DisplayBitmap& output) const;

private:
    RecomputeOptions MosaicOptions(std::int32_t selectedPattern) const;
    /// SetFrame's one pass from the file to the samples and the source
    /// counts, for a reader that reads frames in parts and a frame shown as
    /// stored. False when that does not apply (nothing done); else `code`
    /// is the result (on an error the samples shown stay as they were).
    bool ReadFrameCounting(std::int64_t index, TLoadError& code);
    void ApplyDisplaySettings(const DisplaySettings& settings);
    bool RecomputeFull(const DisplaySettings& settings, HistogramBitmap* stretched);
    bool RecomputeForView(const DisplaySettings& settings);
    /// Makes the full-size picture a view-step recompute left for later. The
    /// picture is a cache of the samples under the current stretch, hence const.
    void EnsureFullPicture() const;
    void DropPictureState();
    /// The samples averaged by `step` in one pass into `colour` or (a one-plane
    /// image) `grey`, the histograms set as by Recompute; the full-size
    /// pictures are dropped.
    bool ReduceFromSamples(const DisplaySettings& settings, int step, DisplayBitmap* colour, GreyBitmap* grey);
    /// After a load or an adoption: the row order of the new samples.
    void ApplyRowOrder();
    void ForgetSkyWcs();
    /// Frees the samples and the spare blocks of frames and turns, to the system.
    void ReleaseSamples();

    RecomputePool& recompute_;
    AveragingPool& averaging_;
    SkippingPool* skipping_;

    LoadedImage image_;
    std::unique_ptr<TImageReader> reader_;  // the open file of a video
    SampleBuffer frameSpare_;               // a video's previous frame block, for the next frame read
    std::vector<TFitHeaderLine> header_;
    mutable std::unique_ptr<sky::TSkyWcs> skyWcs_;  // read from header_ when first asked for
    mutable bool skyWcsRead_ = false;
    std::vector<TImageHdu> hdus_;
    int shownHdu_ = -1;
    TOrientation orientation_;
    bool firstRowAtBottom_ = false;  // the setting
    bool rowsFlipped_ = false;       // the samples held are the file's flipped top-bottom
    SampleBuffer rotationSpare_;   // the other block of quarter turns
    StretchState stretch_;
    int limitsRangeClass_ = 1;
    // The limits as last given and their range class, and what the last
    // adoption made of them: limits that still equal adopted_ were not
    // changed since, and the next adoption starts again from given_.
    LimitState givenLimits_;
    int givenRangeClass_ = 1;
    LimitState adoptedLimits_;
    bool adopted_ = false;
    HistogramState hist_;
    DisplayBitmap display_;
    DisplayBitmap superpixel_;
    HistogramBitmap stretchedHistogram_, originalHistogram_;
    bool hasPicture_ = false;
    // The view-step recompute: its picture, its step, and the settings of the
    // full-size picture still to be made (fullPending_).
    int viewStep_ = 0;
    DisplayBitmap viewPicture_;
    int viewPictureStep_ = 0;
    bool fullPending_ = false;
    DisplaySettings pendingSettings_;
    bool loading_ = false;
    bool recomputing_ = false;
    bool outOfMemory_ = false;
    DocumentTimings timings_;
};

}  // namespace nebulka
