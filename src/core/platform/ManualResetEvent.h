#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace nebulka {

/// A named event that stays signalled until it is reset (manual reset).
/// The name is for identification and diagnostics only; events are private
/// to the process.
class ManualResetEvent {
public:
    explicit ManualResetEvent(std::string name, bool initiallySet = false);
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    const std::string& Name() const { return name_; }

    void Set();
    void Reset();
    bool IsSet() const;

    /// Blocks until the event is signalled.
    void Wait();
    /// Blocks until the event is signalled or the timeout passes; true when signalled.
    bool WaitFor(int milliseconds);

    /// Number of times the event went from reset to signalled.
    std::uint64_t Generation() const;
    /// Blocks until the event is signalled in a generation other than `seen`,
    /// then stores that generation in `seen`. A worker that has finished its
    /// job while the event is still set thus sleeps instead of spinning.
    void WaitNewGeneration(std::uint64_t& seen);

private:
    std::string name_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool set_;
    std::uint64_t generation_ = 0;
};

}  // namespace nebulka
