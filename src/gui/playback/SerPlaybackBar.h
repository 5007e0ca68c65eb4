#pragma once
// The playback bar of a SER video, below the image: first, back, play/pause,
// forward, last, direction, frame rate, the frame label and the frame slider;
// and the frame-rate panel that opens above it.
//
// The bar asks for frames (FrameChosen, 0-based) and the window shows them.
// Playback is a paced loop on the main thread: one step per interval, the
// interval counted from the start of the previous step (reading and drawing
// count towards it), window events handled between the steps, and no wrap
// at either end.
#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>
#include <cstdint>

#include "core/text/jazyk.h"

class QAction;
class QBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;

namespace nebulka {

class SerPlaybackBar : public QWidget {
    Q_OBJECT
public:
    explicit SerPlaybackBar(QWidget* parent = nullptr);

    /// pnl_ser_fps: the frame-rate panel, laid out just above the bar by the window.
    QWidget* FpsPanel() const { return pnl_ser_fps; }
    /// Start and stop playback (the window gives it the Space key): to be added to the main
    /// window; enabled while the bar is shown.
    QAction* PlayAction() const { return playAction_; }

    /// A SER file was loaded: the slider gets the frame count and position 1
    /// (without showing the frame again) and the bar is shown.
    void ShowVideo(std::int64_t frameCount);
    /// Any other file: playback stops, the bar and the frame-rate panel hide.
    void HideVideo();
    /// Stops playback when it runs (closing the window, a new load).
    void Stop();

    bool Playing() const { return playing_; }
    bool Forward() const { return forward_; }
    /// PlaybackInterval in milliseconds.
    int IntervalMs() const { return interval_; }
    /// SerFrame (1-based) and SerFrameCount.
    std::int64_t Frame() const { return frame_; }
    std::int64_t FrameCount() const { return frameCount_; }

    /// round(1000 / fps), ties to even: the interval of a frame rate (1..100).
    static int IntervalOfRate(int framesPerSecond);

    void Retranslate(TLanguage language);

    /// tl_ser_prehravaniClick: starts playback, or stops it when it runs.
    void tl_ser_prehravaniClick();

signals:
    /// Frame `index` (0-based) is to be read and shown.
    void FrameChosen(qint64 index);
    /// Playback started (true) or stopped (false).
    void PlayingChanged(bool playing);
    /// The keyboard focus goes back to the image area.
    void FocusImage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    /// The frame number and slider beside the buttons when the bar is wide
    /// enough, else below them.
    void FitRows();
    QWidget* buttons_;
    QWidget* track_;
    QBoxLayout* rows_;
    void TrackBar1Change();
    void StepTo(int position);
    void tl_ser_smerClick();
    void tl_fps_okClick();
    void PlaybackStep();
    void ScheduleStep();
    void SetPosition(std::int64_t frame);

    QToolButton* tl_ser_zacatek;
    QToolButton* tl_ser_zpet;
    QToolButton* tl_ser_prehravani;
    QToolButton* tl_ser_vpred;
    QToolButton* tl_ser_dopredu;
    QToolButton* tl_ser_smer;
    QToolButton* tl_ser_fps;
    QLabel* lbl_ser_cislo_snimku;
    QSlider* tb_ser_ukazatel;
    QWidget* pnl_ser_fps;
    QSlider* tb_ser_fps;
    QLabel* fpsValueLabel_;  ///< Label8: the slider's frame rate
    QLabel* lbl_ser_fps_jednotka;
    QPushButton* tl_fps_ok;
    QAction* playAction_;
    QTimer* stepTimer_;
    QElapsedTimer clock_;
    QPixmap directionGlyph_;

    bool playing_ = false;
    bool forward_ = true;
    int interval_ = 40;
    std::int64_t frame_ = 1;
    std::int64_t frameCount_ = 1;
    qint64 lastStepMs_ = 0;
};

}  // namespace nebulka
