// Loops built once per instruction set: every build this processor runs must
// give the same results as the baseline build, for awkward samples (NaN,
// infinities, negative, beyond 2^32, on the limits) and lengths that are not
// whole vectors or blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "core/image/FitsKernels.h"
#include "core/processing/WideKernels.h"

using namespace nebulka;

namespace {

struct Output {
    std::vector<std::uint32_t> pixels;
    // The kernels spread their counts over several sub-histograms; these vectors hold the
    // bin-by-bin sums.
    std::vector<std::uint64_t> display = std::vector<std::uint64_t>(256);   // sub-histograms summed
    std::vector<std::uint64_t> source = std::vector<std::uint64_t>(65536);  // sub-histograms summed
    std::uint64_t blanks = 0;
};

// Runs one kernel and returns its pixels, its summed histograms and the blank count it returns.
Output RunKernel(FloatMonoKernel kernel, const std::vector<float>& s, const FloatMonoMapping& m) {
    Output o;
    // Every pixel is prefilled with a marker, so a pixel the kernel skipped would differ between
    // builds.
    o.pixels.assign(s.size(), 0xDEADBEEFu);
    auto counts = std::make_unique<KernelCounts>();
    std::memset(counts.get(), 0, sizeof(KernelCounts));
    o.blanks = kernel(s.data(), s.size(), o.pixels.data(), m, *counts);
    // Sub-histogram sub occupies bins sub x 256 onward for display counts and sub x 65536 onward
    // for source counts.
    for (std::size_t sub = 0; sub < KernelCounts::kDisplaySubs; ++sub)
        for (std::size_t b = 0; b < 256; ++b) o.display[b] += counts->Display[sub * 256 + b];
    for (std::size_t sub = 0; sub < KernelCounts::kSourceSubs; ++sub)
        for (std::size_t b = 0; b < 65536; ++b) o.source[b] += counts->Source[sub * 65536 + b];
    return o;
}

std::vector<float> AwkwardSamples(std::size_t n, float lower, float upper) {
    // A fixed seed makes every run and every build see the same samples.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> wide(-1e8f, 4.6e9f), near(lower - 1e6f, upper + 1e6f);
    const float inf = std::numeric_limits<float>::infinity();
    // The special values come first, so n = 1 keeps only the NaN and n = 13 keeps exactly these 13
    // values. After them, two of every three samples fall near the mapping's limits and the rest
    // over a wide range.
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
    // The builds run from the baseline first to the one selected for this processor last.
    EXPECT_EQ(&SelectedWideKernels(), builds.back());
    // A byte table long enough for every 16-bit index plus a few more, filled with varied values.
    std::vector<std::uint8_t> table(65539);
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = std::uint8_t((i * 37) >> 9);
    for (const std::size_t n : {std::size_t(1), std::size_t(13), std::size_t(5000)})
        for (int form = 0; form < 3; ++form) {  // plain, inverted, with a byte table
            FloatMonoMapping m;
            m.Lower = 1.5e9f;
            m.Upper = 2.5e9f;
            m.Scale16 = float(4294967296.0 / (2.5e9 - 1.5e9)) / 65536.0f;
            // Form 1 inverts the output bytes and form 2 maps them through the table.
            m.InvertMask = form == 1 ? 255u : 0u;
            m.Table = form == 2 ? table.data() : nullptr;
            const std::vector<float> s = AwkwardSamples(n, m.Lower, m.Upper);
            const WideKernelSet& base = *builds.front();
            // The baseline's three kernels give the reference results for this length and form.
            const Output display = RunKernel(base.Display, s, m), both = RunKernel(base.DisplayAndSource, s, m),
                         source = RunKernel(base.Source, s, m);
            // The three kernels of one build agree with each other.
            EXPECT_EQ(both.pixels, display.pixels);
            EXPECT_EQ(both.display, display.display);
            EXPECT_EQ(both.source, source.source);
            // NaN and both infinities count as blanks: n = 1 holds only the NaN, giving 1, and
            // longer inputs hold all three, giving 3.
            EXPECT_EQ(both.blanks, n >= 3 ? 3u : 1u);
            // The baseline is compared with itself as well, which also covers a processor where it
            // is the only build.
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

// The FITS byte-order loops: swapped lanes, NaN and infinities (both signs,
// any payload) to the one quiet NaN, extremes of the finite values only.
TEST(FitsKernels, EveryBuildMatchesTheBaseline) {
    const auto builds = fits::RunnableFitsKernels();
    ASSERT_FALSE(builds.empty());
    // As with the wide kernels, the last runnable build is the one selected.
    EXPECT_EQ(&fits::SelectedFitsKernels(), builds.back());
    std::mt19937_64 rng(11);
    for (const std::size_t bytes : {std::size_t(0), std::size_t(24), std::size_t(1000), std::size_t(40000)}) {
        // Eight spare bytes past the counted length stay untouched by every kernel, since the
        // copies are compared whole.
        std::vector<std::uint8_t> input(bytes + 8);
        for (auto& b : input) b = std::uint8_t(rng());
        // Big-endian non-finite patterns among the random ones.
        const std::uint8_t specials[][4] = {{0x7f, 0x80, 0, 0}, {0xff, 0x80, 0, 0}, {0x7f, 0xc0, 0, 1}, {0xff, 0xff, 1, 2}};
        // The four big-endian non-finite patterns go at offsets 0, 16, 32 and 48, as far as the
        // input reaches.
        for (std::size_t k = 0; k < 4 && 16 * k + 4 <= bytes; ++k) std::memcpy(&input[16 * k], specials[k], 4);
        const fits::FitsKernelSet& base = *builds.front();
        for (const fits::FitsKernelSet* build : builds) {
            SCOPED_TRACE(std::string(build->Name) + ", " + std::to_string(bytes) + " bytes");
            using Swap = void (*)(void*, std::size_t);
            const std::pair<Swap, Swap> swaps[] = {
                {base.Swap16, build->Swap16}, {base.Swap32, build->Swap32}, {base.Swap64, build->Swap64}};
            // Widths 2, 4 and 8 go with Swap16, Swap32 and Swap64. A trailing part shorter than
            // one lane is left as it is.
            std::size_t width = 2;
            for (const auto& [want, got] : swaps) {
                std::vector<std::uint8_t> a = input, b = input;
                want(a.data(), bytes / width);
                got(b.data(), bytes / width);
                EXPECT_EQ(a, b) << width << "-byte swap";
                // Each lane is reversed, so the first output bytes are the input's first lane
                // backwards.
                if (bytes >= width) {  // the first lane reversed
                    for (std::size_t i = 0; i < width; ++i) EXPECT_EQ(a[i], input[width - 1 - i]);
                }
                width *= 2;
            }
            {
                // Big-endian signed 16-bit samples into column sums.
                const std::size_t n = bytes / 2;
                // The sums start at -7, so the kernel has to add to them rather than overwrite
                // them.
                std::vector<std::int32_t> a(n, -7), b(n, -7);
                base.AddSigned16(input.data(), n, a.data());
                build->AddSigned16(input.data(), n, b.data());
                EXPECT_EQ(a, b) << "16-bit sums";
                // The first sum is -7 plus the signed big-endian value of the first two bytes.
                if (n > 0) EXPECT_EQ(a[0], -7 + std::int16_t(std::uint16_t(input[0] << 8 | input[1])));
            }
            using Blank = void (*)(void*, std::size_t, double*, double*);
            const std::pair<Blank, Blank> blanks[] = {{base.SwapBlankMinMax32, build->SwapBlankMinMax32},
                                                      {base.SwapBlankMinMax64, build->SwapBlankMinMax64}};
            width = 4;
            for (const auto& [want, got] : blanks) {
                std::vector<std::uint8_t> a = input, b = input;
                // Both builds start from the same minimum and maximum and must end with identical
                // ones.
                double lo1 = 5.0, hi1 = 6.0, lo2 = 5.0, hi2 = 6.0;
                want(a.data(), bytes / width, &lo1, &hi1);
                got(b.data(), bytes / width, &lo2, &hi2);
                EXPECT_EQ(a, b) << width << "-byte samples";
                EXPECT_EQ(lo1, lo2);
                EXPECT_EQ(hi1, hi2);
                // With 64 bytes or more all four specials are present. After the swap each is the
                // single quiet NaN in native order, whatever its sign or payload.
                if (width == 4 && bytes >= 64) {
                    std::uint32_t u;
                    for (std::size_t k = 0; k < 4; ++k) {
                        std::memcpy(&u, &a[16 * k], 4);
                        EXPECT_EQ(u, 0x7fc00000u) << "special " << k;
                    }
                }
                width *= 2;
            }
        }
    }
}

}  // namespace
