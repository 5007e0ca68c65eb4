#include "gui/playback/SerPlaybackBar.h"
#include "core/text/TextIds.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QTransform>
#include <QPalette>
#include <algorithm>
#include <climits>
#include <cmath>

#include "gui/common/Named.h"
#include "gui/common/Resources.h"
#include "gui/common/UiText.h"

namespace nebulka {

namespace {
constexpr int kBarHeight = 42;

void WhiteBackground(QWidget* w) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    w->setPalette(pal);
}

QToolButton* GlyphButton(QWidget* parent, const char* name, const char* glyph) {
    auto* b = Named(new QToolButton(parent), name);
    b->setIcon(ResourcePicture(glyph));
    b->setIconSize(QSize(24, 24));
    b->setAutoRaise(true);
    return b;
}
}  // namespace

int SerPlaybackBar::IntervalOfRate(int framesPerSecond) {
    // 1000 / fps is exact wherever it ends in .5, and nearbyint rounds those to even.
    return static_cast<int>(std::nearbyint(1000.0 / std::max(1, framesPerSecond)));
}

std::int64_t SerPlaybackBar::DueFrame(std::int64_t startFrame, qint64 elapsedMs, int intervalMs, bool forward,
                                      std::int64_t frameCount) {
    const std::int64_t steps = std::max<qint64>(0, elapsedMs) / std::max(1, intervalMs);
    return std::clamp<std::int64_t>(forward ? startFrame + steps : startFrame - steps, 1, std::max<std::int64_t>(1, frameCount));
}

SerPlaybackBar::SerPlaybackBar(QWidget* parent) : QWidget(parent) {
    setObjectName("pnl_ser_prehravani");
    bar_ = new QWidget(this);
    WhiteBackground(bar_);
    bar_->setMinimumHeight(kBarHeight);
    tl_ser_zacatek = GlyphButton(bar_, "tl_ser_zacatek", "PRE_ZPET");
    tl_ser_zpet = GlyphButton(bar_, "tl_ser_zpet", "PRE_ZPET_JEDEN");
    tl_ser_prehravani = GlyphButton(bar_, "tl_ser_prehravani", "PRE_SPUST");
    tl_ser_vpred = GlyphButton(bar_, "tl_ser_vpred", "PRE_VPRED_JEDEN");
    tl_ser_dopredu = GlyphButton(bar_, "tl_ser_dopredu", "PRE_VPRED");
    directionGlyph_ = ResourcePicture("PRE_SMER");
    tl_ser_smer = GlyphButton(bar_, "tl_ser_smer", "PRE_SMER");
    tl_ser_fps = Named(new QToolButton(bar_), "tl_ser_fps");
    tl_ser_fps->setText("25 fps");
    tl_ser_fps->setAutoRaise(true);
    // The rate achieved, beside the one set; room for the longest text so
    // that the bar does not move as the figure changes.
    lbl_ser_fps_skutecne = Named(new QLabel(bar_), "lbl_ser_fps_skutecne");
    lbl_ser_fps_skutecne->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lbl_ser_cislo_snimku = Named(new QLabel("1/1", bar_), "lbl_ser_cislo_snimku");
    lbl_ser_cislo_snimku->setAlignment(Qt::AlignCenter);
    // 128 pixels where there is room; in a narrow window it gives way to
    // the slider, down to the width of a long frame number.
    lbl_ser_cislo_snimku->setMinimumWidth(lbl_ser_cislo_snimku->fontMetrics().horizontalAdvance("99999/99999") + 8);
    lbl_ser_cislo_snimku->setMaximumWidth(std::max(128, lbl_ser_cislo_snimku->minimumWidth()));
    lbl_ser_cislo_snimku->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    tb_ser_ukazatel = Named(new QSlider(Qt::Horizontal, bar_), "tb_ser_ukazatel");
    tb_ser_ukazatel->setRange(1, 1);
    tb_ser_ukazatel->setValue(1);
    tb_ser_ukazatel->setMinimumWidth(80);
    tb_ser_ukazatel->installEventFilter(this);

    // The buttons, then the frame number and the slider; in a narrow image
    // area the frame number and the slider take a row of their own below
    // the buttons (FitRows), never running under the column beside.
    buttons_ = new QWidget(bar_);
    auto* buttonRow = new QHBoxLayout(buttons_);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(2);
    for (QToolButton* b : {tl_ser_zacatek, tl_ser_zpet, tl_ser_prehravani, tl_ser_vpred, tl_ser_dopredu, tl_ser_smer,
                           tl_ser_fps})
        buttonRow->addWidget(b);
    track_ = new QWidget(bar_);
    auto* trackRow = new QHBoxLayout(track_);
    trackRow->setContentsMargins(0, 0, 0, 0);
    trackRow->setSpacing(2);
    lbl_ser_fps_skutecne->setParent(track_);
    lbl_ser_cislo_snimku->setParent(track_);
    tb_ser_ukazatel->setParent(track_);
    // The rate achieved first: in one row it follows the rate set; in two it
    // begins the second, so that neither row asks for more width.
    trackRow->addWidget(lbl_ser_fps_skutecne);
    trackRow->addWidget(lbl_ser_cislo_snimku, 1);
    trackRow->addWidget(tb_ser_ukazatel, 4);
    rows_ = new QBoxLayout(QBoxLayout::LeftToRight, bar_);
    rows_->setContentsMargins(4, 2, 6, 2);
    rows_->setSpacing(2);
    rows_->addWidget(buttons_);
    rows_->addWidget(track_, 1);

    // The frame-rate panel, hidden until tl_ser_fps opens it, just above the bar.
    pnl_ser_fps = Named(new QWidget(this), "pnl_ser_fps");
    WhiteBackground(pnl_ser_fps);
    pnl_ser_fps->setMinimumHeight(kBarHeight);
    tb_ser_fps = Named(new QSlider(Qt::Horizontal, pnl_ser_fps), "tb_ser_fps");
    tb_ser_fps->setRange(1, 100);
    tb_ser_fps->setValue(25);
    tb_ser_fps->installEventFilter(this);
    fpsValueLabel_ = Named(new QLabel("25", pnl_ser_fps), "Label8");
    fpsValueLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fpsValueLabel_->setMinimumWidth(fpsValueLabel_->fontMetrics().horizontalAdvance("1000"));
    lbl_ser_fps_jednotka = Named(new QLabel(pnl_ser_fps), "lbl_ser_fps_jednotka");
    tl_fps_ok = Named(new QPushButton("OK", pnl_ser_fps), "tl_fps_ok");
    auto* fr = new QHBoxLayout(pnl_ser_fps);
    fr->setContentsMargins(8, 2, 8, 2);
    fr->addWidget(tb_ser_fps, 1);
    fr->addWidget(fpsValueLabel_);
    fr->addWidget(lbl_ser_fps_jednotka);
    fr->addWidget(tl_fps_ok);
    pnl_ser_fps->hide();
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->setSpacing(0);
    whole->addWidget(pnl_ser_fps);
    whole->addWidget(bar_);

    stepTimer_ = new QTimer(this);
    stepTimer_->setSingleShot(true);
    stepTimer_->setTimerType(Qt::PreciseTimer);
    clock_.start();

    connect(tb_ser_ukazatel, &QSlider::valueChanged, this, &SerPlaybackBar::TrackBar1Change);
    connect(tl_ser_zacatek, &QToolButton::clicked, this, [this] { StepTo(1); });
    connect(tl_ser_zpet, &QToolButton::clicked, this, [this] { StepTo(tb_ser_ukazatel->value() - 1); });
    connect(tl_ser_vpred, &QToolButton::clicked, this, [this] { StepTo(tb_ser_ukazatel->value() + 1); });
    connect(tl_ser_dopredu, &QToolButton::clicked, this, [this] { StepTo(tb_ser_ukazatel->maximum()); });
    connect(tl_ser_prehravani, &QToolButton::clicked, this, &SerPlaybackBar::tl_ser_prehravaniClick);
    connect(tl_ser_smer, &QToolButton::clicked, this, &SerPlaybackBar::tl_ser_smerClick);
    connect(tl_ser_fps, &QToolButton::clicked, this, [this] { pnl_ser_fps->setVisible(pnl_ser_fps->isHidden()); });
    connect(tb_ser_fps, &QSlider::valueChanged, this, [this](int v) { fpsValueLabel_->setText(QString::number(v)); });
    connect(tl_fps_ok, &QPushButton::clicked, this, &SerPlaybackBar::tl_fps_okClick);
    connect(stepTimer_, &QTimer::timeout, this, &SerPlaybackBar::PlaybackStep);
    hide();
}

void SerPlaybackBar::FitRows() {
    // The bar asks for no more width than the wider of its two rows.
    setMinimumWidth(std::max(buttons_->minimumSizeHint().width(), track_->minimumSizeHint().width()) + 10);
    const int oneRow = buttons_->minimumSizeHint().width() + track_->minimumSizeHint().width() + rows_->spacing() + 10;
    const auto direction = width() >= oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (rows_->direction() != direction) rows_->setDirection(direction);
}

void SerPlaybackBar::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    FitRows();
}

void SerPlaybackBar::hideEvent(QHideEvent* e) {
    // The frame-rate panel does not come back with the bar.
    pnl_ser_fps->hide();
    QWidget::hideEvent(e);
}

void SerPlaybackBar::Retranslate(TLanguage language) {
    tl_ser_zacatek->setToolTip(UiText(language, txFirstFrame));
    tl_ser_zpet->setToolTip(UiText(language, txPreviousFrame));
    tl_ser_prehravani->setToolTip(UiText(language, txPlayPause));
    tl_ser_vpred->setToolTip(UiText(language, txNextFrame));
    tl_ser_dopredu->setToolTip(UiText(language, txLastFrame));
    tl_ser_smer->setToolTip(UiText(language, txReverseDirection));
    tl_ser_fps->setToolTip(UiText(language, txFrameRate));
    tb_ser_fps->setToolTip(UiText(language, txFrameRate));
    lbl_ser_fps_jednotka->setText(UiText(language, txFramesPerSecond));
    language_ = language;
    lbl_ser_fps_skutecne->setToolTip(UiText(language, txShownRateHint));
    lbl_ser_fps_skutecne->setMinimumWidth(
        lbl_ser_fps_skutecne->fontMetrics().horizontalAdvance(UiText(language, txShownRate).arg("100,0")) + 4);
    ShowRate();
    FitRows();
}

void SerPlaybackBar::ShowRate() {
    if (shownRate_ <= 0) {
        lbl_ser_fps_skutecne->clear();
        return;
    }
    QString figure = QString::number(shownRate_, 'f', 1);
    if (language_ == kCzech) figure.replace('.', ',');
    lbl_ser_fps_skutecne->setText(UiText(language_, txShownRate).arg(figure));
}

void SerPlaybackBar::CountShownFrame() {
    ++shownSince_;
    const qint64 now = clock_.elapsed();
    // A figure about twice a second, over the frames shown since the last one.
    if (now - rateSinceMs_ < 500) return;
    shownRate_ = shownSince_ * 1000.0 / double(now - rateSinceMs_);
    shownSince_ = 0;
    rateSinceMs_ = now;
    ShowRate();
}

void SerPlaybackBar::BeginRun() {
    runStartMs_ = clock_.elapsed();
    runStartFrame_ = frame_;
}

void SerPlaybackBar::ShowVideo(std::int64_t frameCount) {
    Stop();
    frameCount_ = std::max<std::int64_t>(1, frameCount);
    frame_ = 1;
    {
        // The first frame is shown by the load already.
        const QSignalBlocker quiet(tb_ser_ukazatel);
        tb_ser_ukazatel->setRange(1, static_cast<int>(std::min<std::int64_t>(frameCount_, INT_MAX)));
        tb_ser_ukazatel->setValue(1);
    }
    lbl_ser_cislo_snimku->setText(QString("%1/%2").arg(frame_).arg(frameCount_));
    shownRate_ = 0;
    ShowRate();
    show();
}

void SerPlaybackBar::HideVideo() {
    Stop();
    pnl_ser_fps->hide();
    hide();
}

void SerPlaybackBar::Stop() {
    if (playing_) tl_ser_prehravaniClick();
}

void SerPlaybackBar::TrackBar1Change() {
    frame_ = tb_ser_ukazatel->value();
    lbl_ser_cislo_snimku->setText(QString("%1/%2").arg(frame_).arg(frameCount_));
    emit FrameChosen(frame_ - 1);
}

void SerPlaybackBar::SetPosition(std::int64_t frame) {
    // The frame is shown also when the slider stays where it is.
    const int position = static_cast<int>(frame);
    if (tb_ser_ukazatel->value() == position) TrackBar1Change();
    else tb_ser_ukazatel->setValue(position);
}

void SerPlaybackBar::StepTo(int position) {
    Stop();
    SetPosition(std::clamp(position, tb_ser_ukazatel->minimum(), tb_ser_ukazatel->maximum()));
    emit FocusImage();
}

void SerPlaybackBar::tl_ser_prehravaniClick() {
    if (playing_) {
        playing_ = false;
        stepTimer_->stop();
        tl_ser_prehravani->setIcon(ResourcePicture("PRE_SPUST"));
        emit PlayingChanged(false);
        emit FocusImage();
        return;
    }
    if (isHidden()) return;
    playing_ = true;
    emit PlayingChanged(true);
    tb_ser_ukazatel->setFocus();
    // At the end in the playing direction, playback starts again from the other end.
    if (forward_ && frame_ >= frameCount_) SetPosition(1);
    else if (!forward_ && frame_ <= 1) SetPosition(tb_ser_ukazatel->maximum());
    tl_ser_prehravani->setIcon(ResourcePicture("PRE_PAUZA"));
    interval_ = IntervalOfRate(tb_ser_fps->value());
    emit FocusImage();
    BeginRun();
    rateSinceMs_ = runStartMs_;
    shownSince_ = 0;
    ScheduleStep();
}

void SerPlaybackBar::ScheduleStep() {
    if (!playing_) return;
    // The next frame is due one interval after the one due now.
    const qint64 elapsed = clock_.elapsed() - runStartMs_;
    const qint64 next = (elapsed / interval_ + 1) * interval_;
    stepTimer_->start(static_cast<int>(std::max<qint64>(0, next - elapsed)));
}

void SerPlaybackBar::PlaybackStep() {
    if (!playing_) return;
    const std::int64_t last = tb_ser_ukazatel->maximum();
    if ((forward_ && frame_ >= last) || (!forward_ && frame_ <= 1)) {
        tl_ser_prehravaniClick();  // the end: no wrap-around
        return;
    }
    // The frame due now: reading and drawing count towards the interval,
    // and frames that could not be shown in time are passed over.
    const std::int64_t due = DueFrame(runStartFrame_, clock_.elapsed() - runStartMs_, interval_, forward_, last);
    if (due == frame_) {
        ScheduleStep();  // woken early
        return;
    }
    SetPosition(due);
    CountShownFrame();
    ScheduleStep();
}

void SerPlaybackBar::tl_ser_smerClick() {
    forward_ = !forward_;
    if (playing_) BeginRun();  // the next steps count from here, the other way
    directionGlyph_ = directionGlyph_.transformed(QTransform().rotate(180));
    tl_ser_smer->setIcon(directionGlyph_);
}

void SerPlaybackBar::tl_fps_okClick() {
    interval_ = IntervalOfRate(tb_ser_fps->value());
    if (playing_) BeginRun();
    pnl_ser_fps->hide();
    tl_ser_fps->setText(fpsValueLabel_->text() + " fps");
}

bool SerPlaybackBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tb_ser_ukazatel && event->type() == QEvent::MouseButtonPress) {
        // Grabbing the slider stops playback; other buttons do nothing.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && playing_) tl_ser_prehravaniClick();
        return false;
    }
    if ((watched == tb_ser_ukazatel || watched == tb_ser_fps) && event->type() == QEvent::KeyPress) {
        // Right and Left move by one; the sliders apply no keyboard steps of their own.
        auto* slider = static_cast<QSlider*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Right) slider->setValue(slider->value() + 1);
        else if (key == Qt::Key_Left) slider->setValue(slider->value() - 1);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace nebulka
