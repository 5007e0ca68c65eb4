/*
 * Keeps a flag and a generation count under one mutex, with one condition variable every waiter
 * sleeps on; Set counts only a change from reset to signalled, and Reset clears the flag but
 * leaves the count.
 */
#include "core/platform/ManualResetEvent.h"

#include <chrono>

namespace nebulka {

ManualResetEvent::ManualResetEvent(std::string name, bool initiallySet)
    : name_(std::move(name)), set_(initiallySet), generation_(initiallySet ? 1 : 0) {}

void ManualResetEvent::Set() {
    {
        std::lock_guard lock(mutex_);
        if (set_) return;
        set_ = true;
        ++generation_;
    }
    cv_.notify_all();
}

void ManualResetEvent::Reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool ManualResetEvent::IsSet() const {
    std::lock_guard lock(mutex_);
    return set_;
}

void ManualResetEvent::Wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return set_; });
}

bool ManualResetEvent::WaitFor(int milliseconds) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return set_; });
}

std::uint64_t ManualResetEvent::Generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

void ManualResetEvent::WaitNewGeneration(std::uint64_t& seen) {
    std::unique_lock lock(mutex_);
    // With seen 3 and the generation still 3, the worker sleeps through the set event until a
    // Reset and then a Set make it 4.
    cv_.wait(lock, [&] { return set_ && generation_ != seen; });
    seen = generation_;
}

}  // namespace nebulka
