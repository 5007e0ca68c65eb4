/*
 * Runs folder playback from three flags (playing_, forward_, repeat_), a single-shot timer and a
 * deadline nextDueMs_ counted in clock_ milliseconds. Rows come from the reader set by
 * SetRowReader; FolderStartRow and NextFolderRow choose which one to ask for, and the bar only
 * emits RowChosen. Each step must restart the timer itself: the start does, ResumeAfterLoad does
 * after the load a row causes, and a tick does when its row loaded nothing. Leaving the mode,
 * showing the grid and a SER file all stop playback through Stop.
 */
#include "gui/playback/FolderPlaybackBar.h"

#include <algorithm>
#include "core/text/TextIds.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTransform>

#include "core/image/DataKind.h"
#include "core/playback/FolderSequence.h"
#include "gui/common/CommandRegistry.h"
#include "gui/common/Named.h"
#include "gui/common/Resources.h"
#include "gui/common/UiText.h"

namespace nebulka {

namespace {
QToolButton* GlyphButton(QWidget* parent, const char* name, const char* glyph) {
    auto* b = Named(new QToolButton(parent), name);
    b->setIcon(ResourcePicture(glyph));
    b->setIconSize(QSize(18, 18));  // no taller than the other buttons of the top bar
    b->setAutoRaise(true);
    b->setFixedWidth(24);  // the strip fits the top bar of a window 800 pixels wide
    return b;
}
}  // namespace

FolderPlaybackBar::FolderPlaybackBar(QWidget* parent) : QWidget(parent) {
    setObjectName("pnl_ovl_prehravani");
    mi_RezimPrehravani = Named(new QAction(this), "mi_RezimPrehravani");
    mi_RezimPrehravani->setCheckable(true);
    delayLabel_ = Named(new QLabel(this), "Label7");
    seProdlevaPrehravani = Named(new QSpinBox(this), "seProdlevaPrehravani");
    // The delay is in whole seconds, 0 to 10. FolderIntervalMs converts it only when playback
    // starts, so a change made during playback waits for the next start.
    seProdlevaPrehravani->setRange(0, 10);
    seProdlevaPrehravani->setValue(1);
    seProdlevaPrehravani->setSuffix(" s");
    tl_pre_zpet = GlyphButton(this, "tl_pre_zpet", "PRE_ZPET");
    tl_pre_spust_zastav = GlyphButton(this, "tl_pre_spust_zastav", "PRE_SPUST");
    tl_pre_opakuj = GlyphButton(this, "tl_pre_opakuj", "PRE_JEDNOU");
    directionGlyph_ = ResourcePicture("PRE_SMER");
    tl_pre_smer = GlyphButton(this, "tl_pre_smer", "PRE_SMER");
    CasovacPrehravani = new QTimer(this);
    CasovacPrehravani->setObjectName("CasovacPrehravani");
    // Single-shot, so a tick can never fire again while a load it caused is still running.
    CasovacPrehravani->setSingleShot(true);
    clock_.start();

    // The label and the field keep their whole text in a narrow window.
    for (QWidget* w : std::initializer_list<QWidget*>{delayLabel_, seProdlevaPrehravani})
        w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);  // the glyph buttons bring their own margins
    row->addWidget(delayLabel_);
    row->addSpacing(2);
    row->addWidget(seProdlevaPrehravani);
    row->addSpacing(2);
    for (QToolButton* b : {tl_pre_zpet, tl_pre_spust_zastav, tl_pre_opakuj, tl_pre_smer}) row->addWidget(b);

    connect(mi_RezimPrehravani, &QAction::triggered, this, &FolderPlaybackBar::mi_RezimPrehravaniClick);
    connect(tl_pre_zpet, &QToolButton::clicked, this, &FolderPlaybackBar::tl_pre_zpetClick);
    connect(tl_pre_spust_zastav, &QToolButton::clicked, this, &FolderPlaybackBar::tl_pre_spust_zastavClick);
    connect(tl_pre_opakuj, &QToolButton::clicked, this, &FolderPlaybackBar::tl_pre_opakujClick);
    connect(tl_pre_smer, &QToolButton::clicked, this, &FolderPlaybackBar::tl_pre_smerClick);
    connect(CasovacPrehravani, &QTimer::timeout, this, &FolderPlaybackBar::CasovacPrehravaniTimer);
    // The bar stays hidden until the mode is on and the grid is off (UpdateVisibility).
    hide();
}

void FolderPlaybackBar::AddCommands(CommandRegistry& registry) {
    registry.Add(MenuEntry::FolderPlaybackMode, mi_RezimPrehravani);
}

bool FolderPlaybackBar::ModeOn() const { return mi_RezimPrehravani->isChecked(); }

void FolderPlaybackBar::Retranslate(TLanguage language) {
    mi_RezimPrehravani->setText(UiText(language, txImagePlayback));
    delayLabel_->setText(UiText(language, txDelay));
    seProdlevaPrehravani->setToolTip(UiText(language, txDelaySeconds));
    tl_pre_zpet->setToolTip(UiText(language, txSequenceStart));
    tl_pre_spust_zastav->setToolTip(UiText(language, txPlayPause));
    tl_pre_opakuj->setToolTip(UiText(language, txRepeatSequence));
    tl_pre_smer->setToolTip(UiText(language, txReverseDirection));
}

void FolderPlaybackBar::UpdateVisibility() { setVisible(ModeOn() && !gridShown_); }

void FolderPlaybackBar::mi_RezimPrehravaniClick() {
    // The item has already changed its check mark; the strip follows it.
    Stop();
    UpdateVisibility();
    emit ModeChanged(ModeOn());
}

// Start and stop share this toggle, and Stop also comes through here.
void FolderPlaybackBar::tl_pre_spust_zastavClick() {
    playing_ = !playing_;
    if (playing_) {
        emit PlayingChanged(true);
        interval_ = FolderIntervalMs(seProdlevaPrehravani->value());
        // The first step is due one interval after the start.
        nextDueMs_ = clock_.elapsed() + interval_;
        tl_pre_spust_zastav->setIcon(ResourcePicture("PRE_PAUZA"));
        if (rows_) {
            const Rows r = rows_();
            const int start = FolderStartRow(r.Current, int(r.Names.size()), forward_);
            // A negative start row means there is nothing to show, so no row is asked for.
            if (start >= 0) emit RowChosen(start);
        }
        // A slot of RowChosen may already have started the timer (ResumeAfterLoad) or stopped
        // playback through Stop; the timer is started only if neither happened.
        if (playing_ && !CasovacPrehravani->isActive()) CasovacPrehravani->start(interval_);
    } else {
        CasovacPrehravani->stop();
        tl_pre_spust_zastav->setIcon(ResourcePicture("PRE_SPUST"));
        emit PlayingChanged(false);
    }
    emit FocusImage();
}

void FolderPlaybackBar::Stop() {
    if (playing_) tl_pre_spust_zastavClick();
}

// Back to the start of the playing direction. With 5 files playing backwards that is row 4; an
// empty list asks for no row.
void FolderPlaybackBar::tl_pre_zpetClick() {
    Stop();
    if (rows_) {
        const int count = int(rows_().Names.size());
        if (count > 0) emit RowChosen(forward_ ? 0 : count - 1);
    }
    emit FocusImage();
}

void FolderPlaybackBar::tl_pre_opakujClick() {
    repeat_ = !repeat_;
    tl_pre_opakuj->setIcon(ResourcePicture(repeat_ ? "PRE_OPAKUJ" : "PRE_JEDNOU"));
    emit FocusImage();
}

void FolderPlaybackBar::tl_pre_smerClick() {
    forward_ = !forward_;
    // Each press turns the glyph by 180 degrees, so two presses bring back the original picture.
    directionGlyph_ = directionGlyph_.transformed(QTransform().rotate(180));
    tl_pre_smer->setIcon(directionGlyph_);
}

void FolderPlaybackBar::CasovacPrehravaniTimer() {
    if (!playing_ || !rows_) return;
    const Rows r = rows_();
    // step.Stop ends playback through the toggle; the toggle resets the icon and emits
    // PlayingChanged(false).
    const FolderStep step = NextFolderRow(r.Names, r.Current, forward_, repeat_);
    if (step.Stop) {
        tl_pre_spust_zastavClick();
        return;
    }
    // The next file is due one interval after this one was, not after its
    // load; a step that comes late does not push the ones after it back.
    nextDueMs_ = std::max(nextDueMs_ + interval_, clock_.elapsed());
    emit RowChosen(step.Row);
    // The load restarts the timer; a row that loads nothing (shown already) does not.
    if (playing_ && !CasovacPrehravani->isActive()) ResumeAfterLoad();
}

void FolderPlaybackBar::PauseForLoad() { CasovacPrehravani->stop(); }

void FolderPlaybackBar::ResumeAfterLoad() {
    // The wait is the time left until the deadline, clamped to 0..interval. Example: interval
    // 1000, nextDueMs_ 6000; at 5300 the timer waits 700 ms, at 6400 it fires at once.
    if (playing_) CasovacPrehravani->start(int(std::clamp<qint64>(nextDueMs_ - clock_.elapsed(), 0, interval_)));
}

// trigger() flips the check mark and runs mi_RezimPrehravaniClick, which stops playback, hides the
// strip and emits ModeChanged(false). Only then is the item disabled.
void FolderPlaybackBar::ShowSourceKind(int sourceKind) {
    const bool ser = sourceKind == skSer;
    if (ser && ModeOn()) mi_RezimPrehravani->trigger();  // leaves the mode and stops
    mi_RezimPrehravani->setEnabled(!ser);
    setEnabled(!ser);
}

// Showing the grid stops playback; hiding it leaves playback stopped and only shows the strip
// again.
void FolderPlaybackBar::SetGridShown(bool shown) {
    gridShown_ = shown;
    if (shown) Stop();
    UpdateVisibility();
}

}  // namespace nebulka
