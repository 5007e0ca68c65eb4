// The thumbnail batch started the moment its threads exist, many times over,
// while other threads keep both processors busy: a worker that starts late
// must still be seen idle by the controller, or the batch never ends.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/app/Workers.h"

using namespace nebulka;

namespace {

/// Threads that spin until destroyed, so that the program's own threads
/// start late and in any order.
class BusyLoops {
public:
    explicit BusyLoops(int count) {
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) spins_.fetch_add(1, std::memory_order_relaxed);
            });
    }
    ~BusyLoops() {
        stop_ = true;
        for (auto& t : threads_) t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<unsigned long> spins_{0};
    std::vector<std::thread> threads_;
};

int Repetitions() {
    const char* text = std::getenv("NEBULKA_STRESS_REPETITIONS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 1000;
}

}  // namespace

TEST(ThumbnailThreadsStress, BatchRightAfterStartEndsEveryTime) {
    const BusyLoops busy(2);
    const int repetitions = Repetitions();
    int hung = 0;
    for (int r = 0; r < repetitions && hung == 0; ++r) {
        std::atomic<bool> closing{false};
        AppWorkers w(2, closing);
        // Fewer files than workers too: a worker without a job must still
        // count as idle however late it starts.
        std::vector<std::atomic<int>> seen(std::size_t(1 + r % 3));
        w.Thumbnails.MakeThumbnail = [&](int row, int) { seen[static_cast<std::size_t>(row)]++; };
        w.Thumbnails.FileCount = std::int64_t(seen.size());
        w.ThumbnailController->Target = -1;
        w.ThumbnailsFinished.Reset();
        w.StartThumbnailController.Set();
        if (!w.ThumbnailsFinished.WaitFor(5000)) {
            ++hung;
            ADD_FAILURE() << "the batch of repetition " << r << " did not end";
        } else {
            for (std::size_t row = 0; row < seen.size(); ++row)
                ASSERT_EQ(seen[row].load(), 1) << "row " << row << " in repetition " << r;
        }
        closing = true;
        EXPECT_EQ(w.Stop(2000), 0) << "repetition " << r;
    }
}
