/*
 * Tests for three kinds of platform code: ManualResetEvent (its set state, waking a waiter on
 * another thread, its generation counter), the system helpers (clocks, executable folder, and the
 * worker count taken from CPU affinity or NEBULKA_THREADS), and SafeFileWriter, which replaces its
 * target only on Commit. ScopedEnvironment sets the variable for each case and restores it
 * afterwards. AffinityCount works out the expected count on its own, through sched_getaffinity
 * capped at kMaxWorkerCount. The narrowed-affinity test puts the thread's mask back before it
 * checks any result.
 */
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "core/platform/ManualResetEvent.h"
#include "core/platform/SafeFile.h"
#include "core/platform/System.h"
#include "support/TempDir.h"

using namespace nebulka;

// WaitFor(1) on an unset event fails after only a short wait, while WaitFor(0) just reports the
// state; the second WaitFor(0) shows that a successful wait does not clear the event.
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

// The lambda captures e by reference, so join must happen before e leaves scope; the 5000 bound
// only catches a waiter that never wakes or wakes far too late.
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

// Generation counts changes from unset to set: two Sets in a row give 1, and Reset followed by Set
// gives 2.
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
    // A 2 ms sleep must show at least 1000 microseconds on the microsecond clock; this is only a
    // lower bound, because scheduling delays can only add time.
    EXPECT_GE(MonotonicUs() - a, 1000);
    EXPECT_FALSE(ExecutableFolder().empty());
    // The test requires the folder to end in '/'.
    EXPECT_EQ(ExecutableFolder().back(), '/');
}

namespace {

// Sets or clears an environment variable for one scope and puts back what was there.
class ScopedEnvironment {
public:
    // The old value is saved before the change so the destructor can restore it; a nullopt value
    // unsets the variable. Only the name pointer is kept, so the name must outlive the object, as
    // the string literals used here do.
    ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    // Copying is deleted so that no two objects restore the same variable.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Returns -1 when sched_getaffinity fails, which the caller's ASSERT_GE rejects, and applies the
// same kMaxWorkerCount cap that the expected counts assume.
int AffinityCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return -1;
    return std::min(CPU_COUNT(&set), kMaxWorkerCount);
}

}  // namespace

TEST(System, WorkerCountFollowsAffinityUnlessOverridden) {
    const int affinity = AffinityCount();
    ASSERT_GE(affinity, 1);
    struct Case {
        std::optional<std::string> value;  // nullopt: variable not set
        int expected;                      // 0: the affinity count
    };
    // Any value that is not plain decimal digits with a positive value falls back to the affinity
    // count: empty, zero, a sign, a leading space, trailing text, a fraction or an overflow.
    // Leading zeros are accepted ("007" gives 7), and values above kMaxWorkerCount are clamped to
    // it.
    const Case cases[] = {
        {std::nullopt, 0},
        {"", 0},
        {"0", 0},
        {"-2", 0},
        {"+2", 0},
        {" 2", 0},
        {"2x", 0},
        {"two", 0},
        {"1.5", 0},
        {"99999999999999999999999", 0},
        {"1", 1},
        {"2", 2},
        {"3", 3},
        {"007", 7},
        {std::to_string(kMaxWorkerCount), kMaxWorkerCount},
        {std::to_string(kMaxWorkerCount + 1), kMaxWorkerCount},
        {"100000", kMaxWorkerCount},
    };
    for (const Case& c : cases) {
        ScopedEnvironment env("NEBULKA_THREADS", c.value);
        // Maps the 0 sentinel to the measured affinity, e.g. {"", 0} expects the same count as the
        // unset case.
        const int expected = c.expected == 0 ? affinity : c.expected;
        EXPECT_EQ(ConfiguredProcessorCount(), expected) << "NEBULKA_THREADS=" << c.value.value_or("(unset)");
    }
}

// Binds this thread to the lowest CPU in its current mask, then expects 1 without an override and
// 2 with NEBULKA_THREADS=2, so the override is not capped by affinity.
TEST(System, WorkerCountFollowsANarrowedAffinity) {
    cpu_set_t old;
    CPU_ZERO(&old);
    ASSERT_EQ(sched_getaffinity(0, sizeof(old), &old), 0);
    int first = -1;
    for (int i = 0; i < CPU_SETSIZE && first < 0; ++i)
        if (CPU_ISSET(i, &old)) first = i;
    ASSERT_GE(first, 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    // sched_getaffinity(0) is the calling thread's mask, so narrowing this
    // thread is enough and the other test threads are untouched.
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    int narrowed = 0, overridden = 0;
    {
        ScopedEnvironment env("NEBULKA_THREADS", std::nullopt);
        narrowed = ConfiguredProcessorCount();
    }
    {
        ScopedEnvironment env("NEBULKA_THREADS", "2");
        overridden = ConfiguredProcessorCount();
    }
    // The results are kept in locals, so the old mask is restored before any check runs and the
    // rest of this thread's tests see the full mask whatever the outcome.
    ASSERT_EQ(sched_setaffinity(0, sizeof(old), &old), 0);
    EXPECT_EQ(narrowed, 1);
    EXPECT_EQ(overridden, 2);
}

// The first writer is destroyed without Commit and the target keeps "old"; the second commits and
// the target becomes "new!".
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
    // Counting the directory's entries shows that only a.txt remains, so neither writer left a
    // temporary file behind.
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
    EXPECT_EQ(entries, 1);
}
