#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <vector>

#include "core/app/Workers.h"
#include "core/platform/System.h"
#include "core/platform/WorkerPool.h"
#include "core/processing/Resamplers.h"

using namespace nebulka;

namespace {
// A worker that writes its index into its own range of a shared array, and
// can be made slow.
class FillWorker : public PoolWorker {
public:
    FillWorker(int index, std::string name, std::shared_ptr<ManualResetEvent> start, std::atomic<int>* runs)
        : PoolWorker(index, std::move(name), std::move(start)), runs_(runs) {}
    int* Out = nullptr;
    int First = 0, End = 0;
    int SleepMsInWork = 0;

protected:
    void Work() override {
        if (SleepMsInWork) SleepMs(SleepMsInWork);
        for (int i = First; i < End; ++i) Out[i] = Index;
        runs_->fetch_add(1);
    }

private:
    std::atomic<int>* runs_;
};
}  // namespace

TEST(WorkerPool, NamesIndexesAndRepeatedRuns) {
    std::atomic<int> runs{0};
    WorkerPool<FillWorker> pool("spust", "PrepocetDokoncen", 4, &runs);
    ASSERT_EQ(pool.Count(), 4);
    EXPECT_EQ(pool.StartEvent.Name(), "spust");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pool[i].Index, i + 1);
        EXPECT_EQ(pool[i].DoneEvent.Name(), "PrepocetDokoncen" + std::to_string(i));
    }
    std::vector<int> out(103, 0);
    for (int round = 0; round < 50; ++round) {
        std::fill(out.begin(), out.end(), 0);
        for (int i = 0; i < 4; ++i) {
            pool[i].Out = out.data();
            pool[i].First = i * 25;
            pool[i].End = i == 3 ? 103 : (i + 1) * 25;
        }
        pool.Run();
        EXPECT_FALSE(pool.StartEvent.IsSet());
        for (int k = 0; k < 103; ++k) ASSERT_EQ(out[k], std::min(k / 25, 3) + 1) << "round " << round;
    }
    // Every worker ran exactly once per run: a finished worker does not run again
    // while the start event is still set.
    EXPECT_EQ(runs.load(), 50 * 4);
}

TEST(WorkerPool, StopIsBoundedEvenWithSlowWorker) {
    // The slow worker outlives the test and the pool, and may even write while
    // the program ends: what it touches must never be destroyed (a plain array
    // and an atomic have nothing to destroy; a vector would be freed at exit).
    static std::atomic<int> runs{0};
    static int out[3] = {};
    auto pool = std::make_unique<WorkerPool<FillWorker>>("s", "d", 3, &runs);
    for (int i = 0; i < 3; ++i) {
        (*pool)[i].Out = out;
        (*pool)[i].First = i;
        (*pool)[i].End = i + 1;
    }
    (*pool)[1].SleepMsInWork = 3000;
    // Start a run without waiting for it, as if the slow worker were busy at shutdown.
    for (auto& w : pool->Workers) {
        w->Done = 0;
        w->DoneEvent.Reset();
    }
    pool->StartEvent.Set();
    SleepMs(50);
    const auto t0 = MonotonicMs();
    pool->Stop(200);
    const auto elapsed = MonotonicMs() - t0;
    EXPECT_GE(elapsed, 150);    // the slow worker was awaited
    EXPECT_LT(elapsed, 2000);   // but no longer than the limit (plus the quick ones)
    EXPECT_TRUE(pool->Workers.empty());
}

TEST(AppWorkers, CreatesEveryPoolAndStopsQuickly) {
    std::atomic<bool> closing{false};
    AppWorkers w(3, closing);
    EXPECT_EQ(w.Recompute->Count(), 3);
    EXPECT_EQ(w.Averaging->Count(), 3);
    EXPECT_EQ(w.Skipping->Count(), 3);
    EXPECT_EQ(w.ThumbnailWorkers.size(), 3u);
    EXPECT_EQ((*w.Recompute)[2].DoneEvent.Name(), "PrepocetDokoncen2");
    EXPECT_EQ((*w.Averaging)[0].DoneEvent.Name(), "PrumerovaniDokonceno0");
    EXPECT_EQ((*w.Skipping)[1].DoneEvent.Name(), "PreskakovaniDokonceno1");
    EXPECT_EQ(w.Recompute->StartEvent.Name(), "spust");
    EXPECT_EQ(w.Averaging->StartEvent.Name(), "prumeruj");
    EXPECT_EQ(w.Skipping->StartEvent.Name(), "preskakuj");
    EXPECT_EQ(w.ThumbnailWorkers[1]->WakeEvent.Name(), "nahled_2");
    EXPECT_EQ(w.ThumbnailsFinished.Name(), "nahledy_dokonceny");
    EXPECT_EQ(w.StartThumbnailController.Name(), "spust_ovladaci_vlakno_nahledu");

    // A recompute run completes through the real pool.
    for (int i = 0; i < 3; ++i) (*w.Recompute)[i].Params.Mode = RecomputeMode::HistogramOnly;
    w.Recompute->Run();

    const auto t0 = MonotonicMs();
    EXPECT_EQ(w.Stop(1000), 0);
    EXPECT_LT(MonotonicMs() - t0, 1000);
    EXPECT_TRUE(w.ThumbnailWorkers.empty());
}

TEST(ThumbnailThreads, BatchVisitsEveryRowOnceAndSignalsEnd) {
    std::atomic<bool> closing{false};
    AppWorkers w(2, closing);
    std::vector<std::atomic<int>> seen(17);
    w.Thumbnails.MakeThumbnail = [&](int row, int) { seen[static_cast<std::size_t>(row)]++; };
    w.Thumbnails.FileCount = 17;
    w.ThumbnailController->Target = -1;
    w.ThumbnailController->Done = 0;
    w.ThumbnailController->Abort = 0;
    w.ThumbnailsFinished.Reset();
    w.StartThumbnailController.Set();
    ASSERT_TRUE(w.ThumbnailsFinished.WaitFor(10000));
    for (auto& s : seen) EXPECT_EQ(s.load(), 1);
    EXPECT_EQ(w.Stop(1000), 0);
}

TEST(ThumbnailThreads, AWorkerThatStartsAfterTheBatchBeganIsSeenIdle) {
    // One file, two workers: the first makes the thumbnail slowly; the second
    // gets no job and starts only while the controller waits for both to be
    // idle. Its start must not hide it from the controller.
    std::atomic<bool> closing{false};
    ThumbnailContext context;
    context.Closing = &closing;
    std::atomic<int> made{0};
    context.MakeThumbnail = [&](int, int) {
        SleepMs(300);
        made++;
    };
    context.FileCount = 1;
    std::vector<std::unique_ptr<TVlaknoNahledu>> workers;
    for (int i = 1; i <= 2; ++i) workers.push_back(std::make_unique<TVlaknoNahledu>(i, context));
    ManualResetEvent start("spust_ovladaci_vlakno_nahledu"), finished("nahledy_dokonceny");
    TOvladaciVlaknoNahledu controller(context, workers, start, finished);
    ASSERT_TRUE(workers[0]->Start());
    ASSERT_TRUE(controller.Start());
    start.Set();
    SleepMs(100);
    ASSERT_TRUE(workers[1]->Start());
    EXPECT_TRUE(finished.WaitFor(5000)) << "the batch never ended";
    EXPECT_EQ(made.load(), 1);

    closing = true;
    controller.Terminate();
    start.Set();
    for (auto& w : workers) {
        w->Stop = 1;
        w->Terminate();
        w->WakeEvent.Set();
    }
    // A thread must have left Execute() before its object goes.
    EXPECT_TRUE(AwaitThreadEnd(controller, 5000));
    for (auto& w : workers) EXPECT_TRUE(AwaitThreadEnd(*w, 5000));
}

TEST(Resamplers, SkippingAndAveragingEdgeCases) {
    std::atomic<bool> closing{false};
    AppWorkers w(3, closing);
    // Step 1 copies; 2x2 averaging truncates; a 1000 x 1 source reduced by 4.
    std::vector<std::uint8_t> src(4 * 4 * 2);
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = std::uint8_t(i * 7);
    std::vector<std::uint8_t> out(src.size(), 0);
    ResampleSkipping(*w.Skipping, out.data(), src.data(), 2, 4, 1, 4);
    for (std::size_t p = 0; p < 8; ++p)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(out[4 * p + c], src[4 * p + c]);

    std::vector<std::uint8_t> block = {10, 0, 0, 0, 11, 0, 0, 0, 12, 0, 0, 0, 13, 0, 0, 0};
    std::vector<std::uint8_t> one(4, 0);
    ResampleAveraging(*w.Averaging, one.data(), block.data(), 1, 1, 2, 2);
    EXPECT_EQ(one[0], 11);

    // One output row: every worker but the last gets no rows.
    std::vector<std::uint8_t> line(4 * 1000);
    for (std::size_t x = 0; x < 1000; ++x) line[4 * x] = std::uint8_t(x % 4 == 0 ? 40 : 0);
    std::vector<std::uint8_t> reduced(4 * 250, 0);
    ResampleSkipping(*w.Skipping, reduced.data(), line.data(), 1, 250, 4, 1000);
    for (std::size_t x = 0; x < 250; ++x) ASSERT_EQ(reduced[4 * x], 40);
    std::vector<std::uint8_t> band(4 * 1000 * 4, 0);  // averaging by 4 reads four source rows
    std::copy(line.begin(), line.end(), band.begin());
    ResampleAveraging(*w.Averaging, reduced.data(), band.data(), 1, 250, 4, 1000);
    for (std::size_t x = 0; x < 250; ++x) ASSERT_EQ(reduced[4 * x], 2);  // 40 / 16
}

TEST(Resamplers, BlockDivisorIsExactForEveryBlockAndSum) {
    // Every block size the averaging can be asked for, every sum its bytes can make.
    for (std::uint32_t n = 1; n <= 255; ++n) {
        const std::uint32_t area = n * n;
        const BlockDivisor divide(area);
        std::uint32_t q = 0, r = 0;  // the quotient and remainder of s, kept without dividing
        for (std::uint32_t s = 0; s <= 255 * area; ++s) {
            if (divide(s) != q) {
                ADD_FAILURE() << "n " << n << ", sum " << s << ": " << divide(s) << " instead of " << q;
                return;
            }
            if (++r == area) {
                r = 0;
                ++q;
            }
        }
    }
}

namespace {
// The averaging as first written: 64-bit sums and a division per channel.
std::vector<std::uint8_t> DividingAverage(const std::vector<std::uint8_t>& src, int sourceWidth, int rows, int width,
                                          int n, std::vector<std::uint8_t> out) {
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                std::uint64_t sum = 0;
                for (int dy = 0; dy < n; ++dy)
                    for (int dx = 0; dx < n; ++dx)
                        sum += src[4 * (std::size_t(y * n + dy) * std::size_t(sourceWidth) + std::size_t(x * n + dx)) +
                                   std::size_t(c)];
                out[4 * (std::size_t(y) * std::size_t(width) + std::size_t(x)) + std::size_t(c)] =
                    std::uint8_t(sum / std::uint64_t(n * n));
            }
    return out;
}
}  // namespace

TEST(Resamplers, AveragingMatchesDivisionForColourAndGrey) {
    std::atomic<bool> closing{false};
    AppWorkers w(3, closing);
    struct Case {
        int sourceWidth, sourceHeight, step;
        bool grey;
        int low, high;  // range of the random bytes
    };
    const Case cases[] = {
        {7, 5, 1, false, 0, 255},  {7, 5, 1, true, 0, 255},   {9, 8, 2, false, 0, 255},
        {9, 8, 2, true, 250, 255}, {31, 17, 3, false, 0, 255}, {31, 17, 3, true, 0, 255},
        {64, 40, 4, true, 0, 255}, {101, 67, 7, false, 0, 9},  {101, 67, 7, true, 255, 255},
        {260, 9, 8, false, 0, 255}, {530, 300, 16, true, 0, 255}, {255, 255, 255, false, 254, 255},
        {300, 256, 255, true, 0, 255}, {520, 257, 13, false, 0, 255},
    };
    std::mt19937 rng(13);
    for (const Case& c : cases) {
        std::uniform_int_distribution<int> byte(c.low, c.high);
        std::vector<std::uint8_t> src(4 * std::size_t(c.sourceWidth) * std::size_t(c.sourceHeight));
        for (std::size_t p = 0; p < src.size(); p += 4) {
            const int v = byte(rng);
            src[p] = std::uint8_t(v);
            src[p + 1] = std::uint8_t(c.grey ? v : byte(rng));
            src[p + 2] = std::uint8_t(c.grey ? v : byte(rng));
            src[p + 3] = std::uint8_t(byte(rng));
        }
        const int rows = c.sourceHeight / c.step, width = c.sourceWidth / c.step;
        std::vector<std::uint8_t> out(4 * std::size_t(rows) * std::size_t(width), 0xA5);  // fourth bytes stay 0xA5
        const std::vector<std::uint8_t> expected = DividingAverage(src, c.sourceWidth, rows, width, c.step, out);
        ResampleAveraging(*w.Averaging, out.data(), src.data(), rows, width, c.step, c.sourceWidth, c.grey);
        EXPECT_EQ(out, expected) << c.sourceWidth << "x" << c.sourceHeight << " by " << c.step
                                 << (c.grey ? " grey" : " colour");
    }
}
