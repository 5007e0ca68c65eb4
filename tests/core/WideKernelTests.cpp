// The float loops are built once per instruction set: every build this
// processor runs must give the same pixels and counts as the baseline build,
// for awkward samples (NaN, infinities, negative, beyond 2^32, on the limits)
// and lengths that are not whole blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "processing/WideKernels.h"

using namespace nebulka;

namespace {

// The result of one kernel run, with its sub-histograms folded into one 256-bin display histogram
// and one 65536-bin source histogram, so that runs compare as plain vectors.
struct Output {
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint64_t> display = std::vector<std::uint64_t>(256);   // sub-histograms summed
    std::vector<std::uint64_t> source = std::vector<std::uint64_t>(65536);  // sub-histograms summed
    std::uint64_t blanks = 0;
};

Output RunKernel(FloatMonoKernel kernel, const std::vector<float>& s, const FloatMonoMapping& m) {
    Output o;
    // Pixels start as a marker value, so any sample a kernel leaves unwritten differs from the
    // baseline.
    o.pixels.assign(s.size(), 0xDEADBEEFu);
    auto counts = std::make_unique<KernelCounts>();
    // Counts start at zero, so the sums below reflect this run only.
    std::memset(counts.get(), 0, sizeof(KernelCounts));
    o.blanks = kernel(s.data(), s.size(), o.pixels.data(), m, *counts);
    // Sub-histogram sub occupies bins sub*256 to sub*256+255; adding them up compares only the
    // totals.
    for (std::size_t sub = 0; sub < KernelCounts::kDisplaySubs; ++sub)
        for (std::size_t b = 0; b < 256; ++b) o.display[b] += counts->Display[sub * 256 + b];
    for (std::size_t sub = 0; sub < KernelCounts::kSourceSubs; ++sub)
        for (std::size_t b = 0; b < 65536; ++b) o.source[b] += counts->Source[sub * 65536 + b];
    return o;
}

// Seed 7 makes the input the same for every build. The 13 fixed edge values come first; after
// them, two of every three samples lie near the limits and the rest spread wide. An n below 13
// truncates to the first n fixed values.
std::vector<float> AwkwardSamples(std::size_t n, float lower, float upper) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> wide(-1e8f, 4.6e9f), near(lower - 1e6f, upper + 1e6f);
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> s = {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 0.0f, -0.0f, lower, upper,
                            std::nextafter(lower, 0.0f), std::nextafter(upper, 5e9f), 4294967040.0f, 4294967296.0f,
                            65535.0f, 65536.0f};
    while (s.size() < n) s.push_back(s.size() % 3 ? near(rng) : wide(rng));
    s.resize(n);
    return s;
}

TEST(WideKernels, EveryBuildMatchesTheBaseline) {
    const auto builds = RunnableWideKernels();
    ASSERT_FALSE(builds.empty());
    // The baseline is the first runnable build, and the selected set is the last.
    EXPECT_EQ(&SelectedWideKernels(), builds.back());
    std::vector<std::uint8_t> table(65539);
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = std::uint8_t((i * 37) >> 9);
    // An n of 1 holds only NaN, 13 holds exactly the fixed values, and 5000 adds random ones.
    for (const std::size_t n : {std::size_t(1), std::size_t(13), std::size_t(5000)})
        for (int form = 0; form < 3; ++form) {  // plain, inverted, with a byte table
            FloatMonoMapping m;
            m.Lower = 1.5e9f;
            m.Upper = 2.5e9f;
            // Scale16 works out to 65536 / (Upper - Lower), about 6.55e-5 here.
            m.Scale16 = float(4294967296.0 / (2.5e9 - 1.5e9)) / 65536.0f;
            m.InvertMask = form == 1 ? 255u : 0u;
            m.Table = form == 2 ? table.data() : nullptr;
            const std::vector<float> s = AwkwardSamples(n, m.Lower, m.Upper);
            const WideKernelSet& base = *builds.front();
            const Output display = RunKernel(base.Display, s, m), both = RunKernel(base.DisplayAndSource, s, m),
                         source = RunKernel(base.Source, s, m);
            // The three kernels of one build agree with each other.
            EXPECT_EQ(both.pixels, display.pixels);
            EXPECT_EQ(both.display, display.display);
            EXPECT_EQ(both.source, source.source);
            // NaN and both infinities count as blanks: one with n = 1 (NaN alone), three
            // otherwise.
            EXPECT_EQ(both.blanks, n >= 3 ? 3u : 1u);
            // The baseline build itself is among the builds, so its own repeat runs are checked
            // too.
            for (const WideKernelSet* build : builds) {
                SCOPED_TRACE(std::string(build->Name) + ", " + std::to_string(n) + " samples, form " +
                             std::to_string(form));
                const Output d = RunKernel(build->Display, s, m), b = RunKernel(build->DisplayAndSource, s, m),
                             so = RunKernel(build->Source, s, m);
                EXPECT_EQ(d.pixels, display.pixels);
                EXPECT_EQ(d.display, display.display);
                EXPECT_EQ(b.pixels, both.pixels);
                EXPECT_EQ(b.display, both.display);
                EXPECT_EQ(b.source, both.source);
                EXPECT_EQ(so.source, source.source);
                EXPECT_EQ(d.blanks, display.blanks);
            }
        }
}

}  // namespace
