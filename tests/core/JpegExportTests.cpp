// Saving the view as JPEG: numbered names that never replace a file, the
// EXIF block read back with Exiv2, failures that leave nothing behind, and
// the corners-and-centre picture.
#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "core/image/ExifWrite.h"
#include "core/image/JpegDecode.h"
#include "core/processing/DisplayBitmap.h"
#include "core/text/jazyk.h"
#include "core/view/JpegExport.h"
#include "support/TempDir.h"

using namespace nebulka;
namespace fs = std::filesystem;

namespace {

/// A picture whose pixel (x, y) tells where it came from.
struct TestPicture {
    std::uint32_t W, H;
    std::vector<std::uint32_t> Px;
    TestPicture(std::uint32_t w, std::uint32_t h) : W(w), H(h), Px(std::size_t(w) * h) {
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) Px[std::size_t(y) * w + x] = Code(x, y);
    }
    // Keeps x in the low 12 bits and y in the next 12, with the top byte set.
    static std::uint32_t Code(std::uint32_t x, std::uint32_t y) { return 0xFF000000u | (x & 0xFFF) | ((y & 0xFFF) << 12); }
    PictureView View() const {
        // Rows are packed with no padding, so the stride is W x 4 bytes.
        return PictureView{reinterpret_cast<const std::uint8_t*>(Px.data()), W, H, std::size_t(W) * 4, false};
    }
};

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // Sorting lets the concurrency test look names up with binary_search.
    std::sort(names.begin(), names.end());
    return names;
}

Exiv2::ExifData ReadExif(const std::string& path) {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    return image->exifData();
}

std::string Tag(const Exiv2::ExifData& exif, const char* key) {
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    // A missing tag compares as the text "(none)", so absence can be checked like any value.
    return it == exif.end() ? std::string("(none)") : it->toString();
}

// Only the folder, file name and picture are set. Header, EXIF, source kind and infix keep their
// defaults.
ExportRequest Request(const std::string& folder, const std::string& name, const TestPicture& picture) {
    ExportRequest rq;
    rq.Folder = folder;
    rq.FileName = name;
    rq.Picture = picture.View();
    return rq;
}

/// Runs `body` in a child process and returns its exit code (limits and
/// identities set there stay there).
template <class F> int InChild(F body) {
    const pid_t pid = ::fork();
    // The child leaves with _exit, so the test framework's exit handlers do not run a second time
    // there.
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal is reported as 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

}  // namespace

TEST(ExifWrite, HeaderValuesAsNumbersDatesAndTexts) {
    // A value counts as a number after dropping a "/" comment and single quotes. A leading plus
    // sign and an exponent marked E or D are accepted. Trailing letters, an empty value or a
    // comment alone are rejected.
    struct NumberCase {
        const char* value;
        bool ok;
        double number;
    } numbers[] = {{"300.5 / exposure", true, 300.5}, {"1.5E+01", true, 15}, {"2.0D1", true, 20}, {"'120'", true, 120},
                   {"+4", true, 4},   {"abc", false, 0},   {"12abc", false, 0}, {"", false, 0}, {"/ only", false, 0}};
    for (const auto& c : numbers) {
        double v = -1;
        EXPECT_EQ(HeaderNumber(c.value, v), c.ok) << c.value;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.number) << c.value;
        }
    }
    // A date of the form year-month-dayThours:minutes:seconds becomes EXIF's colon-separated form
    // and loses any fraction of a second. A date alone gets blank time fields with the colons
    // kept. Other layouts, a month out of range or missing seconds give no tag.
    struct DateCase {
        const char* value;
        const char* exif;  // nullptr: no tag
    } dates[] = {{"'2024-03-15T21:34:56' / UTC", "2024:03:15 21:34:56"},
                 {"'2024-03-15T21:34:56.125'", "2024:03:15 21:34:56"},
                 {"'2024-03-15'", "2024:03:15   :  :  "},
                 {"'15/03/24'", nullptr},
                 {"'2024-13-01T00:00:00'", nullptr},
                 {"'2024-03-15T21:34'", nullptr}};
    for (const auto& c : dates) {
        std::string out;
        EXPECT_EQ(ExifDateTime(c.value, out), c.exif != nullptr) << c.value;
        if (c.exif) {
            EXPECT_EQ(out, c.exif) << c.value;
        }
    }
    // Takes the text between the quotes, so a slash inside them stays. A value with no quotes
    // gives an empty text.
    EXPECT_EQ(HeaderQuotedText("'ZWO ASI294MC' / camera"), "ZWO ASI294MC");
    EXPECT_EQ(HeaderQuotedText("'A/B'"), "A/B");
    EXPECT_EQ(HeaderQuotedText("X"), "");
}

TEST(ExifWrite, NumbersAsRationals) {
    // Each value becomes a reduced fraction: 5.6 gives 28/5 and 300.5 gives 601/2.
    struct Case {
        double value;
        std::uint32_t num, den;
    } cases[] = {{1.0 / 250, 1, 250}, {300, 300, 1}, {1.3, 13, 10}, {0.3, 3, 10}, {5, 5, 1}, {5.6, 28, 5}, {300.5, 601, 2}};
    for (const auto& c : cases) {
        TExifRational r;
        ASSERT_TRUE(ToExifRational(c.value, r)) << c.value;
        EXPECT_EQ(r.Numerator, c.num) << c.value;
        EXPECT_EQ(r.Denominator, c.den) << c.value;
    }
    TExifRational r;
    // Zero, negative values and values too large for the 32-bit fields are refused.
    EXPECT_FALSE(ToExifRational(0, r));
    EXPECT_FALSE(ToExifRational(-2, r));
    EXPECT_FALSE(ToExifRational(1e12, r));
}

TEST(JpegExport, FitsHeaderTagsReadBackWithExiv2) {
    test::TempDir dir;
    const TestPicture picture(40, 30);
    const std::vector<TFitHeaderLine> header = {
        {"SIMPLE", "T", ""},
        {"EXPTIME", "3.0E+02 / exposure time in seconds", ""},
        {"DATE-OBS", "'2024-03-15T21:34:56' / UTC", ""},
        {"FOCALLEN", "400", ""},
        {"APTDIA", "80.0", ""},
        {"INSTRUME", "'ZWO ASI294MC'", ""},
    };
    ExportRequest rq = Request(dir.Path(), "M42.light.fits", picture);
    rq.Header = &header;
    rq.SourceKind = skFits;
    const ExportResult r = ExportJpeg(rq);
    ASSERT_EQ(r.Problem, ExportProblem::None);
    // The name is cut at its first dot and numbered from 1: "M42.light.fits" becomes "M42_1.jpg".
    EXPECT_EQ(r.Path, dir.Path() + "M42_1.jpg");
    const Exiv2::ExifData exif = ReadExif(r.Path);
    EXPECT_EQ(Tag(exif, "Exif.Photo.ExposureTime"), "300/1");
    EXPECT_EQ(Tag(exif, "Exif.Image.DateTime"), "2024:03:15 21:34:56");
    EXPECT_EQ(Tag(exif, "Exif.Photo.FocalLength"), "400/1");
    // The f-number is focal length over aperture diameter, 400 / 80 = 5. It is written only when
    // both are numbers.
    EXPECT_EQ(Tag(exif, "Exif.Photo.FNumber"), "5/1");
    EXPECT_EQ(Tag(exif, "Exif.Image.Model"), "ZWO ASI294MC");
    // The exposure time is stored as an unsigned rational, not as text.
    EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Photo.ExposureTime"))->typeId(), Exiv2::unsignedRational);
    // The picture itself is whole, at the picture's size.
    const std::string bytes = test::ReadWholeFile(r.Path);
    // Decoding the file back checks that the EXIF block did not damage the JPEG data.
    const TDecodedJpeg decoded = DecodeJpeg(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_EQ(decoded.ErrorCode, 0);
    EXPECT_EQ(decoded.Width, 40u);
    EXPECT_EQ(decoded.Height, 30u);

#ifdef NEBULKA_EXIV2_TOOL
    // What another program reads.
    const std::string listing = dir.Path() + "listing.txt";
    // Runs only when the build names an exiv2 command-line tool. It checks how that tool prints
    // the tags.
    ASSERT_EQ(std::system((std::string(NEBULKA_EXIV2_TOOL) + " -pa '" + r.Path + "' > '" + listing + "'").c_str()), 0);
    const std::string text = test::ReadWholeFile(listing);
    EXPECT_NE(text.find("Exif.Image.DateTime"), std::string::npos) << text;
    EXPECT_NE(text.find("300 s"), std::string::npos) << text;
    EXPECT_NE(text.find("F5"), std::string::npos) << text;
#endif
}

// A quoted word instead of a number drops only that tag. Because the aperture is unknown, the
// f-number is dropped even though the focal length is kept.
TEST(JpegExport, ValuesThatAreNotNumbersLeaveOutTheirTagsOnly) {
    test::TempDir dir;
    const TestPicture picture(16, 16);
    const std::vector<TFitHeaderLine> header = {{"EXPTIME", "'long'", ""},
                                                {"DATE-OBS", "'yesterday'", ""},
                                                {"FOCALLEN", "530.0", ""},
                                                {"APTDIA", "'unknown'", ""},
                                                {"INSTRUME", "'A'", ""}};
    ExportRequest rq = Request(dir.Path(), "NGC7000.fit", picture);
    rq.Header = &header;
    rq.SourceKind = skFits;
    const ExportResult r = ExportJpeg(rq);
    ASSERT_EQ(r.Problem, ExportProblem::None);
    const Exiv2::ExifData exif = ReadExif(r.Path);
    EXPECT_EQ(Tag(exif, "Exif.Photo.FocalLength"), "530/1");
    for (const char* key : {"Exif.Photo.ExposureTime", "Exif.Image.DateTime", "Exif.Photo.FNumber"})
        EXPECT_EQ(Tag(exif, key), "(none)") << key;
    EXPECT_EQ(Tag(exif, "Exif.Image.Model"), "A");
}

TEST(JpegExport, RawFileKeepsTheCameraTagsButNotThePreviewsTurn) {
    test::TempDir dir;
    const TestPicture picture(24, 16);
    TExifInfo kept;
    kept.Orientation = 6;
    kept.Tags = {{271, "Exif.Image.Make", "Make", "Canon", ""},
                 {272, "Exif.Image.Model", "Model", "Canon EOS 6D", ""},
                 {274, "Exif.Image.Orientation", "Orientation", "6", ""},
                 {33434, "Exif.Photo.ExposureTime", "ExposureTime", "1/250", ""},
                 {34855, "Exif.Photo.ISOSpeedRatings", "ISOSpeedRatings", "1600", ""},
                 {40962, "Exif.Photo.PixelXDimension", "PixelXDimension", "5472", ""}};
    // For a raw file the EXIF tags come from the kept camera block; this header exposure of 30
    // must not appear.
    const std::vector<TFitHeaderLine> header = {{"EXPTIME", "30", ""}};  // not used for a raw file
    ExportRequest rq = Request(dir.Path(), "IMG_0001.CR2", picture);
    rq.Header = &header;
    rq.Exif = &kept;
    rq.SourceKind = skRaw;
    const ExportResult r = ExportJpeg(rq);
    ASSERT_EQ(r.Problem, ExportProblem::None);
    const Exiv2::ExifData exif = ReadExif(r.Path);
    EXPECT_EQ(Tag(exif, "Exif.Image.Make"), "Canon");
    EXPECT_EQ(Tag(exif, "Exif.Image.Model"), "Canon EOS 6D");
    EXPECT_EQ(Tag(exif, "Exif.Photo.ExposureTime"), "1/250");
    EXPECT_EQ(Tag(exif, "Exif.Photo.ISOSpeedRatings"), "1600");
    // The orientation and pixel size tags are left out, so the exported picture is not turned
    // again.
    EXPECT_EQ(Tag(exif, "Exif.Image.Orientation"), "(none)");
    EXPECT_EQ(Tag(exif, "Exif.Photo.PixelXDimension"), "(none)");
}

TEST(JpegExport, NumberedNamesNeverReplaceAFile) {
    test::TempDir dir;
    const TestPicture picture(8, 8);
    dir.WriteFile("IMG_0001_1.jpg", "keep");
    dir.WriteFile("M42_2.jpg", "keep");
    // Each case names the smallest free number for its base name. IMG_0001_1 is taken, so 2 is
    // used. M42 takes 1 first and then skips the existing 2 to use 3.
    struct Case {
        const char* file;
        const char* infix;
        const char* written;
    } cases[] = {{"IMG_0001.CR2", kViewPictureInfix, "IMG_0001_2.jpg"},
                 {"M42.light.fits", kViewPictureInfix, "M42_1.jpg"},  // a free number below a taken one
                 {"M42.light.fits", kViewPictureInfix, "M42_3.jpg"},
                 {"M42.light.fits", kCornersPictureInfix, "M42_sachovnice_1.jpg"},
                 {".hidden.fits", kViewPictureInfix, "_1.jpg"},
                 {"noextension", kViewPictureInfix, "noextension_1.jpg"}};
    for (const auto& c : cases) {
        ExportRequest rq = Request(dir.Path(), c.file, picture);
        rq.Infix = c.infix;
        // Only the view picture carries EXIF; the corners picture is written without it.
        rq.WithExif = std::string(c.infix) == kViewPictureInfix;
        const ExportResult r = ExportJpeg(rq);
        ASSERT_EQ(r.Problem, ExportProblem::None) << c.file;
        EXPECT_EQ(r.Path, dir.Path() + c.written);
    }
    EXPECT_EQ(test::ReadWholeFile(dir.Path() + "IMG_0001_1.jpg"), "keep");
    EXPECT_EQ(test::ReadWholeFile(dir.Path() + "M42_2.jpg"), "keep");
    // A very long name still gives a name the folder takes.
    const std::string longName = std::string(300, 'x') + ".fits";
    const ExportResult r = ExportJpeg(Request(dir.Path(), longName, picture));
    ASSERT_EQ(r.Problem, ExportProblem::None) << ExportProblemText(r, kEnglish);
    EXPECT_LE(fs::path(r.Path).filename().string().size(), 255u);
}

TEST(JpegExport, ExportsAtOnceTakeDifferentNumbers) {
    test::TempDir dir;
    const TestPicture picture(64, 48);
    // Four threads each export the same name six times, 24 files in all.
    constexpr int kThreads = 4, kEach = 6;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i)
                if (ExportJpeg(Request(dir.Path(), "M31.fits", picture)).Problem != ExportProblem::None) ++failures;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    const auto names = Names(dir.Path());
    // Exactly 24 files means no export replaced another's file and no temporary file remained.
    ASSERT_EQ(names.size(), std::size_t(kThreads * kEach));  // no temporary file left, none replaced
    // The numbers must be exactly 1 to 24, each taken once.
    for (int n = 1; n <= kThreads * kEach; ++n)
        EXPECT_TRUE(std::binary_search(names.begin(), names.end(), "M31_" + std::to_string(n) + ".jpg")) << n;
}

TEST(JpegExport, ReadOnlyFolderGivesTheMessageAndNoFile) {
    test::TempDir dir;
    const std::string folder = dir.MakeFolder("readonly") + "/";
    // The parent folder stays writable and only the target folder is made read-only.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const TestPicture picture(8, 8);
    // The administrator may write anywhere: the export runs as nobody then.
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() == 0 && !nobody) GTEST_SKIP() << "running as root without a user nobody to drop to";
    const int code = InChild([&] {
        if (::geteuid() == 0 && (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)) return 100;
        const ExportResult r = ExportJpeg(Request(folder, "M42.fits", picture));
        // The exit code is 0 when the result is CannotCreate with EACCES. Otherwise it is 1 plus
        // the problem, and 100 means the switch of user failed.
        return r.Problem == ExportProblem::CannotCreate && r.Errno == EACCES ? 0 : 1 + int(r.Problem);
    });
    ::chmod(folder.c_str(), 0755);
    // The folder was made writable again before these checks, so the temporary directory can be
    // removed afterwards.
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(Names(folder).empty());
    ExportResult failed;
    failed.Problem = ExportProblem::CannotCreate;
    failed.Errno = EACCES;
    // The message puts the system's text for the errno in parentheses.
    EXPECT_EQ(ExportProblemText(failed, kEnglish), "Cannot create a file in the destination folder (Permission denied)");
    // The Czech message is checked only for not containing the English wording.
    EXPECT_EQ(ExportProblemText(failed, kCzech).find("Cannot"), std::string::npos);
}

TEST(JpegExport, FullDiskLeavesNoPartialFile) {
    test::TempDir dir;
    // At 512 x 512 the encoded JPEG is larger than the 4096-byte file-size limit.
    const TestPicture picture(512, 512);  // noise-free but far over 4 KiB as JPEG
    const int code = InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 100;
        const ExportResult r = ExportJpeg(Request(dir.Path(), "M42.fits", picture));
        // The write has to fail with EFBIG and be reported as WriteFailed.
        return r.Problem == ExportProblem::WriteFailed && r.Errno == EFBIG ? 0 : 1 + int(r.Problem);
    });
    EXPECT_EQ(code, 0);
    // No file remains, neither the numbered one nor any temporary file.
    EXPECT_TRUE(Names(dir.Path()).empty());
}

TEST(JpegExport, NothingShownIsRefused) {
    test::TempDir dir;
    ExportRequest rq;
    rq.Folder = dir.Path();
    rq.FileName = "M42.fits";
    // A request with no picture set is refused before any file is created.
    EXPECT_EQ(ExportJpeg(rq).Problem, ExportProblem::NoPicture);
    EXPECT_TRUE(Names(dir.Path()).empty());
}

// Items 0 to 6 map to qualities 70 to 100 in steps of 5. Any index outside that range gives 100.
TEST(JpegExport, QualityItems) {
    const int expected[] = {70, 75, 80, 85, 90, 95, 100};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(JpegQualityOfItem(i), expected[i]);
    EXPECT_EQ(JpegQualityOfItem(-1), 100);
    EXPECT_EQ(JpegQualityOfItem(7), 100);
}
