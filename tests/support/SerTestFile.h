#pragma once
// A small writer for SER video test files: the 178-byte header and the frames,
// byte for byte (also with fewer frames than the header promises).
#include <cstdint>
#include <string>

namespace nebulka::test {

struct SerTestFile {
    std::int32_t ColourId = 0;      ///< 0 mono, 8..19 Bayer patterns, 100 RGB, 101 BGR
    std::int32_t Width = 4;
    std::int32_t Height = 3;
    std::int32_t BitDepth = 8;      ///< bits per sample of one plane: 8 or 16
    std::int32_t HeaderFrames = 2;  ///< FrameCount in the header
    std::int32_t FramesWritten = 2; ///< frames actually written after the header
    bool LittleEndian = true;       ///< byte order of 16-bit samples (the header's LittleEndian field)
    std::string Observer = "Observer";
    std::string Instrument = "Camera";
    std::string Telescope = "Telescope";
};

/// Sample `index` (0 .. Width x Height x planes - 1) of frame `frame` as the
/// writer stores it: a pattern that differs from frame to frame.
std::uint32_t SerTestSample(const SerTestFile& f, std::int32_t frame, std::int64_t index);

/// The whole file: header, FramesWritten frames, no trailer.
std::string SerTestBytes(const SerTestFile& f);

}  // namespace nebulka::test
