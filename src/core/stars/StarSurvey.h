#pragma once
// The star figures of a whole folder, measured in the background: long-lived
// workers that sleep until they are given files, load each one, measure it
// and keep only its figures (never the frame), cached by path, size and
// modification time for as long as the survey lives. A frame that changes
// on disk is measured again when it is next asked for. Besides the folder,
// the shown frame can be measured with its star list (from a copy of its
// samples), ahead of the folder's files.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/image/ImageModel.h"
#include "core/image/LoadError.h"
#include "core/stars/StarField.h"

namespace nebulka {

/// The figures of one frame, without its stars (what the folder keeps).
struct TStarFigures {
    bool Measured = false;      ///< the figures are there (else: not yet, or the file failed)
    TLoadError Error = leNone;  ///< the file could not be loaded (Measured false)
    bool Valid = false;         ///< TFrameStars::Valid: the frame has samples
    bool Crowded = false;
    std::int64_t Count = 0, Detected = 0;
    double Hfr = 0, Fwhm = 0, Eccentricity = 0;
    double Background = 0, Noise = 0;
    double PixelScale = 0, HfrArcsec = 0, FwhmArcsec = 0;
    double Score = 0;
};

/// The figures of a measured frame.
TStarFigures FiguresOf(const TFrameStars& frame);

/// The figures a frame's selectable figure names (for the grid's sort, the
/// chart and the batch move).
enum class TStarFigure { Hfr, Fwhm, Eccentricity, Stars, Background, Noise, Score };
inline constexpr int kStarFigureCount = 7;
double FigureValue(const TStarFigures& f, TStarFigure which);

/// Loads the file at `path` (FITS, SER first frame, camera raw developed or
/// by its preview) and measures it as the folder does: mosaics by the
/// pattern the file names, the pixel scale from its cards. `image` is scratch
/// space (freed before the return).
TStarFigures MeasureFileFigures(const std::string& path, bool rawPreview, LoadedImage& image);

/// A frame to be measured with its stars: a copy of the shown samples.
struct TShownFrame {
    std::uint64_t Token = 0;        ///< handed back with the result
    TDataKind DataKind = dkUnknown;
    std::uint32_t Width = 0, Height = 0;
    std::vector<std::uint8_t> Samples;
    std::int32_t MosaicPattern = 0;
    double PixelScale = 0;
};

class StarSurvey {
public:
    /// Called on a worker when a file of the folder has its figures (its
    /// index in the list given to SetFiles, and the list's generation).
    using MeasuredHook = std::function<void(std::uint64_t generation, std::size_t index)>;
    /// Called on a worker when the shown frame is measured.
    using ShownHook = std::function<void(std::uint64_t token, std::shared_ptr<const TFrameStars> stars)>;

    /// Starts `workers` threads (at least 1), each at a lower priority than
    /// the window's, asleep until there is work.
    StarSurvey(int workers, MeasuredHook measured = {}, ShownHook shown = {});
    ~StarSurvey();
    StarSurvey(const StarSurvey&) = delete;
    StarSurvey& operator=(const StarSurvey&) = delete;

    /// The folder's files (full paths) in the order they are measured; a
    /// new list replaces the old one at once (the files held by workers are
    /// finished and kept in the cache). Returns the list's generation.
    std::uint64_t SetFiles(std::vector<std::string> paths, bool rawPreview);
    /// Measures the shown frame with its stars before any further file;
    /// replaces a shown frame that no worker has taken yet.
    void MeasureShown(std::unique_ptr<TShownFrame> frame);

    /// The figures of file `index` of the current list (Measured false
    /// while it waits or when it could not be measured).
    TStarFigures Figures(std::size_t index) const;
    /// The figures of every file of the current list, in its order.
    std::vector<TStarFigures> AllFigures() const;
    /// Files of the current list measured (or failed) and their number.
    void Progress(std::size_t& done, std::size_t& total) const;
    /// Forgets the cached figures of `path` (a file moved away or changed).
    void Forget(const std::string& path);
    /// Entries in the cache, and an estimate of the bytes it holds.
    std::size_t CachedFiles() const;
    std::size_t CachedBytes() const;
    /// Waits until the current list is done and no shown frame waits (tests
    /// and the benchmark).
    void WaitIdle();

private:
    struct Entry {
        std::uint64_t Size = 0;
        std::int64_t MTime = 0;  ///< nanoseconds
        TStarFigures Figures;
    };
    class Worker;
    void Run(Worker& self);
    bool TakeJob(std::size_t& index, std::string& path, std::uint64_t& generation,
                 std::unique_ptr<TShownFrame>& shown, Worker& self);
    static bool FileStamp(const std::string& path, std::uint64_t& size, std::int64_t& mtime);

    MeasuredHook measured_;
    ShownHook shown_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    bool stopping_ = false;
    std::uint64_t generation_ = 0;
    std::vector<std::string> paths_;
    std::vector<std::uint8_t> state_;  ///< by index: 0 waits, 1 taken, 2 done
    std::size_t next_ = 0;
    std::size_t done_ = 0;
    int busy_ = 0;
    bool rawPreview_ = false;
    std::unique_ptr<TShownFrame> shownFrame_;
    std::unordered_map<std::string, Entry> cache_;
    std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace nebulka
