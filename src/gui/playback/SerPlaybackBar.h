#pragma once
// The playback bar of a SER video, below the image: first, back, play/pause,
// forward, last, direction, frame rate with the rate achieved beside it, the
// frame label and the frame slider; and the frame-rate panel that opens above
// it. The window places the whole as one widget.
//
// The bar asks for frames (FrameChosen, 0-based) and the window shows them.
// Playback keeps time: frame k of a run is due k intervals after the run
// began, and a step shows the frame due then, passing over those that could
// not be shown in time, rather than slowing down. Window events are handled
// between the steps; there is no wrap at either end.
#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>
#include <cstdint>

#include "core/text/jazyk.h"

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
    /// Frames shown per second over the last second or so of the running
    /// (or last) playback; 0 before any.
    double ShownRate() const { return shownRate_; }
    /// The frame of a run that is due `elapsedMs` after it began at `startFrame`:
    /// one frame per `intervalMs`, in the direction, held within 1..frameCount.
    static std::int64_t DueFrame(std::int64_t startFrame, qint64 elapsedMs, int intervalMs, bool forward,
                                 std::int64_t frameCount);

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
    void hideEvent(QHideEvent* e) override;

private:
    /// The frame number and slider beside the buttons when the bar is wide
    /// enough, else below them.
    void FitRows();
    QWidget* bar_;  ///< the white bar itself, below the frame-rate panel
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
    /// A run of steps begins now at the frame shown (start, a new rate, a turn).
    void BeginRun();
    void CountShownFrame();
    void ShowRate();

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
    QLabel* lbl_ser_fps_skutecne;  ///< the rate achieved
    QTimer* stepTimer_;
    QElapsedTimer clock_;
    QPixmap directionGlyph_;

    bool playing_ = false;
    bool forward_ = true;
    int interval_ = 40;
    std::int64_t frame_ = 1;
    std::int64_t frameCount_ = 1;
    qint64 runStartMs_ = 0;
    std::int64_t runStartFrame_ = 1;
    // Frames shown since rateSinceMs_, for ShownRate.
    qint64 rateSinceMs_ = 0;
    int shownSince_ = 0;
    double shownRate_ = 0;
    TLanguage language_ = kCzech;
};

}  // namespace nebulka
