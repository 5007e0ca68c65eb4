// Sky coordinates in the shown picture: where the file's pixels lie after
// turns, flips and the row order; the coordinate grid; the plate solver's
// driver (with stand-in programs) and writing a solution into the header.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "RecomputeTestSupport.h"
#include "core/editor/HeaderCards.h"
#include "core/sky/PlateSolve.h"
#include "core/sky/SkyGrid.h"
#include "core/sky/SkyPlacement.h"
#include "core/editor/SolutionWriter.h"
#include "core/view/ImageDocument.h"
#include "support/FitsTestFile.h"
#include "support/TempDir.h"

using namespace nebulka;

namespace {

/// A w x h 16-bit FITS frame whose every sample tells its stored place: row * 100 + column.
LoadedImage Numbered(std::uint32_t w, std::uint32_t h) {
    // Each sample is row * 100 + column, so a value v gives back its stored column as v % 100 and
    // its row as v / 100. This only holds while the width stays below 100, and y * 100 + x must
    // fit in 16 bits.
    std::vector<std::uint16_t> s(std::size_t(w) * h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) s[std::size_t(y) * w + x] = std::uint16_t(y * 100 + x);
    LoadedImage im = test::MakeImage(dkU16, w, h, s);
    im.SourceKind = skFits;
    return im;
}

std::vector<std::string> TanCards(double ra, double dec, double scaleArcsec, double rotation, double crpix1,
                                  double crpix2, bool mirrored = false) {
    // The rotation is given in degrees. d is the scale converted from arcseconds to degrees per
    // pixel, and its x sign is negative unless mirrored. For scale 2 and rotation 0 this gives
    // CD1_1 = -2/3600, CD2_2 = 2/3600 and zero off-diagonal terms.
    const double c = std::cos(rotation * M_PI / 180), s = std::sin(rotation * M_PI / 180);
    const double d = scaleArcsec / 3600, sx = mirrored ? d : -d;
    const auto num = [](double v) {
        char buf[40];
        // %.12E writes 13 significant digits in exponent form, which a FITS value field can hold.
        std::snprintf(buf, sizeof buf, "%.12E", v);
        return std::string(buf);
    };
    // The result is always eleven cards, which is why a solution copied from such a header has 11
    // cards.
    return {test::FitsCard("CTYPE1", "'RA---TAN'"),  test::FitsCard("CTYPE2", "'DEC--TAN'"),
            test::FitsCard("CRVAL1", num(ra)),       test::FitsCard("CRVAL2", num(dec)),
            test::FitsCard("CRPIX1", num(crpix1)),   test::FitsCard("CRPIX2", num(crpix2)),
            test::FitsCard("CD1_1", num(sx * c)),    test::FitsCard("CD1_2", num(-d * s)),
            test::FitsCard("CD2_1", num(sx * s)),
            test::FitsCard("CD2_2", num(d * c)),     test::FitsCard("RADESYS", "'ICRS'")};
}

std::vector<TFitHeaderLine> AsHeader(const std::vector<std::string>& cards) {
    std::vector<TFitHeaderLine> h;
    for (const std::string& c : cards) {
        // The keyword sits in card columns 1 to 8, and the value is taken from column 11 on, after
        // the "= " separator. The comment part is left empty.
        std::string key = c.substr(0, 8);
        // For an all-blank key, find_last_not_of returns npos, and npos + 1 wraps to 0, so the
        // whole key is erased to an empty string.
        key.erase(key.find_last_not_of(' ') + 1);
        h.push_back({key, c.substr(10), ""});
    }
    return h;
}

}  // namespace

// Every one of the 8 orientations, with the first row at the top or the
// bottom: the pixel the placement names is the one the samples hold there.
TEST(SkyPlacement, NamesTheStoredPixelInEveryOrientation) {
    AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", 1);
    using S = TOrientationStep;
    // The eight lists give the eight distinct orientations of a rectangle: the four turns and the
    // four mirror images.
    const std::vector<std::vector<S>> orientations = {
        {},           {S::RotateRight},           {S::Rotate180},           {S::RotateLeft},
        {S::FlipHorizontal}, {S::RotateRight, S::FlipHorizontal}, {S::FlipVertical}, {S::RotateLeft, S::FlipHorizontal}};
    for (const bool atBottom : {false, true})
        for (const auto& steps : orientations) {
            // A new document for each combination keeps one orientation's steps from piling onto
            // the next.
            ImageDocument doc(test::SharedPool(2), averaging);
            doc.SetFirstRowAtBottom(atBottom);
            doc.Adopt(Numbered(5, 3));
            for (const S s : steps) ASSERT_TRUE(doc.Orient(s));
            const sky::TSkyPlacement p = doc.SkyPlacement();
            // The stored size stays 5 x 3 even when a quarter turn makes the held picture 3 x 5.
            EXPECT_EQ(p.StoredWidth(), 5u);
            EXPECT_EQ(p.StoredHeight(), 3u);
            const auto* samples = reinterpret_cast<const std::uint16_t*>(doc.Image().Samples.Data());
            for (std::uint32_t y = 0; y < doc.Height(); ++y)
                for (std::uint32_t x = 0; x < doc.Width(); ++x) {
                    const int v = samples[std::size_t(y) * doc.Width() + x];
                    double fx, fy;
                    // Held pixel centres (x + 0.5) map to 1-based FITS pixel centres. A held
                    // sample of 201 lies in stored row 2, column 1, so it must map to FITS (2, 3).
                    // This holds in both row orders; only where the stored row is held changes.
                    p.HeldToFits(x + 0.5, y + 0.5, fx, fy);
                    EXPECT_DOUBLE_EQ(fx, v % 100 + 1) << steps.size() << " steps, bottom " << atBottom;
                    EXPECT_DOUBLE_EQ(fy, v / 100 + 1) << steps.size() << " steps, bottom " << atBottom;
                    double hx, hy;
                    // The reverse mapping has to land exactly on the same held centre.
                    p.FitsToHeld(fx, fy, hx, hy);
                    EXPECT_DOUBLE_EQ(hx, x + 0.5);
                    EXPECT_DOUBLE_EQ(hy, y + 0.5);
                }
        }
}

TEST(SkyPlacement, TheDocumentReadsTheHeadersWcsOnceAndShowsNorthAsTurned) {
    AveragingPool averaging("prumeruj", "PrumerovaniDokonceno", 1);
    ImageDocument doc(test::SharedPool(2), averaging);
    // North up (rotation 0) on a frame stored first row at the top.
    doc.Adopt(Numbered(40, 30), AsHeader(TanCards(83.8, -5.4, 2.0, 0, 20.5, 15.5)));
    const sky::TSkyWcs* wcs = doc.SkyWcs();
    ASSERT_NE(wcs, nullptr);
    // A second call returns the same pointer, so the header's WCS is parsed once and kept.
    EXPECT_EQ(doc.SkyWcs(), wcs) << "read once";
    double angle = 0;
    bool mirrored = true;
    // FITS +y is up on the sky; with the first row at the top it points down the screen.
    ASSERT_TRUE(sky::ShownNorth(*wcs, doc.SkyPlacement(), angle, mirrored));
    // The fabs accepts both +180 and -180, which are the same direction.
    EXPECT_NEAR(std::fabs(angle), 180, 0.01);
    EXPECT_TRUE(mirrored);
    // Changing the row order updates the placement without adopting the image again. North then
    // points up and is no longer mirrored.
    doc.SetFirstRowAtBottom(true);
    ASSERT_TRUE(sky::ShownNorth(*wcs, doc.SkyPlacement(), angle, mirrored));
    EXPECT_NEAR(angle, 0, 0.01);
    EXPECT_FALSE(mirrored);
    // After a right turn, north points right, which is reported as -90.
    ASSERT_TRUE(doc.Orient(TOrientationStep::RotateRight));
    ASSERT_TRUE(sky::ShownNorth(*wcs, doc.SkyPlacement(), angle, mirrored));
    EXPECT_NEAR(angle, -90, 0.01) << "turned right, north points right";
    // A header without celestial coordinates, and a new image, give none.
    doc.Adopt(Numbered(4, 3), {{"SIMPLE", "T", ""}});
    EXPECT_EQ(doc.SkyWcs(), nullptr);
    // A solution takes the place of the header's until the next load.
    EXPECT_TRUE(doc.AdoptSkySolution(TanCards(10, 20, 5, 0, 2, 2)));
    ASSERT_NE(doc.SkyWcs(), nullptr);
    EXPECT_NEAR(doc.SkyWcs()->Summary().ScaleX, 5, 1e-9);
    // A description with a LINEAR axis is refused, so AdoptSkySolution returns false.
    EXPECT_FALSE(doc.AdoptSkySolution({test::FitsCard("CTYPE1", "'LINEAR'")}));
}

TEST(SkyGrid, LinesKeepTheirCoordinateAndCrossTheFrame) {
    struct Case {
        const char* what;
        double ra, dec, scale;
    } cases[] = {
        {"a small field", 83.8, -5.4, 1.5},
        {"across RA 0h", 0.02, 30, 10},
        {"a wide field", 200, 40, 60},
        {"the pole in the frame", 45, 89.95, 5},
    };
    for (const Case& c : cases) {
        std::string error;
        // The frame is rotated 25 degrees, and the reference pixel is the centre of the 800 x 600
        // frame.
        const auto wcs = sky::TSkyWcs::FromCards(TanCards(c.ra, c.dec, c.scale, 25, 400.5, 300.5), 800, 600, error);
        ASSERT_TRUE(wcs) << error;
        const sky::TSkyGrid grid = sky::MakeSkyGrid(*wcs, 800, 600);
        int meridians = 0, parallels = 0;
        for (const sky::TGridLine& line : grid.Lines) {
            bool crosses = false;
            for (const auto& piece : line.Pieces)
                for (const sky::TGridPoint& p : piece) {
                    double lon, lat;
                    ASSERT_TRUE(wcs->PixelToWorld(p.X, p.Y, lon, lat));
                    if (line.Meridian) {
                        // Near the pole every longitude meets, so the meridian check is skipped
                        // above 89.99 degrees latitude.
                        if (std::fabs(lat) < 89.99)
                            EXPECT_NEAR(std::remainder(lon - line.Value, 360.0), 0, 1e-6) << c.what << " " << line.Label;
                    } else {
                        EXPECT_NEAR(lat, line.Value, 1e-6) << c.what << " " << line.Label;
                    }
                    // A line counts as crossing the frame if any of its points lies within the
                    // pixel edges, from 0.5 to 800.5 and from 0.5 to 600.5.
                    crosses = crosses || (p.X >= 0.5 && p.X <= 800.5 && p.Y >= 0.5 && p.Y <= 600.5);
                }
            (line.Meridian ? meridians : parallels) += crosses;
        }
        EXPECT_GE(meridians, 2) << c.what;
        EXPECT_GE(parallels, 2) << c.what;
        // Between two lines of each kind and forty in all, the grid stays readable without
        // becoming too dense.
        EXPECT_LE(meridians + parallels, 40) << c.what;
    }
}

TEST(SkyGrid, StepsAndLabelsAreRound) {
    // With the hours flag set, the step is expressed in time. One minute of time is 15/60 of a
    // degree, the same 0.25 degrees as 15 arcminutes.
    EXPECT_DOUBLE_EQ(sky::RoundGridStep(1.0, 5, false), 0.25);       // 15 arcminutes
    EXPECT_DOUBLE_EQ(sky::RoundGridStep(1.0, 5, true), 15.0 / 60);  // 1 minute of time
    EXPECT_DOUBLE_EQ(sky::RoundGridStep(40, 5, false), 10);
    // 83.75 degrees / 15 = 5.5833 hours, which is 5 hours 35 minutes.
    EXPECT_EQ(sky::GridLabel(83.75, 15.0 / 60, true, false), "5h35m");
    EXPECT_EQ(sky::GridLabel(90, 15, true, false), "6h");
    EXPECT_EQ(sky::GridLabel(-5.5, 0.5, false, true), "-5°30'");
    // Negative zero is labelled +0°, so a label never shows a minus sign for zero.
    EXPECT_EQ(sky::GridLabel(-0.0, 1, false, true), "+0°");
    EXPECT_EQ(sky::GridLabel(12.5 + 15.0 / 3600, 10.0 / 3600, false, true), "+12°30'15\"");
    // Without the last flag, angles are brought into 0 to 360, so -30 becomes 330°.
    EXPECT_EQ(sky::GridLabel(-30, 10, false, false), "330°");
}

TEST(SkySolve, HintsComeFromTheHeader) {
    // World coordinates there already: their scale and centre.
    auto h = sky::HintsFromHeader(AsHeader(TanCards(83.8, -5.4, 2.0, 0, 50.5, 50.5)), 100, 100);
    EXPECT_TRUE(h.HasScale && h.HasPosition);
    // With a WCS present, the hinted scale range is the header's 2.0 arcseconds per pixel plus or
    // minus 10 percent.
    EXPECT_NEAR(h.ScaleLow, 1.8, 1e-6);
    EXPECT_NEAR(h.ScaleHigh, 2.2, 1e-6);
    EXPECT_NEAR(h.Ra, 83.8, 1e-6);
    // The pointing and the optics of a capture program.
    h = sky::HintsFromHeader({{"OBJCTRA", "'05 35 17.3'", ""},
                              {"OBJCTDEC", "'-05 23 28'", ""},
                              {"FOCALLEN", "500. / mm", ""},
                              {"XPIXSZ", "3.76", ""}},
                             4000, 3000);
    ASSERT_TRUE(h.HasPosition && h.HasScale);
    // The sexagesimal RA is read in hours and multiplied by 15 to give degrees.
    EXPECT_NEAR(h.Ra, (5 + 35 / 60.0 + 17.3 / 3600) * 15, 1e-9);
    EXPECT_NEAR(h.Dec, -(5 + 23 / 60.0 + 28 / 3600.0), 1e-9);
    // 206.264806 * pixel size in micrometres / focal length in mm gives arcseconds per pixel,
    // about 1.551 here. The value "500. / mm" must still yield its leading number.
    const double scale = 206.264806 * 3.76 / 500;
    EXPECT_LT(h.ScaleLow, scale);
    EXPECT_GT(h.ScaleHigh, scale);
    // Nothing usable: no hints.
    h = sky::HintsFromHeader({{"OBJCTDEC", "'north'", ""}, {"FOCALLEN", "0", ""}}, 100, 100);
    // An unreadable declination and a focal length of 0 give neither a position nor a scale.
    EXPECT_FALSE(h.HasScale || h.HasPosition);
}

namespace {

/// A stand-in for solve-field: a shell script (the test's own fixture).
std::string StandIn(const test::TempDir& dir, const std::string& name, const std::string& body) {
    // Writes the script, and chmod 0755 makes it executable so the driver can run it.
    const std::string path = dir.WriteFile(name, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return path;
}

/// The folder solve-field is told to work in (the value after --dir).
const char* kFindDir = "while [ $# -gt 0 ]; do if [ \"$1\" = --dir ]; then D=\"$2\"; fi; shift; done\n";

}  // namespace

TEST(SkySolve, TheDriverTellsEveryOutcomeAndLeavesNothingBehind) {
    test::TempDir dir;
    const std::string index = dir.MakeFolder("index");
    dir.WriteFile("index/index-4110.fits", "x");
    const std::string empty = dir.MakeFolder("empty");
    const std::string tmp = dir.MakeFolder("tmp");
    ::setenv("TMPDIR", tmp.c_str(), 1);
    const std::string header = dir.WriteFile("solution.wcs", test::FitsHeader(TanCards(10, 20, 3, 0, 50, 50)));
    const std::string solver =
        StandIn(dir, "solver", std::string(kFindDir) + "echo solving\ncp '" + header +
                                   "' \"$D/solution.wcs\"\ntouch \"$D/solved\"\nls \"$D\" > '" + dir.Path() +
                                   "seen.txt'\n");
    const std::string unsolved = StandIn(dir, "unsolved", "echo 'Did not solve'\n");
    const std::string broken = StandIn(dir, "broken", "echo 'cannot read the image' >&2\nexit 3\n");
    const std::string slow = StandIn(dir, "slow", "sleep 30\n");

    sky::TSolveRequest r;
    r.Path = dir.Path() + "frame.fits";
    r.Width = r.Height = 100;
    r.IndexFolders = {index};

    r.Program = dir.Path() + "no-such-program";
    // A program that does not exist is reported as NotInstalled.
    EXPECT_EQ(sky::PlateSolve(r, nullptr).Status, sky::TSolveStatus::NotInstalled);
    r.Program = solver;
    r.IndexFolders = {empty};
    // A folder that has no index file yields NoIndex.
    EXPECT_EQ(sky::PlateSolve(r, nullptr).Status, sky::TSolveStatus::NoIndex);
    r.IndexFolders = {index};

    std::vector<std::string> lines;
    const sky::TSolveResult ok = sky::PlateSolve(r, nullptr, [&](const std::string& l) { lines.push_back(l); });
    ASSERT_EQ(ok.Status, sky::TSolveStatus::Solved) << ok.Detail;
    EXPECT_EQ(ok.Cards.size(), 11u);
    // The callback receives each line the program prints to standard output.
    EXPECT_EQ(lines, std::vector<std::string>{"solving"});
    // The solver's own settings name the index folder.
    EXPECT_NE(test::ReadWholeFile(dir.Path() + "seen.txt").find("astrometry.cfg"), std::string::npos);

    r.Program = unsolved;
    EXPECT_EQ(sky::PlateSolve(r, nullptr).Status, sky::TSolveStatus::NoSolution);
    r.Program = broken;
    const sky::TSolveResult failed = sky::PlateSolve(r, nullptr);
    EXPECT_EQ(failed.Status, sky::TSolveStatus::Failed);
    EXPECT_EQ(failed.Detail, "cannot read the image");

    // Cancel and the time limit end the program at once.
    r.Program = slow;
    std::atomic<bool> cancel{false};
    // Cancel is raised after 300 ms. The Cancelled status within 5 seconds shows the 30-second
    // sleep was ended instead of waited out.
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(sky::PlateSolve(r, &cancel).Status, sky::TSolveStatus::Cancelled);
    later.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    ::unsetenv("TMPDIR");
    // Every temporary folder is gone.
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

TEST(SkySolve, ArgumentsCarryTheHintsAndAnAbsolutePath) {
    sky::TSolveRequest r;
    // A path that begins with a dash would read as an option unless it is passed as an absolute
    // path.
    r.Path = "-odd name.fits";
    r.Hdu = 2;
    r.Width = 6000;
    r.Height = 4000;
    r.Hints.HasScale = true;
    r.Hints.ScaleLow = 1.5;
    r.Hints.ScaleHigh = 2.5;
    r.Hints.HasPosition = true;
    r.Hints.Ra = 83.8;
    r.Hints.Dec = -5.4;
    r.Hints.Radius = 2;
    const auto a = sky::SolveArguments(r, "/tmp/x");
    const auto after = [&](const std::string& opt) {
        for (std::size_t i = 0; i + 1 < a.size(); ++i)
            if (a[i] == opt) return a[i + 1];
        return std::string("(missing)");
    };
    // The scale is written with six decimals and the declination with eight.
    EXPECT_EQ(after("--scale-low"), "1.500000");
    EXPECT_EQ(after("--scale-units"), "arcsecperpix");
    EXPECT_EQ(after("--dec"), "-5.40000000");
    EXPECT_EQ(after("--extension"), "2");
    // For a 6000 x 4000 frame the expected downsample factor is 4.
    EXPECT_EQ(after("--downsample"), "4");
    EXPECT_EQ(after("--new-fits"), "none");
    ASSERT_FALSE(a.empty());
    // The image path is the last argument, so its first character is checked.
    EXPECT_EQ(a.back()[0], '/') << "a name that starts with - is no option";
}

TEST(SkySolve, TheSolutionReplacesTheHeadersCoordinatesAndKeepsTheData) {
    test::TempDir dir;
    // The header describes a 16-bit 4 x 2 image, which is 16 data bytes.
    std::vector<std::string> cards = test::FitsImageCards(16, 4, 2);
    // The header holds an older solution in CDELT and CROTA form plus an A_2_0 distortion term,
    // and an alternate LINEAR description that is not part of it.
    for (const std::string& c : {test::FitsCard("OBJECT", "'M42'"), test::FitsCard("CTYPE1", "'RA---TAN'"),
                                 test::FitsCard("CTYPE2", "'DEC--TAN'"), test::FitsCard("CDELT1", "-0.001"),
                                 test::FitsCard("CDELT2", "0.001"), test::FitsCard("CROTA2", "12."),
                                 test::FitsCard("CTYPE1A", "'LINEAR'"), test::FitsCard("A_2_0", "1E-6")})
        cards.push_back(c);
    // The 16 distinct bytes make any shift or change of the data visible after the header is
    // rewritten.
    const std::string data = test::FitsPadData(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10", 16));
    const std::string path = dir.WriteFile("m42.fits", test::FitsHeader(cards) + data);
    const std::vector<std::string> solution = TanCards(83.8, -5.4, 2.0, 10, 2.5, 1.5);
    HeaderReadProblem problem;
    ASSERT_TRUE(WriteSkySolution(path, solution, problem).Ok());
    THlavickaSouboru after;
    ASSERT_EQ(NactiHlavicku(path, after), HeaderReadProblem::None);
    std::vector<std::string> keys;
    for (const auto& z : after.Zaznamy) keys.push_back(z.Klic);
    const auto has = [&](const char* k) { return std::find(keys.begin(), keys.end(), k) != keys.end(); };
    EXPECT_TRUE(has("OBJECT"));
    EXPECT_TRUE(has("CTYPE1A")) << "an alternate description stays";
    EXPECT_TRUE(has("CD1_1") && has("RADESYS"));
    // Keys of the old solution are removed, so that no other solution's terms mix with the new CD
    // matrix.
    EXPECT_FALSE(has("CDELT1") || has("CROTA2") || has("A_2_0")) << "no mixture of two solutions";
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "CTYPE1"), 1);
    const std::string bytes = test::ReadWholeFile(path);
    ASSERT_GE(bytes.size(), data.size());
    // The data must be the same bytes at the file's end, whatever size the new header has.
    EXPECT_EQ(bytes.substr(bytes.size() - data.size()), data) << "the data bytes stay";
    // The header reads back as the solution.
    std::vector<std::string> written;
    // Everything before the data is cut into 80-byte cards, including END and the padding, and
    // FromCards must read it as the solution.
    for (std::size_t at = 0; at + 80 <= bytes.size() - data.size(); at += 80) written.push_back(bytes.substr(at, 80));
    std::string error;
    const auto wcs = sky::TSkyWcs::FromCards(written, 4, 2, error);
    ASSERT_TRUE(wcs) << error;
    EXPECT_NEAR(wcs->Summary().ScaleX, 2.0, 1e-6);
}
