#include "platform/WorkerThread.h"

namespace nebulka {

WorkerThread::~WorkerThread() {
    if (started_ && !joined_) pthread_join(thread_, nullptr);
}

void* WorkerThread::Entry(void* self) {
    auto* t = static_cast<WorkerThread*>(self);
    t->Execute();
    t->finished_.store(true);
    return nullptr;
}

bool WorkerThread::Start(std::size_t stackBytes) {
    if (started_) return true;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stackBytes > 0) pthread_attr_setstacksize(&attr, stackBytes);
    started_ = pthread_create(&thread_, &attr, &WorkerThread::Entry, this) == 0;
    pthread_attr_destroy(&attr);
    return started_;
}

}  // namespace nebulka
