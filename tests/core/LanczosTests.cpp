// Lanczos-3 resampling: flat pictures stay flat, no ringing around a bright
// star, the same result for any number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "RecomputeTestSupport.h"
#include "core/processing/Lanczos.h"
#include "core/processing/LanczosKernels.h"
#include "core/processing/Recompute.h"

using namespace nebulka;

namespace {

// The output is filled with 0xDEADBEEF beforehand, so any pixel the resize skips shows up in a
// comparison. Strides equal the widths, so rows are packed. The kernels are left null unless a
// test names one build.
std::vector<std::uint32_t> Resize(const std::vector<std::uint32_t>& src, std::uint32_t w, std::uint32_t h,
                                  std::uint32_t ow, std::uint32_t oh, int threads, bool grey = false,
                                  const LanczosKernelSet* kernels = nullptr) {
    std::vector<std::uint32_t> out(std::size_t(ow) * oh, 0xDEADBEEFu);
    LanczosResize(test::SharedPool(threads), src.data(), w, h, w, out.data(), ow, oh, ow, grey, kernels);
    return out;
}

struct Size { std::uint32_t w, h; };
// The sizes include reductions, an enlargement, a single-row output, a narrow tall output, and
// sizes one pixel off the 100 x 80 source.
const Size kOutputs[] = {{37, 29}, {250, 190}, {100, 1}, {13, 80}, {99, 81}};

// A flat colour must come back bit for bit at every size, top byte included. Any drift in the
// weights or in the rounding would break this.
TEST(Lanczos, ConstantPictureStaysConstant) {
    const std::uint32_t w = 100, h = 80, colour = 0x00336699u;
    std::vector<std::uint32_t> src(std::size_t(w) * h, colour);
    for (const Size& o : kOutputs) {
        const auto out = Resize(src, w, h, o.w, o.h, 3);
        for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], colour) << o.w << "x" << o.h << " at " << i;
    }
}

TEST(Lanczos, NoRingsAroundABrightStar) {
    // A saturated 3 x 3 star on a flat background of 20: every output value must
    // stay within 20..255 (a plain Lanczos dips below the background next to it).
    const std::uint32_t w = 64, h = 64;
    std::vector<std::uint32_t> src(std::size_t(w) * h, 20u * 0x010101u);
    for (std::uint32_t y = 31; y < 34; ++y)
        for (std::uint32_t x = 31; x < 34; ++x) src[y * w + x] = 0x00FFFFFFu;
    for (const Size& o : {Size{21, 21}, Size{150, 150}, Size{64, 32}}) {
        const auto out = Resize(src, w, h, o.w, o.h, 3);
        int brightest = 0;
        for (std::uint32_t p : out) {
            for (int c = 0; c < 3; ++c) {
                // Channel c sits at bits 8c to 8c+7. The top byte is checked separately and must
                // stay 0.
                const int v = int((p >> (8 * c)) & 0xFF);
                ASSERT_GE(v, 20) << o.w << "x" << o.h;
                brightest = std::max(brightest, v);
            }
            ASSERT_EQ(p >> 24, 0u);
        }
        // Above 120 means the star was not averaged away into the background.
        EXPECT_GT(brightest, 120) << "the star survives " << o.w << "x" << o.h;
    }
}

TEST(Lanczos, SameResultForAnyNumberOfThreads) {
    const std::uint32_t w = 123, h = 77;
    std::vector<std::uint32_t> src(std::size_t(w) * h);
    std::uint32_t s = 12345;
    // A fixed-seed congruential sequence, masked to 24 bits, gives repeatable colour noise whose
    // top byte is 0.
    for (auto& p : src) p = (s = s * 1664525u + 1013904223u) & 0x00FFFFFFu;
    for (const Size& o : kOutputs) EXPECT_EQ(Resize(src, w, h, o.w, o.h, 1), Resize(src, w, h, o.w, o.h, 3));
    // Same size: every pixel stays where it was.
    EXPECT_EQ(Resize(src, w, h, w, h, 3), src);
}

// When B, G and R are equal, the grey path must give exactly the bytes of the four-channel path,
// at 1 and 3 threads.
TEST(Lanczos, GreyWayGivesTheFourChannelBytes) {
    struct Source {
        std::uint32_t w, h;
        bool stars;  // dark sky with bright points (clamping at work), else noise
    };
    const Source sources[] = {{123, 77, false}, {640, 427, true}, {31, 300, false}, {1, 5, false}};
    std::uint32_t s = 777;
    for (const Source& src : sources) {
        std::vector<std::uint32_t> pixels(std::size_t(src.w) * src.h);
        for (auto& p : pixels) {
            s = s * 1664525u + 1013904223u;
            // Star skies have about 3 pixels in 256 at 255, and the rest fall between 10 and 25.
            // Noise covers 0 to 255.
            const std::uint32_t v = src.stars ? ((s >> 24) < 3 ? 255u : 10u + (s >> 28)) : (s >> 24);
            p = v * 0x010101u;
        }
        const Size outputs[] = {{37, 29}, {250, 190}, {100, 1}, {13, 80}, {src.w / 3 + 1, src.h / 3 + 1},
                                {src.w * 2, src.h + 3}};
        for (const Size& o : outputs)
            for (int threads : {1, 3})
                EXPECT_EQ(Resize(pixels, src.w, src.h, o.w, o.h, threads, true),
                          Resize(pixels, src.w, src.h, o.w, o.h, threads, false))
                    << src.w << "x" << src.h << " to " << o.w << "x" << o.h << ", " << threads << " threads";
    }
}

TEST(Lanczos, EveryBuildGivesTheSameBytes) {
    // Heights that are not whole blocks of rows, widths of one pixel, enlargements
    // and reductions; colour noise and grey skies with stars.
    const Size sources[] = {{123, 77}, {640, 427}, {31, 300}, {1, 5}, {1001, 17}, {17, 999}};
    // Every runnable kernel build must match the first build's single-thread result byte for byte.
    // This holds for 1 and 3 threads and for both paths.
    const auto builds = RunnableLanczosKernels();
    ASSERT_FALSE(builds.empty());
    std::uint32_t s = 4242;
    for (const Size& src : sources)
        for (bool grey : {false, true}) {
            std::vector<std::uint32_t> pixels(std::size_t(src.w) * src.h);
            for (auto& p : pixels) {
                s = s * 1664525u + 1013904223u;
                // Grey pixels are 255 about 4 times in 256, otherwise 0 to 15. Colour pixels take
                // 24 bits of noise.
                p = grey ? ((s >> 24) < 4 ? 255u : (s >> 28)) * 0x010101u : (s >> 8);
            }
            const Size outputs[] = {{37, 29}, {100, 1}, {src.w / 3 + 1, src.h / 3 + 1}, {src.w * 2, src.h + 3},
                                    {src.w / 7 + 1, src.h / 5 + 1}};
            for (const Size& o : outputs) {
                const auto reference = Resize(pixels, src.w, src.h, o.w, o.h, 1, grey, builds.front());
                for (const LanczosKernelSet* build : builds)
                    for (int threads : {1, 3})
                        ASSERT_EQ(Resize(pixels, src.w, src.h, o.w, o.h, threads, grey, build), reference)
                            << build->Name << ", " << (grey ? "grey " : "colour ") << src.w << "x" << src.h << " to "
                            << o.w << "x" << o.h << ", " << threads << " threads";
            }
        }
}

// Pictures of one byte a pixel (the render of a grey image): the bytes the
// 32-bit grey way writes to B, G and R, for every build, padded rows too.
TEST(Lanczos, OneBytePicturesGiveTheGreyWaysBytes) {
    const Size sources[] = {{123, 77}, {640, 427}, {1, 5}, {1001, 17}, {17, 999}};
    const auto builds = RunnableLanczosKernels();
    std::uint32_t s = 99;
    for (const Size& src : sources) {
        std::vector<std::uint32_t> pixels(std::size_t(src.w) * src.h);
        // One byte a pixel, rows 3 bytes longer than the picture.
        const std::size_t stride = src.w + 3;
        // Source rows are 3 bytes longer than the picture. The spare bytes are 0xAB and must never
        // be read into the output.
        std::vector<std::uint8_t> plane(stride * src.h, 0xAB);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            s = s * 1664525u + 1013904223u;
            // A value is 255 about 4 times in 256, otherwise 0 to 31. It is stored both as a grey
            // 32-bit pixel and as a single byte at row i / w, column i % w.
            const std::uint32_t v = (s >> 24) < 4 ? 255u : (s >> 27);
            pixels[i] = v * 0x010101u;
            plane[(i / src.w) * stride + i % src.w] = std::uint8_t(v);
        }
        const Size outputs[] = {{37, 29}, {100, 1}, {src.w / 3 + 1, src.h / 3 + 1}, {src.w * 2, src.h + 3}};
        for (const Size& o : outputs) {
            // The reference is the low byte of the 32-bit grey path, on one thread with the
            // default kernels.
            const auto expected = Resize(pixels, src.w, src.h, o.w, o.h, 1, true);
            for (const LanczosKernelSet* build : builds)
                for (int threads : {1, 3}) {
                    // Output rows carry one spare byte set to 0xCD. The final loop checks that the
                    // resize leaves that byte untouched.
                    const std::size_t outStride = o.w + 1;
                    std::vector<std::uint8_t> out(outStride * o.h, 0xCD);
                    ASSERT_TRUE(LanczosResizeGrey(test::SharedPool(threads), plane.data(), src.w, src.h, stride,
                                                  out.data(), o.w, o.h, outStride, build));
                    for (std::size_t i = 0; i < expected.size(); ++i)
                        ASSERT_EQ(out[(i / o.w) * outStride + i % o.w], expected[i] & 0xFFu)
                            << build->Name << ", " << src.w << "x" << src.h << " to " << o.w << "x" << o.h << ", "
                            << threads << " threads, pixel " << i;
                    for (std::uint32_t y = 0; y < o.h; ++y) ASSERT_EQ(out[y * outStride + o.w], 0xCD) << "padding";
                }
        }
    }
}

}  // namespace
