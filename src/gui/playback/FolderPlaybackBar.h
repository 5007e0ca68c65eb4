#pragma once
// Folder playback: the tool strip of the top bar with the delay field and
// the buttons back to the start, start/stop, repeat and direction, the mode
// item of the image menu that shows it, and the timer that steps through
// the listed files (SER files passed over).
//
// The strip asks for rows (RowChosen) and the window selects and shows them;
// it reads the list through the reader the window gives it. The timer is
// single-shot and restarted after every load, so that a tick never arrives
// during one; it keeps time: each file is due one delay after the one before
// was due, so the time of a load is part of the delay, not added to it.
#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/text/jazyk.h"

class QAction;
class QLabel;
class QSpinBox;
class QTimer;
class QToolButton;

namespace nebulka {

class CommandRegistry;

class FolderPlaybackBar : public QWidget {
    Q_OBJECT
public:
    /// The listed files in list order and the list's current row (-1: none).
    struct Rows {
        std::vector<std::string> Names;
        int Current = -1;
    };

    explicit FolderPlaybackBar(QWidget* parent = nullptr);

    /// mi_RezimPrehravani: the checkable item of the image menu.
    void AddCommands(CommandRegistry& registry);
    void SetRowReader(std::function<Rows()> reader) { rows_ = std::move(reader); }

    bool Playing() const { return playing_; }
    bool Forward() const { return forward_; }
    bool Repeat() const { return repeat_; }
    bool ModeOn() const;
    /// The interval of the running playback in milliseconds.
    int IntervalMs() const { return interval_; }

    /// tl_pre_spust_zastavClick: starts playback, or stops it when it runs.
    void tl_pre_spust_zastavClick();
    /// Stops playback when it runs.
    void Stop();
    /// A file was shown: a SER video leaves the mode (stopping playback)
    /// and disables it; any other file enables it again.
    void ShowSourceKind(int sourceKind);
    /// The thumbnail grid was switched on (playback stops, the strip hides)
    /// or off (the strip shows again when the mode is on).
    void SetGridShown(bool shown);
    /// A load begins / ended (whoever asked for it): the timer waits for it.
    void PauseForLoad();
    void ResumeAfterLoad();

    void Retranslate(TLanguage language);

signals:
    /// Row `row` is to be selected and shown, as a click on the list would.
    void RowChosen(int row);
    /// Playback started (true) or stopped (false).
    void PlayingChanged(bool playing);
    /// The mode was switched on or off (the strip replaces the raw strip).
    void ModeChanged(bool on);
    /// The keyboard focus goes back to the image area.
    void FocusImage();

private:
    void mi_RezimPrehravaniClick();
    void tl_pre_zpetClick();
    void tl_pre_opakujClick();
    void tl_pre_smerClick();
    void CasovacPrehravaniTimer();
    void UpdateVisibility();

    QAction* mi_RezimPrehravani;
    QLabel* delayLabel_;  ///< Label7
    QSpinBox* seProdlevaPrehravani;
    QToolButton* tl_pre_zpet;
    QToolButton* tl_pre_spust_zastav;
    QToolButton* tl_pre_opakuj;
    QToolButton* tl_pre_smer;
    QTimer* CasovacPrehravani;
    QPixmap directionGlyph_;
    std::function<Rows()> rows_;

    bool playing_ = false;   ///< FolderPlaying
    bool forward_ = true;    ///< FolderForward
    bool repeat_ = false;    ///< FolderRepeat
    bool gridShown_ = false;
    int interval_ = 1000;
    QElapsedTimer clock_;
    qint64 nextDueMs_ = 0;  ///< when the next step is due (clock_)
};

}  // namespace nebulka
