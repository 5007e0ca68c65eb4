#pragma once
#include <atomic>
#include <cstddef>
#include <pthread.h>

namespace nebulka {

/// A long-lived thread with a chosen stack size. Subclasses implement
/// Execute(), which should return soon after Terminated() becomes true.
class WorkerThread {
public:
    WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    /// Joins the thread when it has finished. A thread that never finished
    /// (see StopAndRelease) must not be destroyed.
    virtual ~WorkerThread();

    /// Starts the thread; stackBytes 0 keeps the system default.
    bool Start(std::size_t stackBytes = 0);
    /// Asks Execute() to return.
    void Terminate() { terminated_.store(true); }
    bool Terminated() const { return terminated_.load(); }
    bool Started() const { return started_; }
    bool Finished() const { return finished_.load(); }

protected:
    virtual void Execute() = 0;

private:
    static void* Entry(void* self);
    pthread_t thread_{};
    bool started_ = false;
    bool joined_ = false;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
};

/// Keeps a thread that did not stop in time: its object cannot be destroyed
/// while it runs, so it stays (reachable) until the process ends.
void AbandonThread(WorkerThread* thread);

}  // namespace nebulka
