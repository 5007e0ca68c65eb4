// The image reader contract (image/ImageReader.h) over FITS, SER and camera
// raw: open, the description, frame reads, close; and two readers on two
// threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/image/FitsReader.h"
#include "core/image/ImageReader.h"
#include "core/image/Loader.h"
#include "core/image/RawLoader.h"
#include "core/image/SerReader.h"
#include "support/FitsTestFile.h"
#include "support/SerTestFile.h"
#include "support/TempDir.h"

using namespace nebulka;
using namespace nebulka::test;

namespace {

// Builds a 16-bit FITS image of w by h with BZERO 32768 and an OBJECT card. Sample i is i*37-1000
// wrapped to int16 and stored big-endian, so i=0 stores -1000 and i=14 stores -482.
std::string Fits16(std::uint32_t w, std::uint32_t h) {
    auto cards = FitsImageCards(16, w, h);
    cards.push_back(FitsCard("BZERO", "32768"));
    cards.push_back(FitsCard("OBJECT", "'M 42'"));
    std::vector<std::int16_t> v(std::size_t(w) * h);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::int16_t>(i * 37 - 1000);
    return FitsHeader(cards) + FitsPadData(BigEndianBytes(v));
}

// Builds a float FITS image with three planes of w by h. The stored values i*0.5-3 rise strictly
// in file order, from -3 upwards, so a reader that keeps their order can be checked without
// knowing its exact rescaling.
std::string FitsFloatRgb(std::uint32_t w, std::uint32_t h) {
    auto cards = FitsImageCards(-32, w, h, 3);
    std::vector<float> v(std::size_t(w) * h * 3);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i) * 0.5f - 3.0f;
    return FitsHeader(cards) + FitsPadData(BigEndianBytes(v));
}

// Finds a card by an exact match on Key and stops at the first hit; an empty header gives false.
bool HasCard(const std::vector<TFitHeaderLine>& header, const std::string& key) {
    for (const auto& c : header)
        if (c.Key == key) return true;
    return false;
}

/// One row of the contract table.
struct Row {
    const char* What;
    std::string FileName;
    std::string Bytes;
    // The result Open must return; any code other than leNone sends the row down the failure path
    // of the loop.
    TLoadError OpenCode;
    std::uint32_t Width, Height;
    TDataKind Kind;
    std::int32_t RangeClass;
    // The expected FrameCount, which is also the first index that ReadFrame must refuse.
    std::int64_t Frames;
    const char* CardKey;                          ///< a card the header holds ("" for none)
    std::function<bool(const TLoadResult&)> Samples;  ///< checks frame 0's samples (when Open succeeds)
};

}  // namespace

// Extensions match in any case (A.FIT, v.Ser, shot.NEF). Raw extensions give a TRawImageReader
// whose Preview flag comes from the first member of TImageReaderOptions. An unknown extension, or
// none at all, gives nullptr.
TEST(ImageReader, FactoryChoosesByExtension) {
    EXPECT_NE(dynamic_cast<TFitsImageReader*>(MakeImageReader("a.fits").get()), nullptr);
    EXPECT_NE(dynamic_cast<TFitsImageReader*>(MakeImageReader("A.FIT").get()), nullptr);
    EXPECT_NE(dynamic_cast<TFitsImageReader*>(MakeImageReader("a.fts").get()), nullptr);
    EXPECT_NE(dynamic_cast<TSerImageReader*>(MakeImageReader("v.Ser").get()), nullptr);
    auto raw = MakeImageReader("shot.cr2");
    ASSERT_NE(dynamic_cast<TRawImageReader*>(raw.get()), nullptr);
    EXPECT_FALSE(dynamic_cast<TRawImageReader*>(raw.get())->Preview());
    auto preview = MakeImageReader("shot.NEF", TImageReaderOptions{true});
    ASSERT_NE(dynamic_cast<TRawImageReader*>(preview.get()), nullptr);
    EXPECT_TRUE(dynamic_cast<TRawImageReader*>(preview.get())->Preview());
    EXPECT_EQ(MakeImageReader("photo.jpg"), nullptr);
    EXPECT_EQ(MakeImageReader("README"), nullptr);
}

TEST(ImageReader, ContractOverFitsAndSer) {
    TempDir dir;
    // With no fields set, the rows below expect this file to read as 4 by 3 pixels, 8-bit mono,
    // with 2 frames.
    SerTestFile ser8;
    SerTestFile ser16;
    ser16.BitDepth = 16;
    ser16.Width = 5;
    ser16.Height = 2;
    // The header count and the frames written agree, so all 3 frames are really present.
    ser16.HeaderFrames = ser16.FramesWritten = 3;
    SerTestFile serRgb;
    // The row below expects colour ID 100 to read as dkU8Rgb with IsColour 1.
    serRgb.ColourId = 100;

    // The columns follow the field order of Row. The last column checks samples taken from frame 0
    // against the generator that wrote them.
    const Row rows[] = {
        {"FITS 16 bit", "a.fits", Fits16(5, 3), leNone, 5, 3, dkU16Shifted, 1, 1, "OBJECT",
         [](const TLoadResult& r) {
             // BZERO 32768: the stored value with its top bit flipped.
             const auto* s = r.Data.As<std::uint16_t>();
             // Checks 15 = 5x3 samples. Flipping the top bit of the stored value equals adding
             // 32768 modulo 2^16. For i=0: -1000 is 0xFC18 as uint16, and 0xFC18 ^ 0x8000 gives
             // 0x7C18, which is 31768 = -1000 + 32768.
             for (std::size_t i = 0; i < 15; ++i)
                 if (s[i] != std::uint16_t(std::uint16_t(std::int16_t(i * 37 - 1000)) ^ 0x8000u)) return false;
             return r.PixelCount == 15 && r.IsColour == 0;
         }},
        {"FITS float RGB", "b.fit", FitsFloatRgb(4, 2), leNone, 4, 2, dkF32Rgb, 2, 1, "NAXIS3",
         [](const TLoadResult& r) {
             // Pixel-interleaved; rescaled into 0..2^32 from min -3 (offset 3),
             // so the order of the stored values (plane by plane) is kept.
             const auto* s = r.Data.As<float>();
             // There are 8 pixels per plane (4x2). Stored value k is plane k/8 at pixel k%8, and
             // the interleaved buffer holds it at 3*pixel+plane. For example, k=9 maps to s[3*1+1]
             // = s[4].
             auto at = [s](std::size_t k) { return s[3 * (k % 8) + k / 8]; };  // k-th stored value
             // Each stored value must come out strictly above the one before it, and the minimum
             // of -3 must map to exactly 0.
             for (std::size_t k = 1; k < 24; ++k)
                 if (!(at(k) > at(k - 1))) return false;
             return at(0) == 0.0f && r.PixelCount == 8 && r.IsColour == 1;
         }},
        {"SER 8 bit mono", "c.ser", SerTestBytes(ser8), leNone, 4, 3, dkU8FitsShifted, 0, 2, "Width",
         [ser8](const TLoadResult& r) { return r.PixelCount == 12 && r.Data.As<std::uint8_t>()[11] == SerTestSample(ser8, 0, 11); }},
        {"SER 16 bit mono", "d.SER", SerTestBytes(ser16), leNone, 5, 2, dkU16Shifted, 1, 3, "Frames count",
         [ser16](const TLoadResult& r) { return r.Data.As<std::uint16_t>()[9] == SerTestSample(ser16, 0, 9); }},
        {"SER RGB", "e.ser", SerTestBytes(serRgb), leNone, 4, 3, dkU8Rgb, 0, 2, "Observer",
         [serRgb](const TLoadResult& r) { return r.IsColour == 1 && r.Data.As<std::uint8_t>()[35] == SerTestSample(serRgb, 0, 35); }},
    };

    for (const Row& row : rows) {
        // Labels every failure with the row's name. An ASSERT failure still ends the whole test,
        // not only this row.
        SCOPED_TRACE(row.What);
        const std::string path = dir.WriteFile(row.FileName, row.Bytes);
        auto reader = MakeImageReader(row.FileName);
        ASSERT_NE(reader, nullptr);
        ASSERT_EQ(reader->Open(path, {}), row.OpenCode);
        EXPECT_EQ(reader->FrameCount(), row.Frames);
        TLoadResult frame;
        // After a failed Open, the reader must describe nothing and must refuse indexes 0, 1 and
        // -1 with leCorrupted, leaving the result empty.
        if (row.OpenCode != leNone) {
            EXPECT_EQ(reader->Width(), 0u);
            EXPECT_EQ(reader->Height(), 0u);
            EXPECT_TRUE(reader->Header().empty());
            for (std::int64_t i : {0, 1, -1}) {
                EXPECT_EQ(reader->ReadFrame(i, frame), leCorrupted);
                EXPECT_EQ(frame.ErrorCode, leCorrupted);
                EXPECT_TRUE(frame.Data.Empty());
            }
            reader->Close();
            continue;
        }
        EXPECT_EQ(reader->Width(), row.Width);
        EXPECT_EQ(reader->Height(), row.Height);
        EXPECT_EQ(reader->Kind(), row.Kind);
        EXPECT_EQ(reader->RangeClass(), row.RangeClass);
        // Matches both "a.fits" and "b.fit". Every FITS header must carry BITPIX, whatever card
        // the row names.
        if (row.FileName.find(".fit") != std::string::npos) {
            EXPECT_TRUE(HasCard(reader->Header(), "BITPIX"));
        }
        if (*row.CardKey) {
            EXPECT_TRUE(HasCard(reader->Header(), row.CardKey));
        }

        ASSERT_EQ(reader->ReadFrame(0, frame), leNone);
        EXPECT_EQ(frame.ErrorCode, leNone);
        EXPECT_EQ(frame.Width, row.Width);
        EXPECT_EQ(frame.Height, row.Height);
        EXPECT_EQ(frame.Kind, row.Kind);
        EXPECT_EQ(frame.RangeClass, row.RangeClass);
        EXPECT_TRUE(row.Samples(frame));

        // The same frame again gives the same samples; a frame past the end fails cleanly.
        TLoadResult again;
        // Reading frame 0 a second time must give the same samples byte for byte, so reads must
        // not consume or change state.
        ASSERT_EQ(reader->ReadFrame(0, again), leNone);
        ASSERT_EQ(again.Data.Size(), frame.Data.Size());
        EXPECT_EQ(std::memcmp(again.Data.Data(), frame.Data.Data(), frame.Data.Size()), 0);
        // The index equal to the frame count is one past the last frame, so it must fail and clear
        // the result. -1 must fail as well.
        EXPECT_EQ(reader->ReadFrame(row.Frames, again), leCorrupted);
        EXPECT_TRUE(again.Data.Empty());
        EXPECT_EQ(reader->ReadFrame(-1, again), leCorrupted);

        // Closed: the description stays, frames are no longer read.
        reader->Close();
        // Close keeps the description (width still reported) but stops frame reads.
        EXPECT_EQ(reader->Width(), row.Width);
        EXPECT_EQ(reader->ReadFrame(0, again), leCorrupted);
        EXPECT_TRUE(again.Data.Empty());
    }
}

TEST(ImageReader, FitsOpenErrors) {
    TempDir dir;
    // 3000 bytes of 'x' carry no valid header card, so Open reports leCorrupted rather than
    // leCannotRead.
    const std::string junk = dir.WriteFile("junk.fits", std::string(3000, 'x'));
    auto cards = FitsImageCards(16, 4, 4);
    // Index 2 of the generated cards is overwritten with NAXIS 0. With EXTEND T and no data after
    // the header, Open must report leExtendedData.
    cards[2] = FitsCard("NAXIS", "0");
    cards.push_back(FitsCard("EXTEND", "T"));
    const std::string extended = dir.WriteFile("ext.fits", FitsHeader(cards));
    // The header promises 100x100 16-bit samples, but only two bytes follow it.
    const std::string shortData = dir.WriteFile("short.fits", FitsHeader(FitsImageCards(16, 100, 100)) + "ab");

    // One reader is reused for every Open, so each Open must replace what the previous one found.
    TFitsImageReader reader;
    EXPECT_EQ(reader.Open(dir.Path() + "missing.fits", {}), leCannotRead);
    EXPECT_EQ(reader.Open(junk, {}), leCorrupted);
    EXPECT_EQ(reader.Open(extended, {}), leExtendedData);
    // A header that promises more data than the file holds opens, but its frame is refused.
    ASSERT_EQ(reader.Open(shortData, {}), leNone);
    EXPECT_EQ(reader.Width(), 100u);
    TLoadResult r;
    EXPECT_EQ(reader.ReadFrame(0, r), leCorrupted);
    EXPECT_TRUE(r.Data.Empty());
}

// A SER file whose header promises more frames than it holds opens with the
// frames it has; the missing ones fail cleanly.
TEST(ImageReader, SerPromisingMoreFramesThanItHolds) {
    TempDir dir;
    SerTestFile f;
    f.HeaderFrames = 10;
    f.FramesWritten = 3;
    const std::string bytes = SerTestBytes(f);
    // 178 bytes of SER header plus 3 frames of 12 bytes each (4x3 pixels at 8 bits).
    ASSERT_EQ(bytes.size(), 178u + 3u * 12u);
    const std::string path = dir.WriteFile("short.ser", bytes);

    TSerImageReader reader;
    ASSERT_EQ(reader.Open(path, {}), leNone);
    // The frame count comes from the bytes present, not from the 10 frames the header claims.
    EXPECT_EQ(reader.FrameCount(), 3);
    for (std::int64_t i : {0, 2, 3, 9, 10}) {
        TLoadResult r;
        // Indexes 0 and 2 exist. Indexes 3, 9 and 10 lie beyond the written frames and must fail
        // with empty data.
        EXPECT_EQ(reader.ReadFrame(i, r), i < 3 ? leNone : leCorrupted) << i;
        EXPECT_EQ(r.Data.Empty(), i >= 3) << i;
    }
    reader.Close();

    LoadedImage image;
    std::vector<TFitHeaderLine> header;
    // LoadImageFile loads one frame of 12 pixels but still reports all 3 frames in SerFrameCount.
    EXPECT_EQ(LoadImageFile(path, {}, image, header), leNone);
    EXPECT_EQ(image.PixelCount, 12);
    EXPECT_EQ(image.SerFrameCount, 3);
}

// A file the raw library refuses (the real frames: RawFileTests.cpp).
TEST(ImageReader, RawReader) {
    TempDir dir;
    // 64 zero bytes under a raw extension, for both the full-image mode and the preview mode.
    const std::string path = dir.WriteFile("shot.cr2", std::string(64, '\0'));
    for (bool preview : {false, true}) {
        TRawImageReader reader(preview);
        const TLoadError code = reader.Open(path, {});
        // Whether or not the library loads, the reader has no frames and refuses frame 0.
        EXPECT_EQ(reader.FrameCount(), 0);
        TLoadResult r;
        EXPECT_EQ(reader.ReadFrame(0, r), leCorrupted);
        EXPECT_TRUE(r.Data.Empty());
        if (!LibRawAvailable()) {
            EXPECT_EQ(code, leNoLibRaw);
            continue;
        }
        EXPECT_EQ(code, leCorrupted);
    }
    // The skip is issued after the checks above have run, so a missing library still has its error
    // code verified.
    if (!LibRawAvailable()) GTEST_SKIP() << "LibRaw cannot be loaded here: only the missing-library error was checked";
}

// LoadImageFile and a TFitsImageReader on the same file must agree on size, kind, range class,
// samples byte for byte, and header cards in the same order.
TEST(ImageReader, LoadImageFileMatchesTheReader) {
    TempDir dir;
    const std::string path = dir.WriteFile("a.fts", Fits16(7, 5));
    LoadedImage image;
    std::vector<TFitHeaderLine> header;
    ASSERT_EQ(LoadImageFile(path, {}, image, header), leNone);
    EXPECT_EQ(image.SourceKind, 1);

    TFitsImageReader reader;
    ASSERT_EQ(reader.Open(path, {}), leNone);
    TLoadResult r;
    ASSERT_EQ(reader.ReadFrame(0, r), leNone);
    EXPECT_EQ(image.ImageWidth, r.Width);
    EXPECT_EQ(image.ImageHeight, r.Height);
    EXPECT_EQ(image.DataKind, r.Kind);
    EXPECT_EQ(image.RangeClass, r.RangeClass);
    EXPECT_EQ(image.PixelCount, r.PixelCount);
    ASSERT_EQ(image.Samples.Size(), r.Data.Size());
    EXPECT_EQ(std::memcmp(image.Samples.Data(), r.Data.Data(), r.Data.Size()), 0);
    ASSERT_EQ(header.size(), reader.Header().size());
    for (std::size_t i = 0; i < header.size(); ++i) {
        EXPECT_EQ(header[i].Key, reader.Header()[i].Key);
        EXPECT_EQ(header[i].Value, reader.Header()[i].Value);
    }
}

// Two readers on two threads read the same file at once. The file is large
// enough for the multi-threaded conversion (two parts of at least 8 MB) and
// is float, so the rescaling runs too.
TEST(ImageReader, TwoReadersOnTwoThreadsAtOnce) {
    TempDir dir;
    // 2048 x 1100 float samples come to 9,011,200 bytes of data.
    const std::uint32_t w = 2048, h = 1100;
    auto cards = FitsImageCards(-32, w, h);
    std::vector<float> v(std::size_t(w) * h);
    // Values (i*7919) % 65521 - 100 lie between -100 and 65420 and do not follow pixel order, so a
    // conversion that mixes parts of the image would show up.
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>((i * 7919) % 65521) - 100.0f;
    const std::string path = dir.WriteFile("big.fits", FitsHeader(cards) + FitsPadData(BigEndianBytes(v)));

    TLoadResult reference;
    {
        TFitsImageReader reader;
        ASSERT_EQ(reader.Open(path, {}), leNone);
        ASSERT_EQ(reader.ReadFrame(0, reference), leNone);
    }

    for (int round = 0; round < 3; ++round) {
        TLoadResult results[2];
        // Both codes start as failures, so a thread that never reaches Open still fails the check.
        TLoadError codes[2] = {leCorrupted, leCorrupted};
        std::atomic<int> ready{0};
        // Each thread makes its own reader and then spins until both have done so, so that their
        // Open and ReadFrame calls overlap. Each thread writes only its own slot t.
        auto work = [&](int t) {
            auto reader = MakeImageReader("big.fits");
            ready.fetch_add(1);
            while (ready.load() < 2) std::this_thread::yield();  // both start together
            codes[t] = reader->Open(path, {});
            if (codes[t] == leNone) codes[t] = reader->ReadFrame(0, results[t]);
            reader->Close();
        };
        // Both joins finish before any slot is read, so the main thread sees each thread's
        // finished results.
        std::thread a(work, 0), b(work, 1);
        a.join();
        b.join();
        for (int t = 0; t < 2; ++t) {
            ASSERT_EQ(codes[t], leNone) << t;
            ASSERT_EQ(results[t].Data.Size(), reference.Data.Size()) << t;
            EXPECT_EQ(std::memcmp(results[t].Data.Data(), reference.Data.Data(), reference.Data.Size()), 0) << t;
        }
    }
}
