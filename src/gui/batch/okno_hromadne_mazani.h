#pragma once
// The batch move by median: the medians of the listed frames are measured
// against a reference frame (a tolerance around its medians, or explicit
// ranges per channel), and the frames out of range are moved with their
// companions into the folder's "_smazano_". The measuring runs on threads of
// its own; the window stays responsive and Cancel is answered within a file.
#include <QDialog>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/batch/BatchMove.h"
#include "core/browse/DeletedFolder.h"
#include "core/text/jazyk.h"

class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace nebulka {

class MedianStore;
class Tfrm_dialog;

/// What the batch move works on: the folder's listed files and the reference.
struct BatchMoveInput {
    std::string Folder;                 ///< ending with "/"
    std::vector<std::string> Names;     ///< the listed files, in list order
    int Reference = -1;                 ///< index of the reference file in Names
    const MedianStore* Store = nullptr; ///< medians already known (may be null)
    TMoveRecord* Record = nullptr;      ///< receives the moves of a run that moved files (may be null)
};

class Tfrm_HromadneMazani : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_HromadneMazani(QWidget* parent = nullptr);
    ~Tfrm_HromadneMazani() override;

    /// Load errors of the reference are told through this dialog (none: not told).
    void SetMessageDialog(Tfrm_dialog* dialog) { dialog_ = dialog; }
    /// ShowBatchMove: prepares the window, shows it modally and returns the
    /// number of files moved.
    std::int64_t ShowBatchMove(const BatchMoveInput& input);
    /// The preparing part of ShowBatchMove (the reference is measured 500 ms
    /// after the window is shown).
    void Prepare(const BatchMoveInput& input);
    /// Files moved by the last run.
    std::int64_t MovedCount() const { return movedCount_; }
    /// No run in progress: the window may close.
    bool RunIdle() const { return runIdle_; }
    const TMedianLimits& Limits() const { return limits_; }

public slots:
    void Retranslate(TLanguage language);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void zpozdeniTimer();
    void ReferenceMeasured();
    void ZmenaRezimu();
    void ZmenaRAWu();
    void ComputeLimitsFromTolerance();
    void ReadLimitsFromBoxes();
    void ShowLimitLabels();
    void BoxChanged(QDoubleSpinBox* changed, bool isMinimum);
    void tl_vychoziClick();
    void BitBtn1Click();
    void BitBtn2Click();
    /// Shows what the run has measured since the last time, and its end.
    void Poll();
    /// From the run's threads: posts Poll unless a notice waits already.
    void NoticeFromRun();
    void FinishRun();
    void SetBoxesToToleranceRange();
    void ConfirmAndMove();
    void SetRunControlsEnabled(bool on);
    QString ErrorLine(const std::string& name, TLoadError code) const;
    QString T(int index) const;

    QWidget* rawSourcePanel_;  ///< Panel3: how camera raw files are read
    QLabel* rawSourceLabel_;  ///< Label5
    QRadioButton *rb_raw, *rb_nahled;
    QRadioButton *rb_tolerance, *rb_hodnoty;
    QDoubleSpinBox* toleranceBox_;  ///< FloatSpinEditEx1: the tolerance in percent
    QLabel* percentLabel_;  ///< Label1
    QLabel *redHeadLabel_, *greenHeadLabel_, *blueHeadLabel_;  ///< Label2, Label3, Label4: column heads
    QLabel *lbl_med_min, *lbl_med_max;
    QDoubleSpinBox *SE_med_min_R, *SE_med_max_R, *SE_med_min_G, *SE_med_max_G, *SE_med_min_B, *SE_med_max_B;
    QPushButton* tl_vychozi;
    QLabel *lbl_vyp_minimum, *lbl_vyp_maximum;
    QLabel* lbl_vysledek;
    QProgressBar *FileProgress, *TotalProgress;
    QListWidget* reportList_;  ///< ListBox1: one line per file
    QPushButton *moveButton_, *cancelButton_;  ///< BitBtn1 (OK), BitBtn2 (Cancel / Close)
    QTimer* zpozdeni;
    std::atomic<bool> noticePending_{false};  ///< a notice of the run waits in the queue
    Tfrm_dialog* dialog_ = nullptr;

    BatchMoveInput input_;
    TMedianStats referenceStats_;
    TMedianLimits limits_;
    std::unique_ptr<BatchMedianRun> run_;
    std::vector<int> runIndex_;      ///< list index of each file of the run
    std::size_t nextReport_ = 0;     ///< the next file of the run to report
    std::vector<int> outOfRange_;    ///< list indexes of the files to move
    std::vector<std::string> outFigures_;  ///< for each of them, the medians that put it there
    bool measuringReference_ = false;
    bool settingLimits_ = false;
    bool referenceDirty_ = false;
    bool cancelRequested_ = false;
    bool runIdle_ = true;
    bool running_ = false;
    bool closeCaption_ = false;  ///< cancelButton_ says "Close" (after a run)
    std::int64_t movedCount_ = 0;
    TLanguage language_ = kEnglish;
};

}  // namespace nebulka
