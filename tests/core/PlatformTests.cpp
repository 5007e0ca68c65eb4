#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/ManualResetEvent.h"
#include "platform/SafeFile.h"
#include "platform/System.h"
#include "support/TempDir.h"

using namespace nebulka;

TEST(ManualResetEvent, StaysSetUntilReset) {
    ManualResetEvent e("x");
    EXPECT_EQ(e.Name(), "x");
    EXPECT_FALSE(e.IsSet());
    EXPECT_FALSE(e.WaitFor(1));
    e.Set();
    EXPECT_TRUE(e.WaitFor(0));
    EXPECT_TRUE(e.WaitFor(0));  // manual reset: still set
    e.Reset();
    EXPECT_FALSE(e.WaitFor(1));
}

TEST(ManualResetEvent, WakesWaiterFromOtherThread) {
    ManualResetEvent e("wake");
    std::thread t([&] {
        SleepMs(20);
        e.Set();
    });
    const auto t0 = MonotonicMs();
    e.Wait();
    EXPECT_LT(MonotonicMs() - t0, 5000);
    t.join();
}

TEST(ManualResetEvent, NewGenerationOnlyAfterReset) {
    ManualResetEvent e("gen");
    e.Set();
    e.Set();  // already set: same generation
    EXPECT_EQ(e.Generation(), 1u);
    e.Reset();
    e.Set();
    EXPECT_EQ(e.Generation(), 2u);
}

TEST(System, ProcessorCountAndClock) {
    EXPECT_GE(ConfiguredProcessorCount(), 1);
    const auto a = MonotonicUs();
    SleepMs(2);
    EXPECT_GE(MonotonicUs() - a, 1000);
    EXPECT_FALSE(ExecutableFolder().empty());
    EXPECT_EQ(ExecutableFolder().back(), '/');
}

TEST(SafeFileWriter, ReplacesOnlyOnCommit) {
    test::TempDir dir;
    const std::string target = dir.WriteFile("a.txt", "old");
    {
        SafeFileWriter w(target);
        ASSERT_TRUE(w.Open());
        ASSERT_TRUE(w.Write("new!", 4));
        // no commit: the target keeps its contents and no temporary file stays
    }
    EXPECT_EQ(test::ReadWholeFile(target), "old");
    {
        SafeFileWriter w(target);
        ASSERT_TRUE(w.Open());
        ASSERT_TRUE(w.Write("new!", 4));
        ASSERT_TRUE(w.Commit());
    }
    EXPECT_EQ(test::ReadWholeFile(target), "new!");
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
    EXPECT_EQ(entries, 1);
}
