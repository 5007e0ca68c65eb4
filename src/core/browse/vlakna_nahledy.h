#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/ManualResetEvent.h"
#include "core/platform/WorkerThread.h"

namespace nebulka {

/// What the thumbnail threads share with the main thread. The main thread
/// fills it before a batch starts; the threads only read it.
struct ThumbnailContext {
    std::atomic<bool>* Closing = nullptr;      ///< the program is shutting down
    std::atomic<bool> StopThumbnails{false};   ///< the main thread asks the batch to stop
    std::atomic<std::int64_t> FileCount{0};
    /// Builds and renders the thumbnail of one list row (run on a worker).
    std::function<void(int row, int workerIndex)> MakeThumbnail;
    /// Called by the controller when a batch has ended, just before the end
    /// is signalled: the main thread's hook for a queued notice (it may wait
    /// for the signal, which follows at once).
    std::function<void()> BatchEnded;
    /// Set by a worker when it becomes idle: the controller waits on it
    /// (at most its polling interval) instead of sleeping the whole interval.
    ManualResetEvent WorkerIdle{"nahled_volny"};
};

/// A thumbnail worker: sleeps on its own wake event, makes the thumbnail of
/// the row it was given, then becomes idle again.
class TVlaknoNahledu : public WorkerThread {
public:
    TVlaknoNahledu(int number, ThumbnailContext& context);
    const int Number;
    std::atomic<std::uint8_t> Stop{1};
    /// Set from construction on, before the thread can run: only the
    /// controller clears it (giving a job) and the worker sets it again.
    std::atomic<std::uint8_t> Idle{1};
    std::atomic<std::uint8_t> Awake{0};
    std::atomic<std::int32_t> FileIndex{0};
    ManualResetEvent WakeEvent;   ///< "nahled_" + number

protected:
    void Execute() override;

private:
    ThumbnailContext& context_;
};

/// The thumbnail controller: started by "spust_ovladaci_vlakno_nahledu", it
/// hands the listed files to idle workers and signals "nahledy_dokonceny"
/// when the batch has ended.
class TOvladaciVlaknoNahledu : public WorkerThread {
public:
    TOvladaciVlaknoNahledu(ThumbnailContext& context, std::vector<std::unique_ptr<TVlaknoNahledu>>& workers,
                           ManualResetEvent& start, ManualResetEvent& finished);
    std::atomic<std::uint8_t> Done{0};
    std::atomic<std::uint8_t> Abort{0};
    std::atomic<std::int32_t> Target{-1};   ///< -1 or below: all files; otherwise one list row

protected:
    void Execute() override;

private:
    bool Closing() const;
    ThumbnailContext& context_;
    std::vector<std::unique_ptr<TVlaknoNahledu>>& workers_;
    ManualResetEvent& start_;
    ManualResetEvent& finished_;
};

}  // namespace nebulka
