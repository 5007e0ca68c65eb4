/*
 * Runs each WorkerThread on its own pthread: Start creates it, Entry runs Execute and then flags
 * it finished, and the destructor joins it; AbandonThread keeps threads that would not stop.
 */
#include "core/platform/WorkerThread.h"

#include <mutex>
#include <vector>

namespace nebulka {

WorkerThread::~WorkerThread() {
    if (started_ && !joined_) pthread_join(thread_, nullptr);
}

void* WorkerThread::Entry(void* self) {
    auto* t = static_cast<WorkerThread*>(self);
    t->Execute();
    // Set only after Execute returns, which is what Finished reports.
    t->finished_.store(true);
    return nullptr;
}

bool WorkerThread::Start(std::size_t stackBytes) {
    // A repeated call creates no second thread.
    if (started_) return true;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stackBytes > 0) pthread_attr_setstacksize(&attr, stackBytes);
    started_ = pthread_create(&thread_, &attr, &WorkerThread::Entry, this) == 0;
    pthread_attr_destroy(&attr);
    return started_;
}

void AbandonThread(WorkerThread* thread) {
    static std::mutex mutex;
    static auto* abandoned = new std::vector<WorkerThread*>;  // never freed: the threads may still run
    std::lock_guard lock(mutex);
    abandoned->push_back(thread);
}

}  // namespace nebulka
