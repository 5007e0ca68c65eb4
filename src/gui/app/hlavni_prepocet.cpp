// From the loaded samples to the display picture: limits, histograms,
// automatic stretch and the recompute.
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QAction>
#include <QSplitter>
#include <QTimer>
#include <cmath>

#include "app/Workers.h"
#include "app/hlavni.h"
#include "app/okna.h"
#include "view/Navigator.h"
#include "view/HistogramPanel.h"
#include "view/LimitSteps.h"
#include "view/RozsahSlider.h"
#include "view/pbVystup.h"

namespace nebulka {

namespace {
/// Checks the step menu's item of `step`; both sliders move by it.
void SelectStep(Tfrm_hlavni& w, double step) {
    // Steps are compared exactly; with no matching item the menu stays as it is, but both sliders
    // still take the step.
    for (int i = 0; i < 10; ++i)
        if (kLimitSteps[std::size_t(i)] == step) w.StepItems[i]->setChecked(true);
    w.HorniHranice->StepSize = w.SpodniHranice->StepSize = step;
}
}  // namespace

StretchMode Tfrm_hlavni::SelectedStretchMode() const {
    if (rbNepamatovat->isChecked()) return StretchMode::DontRemember;
    if (rbAutomaticky->isChecked()) return StretchMode::Automatic;
    // Remember is also the result when neither of the other two buttons is checked.
    return StretchMode::Remember;
}

void Tfrm_hlavni::AfterLoadStretch() {
    Hist.NewImage();
    Stretch.Mode = SelectedStretchMode();
    // The limits are converted from the units of the previous image's range
    // class into those of the new one (a float frame after a 16-bit one must
    // not keep 16-bit numbers on a 2^32 scale, which shows it white).
    static constexpr std::int32_t kKindOfClass[3] = {dkU8FitsShifted, dkU16, dkU32};
    // The clamp keeps the table index valid; LimitsRangeClass is only updated for a class from 0
    // to 2, so any other class leaves the previous units in place.
    const int from = std::clamp(LimitsRangeClass, 0, 2);
    AdoptRange(Stretch.Limits, Stretch.Mode, Image.RangeClass, kKindOfClass[from]);
    if (Image.RangeClass >= 0 && Image.RangeClass <= 2) LimitsRangeClass = Image.RangeClass;
    // Automatic mode hands over to tl_AutoHistClick, which builds its own histogram and
    // recomputes; the other modes compute the source histogram only if it is not done yet.
    if (Stretch.Mode == StretchMode::Automatic) {
        tl_AutoHistClick();
        return;
    }
    if (!Hist.HistogramDone) ComputeSourceHistogram(*workers_.Recompute, Image, Hist, &BmpHstPuvodni);
    Recompute();
}

void Tfrm_hlavni::tl_AutoHistClick() {
    // Ignored with no pixels or while reading.
    if (Image.PixelCount == 0 || Reading) return;
    Stretch.Mode = SelectedStretchMode();
    AutoStretch(*workers_.Recompute, Image, Stretch, Hist, &BmpHstPuvodni);
    Recompute();
}

void Tfrm_hlavni::RequestRecompute() {
    // Coalesces requests: many slider moves in one turn of the event loop lead to a single
    // Recompute once control returns to the loop.
    if (recomputePending_) return;
    recomputePending_ = true;
    QTimer::singleShot(0, this, [this] {
        recomputePending_ = false;
        Recompute();
    });
}

void Tfrm_hlavni::Recompute() {
    // Recomputing blocks re-entry from the calls made below; with no image, or while reading,
    // nothing changes.
    if (Reading || Image.ImageWidth == 0 || Image.ImageHeight == 0 || Recomputing) return;
    QElapsedTimer t;
    t.start();
    Recomputing = true;
    Stretch.Inverted = cbInverze->isChecked();
    // SetGamma runs only when the switch or the value actually changed.
    if (Stretch.GammaEnabled != cbGammaKorekce->isChecked() || Stretch.Gamma != fseGamma->value())
        SetGamma(Stretch, cbGammaKorekce->isChecked(), fseGamma->value());
    const bool ok = nebulka::Recompute(*workers_.Recompute, Image, Stretch, Hist, Display, &BmpHst, MosaicOptions());
    if (ok) {
        UpdateSuperpixel();
        // The picture wraps the display memory: nothing is copied.
        VystupniBitmapa = PictureOf(Display);
    } else {
        // On failure both pictures become null, so SourceBitmap is null, the paint draws nothing
        // and BuildNavigator clears the navigator.
        VystupniBitmapa = QImage();
        SuperpixelBitmap = QImage();
    }
    ProcessMs = float(double(t.nsecsElapsed()) / 1e6);
    BuildNavigator();
    ShowLimits();
    pnl_histogram->update();
    Recomputing = false;
    PictureChanged();
    ShowTimingLine();
}

void Tfrm_hlavni::BuildNavigator() {
    // The navigator is cleared when there is nothing to show or the information panel is hidden.
    if (Display.Empty() || VystupniBitmapa.isNull() || pnl_Informace->isHidden()) {
        Navigator.Clear();
    } else {
        BuildNavigatorPicture(*workers_.Averaging, Display, pbNavigace->width(), pbNavigace->height(), Navigator);
    }
    pbNavigace->update();
}

void Tfrm_hlavni::tl_InformaceClick() {
    // The width is read before the panel is shown, and is at least 200 px.
    const int wanted = std::max(200, pnl_Informace->width());
    pnl_Informace->setVisible(pnl_Informace->isHidden());
    if (!pnl_Informace->isHidden()) {
        // A column hidden since start has no width in the splitter yet: give it
        // its own width, taken from the image area.
        QList<int> sizes = Rozdelovac->sizes();
        if (sizes.size() == 3 && sizes[2] < 50) {
            // For example, sizes {300, 900, 0} with wanted 250 become {300, 650, 250}; the image
            // area keeps at least 1 px.
            sizes[1] = std::max(1, sizes[1] + sizes[2] - wanted);
            sizes[2] = wanted;
            Rozdelovac->setSizes(sizes);
        }
    }
    tl_Informace->setChecked(!pnl_Informace->isHidden());
    BuildNavigator();
    // The image area's width has changed, so the picture box is laid out again.
    cbSkalovaniChange();
}

void Tfrm_hlavni::ShowLimits() {
    const LimitState& l = Stretch.Limits;
    {
        // The blockers keep these programmatic changes from running the slider handlers, which
        // would recompute again.
        const QSignalBlocker a(SpodniHranice), b(HorniHranice);
        HorniHranice->SetRange(0, l.UpperMax);
        SpodniHranice->SetRange(0, l.LowerMax);
        HorniHranice->SetPosition(l.Upper);
        SpodniHranice->SetPosition(l.Lower);
    }
    // The labels show values truncated toward zero.
    lbl_Horni->setText(QString::number(std::trunc(l.Upper), 'f', 0));
    lbl_Spodni->setText(QString::number(std::trunc(l.Lower), 'f', 0));
    tl_Limity->setText(QString::number(std::trunc(l.UpperMax), 'f', 0));
}

void Tfrm_hlavni::ZmenaRozsahuHistogramu(bool upper) {
    CasovacInterpolace->stop();
    LimitState& l = Stretch.Limits;
    // The moved side is set first, then corrected against the other so that the upper limit stays
    // above the lower.
    if (upper) {
        SetUpperPosition(l, HorniHranice->Position());
        KeepUpperAboveLower(l);
    } else {
        SetLowerPosition(l, SpodniHranice->Position());
        KeepLowerBelowUpper(l);
    }
    ShowLimits();
    // Recomputing waits until files are loaded and is deferred through RequestRecompute; the
    // smoothing delay restarts only when not dragging, zoomed below 100 % and in automatic mode.
    if (FileCount > 0) {
        RequestRecompute();
        RecomputeView = true;
        SmoothShown = false;
        if (!SliderDragging && ZoomPercent < 100 && mi_IntAuto->isChecked()) CasovacInterpolace->start();
    }
}

void Tfrm_hlavni::NastavLimitHistogramu(int tag) {
    // With no image, range class 1 is assumed.
    const int rangeClass = Image.PixelCount ? Image.RangeClass : 1;
    // Tag 10 sets full scale; any other tag asks for a limit in a dialog placed at the limit
    // button.
    if (tag == 10) {
        SetLimitToFullScale(Stretch.Limits, rangeClass);
    } else {
        const std::uint64_t limit = frm_limit->ShowLimitDialog(rangeClass, tl_Limity->mapToGlobal(QPoint(0, 0)));
        SetCustomLimit(Stretch.Limits, limit);
    }
    ShowLimits();
    // Passing true re-checks the limits against each other and schedules the recompute.
    ZmenaRozsahuHistogramu(true);
}

void Tfrm_hlavni::ZmenVelikostKroku(int tag) {
    const int rangeClass = Image.PixelCount ? Image.RangeClass : 1;
    SelectStep(*this, ChosenStep(tag, rangeClass));
}

void Tfrm_hlavni::EnableStepItems(int rangeClass) {
    // Only the steps valid for the class are enabled; the selected step is then chosen from the
    // upper slider's current step.
    for (int i = 0; i < 10; ++i) StepItems[i]->setEnabled(StepEnabled(kLimitSteps[std::size_t(i)], rangeClass));
    SelectStep(*this, StepAfterLoad(HorniHranice->StepSize, rangeClass));
}

}  // namespace nebulka
