// SER videos: the header checks, the frame count of cut-short and hostile
// files, frame offsets and reads, BGR frames, the header rows, and the loader
// keeping the file open for the other frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/image/Loader.h"
#include "core/image/SerReader.h"
#include "core/processing/Recompute.h"
#include "core/processing/Resamplers.h"
#include "core/text/jazyk.h"
#include "core/view/ImageDocument.h"
#include "support/FitsAllocationProbe.h"
#include "support/SerTestFile.h"
#include "support/TempDir.h"

using namespace nebulka;
using namespace nebulka::test;

namespace {

// Writes the low 32 bits of value little-endian over four bytes at offset, so -1 lands as four
// 0xFF bytes; the caller keeps offset + 4 inside the string, as operator[] checks nothing.
void Put32(std::string& bytes, std::size_t offset, std::int64_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int k = 0; k < 4; ++k) bytes[offset + std::size_t(k)] = static_cast<char>((u >> (8 * k)) & 0xFF);
}

// Only the shape is set here. The cases below show Open counting the frames actually written, not
// the header's promise: 10 promised and 3 written opens with 3.
SerTestFile Video(std::int32_t colour, std::int32_t depth, std::int32_t w, std::int32_t h, std::int32_t headerFrames,
                  std::int32_t written) {
    SerTestFile f;
    f.ColourId = colour;
    f.BitDepth = depth;
    f.Width = w;
    f.Height = h;
    f.HeaderFrames = headerFrames;
    f.FramesWritten = written;
    return f;
}

// Kind and FrameSize are compared only when Frames is above zero, so refused rows carry zeros
// there.
struct OpenCase {
    const char* What;
    std::string Bytes;
    std::int64_t Frames;     ///< what Open returns (0: refused)
    std::int32_t Kind;       ///< when opened
    std::int64_t FrameSize;  ///< when opened
};

// mono is a 178-byte header plus two 12-byte frames, 202 bytes. Its 178-byte prefix opens with no
// frame, and a 179-byte file opens only when its frame is one byte. The patched rows overwrite one
// 32-bit field at the offsets their names show: 18 ColorID, 26 width, 30 height, 34 depth, 38
// frame count.
std::vector<OpenCase> OpenCases() {
    const std::string mono = SerTestBytes(Video(0, 8, 4, 3, 2, 2));  // 12-byte frames
    // bytes is taken by value, so each row patches its own copy of mono, and nested calls patch
    // several fields of one copy.
    auto patched = [&](std::size_t offset, std::int64_t value, std::string bytes) {
        Put32(bytes, offset, value);
        return bytes;
    };
    // A frame is width x height x planes x bytes per sample: depth 12 takes two bytes, so 4 x 3 x
    // 2 = 24, and RGB at depth 12 is 4 x 3 x 3 x 2 = 72. The last row promises 65535 x 65535 x 3 x
    // 2 bytes a frame in a 250-byte file, so no frame is whole.
    return {
        {"header only, 178 bytes", mono.substr(0, 178), 0, 0, 0},
        {"one 1-byte frame, 179 bytes", SerTestBytes(Video(0, 8, 1, 1, 1, 1)), 1, dkU8FitsShifted, 1},
        {"179 bytes, frame of 12: no whole frame", mono.substr(0, 179), 0, 0, 0},
        {"mono 8 bit", mono, 2, dkU8FitsShifted, 12},
        {"depth 1 counts as bytes", patched(34, 1, mono), 2, dkU8FitsShifted, 12},
        {"depth 12: two bytes, kind 3", SerTestBytes(Video(0, 12, 4, 3, 2, 2)), 2, dkU16Shifted, 24},
        {"RGB depth 12: kind 4", SerTestBytes(Video(100, 12, 4, 3, 1, 1)), 1, dkU16RgbShifted, 72},
        {"Bayer RGGB 16 bit", SerTestBytes(Video(8, 16, 4, 3, 1, 1)), 1, dkU16Shifted, 24},
        {"undefined ColorID 57 is one plane", patched(18, 57, mono), 2, dkU8FitsShifted, 12},
        {"BGR 8 bit", SerTestBytes(Video(101, 8, 4, 3, 2, 2)), 2, dkU8Rgb, 36},
        {"depth 0", patched(34, 0, mono), 0, 0, 0},
        {"depth 17", patched(34, 17, mono), 0, 0, 0},
        {"ColorID 102", patched(18, 102, mono), 0, 0, 0},
        {"ColorID -1", patched(18, -1, mono), 0, 0, 0},
        {"negative width", patched(26, -4, mono), 0, 0, 0},
        {"width 0", patched(26, 0, mono), 0, 0, 0},
        {"height 0", patched(30, 0, mono), 0, 0, 0},
        {"width 70000", patched(26, 70000, mono), 0, 0, 0},
        {"width 65535 promised in a tiny file", patched(26, 65535, mono), 0, 0, 0},
        {"FrameCount 0 takes the whole frames", patched(38, 0, mono), 2, dkU8FitsShifted, 12},
        {"FrameCount -5 takes the whole frames", patched(38, -5, mono), 2, dkU8FitsShifted, 12},
        {"FrameCount 10, 3 written", SerTestBytes(Video(0, 8, 4, 3, 10, 3)), 3, dkU8FitsShifted, 12},
        {"FrameCount 2^31-1 in a tiny file", patched(38, 2147483647, mono), 2, dkU8FitsShifted, 12},
        {"half a frame after the last whole one", mono + "abcdef", 2, dkU8FitsShifted, 12},
        {"65535 x 65535 RGB 16 bit promised, 2^31-1 frames",
         patched(38, 2147483647, patched(26, 65535, patched(30, 65535, SerTestBytes(Video(100, 16, 4, 3, 1, 1))))), 0,
         0, 0},
    };
}

}  // namespace

// Every check after Open also runs for the refused rows: reads fail, nothing large is allocated,
// and the file is left as it was.
TEST(SerReader, HeaderChecksAndUsableFrames) {
    TempDir dir;
    int n = 0;
    for (const OpenCase& c : OpenCases()) {
        SCOPED_TRACE(c.What);
        const std::string path = dir.WriteFile("v" + std::to_string(n++) + ".ser", c.Bytes);
        // The modification time taken before Open lets the end of the loop show that opening,
        // reading and closing did not write to the file.
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        TSERsoubor ser;
        // Reset before Open, so the largest allocation seen below belongs to this row alone.
        ResetLargestAllocation();
        ASSERT_EQ(ser.Open(path), c.Frames);
        EXPECT_EQ(ser.FrameCount, c.Frames);
        EXPECT_EQ(ser.IsOpen(), c.Frames > 0);
        // 64 KiB exceeds every FrameSize in the table (72 at most), so a read that succeeds stays
        // inside the buffer.
        std::vector<std::uint8_t> frame(64 * 1024);
        if (c.Frames > 0) {
            EXPECT_EQ(ser.Kind, c.Kind);
            EXPECT_EQ(ser.FrameSize, c.FrameSize);
            EXPECT_EQ(ser.PixelCount, std::int64_t(ser.Width) * ser.Height);
            // The last usable frame reads, the next one and negative ones do not.
            EXPECT_TRUE(ser.ReadFrame(c.Frames - 1, frame.data()));
            // Frame numbers are zero-based: Frames itself is one past the last.
            EXPECT_FALSE(ser.ReadFrame(c.Frames, frame.data()));
            EXPECT_FALSE(ser.ReadFrame(-1, frame.data()));
        } else {
            EXPECT_FALSE(ser.ReadFrame(0, frame.data()));
        }
        // Nothing sized from the header: no buffer at all was allocated.
        if (AllocationProbeActive()) {
            // The bound is the file's own size, so a header promising 65535 x 65535 samples cannot
            // make Open reserve memory for them.
            EXPECT_LE(LargestAllocation(), c.Bytes.size());
        }
        ser.Close();
        // A second Close must be harmless, and the closed reader then refuses reads.
        ser.Close();  // twice is fine
        EXPECT_FALSE(ser.ReadFrame(0, frame.data()));
        EXPECT_EQ(ReadWholeFile(path), c.Bytes);
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        // Only the nanosecond part of the modification time is compared.
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
    TSERsoubor missing;
    // A missing path and a directory both open with 0 frames.
    EXPECT_EQ(missing.Open(dir.Path() + "missing.ser"), 0);
    EXPECT_EQ(missing.Open(dir.Path()), 0);  // a folder
}

// ColorID 100, 8 bits, 640 x 480: 921 600 bytes a frame, the third frame at byte 1 843 378.
TEST(SerReader, FrameOffsetsAndContents) {
    TempDir dir;
    SerTestFile f = Video(100, 8, 640, 480, 3, 3);
    const std::string bytes = SerTestBytes(f);
    const std::string path = dir.WriteFile("rgb.ser", bytes);
    TSERsoubor ser;
    ASSERT_EQ(ser.Open(path), 3);
    EXPECT_EQ(ser.FrameSize, 921600);
    EXPECT_EQ(ser.Kind, dkU8Rgb);
    EXPECT_EQ(ser.FrameOffset(2), 1843378);
    std::vector<std::uint8_t> frame(std::size_t(ser.FrameSize));
    ASSERT_TRUE(ser.ReadFrame(2, frame.data()));
    EXPECT_EQ(std::memcmp(frame.data(), bytes.data() + 1843378, frame.size()), 0);
    // The memcmp above covers the whole frame; these two bytes, first and last, are also checked
    // against the sample the test file computes.
    for (std::int64_t i : {std::int64_t(0), std::int64_t(921599)})
        EXPECT_EQ(frame[std::size_t(i)], SerTestSample(f, 2, i)) << i;

    // 16-bit samples are taken little-endian.
    SerTestFile w = Video(0, 16, 5, 2, 2, 2);
    // The same reader opens a second file. 5 x 2 two-byte samples make 20-byte frames, so frame 1
    // starts at byte 178 + 20 = 198.
    ASSERT_EQ(ser.Open(dir.WriteFile("w.ser", SerTestBytes(w))), 2);
    // s holds exactly one frame: 10 samples, 20 bytes.
    std::vector<std::uint16_t> s(10);
    ASSERT_TRUE(ser.ReadFrame(1, s.data()));
    for (std::int64_t i = 0; i < 10; ++i) EXPECT_EQ(s[std::size_t(i)], SerTestSample(w, 1, i)) << i;
}

// BGR frames come out with red first; the header rows still show 101.
TEST(SerReader, BgrFramesSwapRedAndBlue) {
    TempDir dir;
    // Both sample widths, since the swap moves one-byte and two-byte samples alike.
    for (int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        SerTestFile f = Video(101, depth, 3, 2, 1, 1);
        TSerImageReader reader;
        ASSERT_EQ(reader.Open(dir.WriteFile("bgr.ser", SerTestBytes(f)), {}), leNone);
        TLoadResult r;
        ASSERT_EQ(reader.ReadFrame(0, r), leNone);
        for (std::int64_t px = 0; px < 6; ++px) {
            for (int c = 0; c < 3; ++c) {
                // Stored order is blue, green, red, so output channel c of pixel px comes from
                // stored sample px * 3 + (2 - c): for pixel 1, red is stored sample 5 and blue is
                // stored sample 3.
                const std::uint32_t want = SerTestSample(f, 0, px * 3 + (2 - c));
                const std::uint32_t got = depth == 8 ? r.Data.As<std::uint8_t>()[px * 3 + c]
                                                     : r.Data.As<std::uint16_t>()[px * 3 + c];
                EXPECT_EQ(got, want) << "pixel " << px << " channel " << c;
            }
        }
        // Row 2 is the Data format row listed in HeaderRows; it keeps the raw ColorID although the
        // samples were swapped.
        EXPECT_EQ(reader.Header()[2].Value, "101");
    }
}

TEST(SerReader, HeaderRows) {
    TempDir dir;
    SerTestFile f = Video(0, 8, 4, 3, 10, 3);  // the header promises 10 frames
    // Forty characters fill the SER observer field completely, with no terminating zero, so the
    // row has to stop at the field's end.
    f.Observer = std::string(40, 'O');
    f.Instrument = "Jan";
    std::string bytes = SerTestBytes(f);
    // LuID is the 32-bit field at offset 14.
    Put32(bytes, 14, 4711);  // LuID
    const std::uint64_t ticks = 638452152605230000;  // DateTime
    // DateTime is a 64-bit little-endian field at offset 162, written byte by byte.
    for (int k = 0; k < 8; ++k) bytes[std::size_t(162 + k)] = char(ticks >> (8 * k));
    // Eight 0xFF bytes read as -1 in a signed 64-bit field, which is no date, so the row shows
    // only the number.
    for (int k = 0; k < 8; ++k) bytes[std::size_t(170 + k)] = char(0xFF);                  // DateTime_UTC -1
    const std::string path = dir.WriteFile("rows.ser", bytes);

    TSerImageReader english;
    ASSERT_EQ(english.Open(path, {}), leNone);
    // FrameCount counts the 3 written frames, while the Frames count row keeps the header's 10.
    EXPECT_EQ(english.FrameCount(), 3);
    const std::vector<TFitHeaderLine> expected = {
        {"Capture program", "LUCAM-RECORDER"}, {"SER ID", "4711"}, {"Data format", "0"}, {"Endian", "1"},
        {"Width", "4"}, {"Height", "3"}, {"Color depth", "8"}, {"Frames count", "10"},
        {"Observer", std::string(40, 'O')}, {"Instrument", "Jan"}, {"Telescope / lens", "Telescope"},
        {"Time", "2024-03-05 06:01:00.523 (638452152605230000)"}, {"Time (UTC)", "-1"}};
    ASSERT_EQ(english.Header().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(english.Header()[i].Key, expected[i].Key) << i;
        EXPECT_EQ(english.Header()[i].Value, expected[i].Value) << i;
    }
    // kCzech changes only the keys taken from the text table: Endian stays, and the UTC row
    // appends its suffix to text 135.
    TSerImageReader czech(kCzech);
    ASSERT_EQ(czech.Open(path, {}), leNone);
    ASSERT_EQ(czech.Header().size(), 13u);
    EXPECT_EQ(czech.Header()[0].Key, Text(kCzech, 125));
    EXPECT_EQ(czech.Header()[3].Key, "Endian");
    EXPECT_EQ(czech.Header()[12].Key, std::string(Text(kCzech, 135)) + " (UTC)");
}

// Time stamps count 100 ns ticks from 0001-01-01; the date is shown beside
// the number (to the millisecond, cut), nothing beside what is no date.
TEST(SerReader, TimeStampsShowTheDate) {
    // A millisecond is 10 000 ticks, cut, not rounded: 638396639999999000 ends in 9999000 ticks,
    // 999.9 ms, shown as .999. 3155378975999999999 is the last tick shown as a date; one tick
    // more, zero and negatives give the bare number, and the utc flag adds UTC after the date.
    const struct {
        std::int64_t ticks;
        bool utc;
        const char* shown;
    } cases[] = {
        {621355968000000000, true, "1970-01-01 00:00:00.000 UTC (621355968000000000)"},
        {638448048009990000, false, "2024-02-29 12:00:00.999 (638448048009990000)"},
        {630874655990000000, true, "2000-02-29 23:59:59.000 UTC (630874655990000000)"},
        {599317056000000000, true, "1900-03-01 00:00:00.000 UTC (599317056000000000)"},
        {638396639999999000, true, "2023-12-31 23:59:59.999 UTC (638396639999999000)"},
        {1, false, "0001-01-01 00:00:00.000 (1)"},
        {3155378975999999999, true, "9999-12-31 23:59:59.999 UTC (3155378975999999999)"},
        {3155378976000000000, true, "3155378976000000000"},
        {0, true, "0"},
        {-1, true, "-1"},
        {INT64_MIN, false, "-9223372036854775808"},
    };
    for (const auto& c : cases) EXPECT_EQ(SerTimeStampText(c.ticks, c.utc), c.shown) << c.ticks;
}

// The loader takes frame 1, keeps the file open for the others, and refuses
// a file without a whole frame with error 1; it allocates one frame only.
TEST(SerReader, LoaderKeepsTheVideoOpen) {
    TempDir dir;
    // The header promises a million frames of 64 x 32 two-byte samples, 4096 bytes each, but only
    // 4 are written.
    SerTestFile f = Video(0, 16, 64, 32, 1000000, 4);
    const std::string path = dir.WriteFile("cut.ser", SerTestBytes(f));
    LoadedImage image;
    std::vector<TFitHeaderLine> header;
    std::unique_ptr<TImageReader> open;
    ResetLargestAllocation();
    // Passing &open asks the loader to hand over the reader it used, still open.
    ASSERT_EQ(LoadImageFile(path, {}, image, header, &open), leNone);
    if (AllocationProbeActive()) {
        EXPECT_LE(LargestAllocation(), 64u * 32u * 2u);  // one frame at the most
    }
    EXPECT_EQ(image.SourceKind, skSer);
    EXPECT_EQ(image.DataKind, dkU16Shifted);
    EXPECT_EQ(image.RangeClass, 1);
    EXPECT_EQ(image.SerFrameCount, 4);
    // SerFrame is one-based: frame index 0 is shown as 1.
    EXPECT_EQ(image.SerFrame, 1);
    EXPECT_EQ(image.Samples.As<std::uint16_t>()[7], SerTestSample(f, 0, 7));
    ASSERT_NE(open, nullptr);
    TLoadResult r;
    // ReadFrame takes zero-based indices, so 3 is the last written frame and 4 is past the end.
    ASSERT_EQ(open->ReadFrame(3, r), leNone);
    EXPECT_EQ(r.Data.As<std::uint16_t>()[7], SerTestSample(f, 3, 7));
    EXPECT_EQ(open->ReadFrame(4, r), leCorrupted);
    ASSERT_EQ(header.size(), 13u);
    // Row 7, Frames count, keeps the header's promise rather than the 4 written.
    EXPECT_EQ(header[7].Value, "1000000");

    // No frame written and one stray byte: nothing near a whole 4096-byte frame follows the
    // header.
    const std::string none = dir.WriteFile("none.ser", SerTestBytes(Video(0, 16, 64, 32, 5, 0)) + "x");
    EXPECT_EQ(LoadImageFile(none, {}, image, header, &open), leCorrupted);
    // The refused load also clears open and the image, so no reader or frame count survives from
    // the file before.
    EXPECT_EQ(open, nullptr);
    EXPECT_EQ(image.PixelCount, 0);
    EXPECT_EQ(image.SerFrameCount, 0);
}

// The document steps through the frames: each in the orientation of the one
// before, with its own histograms; a frame past the end changes nothing.
TEST(SerReader, DocumentFrames) {
    TempDir dir;
    SerTestFile f = Video(0, 16, 6, 4, 3, 3);
    const std::string path = dir.WriteFile("doc.ser", SerTestBytes(f));
    RecomputePool recompute("spust", "PrepocetDokoncen", 2);
    AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", 2);
    ImageDocument doc(recompute, averaging);
    ASSERT_EQ(doc.Load(path, {}), leNone);
    ASSERT_EQ(doc.FrameCount(), 3);
    ASSERT_TRUE(doc.StretchAfterLoad(StretchMode::Remember));
    // Turning before SetFrame checks that later frames take over the orientation of the frame
    // shown.
    ASSERT_TRUE(doc.Orient(TOrientationStep::RotateRight));
    const HistogramBitmap first = doc.OriginalHistogram();

    ASSERT_EQ(doc.SetFrame(2), leNone);
    EXPECT_EQ(doc.Image().SerFrame, 3);
    // The 6 x 4 frame turned right is 4 wide and 6 high.
    EXPECT_EQ(doc.Width(), 4u);   // still turned
    EXPECT_EQ(doc.Height(), 6u);
    EXPECT_TRUE(doc.Histograms().HistogramDone);
    EXPECT_NE(doc.OriginalHistogram().Pixels, first.Pixels);
    // Turned right: the first row of the picture is the first column of the frame, bottom up.
    EXPECT_EQ(doc.Image().Samples.As<std::uint16_t>()[0], SerTestSample(f, 2, 3 * 6));
    ASSERT_TRUE(doc.Recompute({}));

    // 48 bytes is the whole 6 x 4 frame of two-byte samples.
    const std::vector<std::uint8_t> before(doc.Image().Samples.Data(), doc.Image().Samples.Data() + 48);
    // Index 3 is past the three frames: the error keeps frame 3's number and samples.
    EXPECT_EQ(doc.SetFrame(3), leCorrupted);
    EXPECT_EQ(doc.Image().SerFrame, 3);
    EXPECT_EQ(std::vector<std::uint8_t>(doc.Image().Samples.Data(), doc.Image().Samples.Data() + 48), before);
    ASSERT_EQ(doc.SetFrame(0), leNone);
    // The turn holds for frame 0 too: picture sample 0 is frame row 3, the bottom of 4, column 0,
    // stored index 3 * 6 + 0 = 18.
    EXPECT_EQ(doc.Image().Samples.As<std::uint16_t>()[0], SerTestSample(f, 0, 3 * 6));
}

// A frame shown as stored is read in parts on the workers and counted while
// read: the samples, the source counts and the histogram picture are those
// of a whole read followed by the histogram pass, for every SER kind, BGR
// frames turned to RGB, and frames of many parts with a remainder. A frame
// that cannot be read (the file cut short after it was opened) leaves the
// frame shown as it was.
TEST(SerReader, DocumentFrameReadWhileCounted) {
    TempDir dir;
    struct Case {
        std::int32_t Colour, Depth, Width, Height;
    };
    // Odd sizes such as 601 x 301 leave a remainder when a frame is split into parts; the 12-bit,
    // RGB and BGR rows cover the other kinds.
    for (const Case c : {Case{0, 8, 601, 301}, Case{0, 16, 701, 203}, Case{0, 12, 5, 3}, Case{100, 8, 333, 211},
                         Case{101, 16, 257, 129}}) {
        SCOPED_TRACE(testing::Message() << "colour " << c.Colour << " depth " << c.Depth << " " << c.Width << "x"
                                        << c.Height);
        const SerTestFile f = Video(c.Colour, c.Depth, c.Width, c.Height, 3, 3);
        const std::string path = dir.WriteFile("parts.ser", SerTestBytes(f));
        RecomputePool recompute("spust", "PrepocetDokoncen", 3);
        AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", 3);
        ImageDocument doc(recompute, averaging);
        ASSERT_EQ(doc.Load(path, {}), leNone);
        ASSERT_TRUE(doc.StretchAfterLoad(StretchMode::Remember));
        ASSERT_EQ(doc.SetFrame(2), leNone);
        EXPECT_EQ(doc.Image().SerFrame, 3);

        // A separate reader makes the reference: frame 2 read whole, then counted by
        // ComputeSourceHistogram on its own.
        TSerImageReader reader;
        ASSERT_EQ(reader.Open(path, {}), leNone);
        TLoadResult whole;
        ASSERT_EQ(reader.ReadFrame(2, whole), leNone);
        const std::size_t frameBytes = whole.Data.Size();
        ASSERT_EQ(doc.Image().Samples.Size(), frameBytes);
        EXPECT_EQ(std::memcmp(doc.Image().Samples.Data(), whole.Data.Data(), whole.Data.Size()), 0);
        LoadedImage plain;
        AcceptLoadResult(whole, skSer, plain);
        HistogramState hist;
        HistogramBitmap picture;
        ASSERT_TRUE(ComputeSourceHistogram(recompute, plain, hist, &picture));
        ASSERT_TRUE(doc.Histograms().HistogramDone);
        EXPECT_TRUE(*doc.Histograms().Source == *hist.Source);
        EXPECT_EQ(doc.Histograms().SourceMax, hist.SourceMax);
        EXPECT_EQ(doc.OriginalHistogram().Pixels, picture.Pixels);

        // The file loses its last frame while it is shown.
        const std::vector<std::uint8_t> before(doc.Image().Samples.Data(),
                                               doc.Image().Samples.Data() + doc.Image().Samples.Size());
        // The file keeps the header, two whole frames and 7 bytes, so index 2 is no longer whole;
        // for 601 x 301 at 8 bits that is kSerHeaderBytes + 361802 + 7 bytes.
        ASSERT_EQ(::truncate(path.c_str(), off_t(kSerHeaderBytes + 2 * std::int64_t(frameBytes) + 7)), 0);
        // Re-reading index 2 from the cut file fails, and the shown frame number, samples and
        // source histogram stay as they were.
        EXPECT_EQ(doc.SetFrame(2), leCorrupted);
        EXPECT_EQ(doc.Image().SerFrame, 3);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), doc.Image().Samples.Data()));
        EXPECT_TRUE(*doc.Histograms().Source == *hist.Source);
        // Frame 0 is still whole in the file, so reading goes on after the failure.
        ASSERT_EQ(doc.SetFrame(0), leNone);
        EXPECT_EQ(doc.Image().SerFrame, 1);
    }
}
