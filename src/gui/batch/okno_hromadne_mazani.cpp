/*
 * Runs the batch move of frames whose median colour falls outside limits. Prepare resets the
 * window and starts the zpozdeni timer. Its timeout measures the reference frame on a one-file
 * BatchMedianRun, and ReferenceMeasured turns the result into limits taken from the tolerance or
 * from six value boxes. BitBtn1Click measures the other frames on a run whose notices queue Poll
 * calls; Poll lists the results in order. FinishRun then lets ConfirmAndMove move the chosen
 * frames. The flags running_, measuringReference_, runIdle_ and cancelRequested_ decide which
 * buttons, keys and closing act.
 */
#include "gui/batch/okno_hromadne_mazani.h"
#include "core/text/TextIds.h"
#include "gui/batch/okno_potvrzeni_presunu.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/app/StatusTexts.h"
#include "core/browse/DeletedFolder.h"
#include "core/browse/MedianStore.h"
#include "core/image/Loader.h"
#include "core/platform/System.h"
#include "gui/common/UiText.h"
#include "gui/common/okno_dialog.h"

namespace nebulka {

namespace {
// Sets the Qt object name and returns the same widget, so creating and naming fit into one
// expression.
template <class W>
W* Named(W* w, const char* name) {
    w->setObjectName(name);
    return w;
}

QDoubleSpinBox* ValueBox(const char* name, QWidget* parent) {
    auto* b = Named(new QDoubleSpinBox(parent), name);
    b->setDecimals(1);
    b->setRange(-1e15, 1e15);  // no limit of its own
    // The value counts once typed: min <= max is kept when the box is left
    // or confirmed, never halfway through a number.
    b->setKeyboardTracking(false);
    b->setMinimumWidth(110);
    return b;
}

QLabel* HeadLabel(const char* name, const char* text, QWidget* parent) {
    auto* l = Named(new QLabel(text, parent), name);
    QFont f = l->font();
    // The R, G and B heads are bold and half as large again as the dialog's font.
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
}
}  // namespace

Tfrm_HromadneMazani::Tfrm_HromadneMazani(QWidget* parent) : QDialog(parent) {
    setObjectName("frm_HromadneMazani");
    setModal(true);
    // Default size; ShowBatchMove may shrink it to fit the screen.
    resize(632, 576);

    // How camera raw files are read.
    rawSourcePanel_ = Named(new QWidget(this), "Panel3");
    rawSourcePanel_->setAutoFillBackground(true);
    // Dark text on the yellow in any colour scheme; disabled text stays grey.
    QPalette yellow = rawSourcePanel_->palette();
    yellow.setColor(QPalette::Window, QColor(255, 240, 120));
    // Only the Active and Inactive groups get black text, so the Disabled group keeps the
    // palette's grey.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        yellow.setColor(group, QPalette::WindowText, Qt::black);
        yellow.setColor(group, QPalette::ButtonText, Qt::black);
    }
    rawSourcePanel_->setPalette(yellow);
    rawSourceLabel_ = Named(new QLabel("RAW:", rawSourcePanel_), "Label5");
    rb_raw = Named(new QRadioButton(rawSourcePanel_), "rb_raw");
    rb_nahled = Named(new QRadioButton(rawSourcePanel_), "rb_nahled");
    // Raw data is the default source, and the button group keeps exactly one source checked.
    rb_raw->setChecked(true);
    auto* rawGroup = new QButtonGroup(this);
    rawGroup->addButton(rb_raw);
    rawGroup->addButton(rb_nahled);
    auto* p3 = new QHBoxLayout(rawSourcePanel_);
    p3->addWidget(rawSourceLabel_);
    p3->addWidget(rb_raw);
    p3->addWidget(rb_nahled);
    p3->addStretch(1);

    // Tolerance mode.
    rb_tolerance = Named(new QRadioButton(this), "rb_tolerance");
    rb_hodnoty = Named(new QRadioButton(this), "rb_hodnoty");
    rb_tolerance->setChecked(true);
    auto* modeGroup = new QButtonGroup(this);
    modeGroup->addButton(rb_tolerance);
    modeGroup->addButton(rb_hodnoty);
    toleranceBox_ = Named(new QDoubleSpinBox(this), "FloatSpinEditEx1");
    toleranceBox_->setDecimals(1);
    // The tolerance is a percentage from 0.1 to 99.9 with one decimal, starting at 5.
    toleranceBox_->setRange(0.1, 99.9);
    toleranceBox_->setValue(5);
    percentLabel_ = Named(new QLabel("%", this), "Label1");

    // Values mode.
    redHeadLabel_ = HeadLabel("Label2", "R", this);
    greenHeadLabel_ = HeadLabel("Label3", "G", this);
    blueHeadLabel_ = HeadLabel("Label4", "B", this);
    lbl_med_min = Named(new QLabel(this), "lbl_med_min");
    lbl_med_max = Named(new QLabel(this), "lbl_med_max");
    SE_med_min_R = ValueBox("SE_med_min_R", this);
    SE_med_max_R = ValueBox("SE_med_max_R", this);
    SE_med_min_G = ValueBox("SE_med_min_G", this);
    SE_med_max_G = ValueBox("SE_med_max_G", this);
    SE_med_min_B = ValueBox("SE_med_min_B", this);
    SE_med_max_B = ValueBox("SE_med_max_B", this);
    tl_vychozi = Named(new QPushButton(this), "tl_vychozi");

    lbl_vyp_minimum = Named(new QLabel(this), "lbl_vyp_minimum");
    lbl_vyp_maximum = Named(new QLabel(this), "lbl_vyp_maximum");
    lbl_vysledek = Named(new QLabel(this), "lbl_vysledek");
    lbl_vysledek->setAlignment(Qt::AlignCenter);
    // Room for two lines: a status, and the file name that zpozdeniTimer and Poll put beneath it.
    lbl_vysledek->setMinimumHeight(2 * fontMetrics().height() + 4);
    FileProgress = Named(new QProgressBar(this), "FileProgress");
    TotalProgress = Named(new QProgressBar(this), "TotalProgress");
    for (QProgressBar* b : {FileProgress, TotalProgress}) {
        b->setTextVisible(true);
        b->setValue(0);
    }
    reportList_ = Named(new QListWidget(this), "ListBox1");
    moveButton_ = Named(new QPushButton("OK", this), "BitBtn1");
    cancelButton_ = Named(new QPushButton(this), "BitBtn2");
    moveButton_->setAutoDefault(false);
    cancelButton_->setAutoDefault(false);
    zpozdeni = Named(new QTimer(this), "zpozdeni");
    // Single-shot timer firing 500 ms after Prepare starts it. A timer can only fire inside a
    // running event loop, so the reference is measured within exec, after the window opens.
    zpozdeni->setInterval(500);
    zpozdeni->setSingleShot(true);

    auto* v = new QVBoxLayout(this);
    v->addWidget(rawSourcePanel_);
    auto* tol = new QHBoxLayout;
    tol->addWidget(rb_tolerance);
    tol->addWidget(toleranceBox_);
    tol->addWidget(percentLabel_);
    tol->addStretch(1);
    v->addLayout(tol);
    v->addWidget(rb_hodnoty);
    auto* grid = new QGridLayout;
    grid->addWidget(redHeadLabel_, 0, 1);
    grid->addWidget(greenHeadLabel_, 0, 2);
    grid->addWidget(blueHeadLabel_, 0, 3);
    grid->addWidget(lbl_med_min, 1, 0);
    grid->addWidget(SE_med_min_R, 1, 1);
    grid->addWidget(SE_med_min_G, 1, 2);
    grid->addWidget(SE_med_min_B, 1, 3);
    grid->addWidget(lbl_med_max, 2, 0);
    grid->addWidget(SE_med_max_R, 2, 1);
    grid->addWidget(SE_med_max_G, 2, 2);
    grid->addWidget(SE_med_max_B, 2, 3);
    grid->addWidget(tl_vychozi, 1, 4, 2, 1);
    grid->setColumnStretch(5, 1);
    v->addLayout(grid);
    v->addWidget(lbl_vyp_minimum);
    v->addWidget(lbl_vyp_maximum);
    v->addWidget(lbl_vysledek);
    v->addWidget(FileProgress);
    v->addWidget(TotalProgress);
    v->addWidget(reportList_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(moveButton_);
    buttons->addWidget(cancelButton_);
    v->addLayout(buttons);

    connect(zpozdeni, &QTimer::timeout, this, &Tfrm_HromadneMazani::zpozdeniTimer);
    // toggled fires both when rb_tolerance is checked and when it is unchecked, so watching this
    // one button covers switches in either direction.
    connect(rb_tolerance, &QRadioButton::toggled, this, [this] { ZmenaRezimu(); });
    // Each change of source, raw data or thumbnail, goes to ZmenaRAWu.
    connect(rb_nahled, &QRadioButton::toggled, this, [this] { ZmenaRAWu(); });
    connect(toleranceBox_, &QDoubleSpinBox::valueChanged, this, [this] {
        // In values mode the tolerance is ignored, because the boxes set the limits there.
        if (rb_tolerance->isChecked()) ComputeLimitsFromTolerance();
    });
    for (auto [box, isMin] : {std::pair{SE_med_min_R, true}, {SE_med_max_R, false}, {SE_med_min_G, true},
                              {SE_med_max_G, false}, {SE_med_min_B, true}, {SE_med_max_B, false}})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, box = box, isMin = isMin] { BoxChanged(box, isMin); });
    connect(tl_vychozi, &QPushButton::clicked, this, &Tfrm_HromadneMazani::tl_vychoziClick);
    connect(moveButton_, &QPushButton::clicked, this, &Tfrm_HromadneMazani::BitBtn1Click);
    connect(cancelButton_, &QPushButton::clicked, this, &Tfrm_HromadneMazani::BitBtn2Click);
    Retranslate(language_);
}

Tfrm_HromadneMazani::~Tfrm_HromadneMazani() = default;  // a run still going is cancelled and awaited

// Text of the given id in the dialog's current language.
QString Tfrm_HromadneMazani::T(int index) const { return UiText(language_, index); }

void Tfrm_HromadneMazani::Retranslate(TLanguage language) {
    language_ = language;
    setWindowTitle(T(txBatchMove));
    rb_raw->setText(T(txRawData));
    rb_nahled->setText(T(txThumbnail));
    rb_tolerance->setText(T(txTolerance));
    rb_hodnoty->setText(T(txValues));
    lbl_med_min->setText(T(txMinimum));
    lbl_med_max->setText(T(txMaximum));
    tl_vychozi->setText(T(txReload));
    cancelButton_->setText(T(closeCaption_ ? txClose : txCancel));
    // The limit labels are redrawn only when already filled, so labels cleared by Prepare stay
    // empty until the limits are next computed.
    if (!lbl_vyp_minimum->text().isEmpty()) ShowLimitLabels();
}

std::int64_t Tfrm_HromadneMazani::ShowBatchMove(const BatchMoveInput& input) {
    Prepare(input);
    // Whole on a small screen (800 x 600) with the window's frame: the report list gives way.
    if (const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen()) {
        const QRect free = screen->availableGeometry();
        // Example: an 800 x 600 screen with nothing reserved gives 632 x 552; the height leaves 48
        // pixels for the window's frame.
        resize(std::min(632, free.width() - 16), std::min(576, free.height() - 48));
    }
    exec();
    // movedCount_ counts the frames moved by the last run, or is 0 if nothing was moved.
    return movedCount_;
}

void Tfrm_HromadneMazani::Prepare(const BatchMoveInput& input) {
    input_ = input;
    // Drops any run left from an earlier batch, since the same dialog is reused for every batch.
    run_.reset();
    nextReport_ = 0;
    FileProgress->setValue(0);
    TotalProgress->setValue(0);
    moveButton_->setEnabled(false);
    cancelButton_->setEnabled(false);
    closeCaption_ = false;
    cancelButton_->setText(T(txCancel));
    rb_tolerance->setEnabled(true);
    rb_hodnoty->setEnabled(true);
    // Sets the mode controls from the current referenceStats_, which still belong to the previous
    // reference. The limit labels filled here are cleared below.
    ZmenaRezimu();
    lbl_vysledek->clear();
    // runIdle_ lets Escape and closing act while the window waits for the timer.
    runIdle_ = true;
    movedCount_ = 0;
    cancelRequested_ = false;
    reportList_->clear();
    lbl_vyp_minimum->clear();
    lbl_vyp_maximum->clear();
    // The reference is measured when this timer fires, not inside Prepare.
    zpozdeni->start();
}

// ---- the reference --------------------------------------------------------------------------------

void Tfrm_HromadneMazani::zpozdeniTimer() {
    zpozdeni->stop();
    // A reference measurement already under way is left to finish, since starting another one
    // would replace run_.
    if (measuringReference_) return;
    moveButton_->setEnabled(false);
    cancelButton_->setEnabled(false);
    rb_raw->setEnabled(false);
    rb_nahled->setEnabled(false);
    // settingLimits_ stays true until the reference is in, so box changes made meanwhile are not
    // clamped against each other.
    settingLimits_ = true;
    referenceDirty_ = false;
    // Without a valid reference index there is nothing to measure against, so the window closes at
    // once.
    if (input_.Reference < 0 || input_.Reference >= int(input_.Names.size())) {
        referenceStats_ = {};
        rb_raw->setEnabled(true);
        rb_nahled->setEnabled(true);
        settingLimits_ = false;
        close();
        return;
    }
    const std::string& name = input_.Names[std::size_t(input_.Reference)];
    lbl_vysledek->setText(T(txCalculatingMedian) + "\n" + QString::fromStdString(name));
    FileProgress->setRange(0, 1);
    FileProgress->setValue(0);
    // Set before Start, so that Poll hands this run's notice to ReferenceMeasured and that reject
    // and closeEvent refuse in the meantime.
    measuringReference_ = true;
    run_ = std::make_unique<BatchMedianRun>(input_.Folder, std::vector<TBatchFile>{{name}}, rb_nahled->isChecked());
    run_->SetNotice([this] { NoticeFromRun(); });
    // Start gets a count of 1 here, whereas the batch run gets ConfiguredProcessorCount.
    run_->Start(1);
}

void Tfrm_HromadneMazani::ReferenceMeasured() {
    measuringReference_ = false;
    TBatchMeasure m;
    // The run holds only result 0. Poll calls this method only after the run has stopped, so the
    // result is there to take.
    run_->TryTake(0, m);
    run_.reset();
    rb_raw->setEnabled(true);
    rb_nahled->setEnabled(true);
    const std::string& name = input_.Names[std::size_t(input_.Reference)];
    // A load error, a skipped file or the lack of R samples leaves no reference, and the window
    // closes.
    if (m.LoadError != 0 || m.Skipped || !m.Stats.HasR) {
        referenceStats_ = {};
        // Only error codes that have a text and are not above 4 are reported before closing; any
        // other code closes the window silently.
        if (dialog_ && LoadErrorTextIndex(m.LoadError) != 0 && m.LoadError <= 4)
            dialog_->Ask(ErrorLine(name, m.LoadError), T(txError), 0);
        settingLimits_ = false;
        close();
        return;
    }
    referenceStats_ = m.Stats;
    // The boxes are filled while settingLimits_ is still true, so the six values are set without
    // clamping each other.
    SetBoxesToToleranceRange();
    settingLimits_ = false;
    ZmenaRezimu();
    FileProgress->setValue(0);
    lbl_vysledek->setText(T(txReady));
    moveButton_->setEnabled(true);
    cancelButton_->setEnabled(true);
}

// The value boxes start from the tolerance's range around the reference, never
// from the medians alone: a range of no width would take every frame whose
// median differs in the least.
void Tfrm_HromadneMazani::SetBoxesToToleranceRange() {
    const TMedianLimits l = LimitsFromTolerance(referenceStats_, toleranceBox_->value());
    SE_med_min_R->setValue(l.MinR);
    SE_med_max_R->setValue(l.MaxR);
    SE_med_min_G->setValue(l.MinG);
    SE_med_max_G->setValue(l.MaxG);
    SE_med_min_B->setValue(l.MinB);
    SE_med_max_B->setValue(l.MaxB);
}

QString Tfrm_HromadneMazani::ErrorLine(const std::string& name, TLoadError code) const {
    const int text = LoadErrorTextIndex(code);
    // A code without a text leaves only the quoted name and the colon.
    return "\"" + QString::fromStdString(name) + "\": " + (text ? T(text) : QString());
}

// ---- modes and limits -----------------------------------------------------------------------------

void Tfrm_HromadneMazani::ZmenaRezimu() {
    const bool tolerance = rb_tolerance->isChecked();
    toleranceBox_->setEnabled(tolerance);
    // Without a colour reference, only the R boxes and their labels can be enabled; G and B stay
    // off.
    const bool colour = referenceStats_.IsColour;
    for (QWidget* w : std::initializer_list<QWidget*>{SE_med_min_R, SE_med_max_R, redHeadLabel_, lbl_med_min,
                                                      lbl_med_max, tl_vychozi})
        w->setEnabled(!tolerance);
    for (QWidget* w : std::initializer_list<QWidget*>{SE_med_min_G, SE_med_max_G, SE_med_min_B, SE_med_max_B,
                                                      greenHeadLabel_, blueHeadLabel_})
        w->setEnabled(!tolerance && colour);
    if (tolerance) {
        ComputeLimitsFromTolerance();
    } else {
        ReadLimitsFromBoxes();
    }
}

void Tfrm_HromadneMazani::ComputeLimitsFromTolerance() {
    limits_ = LimitsFromTolerance(referenceStats_, toleranceBox_->value());
    ShowLimitLabels();
}

void Tfrm_HromadneMazani::ReadLimitsFromBoxes() {
    limits_ = {SE_med_min_R->value(), SE_med_max_R->value(), SE_med_min_G->value(),
               SE_med_max_G->value(), SE_med_min_B->value(), SE_med_max_B->value()};
    ShowLimitLabels();
}

void Tfrm_HromadneMazani::ShowLimitLabels() {
    const QByteArray mn = T(txMinimum).toUtf8(), mx = T(txMaximum).toUtf8();
    // A colour reference shows the limits of all three channels; any other reference shows only
    // the R limits.
    if (referenceStats_.IsColour) {
        lbl_vyp_minimum->setText(QString::asprintf("%s      R = %.1f           G = %.1f           B = %.1f",
                                                   mn.constData(), limits_.MinR, limits_.MinG, limits_.MinB));
        lbl_vyp_maximum->setText(QString::asprintf("%s      R = %.1f           G = %.1f           B = %.1f",
                                                   mx.constData(), limits_.MaxR, limits_.MaxG, limits_.MaxB));
    } else {
        lbl_vyp_minimum->setText(QString::asprintf("%s = %.1f", mn.constData(), limits_.MinR));
        lbl_vyp_maximum->setText(QString::asprintf("%s = %.1f", mx.constData(), limits_.MaxR));
    }
}

void Tfrm_HromadneMazani::BoxChanged(QDoubleSpinBox* changed, bool isMinimum) {
    // settingLimits_ is true while code sets several boxes in a row. Clamping then would, for
    // example, pull a new R minimum of 120 down to the old maximum of 100 before the maximum is
    // raised.
    if (!settingLimits_) {
        // Keep min <= max for the channel.
        QDoubleSpinBox* pairs[3][2] = {{SE_med_min_R, SE_med_max_R}, {SE_med_min_G, SE_med_max_G},
                                       {SE_med_min_B, SE_med_max_B}};
        for (auto& p : pairs) {
            // The clamping setValue calls BoxChanged again. By then the pair is in order, so
            // nothing further changes.
            if (isMinimum && p[0] == changed && p[0]->value() > p[1]->value()) p[0]->setValue(p[1]->value());
            if (!isMinimum && p[1] == changed && p[1]->value() < p[0]->value()) p[1]->setValue(p[0]->value());
        }
    }
    // limits_ follows the boxes only in values mode.
    if (!rb_tolerance->isChecked()) ReadLimitsFromBoxes();
}

void Tfrm_HromadneMazani::tl_vychoziClick() {
    // Reload puts the tolerance range around the reference back into the boxes, without clamping,
    // and then takes limits_ from the boxes.
    settingLimits_ = true;
    SetBoxesToToleranceRange();
    settingLimits_ = false;
    ReadLimitsFromBoxes();
}

void Tfrm_HromadneMazani::ZmenaRAWu() {
    // Switching the source marks the reference measurement as out of date.
    referenceDirty_ = true;
    // The reference is measured again at once only when it is a raw file and no run is going on.
    if (input_.Reference >= 0 && input_.Reference < int(input_.Names.size()) && !running_ &&
        SourceKindOfName(input_.Names[std::size_t(input_.Reference)]) == skRaw)
        zpozdeniTimer();
}

// ---- the run --------------------------------------------------------------------------------------

void Tfrm_HromadneMazani::SetRunControlsEnabled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{toleranceBox_, SE_med_min_R, SE_med_max_R, SE_med_min_G,
                                                      SE_med_max_G, SE_med_min_B, SE_med_max_B, tl_vychozi,
                                                      redHeadLabel_, greenHeadLabel_, blueHeadLabel_, lbl_med_min,
                                                      lbl_med_max, rb_tolerance, rb_hodnoty, rb_raw, rb_nahled})
        w->setEnabled(on);
}

void Tfrm_HromadneMazani::BitBtn1Click() {
    // The guard also covers Enter and repeated clicks while the batch run or the reference
    // measurement is active. With keyboard tracking off, the interpretText calls below commit any
    // half-typed numbers and emit valueChanged, so limits_ is up to date before the run starts.
    if (!moveButton_->isEnabled() || running_ || measuringReference_) return;
    // A number still being typed counts as confirmed.
    for (QDoubleSpinBox* b : {toleranceBox_, SE_med_min_R, SE_med_max_R, SE_med_min_G, SE_med_max_G, SE_med_min_B,
                              SE_med_max_B})
        b->interpretText();
    cancelRequested_ = false;
    runIdle_ = false;
    running_ = true;
    // The busy cursor stays until FinishRun restores it.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    moveButton_->setEnabled(false);
    closeCaption_ = false;
    cancelButton_->setText(T(txCancel));
    SetRunControlsEnabled(false);

    const int count = int(input_.Names.size());
    // The maximum is at least 1, so an empty list still gives a valid range.
    TotalProgress->setRange(0, std::max(count, 1));
    TotalProgress->setValue(0);
    reportList_->clear();
    movedCount_ = 0;
    outOfRange_.clear();
    outFigures_.clear();
    runIndex_.clear();
    std::vector<TBatchFile> files;
    for (int i = 0; i < count; ++i) {
        if (i == input_.Reference) continue;  // never measured, never moved
        const std::string& name = input_.Names[std::size_t(i)];
        // Each file carries the store's entry for its name, or null when there is no store.
        files.push_back({name, input_.Store ? input_.Store->Find(name) : nullptr});
        // runIndex_[k] is the position in input_.Names of the run's k-th file. Example: five names
        // with reference 2 give {0, 1, 3, 4}.
        runIndex_.push_back(i);
    }
    nextReport_ = 0;
    run_ = std::make_unique<BatchMedianRun>(input_.Folder, std::move(files), rb_nahled->isChecked());
    run_->SetNotice([this] { NoticeFromRun(); });
    run_->Start(ConfiguredProcessorCount());
    // The results are taken in from the event loop, never within the click:
    // a run that ends at once still lets Escape and closing see it running
    // until then, and its confirmation opens after the click has returned.
    NoticeFromRun();
}

void Tfrm_HromadneMazani::BitBtn2Click() {
    if (running_) {
        // The run is asked to stop. The button stays disabled until FinishRun, which runs once
        // Poll sees the run has stopped.
        cancelRequested_ = true;
        if (run_) run_->Cancel();
        cancelButton_->setEnabled(false);
        return;
    }
    // With no run going, the button closes the dialog; the reject override still refuses while the
    // reference is being measured.
    QDialog::reject();
}

void Tfrm_HromadneMazani::NoticeFromRun() {
    // A worker thread: one notice waits in the window's queue at a time.
    if (!noticePending_.exchange(true))
        QMetaObject::invokeMethod(this, &Tfrm_HromadneMazani::Poll, Qt::QueuedConnection);
}

void Tfrm_HromadneMazani::Poll() {
    // Cleared first, so a notice that arrives while this call reads queues another Poll and no
    // finished result is left unread.
    noticePending_ = false;
    if (measuringReference_) {
        // The reference is taken only once its one-file run has stopped; earlier notices are
        // ignored.
        if (run_ && !run_->Running()) ReferenceMeasured();
        return;
    }
    if (!run_) return;
    const QString status[2] = {T(txInRange), T(txOutOfRange)};
    TBatchMeasure m;
    // Results are shown in file order. The loop stops at the first result not yet ready, even if
    // later ones are, and stops at once after a cancel.
    while (!cancelRequested_ && nextReport_ < run_->Count() && run_->TryTake(nextReport_, m)) {
        const int index = runIndex_[nextReport_];
        const std::string& name = input_.Names[std::size_t(index)];
        ++nextReport_;
        // Counting against the whole list, the last file still brings the bar to its maximum, e.g.
        // 5 of 5 for reference 2 among five names.
        TotalProgress->setValue(index + 1);
        if (m.Skipped) continue;
        if (m.LoadError != 0) {
            reportList_->addItem(ErrorLine(name, m.LoadError));
            continue;
        }
        if (!m.Stats.HasR) continue;  // no samples to measure
        const bool out = OutOfRange(m.Stats, limits_);
        if (out) {
            outOfRange_.push_back(index);
            // outFigures_ stays parallel to outOfRange_, entry for entry, for the confirmation
            // list.
            outFigures_.push_back(OutOfRangeFigures(m.Stats, limits_));
        }
        // status[out] picks the in-range or out-of-range text for this line.
        reportList_->addItem(QString::fromStdString(BatchReportLine(name, m.Stats, status[out].toStdString())));
        reportList_->scrollToBottom();
    }
    const std::size_t files = run_->Count();
    if (nextReport_ < files && !cancelRequested_) {
        const int index = runIndex_[nextReport_];
        lbl_vysledek->setText(T(txCalculatingMedian) + "\n" +
                              QString::fromStdString(input_.Names[std::size_t(index)]));
    }
    FileProgress->setRange(0, int(std::max<std::size_t>(files, 1)));
    FileProgress->setValue(int(run_->Finished()));
    // While the run continues and results remain, or a cancel waits for the workers to stop, a
    // later notice calls Poll again.
    if (run_->Running() && (cancelRequested_ || nextReport_ < files)) return;
    // The run has stopped but some results have not been taken yet; a later Poll reads them.
    if (!cancelRequested_ && nextReport_ < files) return;  // results still to be shown
    FinishRun();
}

void Tfrm_HromadneMazani::FinishRun() {
    run_.reset();
    running_ = false;
    QApplication::restoreOverrideCursor();  // the confirmation waits for the user
    bool declined = false;
    if (!cancelRequested_ && !outOfRange_.empty()) {
        ConfirmAndMove();
        // A confirmation that moved nothing, whether it was cancelled or every entry was unticked,
        // counts as declined.
        declined = movedCount_ == 0;
    }
    runIdle_ = true;
    // After a cancel the bars and the status are reset, and a new run may start.
    if (cancelRequested_) {
        FileProgress->setValue(0);
        TotalProgress->setValue(0);
        lbl_vysledek->clear();
        moveButton_->setEnabled(true);
    } else {
        TotalProgress->setValue(TotalProgress->maximum());
        FileProgress->setValue(FileProgress->maximum());
        if (declined) {
            // Nothing moved: other ranges may be tried at once.
            lbl_vysledek->setText(T(txNothingMoved));
            moveButton_->setEnabled(true);
        } else {
            lbl_vysledek->setText(T(txMoved) + ": " + QString::number(movedCount_));
        }
    }
    closeCaption_ = true;
    cancelButton_->setText(T(txClose));
    cancelButton_->setEnabled(true);
    SetRunControlsEnabled(true);
    // Re-enables the mode controls according to the current mode and whether the reference is a
    // colour one.
    ZmenaRezimu();
    // Reset last, because the branches above read it.
    cancelRequested_ = false;
}

// The frames out of range are listed with their figures; only those the user
// leaves ticked and confirms move, on this thread: renames within the folder.
void Tfrm_HromadneMazani::ConfirmAndMove() {
    std::vector<MoveCandidate> candidates;
    for (std::size_t k = 0; k < outOfRange_.size(); ++k)
        candidates.push_back({QString::fromStdString(input_.Names[std::size_t(outOfRange_[k])]),
                              QString::fromStdString(outFigures_[k])});
    Tfrm_PotvrzeniPresunu confirm(this);
    confirm.Retranslate(language_);
    confirm.Fill(candidates);
    // Cancelling the confirmation moves nothing and leaves movedCount_ at 0.
    if (confirm.exec() != QDialog::Accepted) return;
    // ticked[k] belongs to candidate k, in the order of outOfRange_.
    const std::vector<bool> ticked = confirm.Ticked();

    EnsureDeletedFolder(input_.Folder);
    // Tells MoveToDeleted whether a folder entry is one of this batch's names.
    const auto listed = [this](const std::string& entry) {
        for (const std::string& n : input_.Names)
            if (n == entry) return true;
        return false;
    };
    TMoveRecord record;
    record.Folder = input_.Folder;
    for (std::size_t k = 0; k < outOfRange_.size(); ++k) {
        if (!ticked[k]) continue;
        const std::string& name = input_.Names[std::size_t(outOfRange_[k])];
        const TMoveResult r = MoveToDeleted(input_.Folder, name, listed);
        if (r.Moved) {
            ++movedCount_;
            record.Add(r);
        } else {
            reportList_->addItem("\"" + QString::fromStdString(name) + "\": " + T(txFailedToMoveFile));
        }
    }
    // The record is handed back only when at least one frame moved; otherwise *input_.Record is
    // left untouched.
    if (input_.Record && !record.Empty()) *input_.Record = std::move(record);
}

// ---- keys and closing -----------------------------------------------------------------------------

void Tfrm_HromadneMazani::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Escape:
            // Escape acts through the button, so during a run it cancels instead of closing.
            if (cancelButton_->isEnabled()) cancelButton_->click();
            e->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (moveButton_->isEnabled()) moveButton_->click();
            e->accept();
            return;
        default:
            QDialog::keyPressEvent(e);
    }
}

void Tfrm_HromadneMazani::reject() {
    // Ignored while a run or the reference measurement is active. A run can then be stopped only
    // through BitBtn2Click.
    if (runIdle_ && !measuringReference_) QDialog::reject();
}

void Tfrm_HromadneMazani::closeEvent(QCloseEvent* e) {
    if (runIdle_ && !measuringReference_) {
        // The timer is stopped so that a pending reference measurement does not start after the
        // window has closed.
        zpozdeni->stop();
        QDialog::closeEvent(e);
    } else {
        e->ignore();
    }
}

}  // namespace nebulka
