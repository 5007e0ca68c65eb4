#pragma once
// The thumbnail view: a scrolling grid of the listed files' thumbnails that
// replaces the single image. The thumbnail controller and its workers build
// and render the pictures off the main thread; this widget starts and stops
// their batches, lays the grid out, paints it, and turns clicks into
// selections of the file list.
#include <QElapsedTimer>
#include <QPixmap>
#include <QVector>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "browse/FileList.h"
#include "browse/Thumbnails.h"

class QPainter;
class QPushButton;
class QRadioButton;
class QWheelEvent;
class QScrollBar;
class QTimer;

namespace nebulka {

class AppWorkers;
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

    /// tl_Nahledy: switches the view on and off.
    QPushButton* ToggleButton() const { return tl_Nahledy; }
    /// pnl_ovl_nah: the common / individual stretch buttons, shown with the view.
    QWidget* ToolStrip() const { return pnl_ovl_nah; }

    bool ThumbnailsShown() const { return shown_; }
    bool BatchRunning() const { return batchRunning_; }
    int ThumbnailSize() const { return thumbnailSize_; }
    /// Thumbnails in one grid row: client width div (ThumbnailSize + 20).
    int ThumbnailsPerRow() const;
    /// The slot of a list row (null when there is none); for tests and painting.
    const TStrukturaSouboru* SlotOfRow(int row) const;
    /// The rectangle of a list row's panel in the canvas (scrolled).
    QRect PanelRect(int row) const;
    QWidget* Canvas() const;

    /// tl_NahledyClick.
    void tl_NahledyClick();
    /// Clears the Drawn marks of all files (target < 0) or of one list row,
    /// and runs a batch; the window keeps running meanwhile.
    void RegenerateThumbnails(int target);
    /// Stops a running batch and waits until it has ended.
    void StopThumbnailBatch();
    void LayoutThumbnails();

    void Retranslate(int language);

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
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class ThumbnailCanvas;
    struct Job {
        std::string Path;
        TStrukturaSouboru* Slot = nullptr;
        std::size_t SlotIndex = 0;
    };
    struct Cached {
        std::uint32_t Renderings = 0;
        int Size = 0;
        QPixmap Picture;
    };

    void RunThumbnailBatch(int target);
    void PollBatch();
    void FinishBatch();
    void MakeThumbnail(int row, int worker);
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
    ThumbnailCanvas* canvas_;
    QScrollBar* ScrollBar1;
    QWidget* pnl_ovl_nah;
    QRadioButton* rb_Nahledy_spolecne;
    QRadioButton* rb_Nahledy_individualne;
    QPushButton* tl_Nahledy;
    QTimer* poll_;

    bool shown_ = false;
    int thumbnailSize_ = 150;
    int language_ = 1;
    std::vector<std::unique_ptr<TStrukturaSouboru>> slots_;  ///< by slot number
    std::vector<Job> jobs_;                                  ///< by list row; fixed while a batch runs
    std::vector<Cached> cache_;                              ///< by list row
    std::vector<std::uint8_t> selected_;                     ///< by list row
    int currentRow_ = -1;
    int hoverRow_ = -1;
    int contentHeight_ = 0;

    // The running batch.
    bool batchRunning_ = false;
    bool batchAllFiles_ = false;
    QElapsedTimer progressClock_;
    ThumbnailStretch batchStretch_;
    std::vector<std::uint16_t> batchGamma_;
    std::vector<std::uint16_t> batchCurve_;  ///< the common midtones curve of the batch
    std::vector<std::vector<std::uint64_t>> histogramScratch_;  ///< one per worker
    std::vector<double> lastStretchKey_;
};

}  // namespace nebulka
