#pragma once
#include <atomic>
#include <memory>
#include <vector>

#include "core/browse/vlakna_nahledy.h"
#include "core/platform/ManualResetEvent.h"
#include "core/processing/Resamplers.h"
#include "core/processing/vlakna_prepocet_obrazu.h"

namespace nebulka {

/// Every long-lived worker thread of the program and the named events they
/// sleep on. Created before any window, stopped at shutdown.
class AppWorkers {
public:
    /// Creates the five shared events and the pools of n workers each
    /// (recompute, averaging, skipping), n thumbnail workers and the
    /// thumbnail controller (4 MiB stack), all running.
    AppWorkers(int processorCount, std::atomic<bool>& closing);
    ~AppWorkers();
    AppWorkers(const AppWorkers&) = delete;
    AppWorkers& operator=(const AppWorkers&) = delete;

    /// Tells every thread to stop, then awaits each for at most limitMs
    /// (recompute, averaging, skipping, controller, thumbnail workers) and
    /// frees it. `between` runs before the thumbnail workers are awaited
    /// (the window lets pending events run there). Returns the number of
    /// threads that did not finish in time.
    int Stop(int limitMs, const std::function<void()>& between = {});

    const int ProcessorCount;
    std::unique_ptr<RecomputePool> Recompute;
    std::unique_ptr<AveragingPool> Averaging;
    std::unique_ptr<SkippingPool> Skipping;
    ManualResetEvent ThumbnailsFinished{"nahledy_dokonceny"};
    ManualResetEvent StartThumbnailController{"spust_ovladaci_vlakno_nahledu"};
    ThumbnailContext Thumbnails;
    std::vector<std::unique_ptr<TVlaknoNahledu>> ThumbnailWorkers;
    std::unique_ptr<TOvladaciVlaknoNahledu> ThumbnailController;
    bool Stopped() const { return stopped_; }

private:
    bool stopped_ = false;
};

}  // namespace nebulka
