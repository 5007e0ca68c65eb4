#pragma once
// The thumbnail view: a scrolling grid of the listed files' thumbnails that
// replaces the single image, under a strip of its own stretch options. The
// thumbnail controller and its workers build and render the pictures off the
// main thread; this widget starts and stops their batches, lays the grid out,
// paints it, and turns clicks into selections of the file list. It offers the
// switch between the grid and the single image as an action (a button of the
// window's top bar shows it).
#include <QElapsedTimer>
#include <QVector>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/browse/FileList.h"
#include "core/browse/Thumbnails.h"
#include "core/text/jazyk.h"

class QAction;
class QPainter;
class QRadioButton;
class QWheelEvent;
class QScrollBar;
class QTimer;

namespace nebulka {

class AppWorkers;
class CommandRegistry;
class ImageDocument;
class ThumbnailCanvas;

class ThumbnailStrip : public QWidget {
    Q_OBJECT
public:
    /// `workers` and `document` must outlive the strip; `closing` is the
    /// program-wide flag.
    ThumbnailStrip(AppWorkers& workers, const ImageDocument& document, std::atomic<bool>& closing,
                   QWidget* parent = nullptr);
    ~ThumbnailStrip() override;

    /// Offers the switch between the grid and the single image
    /// (MenuEntry::ThumbnailsSwitch; its text is the view it switches to).
    void AddCommands(CommandRegistry& registry);

    bool ThumbnailsShown() const { return shown_; }
    bool BatchRunning() const { return batchRunning_; }
    /// No batch runs, none waits for the running one to end, and no scroll
    /// or size change waits to start one: what is in sight is as it stays.
    bool Settled() const;
    int ThumbnailSize() const { return thumbnailSize_; }
    /// Thumbnails in one grid row: client width div (ThumbnailSize + 20).
    int ThumbnailsPerRow() const;
    /// The slot of a list row (null when there is none); for tests and painting.
    const TStrukturaSouboru* SlotOfRow(int row) const;
    /// The rectangle of a list row's panel in the canvas (scrolled).
    QRect PanelRect(int row) const;
    QWidget* Canvas() const;
    /// The longest side of the pictures at the current thumbnail size (the
    /// rectangle a panel paints its picture into): thumbnails are built and
    /// held at this size.
    int PictureEdge() const;
    /// Bytes the thumbnails may hold (samples and pictures together); more
    /// is given back, least recently seen first, when the next batch starts.
    void SetCacheBudget(std::size_t bytes) { cacheBudget_ = bytes; }
    /// Bytes the thumbnails hold now (main thread, between batches).
    std::size_t HeldBytes() const;

    /// tl_NahledyClick: switches the view on and off.
    void tl_NahledyClick();
    /// Renders the thumbnails again (target < 0: those in sight, with what
    /// is missing around them built; otherwise that list row), in a batch
    /// the window keeps running beside.
    void RegenerateThumbnails(int target);
    /// Stops a running batch and waits until it has ended.
    void StopThumbnailBatch();
    void LayoutThumbnails();

    void Retranslate(TLanguage language);

public slots:
    /// A folder is about to be listed: the view goes off, the slots go.
    void FolderChanging();
    /// The list was filled (scan or re-sort): the grid follows its order.
    void SetFiles(const std::string& folder, const std::vector<TSoubor>& files);
    /// The list's selection changed: colours follow, the current row is scrolled to.
    void ShowSelection(const QVector<int>& rows, int current);
    /// The stretch may have changed: the thumbnails are rendered again when it did.
    void StretchMayHaveChanged();

signals:
    void ShownChanged(bool shown);
    /// A click on the grid: select exactly `rows`, make `current` current
    /// (-1 keeps it) and show `loadRow` (-1: nothing).
    void SelectionRequested(const QVector<int>& rows, int current, int loadRow);
    /// The view was switched off: the current file is to be shown again.
    void ShowCurrentRequested();
    /// Progress of an all-files batch (done of total); total 0 hides it.
    void BatchProgress(int done, int total);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ThumbnailCanvas;
    struct Job {
        std::string Path;
        TStrukturaSouboru* Slot = nullptr;
        std::size_t SlotIndex = 0;
    };
    /// Starts a batch for what the view needs now, or, while one runs, asks
    /// it to end early and starts the next when it has: changes that come
    /// quickly (steps through the folder, scrolling) make one batch.
    void RequestBatch(bool retryFailed);
    /// The rows the next batch works on: the rows in sight first, then
    /// their neighbours below and above; false when nothing is to be done.
    bool PlanBatch(bool retryFailed);
    /// First and last list row with a panel in sight (first > last: none).
    void VisibleRows(int& first, int& last) const;
    /// Gives back the thumbnails least recently seen outside `keep` (by slot)
    /// until the held bytes fit the budget with `reserve` bytes to come.
    void ReleaseLeastRecent(const std::vector<std::uint8_t>& keep, std::size_t reserve);
    void RunThumbnailBatch();
    /// A worker made a thumbnail, or the batch ended: the canvas, the
    /// progress and the end are seen to on the main thread.
    void TakeWorkerNotice();
    /// Posts TakeWorkerNotice to the main thread unless a notice waits already.
    void NoticeFromWorkers();
    void FinishBatch();
    void MakeThumbnail(int row, int worker);
    /// PanelNahleduResize: the canvas and the scroll bar over the grid's area.
    void GridResized();
    void ScrollBar1Change();
    void Wheel(QWheelEvent* e);
    void NahledMouseUp(int row, Qt::KeyboardModifiers modifiers);
    void NahledDvojklik(int row);
    int RowAt(const QPoint& p) const;
    void PaintPanel(QPainter& painter, int row, const QRect& r);
    bool StretchKeyChanged();

    AppWorkers& workers_;
    const ImageDocument& document_;
    std::atomic<bool>& closing_;
    QWidget* grid_;  ///< PanelNahledu: the black area of the canvas and its scroll bar, below the tool strip
    ThumbnailCanvas* canvas_;
    QScrollBar* scrollBar_;  ///< ScrollBar1
    QRadioButton* rb_Nahledy_spolecne;
    QRadioButton* rb_Nahledy_individualne;
    QAction* switch_;        ///< tl_Nahledy's action
    std::atomic<bool> noticePending_{false};

    bool shown_ = false;
    int thumbnailSize_ = 150;
    TLanguage language_ = kEnglish;
    std::vector<std::unique_ptr<TStrukturaSouboru>> slots_;  ///< by slot number
    std::vector<Job> jobs_;                                  ///< by list row; fixed while a batch runs
    std::vector<std::uint64_t> lastSeen_;                    ///< by slot: when it was last in sight or wanted
    std::uint64_t seenClock_ = 0;
    std::size_t cacheBudget_ = std::size_t(128) << 20;
    std::vector<std::uint8_t> selected_;                     ///< by list row
    int currentRow_ = -1;
    int anchorRow_ = -1;  ///< where a Shift click's range starts: the last row clicked without Shift
    int hoverRow_ = -1;
    int contentHeight_ = 0;

    // The running batch.
    bool batchRunning_ = false;
    bool batchPending_ = false;       ///< another batch follows the running one
    bool pendingRetry_ = false;       ///< ... and tries failed files again
    std::vector<int> batchRows_;      ///< the rows of the running batch, in the order they are made
    bool batchRetry_ = false;         ///< the running batch builds failed files again
    std::uint32_t batchEdge_ = 0;     ///< the picture edge of the running batch
    std::uint32_t batchStamp_ = 0;    ///< the stretch count of the running batch
    std::uint32_t stretchStamp_ = 1;  ///< counts the changes of the stretch
    QTimer* schedule_;                ///< gathers scrolling and resizing into one batch
    QElapsedTimer progressClock_;
    qint64 lastProgressMs_ = 0;
    ThumbnailStretch batchStretch_;
    std::vector<std::uint16_t> batchGamma_;
    std::vector<std::uint16_t> batchCurve_;  ///< the common midtones curve of the batch
    std::vector<std::vector<std::uint64_t>> histogramScratch_;  ///< one per worker
    std::vector<double> lastStretchKey_;
};

}  // namespace nebulka
