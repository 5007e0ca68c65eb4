#pragma once
// The batch move by median: the ranges around a reference frame, the
// decision for one file, its report line, and the measuring of many files on
// threads of their own while the window stays responsive.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/image/LoadError.h"
#include "core/processing/MedianStats.h"

namespace nebulka {

/// The ranges of the channel medians; inclusive. A grey reference has zero
/// G and B ranges, which the zero G and B medians of a grey file pass.
struct TMedianLimits {
    double MinR = 0, MaxR = 0, MinG = 0, MaxG = 0, MinB = 0, MaxB = 0;
};

/// The ranges `tolerancePercent` around the reference medians: m - m t
/// (not below 0) to m + m t, with t = tolerance / 100 held in single precision
/// (slightly above 0.05 for 5 %, so that 95 and 105 around 100 stay in range).
TMedianLimits LimitsFromTolerance(const TMedianStats& reference, double tolerancePercent);

/// True when any channel median lies outside its range (all three channels
/// are tested).
bool OutOfRange(const TMedianStats& stats, const TMedianLimits& limits);

/// The figures that put a file out of range: each median outside its range
/// with the limit it passes: "309.0 > 305.0" for a grey file, channel by
/// channel otherwise ("R = 309.0 > 305.0, B = 12.0 < 40.0"). Empty when in range.
std::string OutOfRangeFigures(const TMedianStats& stats, const TMedianLimits& limits);

/// The report line of one file: for a colour file
/// "NAME:    R = 1.0,      G = 2.0,      B = 3.0       STATUS", for a grey one
/// "NAME:    1.0       STATUS".
std::string BatchReportLine(const std::string& name, const TMedianStats& stats, const std::string& status);

/// The measuring of one file of a run.
struct TBatchMeasure {
    TLoadError LoadError = leNone;  ///< of the load; leNone when loaded
    bool Skipped = false;        ///< a SER video: passed over without a line
    bool FromStore = false;      ///< the medians were known before the run
    TMedianStats Stats;          ///< the medians (HasR clear when none could be computed)
};

/// One file to measure: its name in the folder and, when known, its stored medians.
struct TBatchFile {
    std::string Name;
    const TMedianStats* Known = nullptr;  ///< must stay valid during the run
};

/// Measures the files of a folder on threads of its own: each thread
/// takes the next file, loads it (camera raw files as their preview when
/// asked), computes its medians and frees the samples. The caller collects the
/// results in list order with TryTake while its window keeps running. Cancel
/// lets every thread finish the file it holds and take no other.
class BatchMedianRun {
public:
    BatchMedianRun(std::string folder, std::vector<TBatchFile> files, bool rawPreview);
    /// `notice` is called on a worker thread after every file and when a
    /// thread ends (set before Start; it must not block).
    void SetNotice(std::function<void()> notice) { notice_ = std::move(notice); }
    /// Starts `threads` threads (once; at most one per file). After Cancel they take no file.
    void Start(int threads);
    /// Cancels and waits for the threads.
    ~BatchMedianRun();
    BatchMedianRun(const BatchMedianRun&) = delete;
    BatchMedianRun& operator=(const BatchMedianRun&) = delete;

    std::size_t Count() const { return files_.size(); }
    /// Result `index` when it is ready (true), in any order of asking.
    bool TryTake(std::size_t index, TBatchMeasure& out) const;
    void Cancel() { cancel_ = true; }
    bool Cancelled() const { return cancel_; }
    /// Files finished so far (in any order).
    std::size_t Finished() const { return finished_.load(); }
    /// True while a thread still works (after Cancel: on the file it holds).
    bool Running() const { return running_.load() > 0; }
    /// Waits for every thread (after Cancel, for the files being measured).
    void Wait();

private:
    void Work();

    std::string folder_;
    std::vector<TBatchFile> files_;
    bool rawPreview_;
    std::vector<TBatchMeasure> results_;
    std::unique_ptr<std::atomic<bool>[]> ready_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> finished_{0};
    std::atomic<bool> cancel_{false};
    std::atomic<int> running_{0};
    std::vector<std::thread> threads_;
    std::function<void()> notice_;
};

}  // namespace nebulka
