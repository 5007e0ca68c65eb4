/*
 * Builds the stretch panel: an upper and a lower limit slider with arrow buttons around the
 * histogram, the limit labels with the limit menu, the midtones field, three remember-mode radio
 * buttons, percentile fields, the automatic-stretch button, inversion and gamma, plus menu actions
 * for the automatic method, file units and separate channels. The panel shows state that other
 * code pushes into it (ShowLimits, ShowHistograms, ShowMidtones, SetFileUnits). It blocks the
 * widgets' signals while it only displays values, so only user edits come out as signals such as
 * UpperMoved, LowerMoved, MidtonesChanged or OptionsChanged. The last limits, the midtones and the
 * units are kept in shown_, midtones_ and units_. This lets the markers and labels be drawn again
 * when any one of them changes.
 */
#include "gui/processing/StretchPanel.h"
#include "core/text/TextIds.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/app/Settings.h"
#include "core/processing/Histograms.h"
#include "core/view/LimitSteps.h"
#include "gui/common/CommandRegistry.h"
#include "gui/common/HistogramPanel.h"
#include "gui/common/Named.h"
#include "gui/common/RozsahSlider.h"
#include "gui/common/UiText.h"
#include "gui/processing/okno_limit.h"

namespace nebulka {

namespace {
/// The midtones field, whose edit field takes the double click that resets it.
class MidtonesBox : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    // Makes the protected inner line edit reachable, so the constructor can install the event
    // filter on it. A double click on the text goes to the line edit, not to the spin box.
    QLineEdit* Editor() const { return lineEdit(); }
};
}  // namespace

namespace {
// Makes a fixed 20×20 arrow button without a frame, used to step a limit slider.
QToolButton* ArrowButton(const char* name, Qt::ArrowType dir, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setArrowType(dir);
    b->setFixedSize(20, 20);
    b->setAutoRaise(true);
    return b;
}

// Makes a limit slider with a range of 0..max and the given start position.
TRozsahSlider* LimitSlider(const char* name, double max, double pos, QWidget* parent) {
    auto* s = new TRozsahSlider(parent);
    s->setObjectName(name);
    s->SetRange(0, max);
    s->SetPosition(pos);
    return s;
}

// Lays out arrow, slider and arrow in one row; only the slider takes extra width.
QHBoxLayout* SliderRow(QToolButton* a, TRozsahSlider* s, QToolButton* b) {
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(a);
    row->addWidget(s, 1);
    row->addWidget(b);
    return row;
}

}  // namespace

StretchPanel::StretchPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("StretchPanel");
    pnl_histogram = new THistogramPanel(this);
    // These start values last only until the first ShowLimits call sets the real ranges and
    // positions.
    HorniHranice = LimitSlider("HorniHranice", 65535, 65535, this);
    SpodniHranice = LimitSlider("SpodniHranice", 65534, 0, this);
    Arrow3 = ArrowButton("Arrow3", Qt::LeftArrow, this);
    Arrow4 = ArrowButton("Arrow4", Qt::RightArrow, this);
    Arrow2 = ArrowButton("Arrow2", Qt::LeftArrow, this);
    Arrow1 = ArrowButton("Arrow1", Qt::RightArrow, this);
    lbl_Spodni = Named(new QLabel("0", this), "lbl_Spodni");
    lbl_Horni = Named(new QLabel("65535", this), "lbl_Horni");
    tl_Limity = Named(new QPushButton("65535", this), "tl_Limity");
    rbNepamatovat = Named(new QRadioButton(this), "rbNepamatovat");
    rbPamatovat = Named(new QRadioButton(this), "rbPamatovat");
    rbAutomaticky = Named(new QRadioButton(this), "rbAutomaticky");
    tl_AutoHist = Named(new QPushButton(this), "tl_AutoHist");
    // The percentiles of the automatic stretch; Enter applies them.
    auto percentField = [this](const char* name, const char* prefix, double min, double max, double value) {
        auto* f = Named(new QDoubleSpinBox(this), name);
        f->setDecimals(1);
        f->setSingleStep(0.1);
        f->setRange(min, max);
        f->setValue(value);
        f->setPrefix(prefix);
        f->setSuffix(" %");
        f->installEventFilter(this);
        connect(f, &QDoubleSpinBox::valueChanged, this, &StretchPanel::EmitPercentiles);
        return f;
    };
    proMinimum = percentField("proMinimum", "min ", 0.0, 99.9, 1.0);
    proMaximum = percentField("proMaximum", "max ", 0.1, 100.0, 99.0);
    // When editing ends, CheckPercentiles corrects the pair. It is told which field was edited, so
    // it can adjust the other field.
    connect(proMinimum, &QDoubleSpinBox::editingFinished, this, [this] { CheckPercentiles(true); });
    connect(proMaximum, &QDoubleSpinBox::editingFinished, this, [this] { CheckPercentiles(false); });
    cbInverze = Named(new QCheckBox(this), "cbInverze");
    cbGammaKorekce = Named(new QCheckBox("Gamma", this), "cbGammaKorekce");
    fseGamma = Named(new QDoubleSpinBox(this), "fseGamma");
    fseGamma->setRange(0.1, 9.9);
    fseGamma->setSingleStep(0.1);
    fseGamma->setDecimals(2);
    fseGamma->setValue(2.2);
    // The midtones value: shown after every stretch, set by hand, reset by a double click.
    lbl_StredniTony = Named(new QLabel(this), "lbl_StredniTony");
    auto* midtones = new MidtonesBox(this);
    // The cast only gives Named the spin-box type. The MidtonesBox pointer is still used below to
    // reach its editor.
    fseStredniTony = Named(static_cast<QDoubleSpinBox*>(midtones), "fseStredniTony");
    fseStredniTony->setDecimals(5);
    fseStredniTony->setRange(kMidtonesMin, kMidtonesMax);
    fseStredniTony->setStepType(QAbstractSpinBox::AdaptiveDecimalStepType);
    fseStredniTony->setValue(0.5);
    fseStredniTony->setKeyboardTracking(false);  // applied on Enter, on leaving the field, by the arrows
    // The filter goes on the label, the spin box and (below) its inner editor, so a double click
    // on any of them is caught. eventFilter recognises the editor by its parent being
    // fseStredniTony.
    for (QObject* o : {static_cast<QObject*>(lbl_StredniTony), static_cast<QObject*>(fseStredniTony)})
        o->installEventFilter(this);
    midtones->Editor()->installEventFilter(this);
    // Only user edits arrive here, because ShowMidtones blocks this signal. midtones_ is updated
    // before the markers are drawn again, since ShowMarkers reads it.
    connect(fseStredniTony, &QDoubleSpinBox::valueChanged, this, [this](double m) {
        midtones_ = m;
        ShowMarkers();
        emit MidtonesChanged(m);
    });
    auto* modes = new QButtonGroup(this);
    for (auto* rb : {rbNepamatovat, rbPamatovat, rbAutomaticky}) modes->addButton(rb);
    // Automatic is checked before the radio buttons' toggled handlers are connected further down,
    // so building the panel emits neither ModeChanged nor AutoStretchRequested.
    rbAutomaticky->setChecked(true);

    // The vertical layout is kept because PlaceViewOptions later inserts check boxes at positions
    // relative to cbInverze.
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->addLayout(SliderRow(Arrow3, HorniHranice, Arrow4));
    auto* upperRow = new QHBoxLayout;
    upperRow->addWidget(lbl_Horni, 1);
    upperRow->addWidget(tl_Limity);
    layout_->addLayout(upperRow);
    layout_->addWidget(pnl_histogram);
    layout_->addLayout(SliderRow(Arrow2, SpodniHranice, Arrow1));
    auto* lowerRow = new QHBoxLayout;
    lowerRow->addWidget(lbl_Spodni, 1);
    lowerRow->addWidget(lbl_StredniTony);
    lowerRow->addWidget(fseStredniTony);
    layout_->addLayout(lowerRow);
    for (QWidget* w : std::initializer_list<QWidget*>{rbNepamatovat, rbPamatovat, rbAutomaticky}) layout_->addWidget(w);
    auto* percentRow = new QHBoxLayout;
    percentRow->addWidget(proMinimum);
    percentRow->addWidget(proMaximum);
    layout_->addLayout(percentRow);
    for (QWidget* w : std::initializer_list<QWidget*>{tl_AutoHist, cbInverze}) layout_->addWidget(w);
    auto* gammaRow = new QHBoxLayout;
    gammaRow->addWidget(cbGammaKorekce);
    gammaRow->addWidget(fseGamma);
    layout_->addLayout(gammaRow);

    // The limit menu: full scale, an entered limit, and the step of the arrows and keys.
    kont_limit = new QMenu(this);
    kont_limit->setObjectName("kont_limit");
    mi_Maximum = kont_limit->addAction("Maximum");
    mi_ZadejLimit = kont_limit->addAction(QString());
    mi_Kroky = kont_limit->addMenu(QString());
    auto* steps = new QActionGroup(this);
    for (int i = 0; i < 10; ++i) {
        // The ten step items are labelled with the kLimitSteps values, written without decimals.
        StepItems[i] = mi_Kroky->addAction(QString::number(kLimitSteps[std::size_t(i)], 'f', 0));
        StepItems[i]->setCheckable(true);
        steps->addAction(StepItems[i]);
        // The step is not read from kLimitSteps directly: ChosenStep gets the item index times ten
        // and the current range class, and its result is applied.
        connect(StepItems[i], &QAction::triggered, this, [this, i] { SelectStep(ChosenStep(i * 10, rangeClass_)); });
    }
    // Checks the default step and sets it on both sliders and in the arrow tooltips.
    SelectStep(kDefaultLimitStep);
    connect(mi_Maximum, &QAction::triggered, this, &StretchPanel::FullScaleChosen);
    connect(mi_ZadejLimit, &QAction::triggered, this, [this] {
        // With no limit dialog set, a limit of 0 is emitted. The dialog is placed at the top-left
        // corner of the limit button.
        const std::uint64_t limit =
            limitDialog_ ? limitDialog_->ShowLimitDialog(DialogUnits(), tl_Limity->mapToGlobal(QPoint(0, 0))) : 0;
        emit CustomLimitChosen(limit);
    });
    connect(tl_Limity, &QPushButton::clicked, this,
            [this] { kont_limit->popup(tl_Limity->mapToGlobal(QPoint(0, tl_Limity->height()))); });

    // ShowLimits blocks these sliders while it sets them, so only a user's move reaches UpperMoved
    // and LowerMoved.
    connect(HorniHranice, &TRozsahSlider::Changed, this, [this] { emit UpperMoved(HorniHranice->Position()); });
    connect(SpodniHranice, &TRozsahSlider::Changed, this, [this] { emit LowerMoved(SpodniHranice->Position()); });
    for (TRozsahSlider* sl : {HorniHranice, SpodniHranice}) {
        connect(sl, &TRozsahSlider::DragStarted, this, [this] { emit DraggingChanged(true); });
        connect(sl, &TRozsahSlider::DragEnded, this, [this] { emit DraggingChanged(false); });
    }
    // Each arrow click moves its slider by one step size in the given direction. For example, a
    // step of 100 moves a position of 5000 to 5100 or to 4900.
    auto moveBy = [this](QToolButton* arrow, TRozsahSlider* slider, double sign) {
        connect(arrow, &QToolButton::clicked, this,
                [slider, sign] { slider->SetPosition(slider->Position() + sign * slider->StepSize()); });
    };
    moveBy(Arrow4, HorniHranice, +1);
    moveBy(Arrow3, HorniHranice, -1);
    moveBy(Arrow1, SpodniHranice, +1);
    moveBy(Arrow2, SpodniHranice, -1);

    // The automatic stretch's method, a submenu of the gear menu.
    mi_AutoMetoda = Named(new QMenu(this), "mi_AutoMetoda");
    auto* methods = new QActionGroup(mi_AutoMetoda);
    mi_AutoPercentily = Named(mi_AutoMetoda->addAction(QString()), "mi_AutoPercentily");
    mi_AutoStredniTony = Named(mi_AutoMetoda->addAction(QString()), "mi_AutoStredniTony");
    for (QAction* a : {mi_AutoPercentily, mi_AutoStredniTony}) {
        a->setCheckable(true);
        methods->addAction(a);
        // Connected to triggered, so checking an item in ApplySettings does not emit.
        // ApplySettings emits AutoMethodChanged itself.
        connect(a, &QAction::triggered, this, [this] { emit AutoMethodChanged(SelectedAutoMethod()); });
    }
    mi_AutoPercentily->setChecked(true);

    mi_HodnotySouboru = Named(new QAction(this), "mi_HodnotySouboru");
    mi_HodnotySouboru->setCheckable(true);
    // Toggled is connected straight to the signal, so a change made by ApplySettings is reported
    // as well as a user's change.
    connect(mi_HodnotySouboru, &QAction::toggled, this, &StretchPanel::FileUnitsChanged);

    mi_KanalyZvlast = Named(new QAction(this), "mi_KanalyZvlast");
    mi_KanalyZvlast->setCheckable(true);
    connect(mi_KanalyZvlast, &QAction::toggled, this, &StretchPanel::ChannelsSeparatelyChanged);

    connect(tl_AutoHist, &QPushButton::clicked, this, &StretchPanel::AutoStretchRequested);
    for (QRadioButton* rb : {rbNepamatovat, rbPamatovat, rbAutomaticky})
        connect(rb, &QRadioButton::toggled, this, [this, rb](bool on) {
            // A change of mode toggles two buttons; only the one turned on emits, so each change
            // gives one ModeChanged. Turning Automatic on also asks for a stretch at once.
            if (!on) return;
            emit ModeChanged(SelectedStretchMode());
            if (rb == rbAutomaticky) emit AutoStretchRequested();
        });
    connect(cbInverze, &QCheckBox::toggled, this, &StretchPanel::EmitOptions);
    connect(cbGammaKorekce, &QCheckBox::toggled, this, &StretchPanel::EmitOptions);
    connect(fseGamma, &QDoubleSpinBox::valueChanged, this, &StretchPanel::EmitOptions);
}

void StretchPanel::PlaceViewOptions(QAction* scaleToWindow, QAction* superpixel) {
    // The index of cbInverze is taken once. The superpixel box goes in after it at index+1, which
    // leaves cbInverze at that index. The scaling box then goes in at that index, before it, so
    // the order is scaling, inversion, superpixel. A null action adds no box.
    const int inversion = layout_->indexOf(cbInverze);
    if (superpixel) {
        auto* box = new QCheckBox(this);
        box->setObjectName("cbSuperpixel");
        BindCheckBox(box, superpixel);
        layout_->insertWidget(inversion + 1, box);
    }
    if (scaleToWindow) {
        auto* box = new QCheckBox(this);
        box->setObjectName("cbSkalovani");
        BindCheckBox(box, scaleToWindow);
        layout_->insertWidget(inversion, box);
    }
}

StretchMode StretchPanel::SelectedStretchMode() const {
    if (rbNepamatovat->isChecked()) return StretchMode::DontRemember;
    if (rbAutomaticky->isChecked()) return StretchMode::Automatic;
    // Remember is the result whenever neither of the other two buttons is checked.
    return StretchMode::Remember;
}

bool StretchPanel::Inverted() const { return cbInverze->isChecked(); }
bool StretchPanel::GammaEnabled() const { return cbGammaKorekce->isChecked(); }
double StretchPanel::Gamma() const { return fseGamma->value(); }

void StretchPanel::EmitOptions() { emit OptionsChanged(Inverted(), GammaEnabled(), Gamma()); }

void StretchPanel::EmitPercentiles() { emit PercentilesChanged(proMinimum->value(), proMaximum->value()); }

void StretchPanel::CheckPercentiles(bool minimumEdited) {
    // Both values are corrected as copies and then written back. Each setValue that changes a
    // field emits PercentilesChanged through valueChanged.
    double percentMin = proMinimum->value(), percentMax = proMaximum->value();
    if (minimumEdited) CheckPercentMinimum(percentMin, percentMax);
    else CheckPercentMaximum(percentMin, percentMax);
    proMinimum->setValue(percentMin);
    proMaximum->setValue(percentMax);
}

bool StretchPanel::eventFilter(QObject* watched, QEvent* event) {
    // A double click on the midtones field or its label: no curve.
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == lbl_StredniTony || watched == fseStredniTony || watched->parent() == fseStredniTony)) {
        // 0.5 is the value at which ShowMarkers draws no grey marker. Returning true keeps the
        // double click from reaching the field itself.
        fseStredniTony->setValue(0.5);
        return true;
    }
    // potvrdLimitEnterem: Enter in a percentile field checks it and stretches anew.
    if ((watched == proMinimum || watched == proMaximum) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            auto* field = static_cast<QDoubleSpinBox*>(watched);
            // The typed text is committed to the value first, so CheckPercentiles and the stretch
            // use what is on screen. Returning true keeps the spin box from handling Enter.
            field->interpretText();
            CheckPercentiles(field == proMinimum);
            emit AutoStretchRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StretchPanel::ShowLimits(const LimitState& l) {
    {
        // The blockers end with this block, so setting the ranges and positions emits no
        // UpperMoved or LowerMoved.
        const QSignalBlocker a(SpodniHranice), b(HorniHranice);
        HorniHranice->SetRange(0, l.UpperMax);
        SpodniHranice->SetRange(0, l.LowerMax);
        HorniHranice->SetPosition(l.Upper);
        SpodniHranice->SetPosition(l.Lower);
    }
    // Kept so that SetFileUnits and ShowMarkers can draw the same limits again later.
    shown_ = l;
    ShowMarkers();
    lbl_Horni->setText(QString::fromStdString(LimitText(units_, l.Upper)));
    lbl_Spodni->setText(QString::fromStdString(LimitText(units_, l.Lower)));
    tl_Limity->setText(QString::fromStdString(LimitText(units_, l.UpperMax)));
}

bool StretchPanel::FileUnitsChecked() const { return mi_HodnotySouboru->isChecked(); }

void StretchPanel::SetFileUnits(const FileUnits& units) {
    units_ = units;
    // Draws the last limits again, so the labels use the new units.
    ShowLimits(shown_);
}

void StretchPanel::SetAxisUnits(const FileUnits& units) { pnl_histogram->SetUnits(units); }

FileUnits StretchPanel::DialogUnits() const {
    // The dialog checks against the class of the image shown.
    FileUnits u = units_;
    // Units made for a different range class are switched off for the dialog, and the class is
    // replaced with the one shown.
    if (u.RangeClass != rangeClass_) u.On = false;
    u.RangeClass = rangeClass_;
    return u;
}

void StretchPanel::ShowHistograms(const HistogramState& histograms, bool colour, int rangeClass) {
    pnl_histogram->SetHistograms(&histograms, colour, rangeClass);
    // The markers are drawn again over the new histograms with the limits already kept.
    ShowMarkers();
}

void StretchPanel::ShowMidtones(double midtones) {
    midtones_ = midtones;
    {
        // Blocked so that a midtones value only being displayed does not come back out as
        // MidtonesChanged.
        const QSignalBlocker b(fseStredniTony);
        fseStredniTony->setValue(midtones);
    }
    ShowMarkers();
}

void StretchPanel::ShowMarkers() {
    // A grey point is worked out only when midtones differ from exactly 0.5; at 0.5, NAN is
    // passed.
    const double grey = midtones_ == 0.5 ? NAN : MidtonesGreyPoint(shown_, midtones_);
    pnl_histogram->SetMarkers(shown_.Lower, shown_.Upper, grey, shown_.UpperMax);
}

void StretchPanel::SelectStep(double step) {
    for (int i = 0; i < 10; ++i)
        if (kLimitSteps[std::size_t(i)] == step) StepItems[i]->setChecked(true);
    HorniHranice->SetStepSize(step);
    SpodniHranice->SetStepSize(step);
    const QString amount = QString::number(step, 'f', 0);
    // The left arrows (Arrow2, Arrow3) show a minus sign and the step, and the right arrows a plus
    // sign. For example, a step of 100 gives "−100" and "+100".
    for (QToolButton* down : {Arrow2, Arrow3}) down->setToolTip(QString::fromUtf8("\u2212") + amount);
    for (QToolButton* up : {Arrow1, Arrow4}) up->setToolTip("+" + amount);
}

void StretchPanel::EnableStepItems(int rangeClass) {
    // Each step item is enabled by StepEnabled for the new range class. The current step is then
    // passed through StepAfterLoad and selected again.
    for (int i = 0; i < 10; ++i) StepItems[i]->setEnabled(StepEnabled(kLimitSteps[std::size_t(i)], rangeClass));
    SelectStep(StepAfterLoad(HorniHranice->StepSize(), rangeClass));
}

void StretchPanel::SetLimitsEnabled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{SpodniHranice, HorniHranice, tl_Limity}) w->setEnabled(on);
}

void StretchPanel::ApplySettings(const Settings& s) {
    fseGamma->setValue(s.gamma);
    cbGammaKorekce->setChecked(s.gammaCorrection);
    (s.rememberMode == 1 ? rbNepamatovat : s.rememberMode == 3 ? rbAutomaticky : rbPamatovat)->setChecked(true);
    cbInverze->setChecked(s.inverted);
    proMinimum->setValue(s.percentileMin);
    proMaximum->setValue(s.percentileMax);
    (s.autoStretchMethod == 1 ? mi_AutoStredniTony : mi_AutoPercentily)->setChecked(true);
    mi_HodnotySouboru->setChecked(s.fileUnits);
    mi_KanalyZvlast->setChecked(s.channelsSeparately);
    // The options as read, also when no box changed.
    emit AutoMethodChanged(SelectedAutoMethod());
    emit ChannelsSeparatelyChanged(s.channelsSeparately);
    emit ModeChanged(SelectedStretchMode());
    EmitOptions();
    EmitPercentiles();
}

void StretchPanel::StoreSettings(Settings& s) const {
    s.gammaCorrection = cbGammaKorekce->isChecked();
    s.gamma = fseGamma->value();
    // This uses the same numbers that ApplySettings reads: 1 for Don't remember, 2 for Remember, 3
    // for Automatic.
    s.rememberMode = rbNepamatovat->isChecked() ? 1 : rbPamatovat->isChecked() ? 2 : 3;
    s.inverted = cbInverze->isChecked();
    s.percentileMin = proMinimum->value();
    s.percentileMax = proMaximum->value();
    // 1 for the midtones method, 0 for percentiles, matching ApplySettings.
    s.autoStretchMethod = mi_AutoStredniTony->isChecked() ? 1 : 0;
    s.fileUnits = mi_HodnotySouboru->isChecked();
    s.channelsSeparately = mi_KanalyZvlast->isChecked();
}

AutoStretchMethod StretchPanel::SelectedAutoMethod() const {
    return mi_AutoStredniTony->isChecked() ? AutoStretchMethod::Midtones : AutoStretchMethod::Percentiles;
}

void StretchPanel::Retranslate(TLanguage language) {
    rbNepamatovat->setText(UiText(language, txDontRemember));
    rbPamatovat->setText(UiText(language, txRemember));
    rbAutomaticky->setText(UiText(language, txAutomatic));
    tl_AutoHist->setText(UiText(language, txStretchHistogram));
    cbInverze->setText(UiText(language, txInvertedView));
    mi_ZadejLimit->setText(UiText(language, txSetLimit));
    mi_Kroky->setTitle(UiText(language, txStepSize));
    pnl_histogram->Retranslate(language);
    lbl_StredniTony->setText(UiText(language, txMidtones));
    for (QWidget* w : std::initializer_list<QWidget*>{lbl_StredniTony, fseStredniTony})
        w->setToolTip(UiText(language, txMidtonesHint));
    mi_AutoMetoda->setTitle(UiText(language, txAutoStretchMethod));
    mi_AutoPercentily->setText(UiText(language, txAutoPercentiles));
    mi_AutoStredniTony->setText(UiText(language, txAutoMidtones));
    mi_HodnotySouboru->setText(UiText(language, txValuesInFileUnits));
    mi_KanalyZvlast->setText(UiText(language, txStretchChannelsSeparately));
}

void StretchPanel::AddCommands(CommandRegistry& registry) {
    // The mode keys check their radio button, which runs the toggled handler above. The inversion
    // key toggles the check box, which emits OptionsChanged.
    registry.Add(KeyCommand::AutomaticLimits, ButtonAction(rbAutomaticky, ButtonAct::Check));
    registry.Add(KeyCommand::ForgetLimits, ButtonAction(rbNepamatovat, ButtonAct::Check));
    registry.Add(KeyCommand::RememberLimits, ButtonAction(rbPamatovat, ButtonAct::Check));
    registry.Add(KeyCommand::Inversion, ButtonAction(cbInverze, ButtonAct::Toggle));
    registry.Add(MenuEntry::AutoMethodMenu, mi_AutoMetoda->menuAction());
    registry.Add(MenuEntry::ChannelsItem, mi_KanalyZvlast);
    registry.Add(MenuEntry::FileUnitsItem, mi_HodnotySouboru);
}

}  // namespace nebulka
