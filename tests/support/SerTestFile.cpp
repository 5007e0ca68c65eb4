/*
 * Produces SER video bytes in memory from SerTestFile settings: a 178-byte header of fixed-width
 * fields, then FramesWritten frames of generated samples. SerTestSample is the single source of
 * sample values, so a test can recompute what any frame holds. Header integers are always
 * little-endian; only 16-bit samples follow the LittleEndian flag.
 */
#include "support/SerTestFile.h"

#include <algorithm>

namespace nebulka::test {

namespace {
void PutInt32(std::string& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    // Least significant byte first.
    for (int k = 0; k < 4; ++k) out += static_cast<char>((u >> (8 * k)) & 0xFF);
}
void PutInt64(std::string& out, std::int64_t v) {
    const auto u = static_cast<std::uint64_t>(v);
    for (int k = 0; k < 8; ++k) out += static_cast<char>((u >> (8 * k)) & 0xFF);
}
void PutText(std::string& out, const std::string& text, std::size_t width) {
    std::string t = text.substr(0, width);
    // Cut or padded with NUL bytes to the exact field width; "Observer" gets 32 NULs in a 40-byte
    // field.
    t.resize(width, '\0');
    out += t;
}
// ColourId 100 and above means three planes per pixel.
int Planes(const SerTestFile& f) { return f.ColourId >= 100 ? 3 : 1; }
}  // namespace

std::uint32_t SerTestSample(const SerTestFile& f, std::int32_t frame, std::int64_t index) {
    const std::uint32_t mask = f.BitDepth > 8 ? 0xFFFFu : 0xFFu;
    // Frame 1, index 2 gives 977 + 26 + 5 = 1008, which an 8-bit file keeps as 1008 & 0xFF = 240.
    return static_cast<std::uint32_t>(frame * 977 + index * 13 + 5) & mask;
}

std::string SerTestBytes(const SerTestFile& f) {
    // The 14-byte signature has no terminator; 14 + 7 x 4 + 3 x 40 + 2 x 8 = 178 header bytes.
    std::string out = "LUCAM-RECORDER";
    PutInt32(out, 0);                        // LuID
    PutInt32(out, f.ColourId);
    PutInt32(out, f.LittleEndian ? 1 : 0);
    PutInt32(out, f.Width);
    PutInt32(out, f.Height);
    PutInt32(out, f.BitDepth);
    PutInt32(out, f.HeaderFrames);
    PutText(out, f.Observer, 40);
    PutText(out, f.Instrument, 40);
    PutText(out, f.Telescope, 40);
    PutInt64(out, 0);                        // DateTime
    PutInt64(out, 0);                        // DateTime_UTC
    // Counts every plane, so a 4 x 3 RGB frame holds 36 samples.
    const std::int64_t samples = std::int64_t(f.Width) * f.Height * Planes(f);
    const bool wide = f.BitDepth > 8;
    for (std::int32_t frame = 0; frame < f.FramesWritten; ++frame) {
        for (std::int64_t i = 0; i < samples; ++i) {
            const std::uint32_t v = SerTestSample(f, frame, i);
            if (!wide) {
                out += static_cast<char>(v);
            } else if (f.LittleEndian) {
                out += static_cast<char>(v & 0xFF);
                out += static_cast<char>(v >> 8);
            } else {
                out += static_cast<char>(v >> 8);
                out += static_cast<char>(v & 0xFF);
            }
        }
    }
    return out;
}

}  // namespace nebulka::test
