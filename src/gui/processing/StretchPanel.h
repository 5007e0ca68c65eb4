#pragma once
// The stretch controls of the left column: the two limit sliders with their
// arrows and the limit menu, the histogram panel between them, the limit
// modes, the automatic stretch, inversion and gamma.
#include <QWidget>
#include <cstdint>

#include "core/processing/Stretch.h"
#include "core/text/jazyk.h"
#include "core/view/FileUnits.h"

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
class QVBoxLayout;

namespace nebulka {

struct HistogramState;
struct Settings;
class THistogramPanel;
class TRozsahSlider;
class Tfrm_limit;
class CommandRegistry;

class StretchPanel : public QWidget {
    Q_OBJECT
public:
    explicit StretchPanel(QWidget* parent = nullptr);

    /// The keys' actions of the limit modes and of the inversion, and the
    /// gear menu's items: "Automatic stretch" (percentiles / midtones),
    /// "Values in the file's units", "Stretch colour channels separately".
    void AddCommands(CommandRegistry& registry);
    /// The dialog of the item "Set limit".
    void SetLimitDialog(Tfrm_limit* dialog) { limitDialog_ = dialog; }
    /// Check boxes of the view's scale-to-window and of the superpixel view
    /// among the panel's check boxes (before and after the inversion), each
    /// showing the checkable action of its piece.
    void PlaceViewOptions(QAction* scaleToWindow, QAction* superpixel);
    bool FileUnitsChecked() const;
    /// The conversions of the image shown; the labels, the limit button and
    /// the limit dialog use them (off: the positions as they are).
    void SetFileUnits(const FileUnits& units);
    /// The conversions of the histogram's axis (the file's values).
    void SetAxisUnits(const FileUnits& units);
    AutoStretchMethod SelectedAutoMethod() const;
    /// The stretch mode of the checked limit-mode button.
    StretchMode SelectedStretchMode() const;
    bool Inverted() const;
    bool GammaEnabled() const;
    double Gamma() const;

    /// The sliders, their labels and the limit button show the limits.
    void ShowLimits(const LimitState& limits);
    /// The histograms of the image shown (the document's; read at every
    /// paint), whether it is in colour, and the range class of its limits.
    void ShowHistograms(const HistogramState& histograms, bool colour, int rangeClass);
    /// The midtones value in use (0.5: no curve): the field shows it and the
    /// histogram marks its grey point between the limits shown.
    void ShowMidtones(double midtones);
    /// The range class the limit dialog and the step menu work in.
    void SetRangeClass(int rangeClass) { rangeClass_ = rangeClass; }
    /// After a load: the step items above the class's largest step are
    /// disabled, and a larger step is reduced to it.
    void EnableStepItems(int rangeClass);
    /// The limit controls usable (a folder with files) or not.
    void SetLimitsEnabled(bool on);

    void ApplySettings(const Settings& s);
    void StoreSettings(Settings& s) const;
    void Retranslate(TLanguage language);

signals:
    void UpperMoved(double position);
    void LowerMoved(double position);
    /// A slider is dragged (true) or let go (false).
    void DraggingChanged(bool dragging);
    void FullScaleChosen();
    void CustomLimitChosen(std::uint64_t limit);
    void AutoStretchRequested();
    void ModeChanged(StretchMode mode);
    void OptionsChanged(bool inverted, bool gammaEnabled, double gamma);
    /// The automatic stretch's method was chosen in the gear menu.
    void AutoMethodChanged(AutoStretchMethod method);
    /// "Values in the file's units" was checked or unchecked.
    void FileUnitsChanged(bool on);
    /// "Stretch colour channels separately" was checked or unchecked.
    void ChannelsSeparatelyChanged(bool on);
    /// The percentiles of the automatic stretch changed.
    void PercentilesChanged(double percentMin, double percentMax);
    /// The midtones value was set by hand (0.5: no curve, by a double click).
    void MidtonesChanged(double midtones);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SelectStep(double step);
    void EmitOptions();
    FileUnits DialogUnits() const;
    void EmitPercentiles();
    /// proZkontrolujMinimum / proZkontrolujMaximum: the minimum kept below the maximum.
    void CheckPercentiles(bool minimumEdited);
    void ShowMarkers();

    Tfrm_limit* limitDialog_ = nullptr;
    int rangeClass_ = 1;
    QVBoxLayout* layout_;
    THistogramPanel* pnl_histogram;
    TRozsahSlider* SpodniHranice;
    TRozsahSlider* HorniHranice;
    QToolButton *Arrow1, *Arrow2, *Arrow3, *Arrow4;
    QLabel* lbl_Spodni;
    QLabel* lbl_Horni;
    QPushButton* tl_Limity;
    QMenu* kont_limit;
    QAction* mi_Maximum;
    QAction* mi_ZadejLimit;
    QMenu* mi_Kroky;
    QAction* StepItems[10];
    QRadioButton* rbNepamatovat;
    QRadioButton* rbPamatovat;
    QRadioButton* rbAutomaticky;
    QPushButton* tl_AutoHist;
    QDoubleSpinBox* proMinimum;
    QDoubleSpinBox* proMaximum;
    QCheckBox* cbInverze;
    QCheckBox* cbGammaKorekce;
    QDoubleSpinBox* fseGamma;
    QLabel* lbl_StredniTony;
    QDoubleSpinBox* fseStredniTony;
    double midtones_ = 0.5;
    QMenu* mi_AutoMetoda;
    QAction* mi_AutoPercentily;
    QAction* mi_AutoStredniTony;
    QAction* mi_HodnotySouboru;
    QAction* mi_KanalyZvlast;
    FileUnits units_;
    LimitState shown_;
};

}  // namespace nebulka
