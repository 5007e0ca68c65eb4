#pragma once
// The window's face of the background star measuring: the folder's files
// are handed to the survey's workers as the list is filled, the shown frame
// (a copy of its samples) ahead of them, and the workers' notices come back
// to the main thread as signals, gathered so that a quick folder makes few.
#include <QObject>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/browse/FileList.h"
#include "core/stars/StarSurvey.h"

namespace nebulka {

class ImageDocument;
struct DisplaySettings;

class StarMeasuring : public QObject {
    Q_OBJECT
public:
    /// `workers` threads measure (at least 1).
    explicit StarMeasuring(int workers, QObject* parent = nullptr);
    ~StarMeasuring() override;

    /// The folder's files, in list order: measured from the first on.
    void SetFolder(const std::string& folder, const std::vector<TSoubor>& files);
    /// Camera raw files are measured as the window shows them (developed or by their preview).
    void SetRawPreview(bool preview);
    /// The picture shown may be another frame: measured with its stars when
    /// it is (another file, frame, HDU, turn or mosaic choice).
    void FrameMayHaveChanged(const ImageDocument& document, const DisplaySettings& settings);
    /// Nothing is shown.
    void ClearShown();

    /// The figures of list row `row` (Measured false while they are to come).
    TStarFigures Figures(int row) const;
    std::vector<TStarFigures> AllFigures() const;
    /// The stars of the frame shown now; null while they are measured.
    const std::shared_ptr<const TFrameStars>& ShownStars() const { return shownStars_; }
    /// The shown frame waits for its stars.
    bool ShownPending() const { return shownToken_ != 0 && !shownStars_; }
    void Progress(int& done, int& total) const;
    /// A file left the folder or changed: it is measured again if it comes back.
    void Forget(const std::string& path);
    /// Waits until every file and the shown frame are measured, then takes
    /// the notices (tests).
    void WaitIdle();

signals:
    /// New figures of the folder's files are there (gathered).
    void FiguresChanged();
    /// The folder's progress: done of total (total 0: nothing to measure).
    void ProgressChanged(int done, int total);
    /// The shown frame's stars came, or went (another frame is shown).
    void ShownStarsChanged();

private:
    void TakeNotices();
    void Notice();

    std::unique_ptr<StarSurvey> survey_;
    std::atomic<bool> noticePending_{false};
    std::mutex shownMutex_;
    std::uint64_t arrivedToken_ = 0;                    ///< under shownMutex_
    std::shared_ptr<const TFrameStars> arrivedStars_;   ///< under shownMutex_
    std::uint64_t shownToken_ = 0;                      ///< the frame shown now (0: none)
    std::shared_ptr<const TFrameStars> shownStars_;
    std::vector<std::uint64_t> shownKey_;
    std::string folder_;
    bool rawPreview_ = true;
    std::vector<std::string> paths_;
    int lastDone_ = -1, lastTotal_ = -1;
};

}  // namespace nebulka
