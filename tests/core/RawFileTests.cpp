// Camera raw files through the real LibRaw library, on DNG files the tests
// write themselves (image/SynthDng.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/app/AboutText.h"
#include "core/image/Exif.h"
#include "core/image/ImageReader.h"
#include "core/image/JpegDecode.h"
#include "core/image/LibRawBinding.h"
#include "core/image/Loader.h"
#include "core/image/RawFile.h"
#include "core/image/RawLoader.h"
#include "core/image/SynthDng.h"
#include "core/text/TextIds.h"
#include "support/FitsTestFile.h"
#include "support/TempDir.h"

using namespace nebulka;
using namespace nebulka::test;

namespace {

// The library is a dependency of the program (scripts/install-deps): a
// machine without it fails these tests instead of skipping them.
void RequireLibRaw() { ASSERT_TRUE(LibRawLoaded()) << "LibRaw not found; searched libraw_r.so and libraw.so"; }

std::string Row(const std::vector<TFitHeaderLine>& rows, const std::string& key) {
    for (const auto& r : rows)
        if (r.Key == key) return r.Value;
    return "<none>";
}

/// Mean of channel c of interleaved 16-bit R, G, B samples.
double Mean16(const TLoadResult& r, int c) {
    const auto* s = r.Data.As<std::uint16_t>();
    double sum = 0;
    const std::size_t n = std::size_t(r.Width) * r.Height;
    for (std::size_t i = 0; i < n; ++i) sum += s[i * 3 + std::size_t(c)];
    return sum / double(n);
}

}  // namespace

TEST(RawFile, ExposureTimeText) {
    const std::pair<const char*, const char*> cases[] = {
        {"1/250", "1/250 s"}, {"10/300", "1/30 s"}, {"30/1", "30 s"}, {"5/2", "2.5 s"},   {"13/10", "1.3 s"},
        {"1/4000", "1/4000 s"}, {"2/1", "2 s"},    {"15/10", "1.5 s"}, {"0/1", "0 s"},     {"1/0", "1/0"},
        {"abc", "abc"},         {"", ""},          {"7", "7"},         {"1/3", "1/3 s"},   {"4/3", "1.333333 s"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(ExposureTimeText(value), text) << value;
}

TEST(RawFile, PreviewWithExifAndDevelopedData) {
    RequireLibRaw();
    TempDir dir;
    SynthDng f;
    const std::string bytes = SynthDngBytes(f);
    const std::string path = dir.WriteFile("shot.dng", bytes);

    // The preview: kind 17 at the preview's size, its pixels, its EXIF rows.
    TExifInfo exif;
    TLoadResult p = LoadRawFile(path, {}, &exif);
    ASSERT_EQ(p.ErrorCode, leNone);
    EXPECT_EQ(p.Kind, dkRawPreview8);
    EXPECT_EQ(p.RangeClass, 0);
    ASSERT_EQ(p.Width, f.PreviewWidth);
    ASSERT_EQ(p.Height, f.PreviewHeight);
    EXPECT_EQ(p.PixelCount, std::int64_t(f.PreviewWidth) * f.PreviewHeight * 3);
    const std::vector<std::uint8_t> expected = SynthDngPreviewRgb(f);
    ASSERT_GE(p.Data.Size(), expected.size());
    int worst = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) worst = std::max(worst, std::abs(int(p.Data.Data()[i]) - int(expected[i])));
    EXPECT_LE(worst, 24) << "JPEG decoding far from the pixels coded";
    EXPECT_EQ(exif.Orientation, 6);
    const auto rows = ExifRows(exif);
    EXPECT_EQ(Row(rows, "ExposureTime"), "1/250 s");
    EXPECT_EQ(Row(rows, "Model"), f.Model);
    EXPECT_NE(Row(rows, "Orientation"), "<none>");
    EXPECT_EQ(Row(rows, "ExifTag"), "<none>");  // the pointer to the Exif directory is no row
    for (const auto& t : exif.Tags) EXPECT_FALSE(t.Value.empty()) << t.Key;

    // The developed data: kind 16 at the sensor's size; the colours keep the
    // order of the mosaic's values (red lowest, blue highest); the preview's
    // EXIF rows still come, without a turn (the library orients the data).
    TRawLoadOptions raw;
    raw.Preview = false;
    std::vector<int> steps;
    raw.Progress = [&steps](int percent) { steps.push_back(percent); };
    TLoadResult d = LoadRawFile(path, raw, &exif);
    ASSERT_EQ(d.ErrorCode, leNone);
    EXPECT_EQ(d.Kind, dkRawRgb16);
    EXPECT_EQ(d.RangeClass, 1);
    EXPECT_EQ(d.Width, f.Width);
    EXPECT_EQ(d.Height, f.Height);
    EXPECT_EQ(d.PixelCount, std::int64_t(f.Width) * f.Height * 3);
    EXPECT_LT(Mean16(d, 0), Mean16(d, 1));
    EXPECT_LT(Mean16(d, 1), Mean16(d, 2));
    EXPECT_EQ(Row(ExifRows(exif), "Model"), f.Model);
    EXPECT_EQ(exif.Orientation, 0);
    // 10, 20, the library's stages in between, 60, 80.
    ASSERT_GT(steps.size(), 4u);  // the library reports its stages
    EXPECT_EQ(steps.front(), 10);
    EXPECT_EQ(steps[1], 20);
    EXPECT_EQ(std::vector<int>(steps.end() - 2, steps.end()), (std::vector<int>{60, 80}));
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));

    // The file is read, never written.
    EXPECT_EQ(ReadWholeFile(path), bytes);
}

TEST(RawFile, WithoutPreviewOrItsOwnExif) {
    RequireLibRaw();
    TempDir dir;
    SynthDng none;
    none.Preview = false;
    const std::string bare = dir.WriteFile("bare.dng", SynthDngBytes(none));
    SynthDng plain;
    plain.ExposureTime.clear();
    plain.Model.clear();
    plain.Orientation = 0;
    plain.RawOrientation = 8;
    const std::string noExif = dir.WriteFile("plain.dng", SynthDngBytes(plain));

    for (bool preview : {true, false}) {
        SCOPED_TRACE(preview);
        // No preview: the developed data are shown in both modes, without rows.
        TExifInfo exif;
        exif.Orientation = 3;
        exif.Tags.push_back({1, "k", "n", "v", "t"});
        TRawLoadOptions o;
        o.Preview = preview;
        TLoadResult r = LoadRawFile(bare, o, &exif);
        ASSERT_EQ(r.ErrorCode, leNone);
        EXPECT_EQ(r.Kind, dkRawRgb16);
        EXPECT_EQ(r.Width, none.Width);
        EXPECT_TRUE(exif.Tags.empty());
        EXPECT_EQ(exif.Orientation, 0);

        // A JPEG preview without an EXIF block of its own gets the library's,
        // made from the raw image's tags.
        r = LoadRawFile(noExif, o, &exif);
        ASSERT_EQ(r.ErrorCode, leNone);
        EXPECT_EQ(r.Kind, preview ? dkRawPreview8 : dkRawRgb16);
        EXPECT_EQ(Row(ExifRows(exif), "Model"), "Test DNG");
        EXPECT_EQ(exif.Orientation, preview ? 8 : 0);
    }
    // The thumbnail sequence has no fallback: no preview, no thumbnail.
    EXPECT_EQ(LoadRawPreview(bare).ErrorCode, leCorrupted);
    TLoadResult t = LoadRawPreview(noExif);
    EXPECT_EQ(t.ErrorCode, leNone);
    EXPECT_EQ(t.Kind, dkRawPreview8);
    EXPECT_EQ(t.Width, plain.PreviewWidth);
}

TEST(RawFile, CameraOrientationOfTheDevelopedData) {
    RequireLibRaw();
    TempDir dir;
    SynthDng f;
    f.RawOrientation = 6;
    const std::string path = dir.WriteFile("portrait.dng", SynthDngBytes(f));
    TRawLoadOptions o;
    o.Preview = false;
    TLoadResult d = LoadRawFile(path, o, nullptr);
    ASSERT_EQ(d.ErrorCode, leNone);
    EXPECT_EQ(d.Width, f.Height);
    EXPECT_EQ(d.Height, f.Width);
}

namespace {

/// The test DNG with its preview JPEG changed by `change` (same length).
std::string WithPreviewChanged(const SynthDng& f, const std::function<void(std::string&)>& change) {
    std::string bytes = SynthDngBytes(f);
    std::string jpeg = SynthDngPreviewJpeg(f);
    const std::size_t at = bytes.find(jpeg);
    EXPECT_NE(at, std::string::npos);
    change(jpeg);
    bytes.replace(at, jpeg.size(), jpeg);
    return bytes;
}

/// The JPEG with its frame header promising 65535 x 65535 pixels.
void PromiseFourGigapixels(std::string& jpeg) {
    const std::size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    jpeg.replace(sof + 5, 4, "\xFF\xFF\xFF\xFF");
}

}  // namespace

// Damaged and foreign files with a raw extension: an error code without a
// crash, and the file stays as it was. A damaged preview of a good file
// gives way to the developed data in the display loader; the thumbnail
// sequence fails.
TEST(RawFile, DamagedFiles) {
    RequireLibRaw();
    TempDir dir;
    SynthDng f;
    const std::string good = SynthDngBytes(f);
    struct Case {
        const char* What;
        std::string Bytes;
        std::uint8_t PreviewCode, DataCode, ThumbnailCode;
    };
    const Case cases[] = {
        {"garbage", std::string(5000, '\x5a'), leCorrupted, leCorrupted, leCorrupted},
        {"zeros", std::string(64, '\0'), leCorrupted, leCorrupted, leCorrupted},
        {"tiny", "II*", leCorrupted, leCorrupted, leCorrupted},
        {"TIFF header only", good.substr(0, 8), leCorrupted, leCorrupted, leCorrupted},
        {"cut in the first IFD", good.substr(0, 100), leCorrupted, leCorrupted, leCorrupted},
        {"preview JPEG is noise",
         WithPreviewChanged(f, [](std::string& j) {
             for (std::size_t i = 2; i < j.size(); ++i) j[i] = char(i * 31);
         }),
         leNone, leNone, leCorrupted},
        {"preview JPEG cut short",
         WithPreviewChanged(f, [](std::string& j) { std::fill(j.begin() + std::ptrdiff_t(j.size() / 2), j.end(), '\0'); }),
         leNone, leNone, leCorrupted},
        {"preview JPEG promises 4 gigapixels", WithPreviewChanged(f, PromiseFourGigapixels), leNone, leNone, leCorrupted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string path = dir.WriteFile("bad.nef", c.Bytes);
        for (bool preview : {true, false}) {
            TRawLoadOptions o;
            o.Preview = preview;
            TExifInfo exif;
            const TLoadResult r = LoadRawFile(path, o, &exif);
            EXPECT_EQ(r.ErrorCode, preview ? c.PreviewCode : c.DataCode) << preview;
            EXPECT_EQ(r.Data.Empty(), r.ErrorCode != leNone);
            if (r.ErrorCode == leNone) {
                EXPECT_EQ(r.Kind, dkRawRgb16);
            } else {
                EXPECT_TRUE(exif.Tags.empty());
            }
        }
        EXPECT_EQ(LoadRawPreview(path).ErrorCode, c.ThumbnailCode);
        EXPECT_EQ(ReadWholeFile(path), c.Bytes);
    }
    // Cut anywhere: never a crash, never samples with an error, the file unchanged.
    for (std::size_t cut = 16; cut < good.size(); cut += good.size() / 23) {
        const std::string bytes = good.substr(0, cut);
        const std::string path = dir.WriteFile("cut.dng", bytes);
        for (bool preview : {true, false}) {
            TRawLoadOptions o;
            o.Preview = preview;
            const TLoadResult r = LoadRawFile(path, o, nullptr);
            EXPECT_TRUE(r.ErrorCode == leNone || r.ErrorCode == leCorrupted) << cut;
            EXPECT_EQ(r.ErrorCode == leNone, !r.Data.Empty()) << cut;
        }
        EXPECT_EQ(ReadWholeFile(path), bytes);
    }
    EXPECT_EQ(LoadRawFile(dir.Path() + "missing.cr2", {}, nullptr).ErrorCode, leCannotRead);
}

TEST(RawFile, JpegDecoderRefusesWhatItsBytesCannotHold) {
    SynthDng f;
    const std::string jpeg = SynthDngPreviewJpeg(f);
    auto bytes = reinterpret_cast<const std::uint8_t*>(jpeg.data());
    TDecodedJpeg ok = DecodeJpeg(bytes, jpeg.size());
    ASSERT_EQ(ok.ErrorCode, leNone);
    EXPECT_EQ(ok.Width, f.PreviewWidth);
    EXPECT_EQ(DecodeJpeg(bytes, 3).ErrorCode, leCorrupted);
    EXPECT_EQ(DecodeJpeg(nullptr, 0).ErrorCode, leCorrupted);
    EXPECT_GT(MaxJpegPixels(jpeg.size()), std::uint64_t(f.PreviewWidth) * f.PreviewHeight);
    std::string huge = jpeg;
    PromiseFourGigapixels(huge);
    const TDecodedJpeg refused = DecodeJpeg(reinterpret_cast<const std::uint8_t*>(huge.data()), huge.size());
    EXPECT_EQ(refused.ErrorCode, leCorrupted);
    EXPECT_TRUE(refused.Rgb.Empty());
    TExifInfo exif;
    EXPECT_TRUE(ReadJpegExif(bytes, jpeg.size(), exif));
    EXPECT_FALSE(ReadJpegExif(bytes, 3, exif));
    const std::string noise(4000, '\x33');
    EXPECT_FALSE(ReadJpegExif(reinterpret_cast<const std::uint8_t*>(noise.data()), noise.size(), exif));
}

// The binding: a search that finds nothing, a library lacking the entry
// points, and the library itself.
TEST(RawFile, BindingAndAboutText) {
    TempDir dir;
    const std::string path = dir.WriteFile("shot.dng", SynthDngBytes(SynthDng{}));
    const TBuildDate date = BuildDateOf("Apr  4 2024");
    EXPECT_EQ(date.Day, 4);
    EXPECT_EQ(date.Month, 4);
    EXPECT_EQ(date.Year, 2024);

    TLibRawBinding missing;
    EXPECT_FALSE(missing.Bind({"libnebulka-no-such-library.so", ""}));
    EXPECT_FALSE(missing.Loaded());
    TRawLoadOptions o;
    o.Library = &missing;
    EXPECT_EQ(LoadRawFile(path, o, nullptr).ErrorCode, leNoLibRaw);
    EXPECT_EQ(LoadRawPreview(path, &missing).ErrorCode, leNoLibRaw);
    EXPECT_EQ(AboutText(kEnglish, date, {}, missing), "Date of build: 4. 4. 2024\n\nLibRAW: Library LibRAW not found\n");
    EXPECT_EQ(AboutText(kCzech, date, {"Qt 6"}, missing),
              "Datum sestavení: 4. 4. 2024\n\nQt 6\n\nLibRAW: Nenalezena knihovna LibRAW\n");

    // A library that opens but lacks the entry points counts as not found.
    TLibRawBinding foreign;
    EXPECT_FALSE(foreign.Bind({"libz.so.1"}));
    EXPECT_EQ(foreign.LibraryName(), "libz.so.1");
    EXPECT_EQ(foreign.ResolvedCount(), 0);

    // The search list: the thread-safe build first, the plain names after.
    const auto names = LibRawSearchNames();
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], "libraw_r.so");
    EXPECT_EQ(names[1], "libraw_r.so.99");
    EXPECT_NE(std::find(names.begin(), names.end(), "libraw.so.23.0.0"), names.end());
    EXPECT_LT(std::find(names.begin(), names.end(), "libraw.so"), std::find(names.begin(), names.end(), "libraw.so.99.0.0"));

    RequireLibRaw();
    TLibRawBinding found;
    ASSERT_TRUE(found.Bind(LibRawSearchNames()));
    EXPECT_EQ(found.ResolvedCount(), 47);
    EXPECT_EQ(found.LibraryName().rfind("libraw_r.so", 0), 0u) << found.LibraryName();
    const std::string text = AboutText(kEnglish, date, {}, found);
    EXPECT_NE(text.find("LibRAW: " + found.VersionText() + " (ver. " + std::to_string(found.VersionNumber()) + ")\n"),
              std::string::npos)
        << text;
    EXPECT_GT(found.VersionNumber(), 0);
}

// The thumbnail workers decode previews on several threads at once, each
// with a handle of its own: every thread gets the pixels one thread gets.
TEST(RawFile, PreviewsOnFourThreadsAtOnce) {
    RequireLibRaw();
    TempDir dir;
    std::vector<std::string> paths;
    std::vector<TLoadResult> reference;
    for (int i = 0; i < 3; ++i) {
        SynthDng f;
        f.PreviewWidth = 160 + 16 * std::uint32_t(i);
        f.PreviewHeight = 120;
        f.Width = 128;
        f.Height = 96;
        f.JpegQuality = 80 + i * 5;
        std::string name = "t";
        name += std::to_string(i);
        paths.push_back(dir.WriteFile(name + ".dng", SynthDngBytes(f)));
        reference.push_back(LoadRawPreview(paths.back()));
        ASSERT_EQ(reference.back().ErrorCode, leNone);
    }
    constexpr int kThreads = 4, kRounds = 12;
    std::atomic<int> ready{0}, mismatches{0}, failures{0};
    auto work = [&](int t) {
        ready.fetch_add(1);
        while (ready.load() < kThreads) std::this_thread::yield();
        for (int k = 0; k < kRounds; ++k) {
            const std::size_t i = std::size_t(t + k) % paths.size();
            const TLoadResult r = LoadRawPreview(paths[i]);
            if (r.ErrorCode != leNone) {
                failures.fetch_add(1);
                continue;
            }
            const TLoadResult& ref = reference[i];
            if (r.Width != ref.Width || r.Height != ref.Height ||
                std::memcmp(r.Data.Data(), ref.Data.Data(), std::size_t(ref.PixelCount)) != 0)
                mismatches.fetch_add(1);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(mismatches.load(), 0);
}

// Through the loader: the EXIF block belongs to the file shown; a FITS file
// loaded next carries none of it. The reader gives its frame again.
TEST(RawFile, LoaderKeepsTheTagsOfTheFileShown) {
    RequireLibRaw();
    TempDir dir;
    SynthDng f;
    const std::string dng = dir.WriteFile("a.dng", SynthDngBytes(f));
    LoadedImage image;
    std::vector<TFitHeaderLine> header;
    LoadOptions o;
    o.RawPreview = true;
    ASSERT_EQ(LoadImageFile(dng, o, image, header), leNone);
    EXPECT_EQ(image.SourceKind, skRaw);
    EXPECT_EQ(image.DataKind, dkRawPreview8);
    EXPECT_EQ(image.Exif.Orientation, 6);
    EXPECT_FALSE(image.Exif.Tags.empty());
    EXPECT_EQ(Row(header, "ExposureTime"), "1/250 s");

    // Another file: its own rows only (the library's block for a preview
    // without one of its own).
    SynthDng plain = f;
    plain.ExposureTime.clear();
    plain.Model.clear();
    plain.Orientation = 0;
    const std::string other = dir.WriteFile("b.dng", SynthDngBytes(plain));
    ASSERT_EQ(LoadImageFile(other, o, image, header), leNone);
    EXPECT_EQ(Row(header, "Model"), "Test DNG");
    EXPECT_EQ(image.Exif.Orientation, 1);
    for (const TExifTag& t : image.Exif.Tags) EXPECT_NE(t.Value, f.Model);
    ASSERT_EQ(LoadImageFile(dng, o, image, header), leNone);
    const std::string fits = dir.WriteFile("c.fits", FitsHeader(FitsImageCards(16, 4, 4)) + FitsPadData(std::string(32, '\0')));
    ASSERT_EQ(LoadImageFile(fits, o, image, header), leNone);
    EXPECT_TRUE(image.Exif.Tags.empty());
    EXPECT_EQ(image.Exif.Orientation, 0);

    auto reader = MakeImageReader("a.dng", {true});
    ASSERT_EQ(reader->Open(dng, {}), leNone);
    EXPECT_EQ(reader->FrameCount(), 1);
    TLoadResult first, second;
    ASSERT_EQ(reader->ReadFrame(0, first), leNone);
    ASSERT_EQ(reader->ReadFrame(0, second), leNone);
    ASSERT_EQ(first.Data.Size(), second.Data.Size());
    EXPECT_EQ(std::memcmp(first.Data.Data(), second.Data.Data(), std::size_t(first.PixelCount)), 0);
    EXPECT_EQ(reader->ReadFrame(1, second), leCorrupted);
    reader->Close();
    EXPECT_EQ(reader->ReadFrame(0, second), leCorrupted);
}
