#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/ManualResetEvent.h"
#include "core/platform/System.h"
#include "core/platform/WorkerThread.h"

namespace nebulka {

/// One worker of a pool. It sleeps on the pool's shared start event; when
/// woken with `Done` = 0 it does its job, sets `Done` = 1 and signals its own
/// done event. The main thread fills the worker's parameters only while the
/// worker sleeps (see WorkerPool::Run), so no locks are needed.
class PoolWorker : public WorkerThread {
public:
    /// index is 1-based; the done event is named by the caller.
    PoolWorker(int index, std::string doneEventName, std::shared_ptr<ManualResetEvent> start)
        : Index(index), DoneEvent(std::move(doneEventName)), start_(std::move(start)) {}

    const int Index;
    std::uint8_t Done = 1;
    ManualResetEvent DoneEvent;

protected:
    /// The job of one run, over the worker's own range.
    virtual void Work() = 0;

    void Execute() override {
        std::uint64_t seen = 0;
        while (!Terminated()) {
            start_->WaitNewGeneration(seen);
            if (Terminated()) break;
            if (Done == 0) {
                Work();
                Done = 1;
                DoneEvent.Set();
            }
        }
    }

private:
    // Shared, so that a worker left running at shutdown never outlives its event.
    std::shared_ptr<ManualResetEvent> start_;
};

/// Polls until the thread has finished, at most limitMs (monotonic clock),
/// sleeping 5 ms between polls. True when it finished.
inline bool AwaitThreadEnd(WorkerThread& thread, int limitMs) {
    const std::int64_t t0 = MonotonicMs();
    while (!thread.Finished()) {
        if (MonotonicMs() - t0 >= limitMs) return false;
        thread.Terminate();
        SleepMs(5);
    }
    return true;
}

/// Frees a thread that has been asked to stop. A thread still running after
/// the time limit cannot be destroyed safely: it is left to the process exit.
template <class T>
void ReleaseThread(std::unique_ptr<T>& thread, int limitMs) {
    if (!thread) return;
    if (!thread->Started() || AwaitThreadEnd(*thread, limitMs)) {
        thread.reset();
    } else {
        AbandonThread(thread.release());
    }
}

/// A pool of long-lived workers sharing one named start event.
template <class W>
class WorkerPool {
    std::shared_ptr<ManualResetEvent> startEvent_;

public:
    /// Creates n workers; worker i (0-based) gets index i + 1 and a done event
    /// named donePrefix + i. The workers are started at once.
    template <class... Args>
    WorkerPool(std::string startName, const std::string& donePrefix, int n, Args&&... args)
        : startEvent_(std::make_shared<ManualResetEvent>(std::move(startName))), StartEvent(*startEvent_) {
        if (n < 1) n = 1;
        Workers.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            Workers.push_back(std::make_unique<W>(i + 1, donePrefix + std::to_string(i), startEvent_, args...));
            Workers.back()->Start();
        }
    }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool() { Stop(1000); }

    ManualResetEvent& StartEvent;
    std::vector<std::unique_ptr<W>> Workers;

    int Count() const { return static_cast<int>(Workers.size()); }
    W& operator[](int i) { return *Workers[static_cast<std::size_t>(i)]; }

    /// One run: each worker's parameters must already be written. Marks every
    /// worker not done, resets its done event, sets the start event, waits for
    /// every done event and resets the start event. Outputs are valid after.
    void Run() {
        for (auto& w : Workers) {
            w->Done = 0;
            w->DoneEvent.Reset();
        }
        StartEvent.Set();
        for (auto& w : Workers) w->DoneEvent.Wait();
        StartEvent.Reset();
    }

    /// First half of shutdown: every worker is told to stop and woken.
    void AskToStop() {
        for (auto& w : Workers)
            if (w) w->Terminate();
        StartEvent.Reset();
        StartEvent.Set();
    }

    /// Second half: each worker is awaited for at most limitMs, then freed.
    void AwaitAndRelease(int limitMs) {
        for (auto& w : Workers) ReleaseThread(w, limitMs);
        Workers.clear();
    }

    void Stop(int limitMs) {
        if (Workers.empty()) return;
        AskToStop();
        AwaitAndRelease(limitMs);
    }
};

}  // namespace nebulka
