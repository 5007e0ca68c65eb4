// Sample memory: large blocks are mapped, 2 MiB aligned, and the one spare
// block (the frame freed last) goes to the next allocation it suits.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "core/image/SampleBuffer.h"

using namespace nebulka;

namespace {

constexpr std::size_t kFrame = std::size_t(6000) * 4000 * 2;  // a 24-megapixel 16-bit frame

TEST(SampleBuffer, SteppingThroughFramesReusesTheFreedBlock) {
    SampleBuffer::ReleaseSpare();
    SampleBuffer a;
    ASSERT_TRUE(a.Allocate(kFrame));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.Data()) % (std::size_t(2) << 20), 0u);
    std::memset(a.Data(), 0x5A, kFrame);  // every byte is writable
    const std::uint8_t* first = a.Data();
    EXPECT_EQ(SampleBuffer::SpareBytes(), 0u);
    a.Free();
    EXPECT_GE(SampleBuffer::SpareBytes(), kFrame);

    SampleBuffer b;  // the next frame, same size, and one a little smaller
    ASSERT_TRUE(b.Allocate(kFrame));
    EXPECT_EQ(b.Data(), first);
    EXPECT_EQ(SampleBuffer::SpareBytes(), 0u);
    b.Free();
    ASSERT_TRUE(b.Allocate(kFrame - 4096));
    EXPECT_EQ(b.Data(), first);
    EXPECT_EQ(b.Size(), kFrame - 4096);

    // A move hands the block over; it is freed once, into the spare slot.
    SampleBuffer c(std::move(b));
    EXPECT_TRUE(b.Empty());
    SampleBuffer d;
    d = std::move(c);
    EXPECT_EQ(d.Data(), first);
    d.Free();
    b.Free();
    EXPECT_GE(SampleBuffer::SpareBytes(), kFrame);
    SampleBuffer::ReleaseSpare();
    EXPECT_EQ(SampleBuffer::SpareBytes(), 0u);
}

TEST(SampleBuffer, AFarSmallerImageDoesNotPinTheSpare) {
    SampleBuffer::ReleaseSpare();
    SampleBuffer big;
    ASSERT_TRUE(big.Allocate(kFrame));
    big.Free();
    SampleBuffer small;
    ASSERT_TRUE(small.Allocate(kFrame / 4));
    EXPECT_EQ(SampleBuffer::SpareBytes(), 0u);  // the big block went back to the system
    SampleBuffer tiny;                           // below the mapped size: the C library's memory
    ASSERT_TRUE(tiny.Allocate(1000));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(tiny.Data()) % 64, 0u);
    tiny.Free();
    small.Free();
    SampleBuffer::ReleaseSpare();
    EXPECT_FALSE(small.Allocate(0));
}

// Thumbnail workers load side by side: blocks handed out at the same time
// never overlap, whatever the order of frees.
TEST(SampleBuffer, WorkersAllocatingSideBySideGetTheirOwnBlocks) {
    std::vector<std::thread> workers;
    std::vector<int> bad(4, 0);
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([t, &bad] {
            for (int round = 0; round < 20; ++round) {
                SampleBuffer b;
                const std::size_t bytes = SampleBuffer::kLargeBytes + std::size_t(t) * 65536;
                if (!b.Allocate(bytes)) {
                    ++bad[std::size_t(t)];
                    continue;
                }
                std::memset(b.Data(), t + 1, bytes);
                std::this_thread::yield();
                for (std::size_t i = 0; i < bytes; i += 4093)
                    if (b.Data()[i] != t + 1) ++bad[std::size_t(t)];
            }
        });
    for (auto& w : workers) w.join();
    EXPECT_EQ(bad, std::vector<int>(4, 0));
    SampleBuffer::ReleaseSpare();
}

}  // namespace
