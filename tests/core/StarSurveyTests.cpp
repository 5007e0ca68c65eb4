// The folder's star figures measured in the background: every file once,
// cached by path, size and modification time; a changed file measured again;
// a file that cannot be loaded reported; the shown frame with its stars.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "core/image/Synth.h"
#include "core/stars/StarSurvey.h"
#include "core/stars/StarSynth.h"
#include "support/TempDir.h"

namespace nebulka {
namespace {

std::string WriteField(const test::TempDir& dir, const std::string& name, int stars, double fwhm, std::uint32_t seed) {
    stars::TSynthOptions o;
    o.Width = 256;
    o.Height = 192;
    o.Stars = stars;
    o.Fwhm = fwhm;
    o.Seed = seed;
    const std::string path = dir.Path() + name;
    EXPECT_TRUE(WriteStarFieldFits(path, stars::MakeStarField(o).Pixels, o.Width, o.Height, 16));
    return path;
}

// Sets the file's modification time (seconds since the epoch).
void SetMTime(const std::string& path, long seconds) {
    timespec t[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), t, 0), 0);
}

TEST(StarSurvey, MeasuresEveryFileOnceAndAgainWhenItChanges) {
    test::TempDir dir;
    std::vector<std::string> paths = {WriteField(dir, "a.fits", 40, 3.0, 1), WriteField(dir, "b.fits", 10, 5.0, 2),
                                      dir.WriteFile("c.fits", "not a FITS file at all")};
    for (const std::string& p : paths) SetMTime(p, 1000000);
    std::atomic<int> notices{0};
    StarSurvey survey(2, [&](std::uint64_t, std::size_t) { ++notices; });
    survey.SetFiles(paths, false);
    survey.WaitIdle();
    std::size_t done = 0, total = 0;
    survey.Progress(done, total);
    EXPECT_EQ(done, 3u);
    EXPECT_EQ(total, 3u);
    EXPECT_EQ(notices.load(), 3);
    const TStarFigures a = survey.Figures(0), b = survey.Figures(1), c = survey.Figures(2);
    ASSERT_TRUE(a.Measured && b.Measured);
    EXPECT_GT(a.Count, b.Count);
    EXPECT_NEAR(a.Fwhm, 3.0, 0.3);
    EXPECT_NEAR(b.Fwhm, 5.0, 0.5);
    EXPECT_FALSE(c.Measured);
    EXPECT_NE(c.Error, leNone);
    // Same as measuring the file alone.
    LoadedImage scratch;
    const TStarFigures alone = MeasureFileFigures(paths[0], false, scratch);
    EXPECT_EQ(alone.Count, a.Count);
    EXPECT_DOUBLE_EQ(alone.Hfr, a.Hfr);

    // b's bytes replaced by a's, with b's size and time kept: the cache
    // answers (it is not measured again) ...
    const std::string aBytes = test::ReadWholeFile(paths[0]);
    ASSERT_EQ(aBytes.size(), test::ReadWholeFile(paths[1]).size());
    dir.WriteFile("b.fits", aBytes);
    SetMTime(paths[1], 1000000);
    survey.SetFiles(paths, false);
    survey.WaitIdle();
    EXPECT_EQ(survey.Figures(1).Count, b.Count);
    // ... and with a new time it is measured again.
    SetMTime(paths[1], 1000001);
    survey.SetFiles(paths, false);
    survey.WaitIdle();
    EXPECT_EQ(survey.Figures(1).Count, a.Count);
    EXPECT_DOUBLE_EQ(survey.Figures(1).Hfr, a.Hfr);
    // The cache holds figures only: far less than one frame per file.
    EXPECT_EQ(survey.CachedFiles(), 3u);
    EXPECT_LT(survey.CachedBytes(), 3u * 2048u);
}

TEST(StarSurvey, ANewListReplacesTheOldAndTheShownFrameComesWithItsStars) {
    test::TempDir dir;
    stars::TSynthOptions o;
    o.Width = 200;
    o.Height = 150;
    o.Stars = 25;
    const stars::TSynthField field = stars::MakeStarField(o);
    std::atomic<std::uint64_t> token{0};
    std::shared_ptr<const TFrameStars> got;
    std::mutex m;
    StarSurvey survey(1, {}, [&](std::uint64_t t, std::shared_ptr<const TFrameStars> s) {
        std::lock_guard lock(m);
        got = std::move(s);
        token = t;
    });
    auto frame = std::make_unique<TShownFrame>();
    frame->Token = 7;
    frame->DataKind = dkF32;
    frame->Width = o.Width;
    frame->Height = o.Height;
    frame->Samples.resize(field.Pixels.size() * sizeof(float));
    std::memcpy(frame->Samples.data(), field.Pixels.data(), frame->Samples.size());
    frame->PixelScale = 2.0;
    survey.MeasureShown(std::move(frame));
    survey.SetFiles({WriteField(dir, "x.fits", 5, 3, 3)}, false);
    survey.SetFiles({}, false);
    survey.WaitIdle();
    std::size_t done = 0, total = 0;
    survey.Progress(done, total);
    EXPECT_EQ(total, 0u);
    EXPECT_FALSE(survey.Figures(0).Measured);
    std::lock_guard lock(m);
    ASSERT_TRUE(got);
    EXPECT_EQ(token.load(), 7u);
    EXPECT_GE(got->Count, 20);
    EXPECT_EQ(std::int64_t(got->Stars.size()), got->Detected);
    EXPECT_NEAR(got->FwhmArcsec, got->Fwhm * 2.0, 1e-9);
}

}  // namespace
}  // namespace nebulka

namespace nebulka {
namespace {
TEST(StarSurvey, FloatFrameMeasuredOnAWorker) {
    test::TempDir dir;
    StarFieldOptions o;
    o.Width = 2400;
    o.Height = 1800;
    o.Stars = 300;
    const std::string path = dir.Path() + "f.fits";
    ASSERT_TRUE(WriteStarFieldFits(path, GenerateStarField(o), o.Width, o.Height, -32));
    LoadedImage scratch;
    const TStarFigures f = MeasureFileFigures(path, false, scratch);
    EXPECT_TRUE(f.Measured);
    EXPECT_GT(f.Count, 100);
    // A survey that goes (the window closing) while its workers measure:
    // each finishes its frame before anything of it is freed.
    for (int round = 0; round < 4; ++round) {
        StarSurvey survey(2);
        survey.SetFiles({path, path, path}, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 15 * round));
    }
}
}  // namespace
}  // namespace nebulka
