// The star figures in the window: the folder measured in the background
// with its progress, the shown frame's figures in the information column,
// both languages.
#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "WindowSession.h"
#include "core/stars/StarSurvey.h"
#include "core/stars/StarSynth.h"
#include "gui/stars/StarMeasuring.h"
#include "gui/stars/StarOverlay.h"
#include "gui/stars/StarsFeature.h"
#include "support/TempDir.h"

using namespace nebulka;

namespace {

// Writes a 320 × 240 16-bit synthetic star field with the given star count, FWHM and seed. A
// failing QVERIFY here returns from this helper only, so the calling test goes on to its next
// line.
void WriteField(const std::string& path, int stars, double fwhm, std::uint32_t seed) {
    stars::TSynthOptions o;
    o.Width = 320;
    o.Height = 240;
    o.Stars = stars;
    o.Fwhm = fwhm;
    o.Seed = seed;
    QVERIFY(WriteStarFieldFits(path, stars::MakeStarField(o).Pixels, o.Width, o.Height, 16));
}

// Both the total and the done count must equal files: 3 of 3 passes, while 2 of 3 or 3 of 4 does
// not.
bool AllMeasured(const StarMeasuring& m, int files) {
    int done = 0, total = 0;
    m.Progress(done, total);
    return total == files && done == files;
}

}  // namespace

class StarsTests : public QObject {
    Q_OBJECT
private slots:
    // Anything the window resolves through HOME lands in home_, which lives as long as the test
    // object and so spans both tests.
    void initTestCase() { qputenv("HOME", QByteArray::fromStdString(home_.Path())); }

    // The three frames differ in star count and FWHM (60 at 3.0, 15 at 5.0, 30 at 4.0), so a
    // figure read from the wrong row would not match.
    void folderMeasuredAndShownFrameInTheColumn() {
        test::TempDir dir;
        WriteField(dir.Path() + "a.fits", 60, 3.0, 1);
        WriteField(dir.Path() + "b.fits", 15, 5.0, 2);
        WriteField(dir.Path() + "c.fits", 30, 4.0, 3);
        test::WindowSession s(2);
        QVERIFY(s.Open(dir.Path() + "a.fits"));
        Tfrm_hlavni& w = s.Window();
        auto* column = test::Find<QPushButton>(w, "tl_Informace");
        // click() toggles, so it is only sent when the column is not already open.
        if (!column->isChecked()) column->click();
        StarMeasuring& m = test::Find<StarsFeature>(w, "StarsFeature")->Measuring();
        // The folder, in the list's order, while the window goes on.
        QTRY_VERIFY_WITH_TIMEOUT(AllMeasured(m, 3), 20000);
        auto* progress = test::Find<QLabel>(w, "lbl_hvezdy_prubeh");
        QTRY_VERIFY(!progress->isVisible());
        auto* list = test::Find<QListWidget>(w, "SeznamSouboru");
        std::vector<TStarFigures> alone;
        // Figures are indexed by list row, so each file is taken by the name shown in that row and
        // measured on its own as the reference.
        for (int row = 0; row < 3; ++row) {
            LoadedImage scratch;
            alone.push_back(MeasureFileFigures(dir.Path() + list->item(row)->text().toStdString(), false, scratch));
            const TStarFigures f = m.Figures(row);
            QVERIFY(f.Measured);
            QCOMPARE(f.Count, alone.back().Count);
            // QCOMPARE on doubles is a fuzzy comparison, so the background HFR must agree with the
            // lone measurement almost exactly.
            QCOMPARE(f.Hfr, alone.back().Hfr);
        }
        // The shown frame's figures, and another frame's when it is shown.
        auto* count = test::Find<QLabel>(w, "lbl_hvezdy_pocet");
        auto* hfr = test::Find<QLabel>(w, "lbl_hvezdy_hfr");
        for (int row : {0, 1, 2}) {
            list->setCurrentRow(row);
            // Selecting a row loads that frame before the labels change, hence the wait. The HFR
            // label has two decimals and a unit, e.g. 2.5 becomes "2.50 px".
            QTRY_COMPARE_WITH_TIMEOUT(count->text(), QString::number(alone[std::size_t(row)].Count), 10000);
            QCOMPARE(hfr->text(), QString::number(alone[std::size_t(row)].Hfr, 'f', 2) + " px");
        }
        QVERIFY(count->isVisible());
        // Both languages.
        test::Find<QAction>(w, "mi_JazykCesky")->trigger();
        QCOMPARE(test::Find<QLabel>(w, "lbl_hvezdy")->text(), QString::fromUtf8("Hvězdy"));
        test::Find<QAction>(w, "mi_JazykAnglicky")->trigger();
        QCOMPARE(test::Find<QLabel>(w, "lbl_hvezdy")->text(), QString("Stars"));
    }

    void overlaySitsOnTheStarInEveryOrientation() {
        // One bright star off every axis of symmetry.
        test::TempDir dir;
        stars::TSynthOptions o;
        o.Width = 161;
        o.Height = 97;
        o.Stars = 1;
        o.Fwhm = 4;
        o.FluxMin = o.FluxMax = 3e5;
        o.Seed = 5;
        const std::string path = dir.Path() + "one.fits";
        QVERIFY(WriteStarFieldFits(path, stars::MakeStarField(o).Pixels, o.Width, o.Height, 16));
        test::WindowSession s(2);
        QVERIFY(s.Open(path));
        Tfrm_hlavni& w = s.Window();
        auto* fit = test::Find<QAbstractButton>(w, "cbSkalovani");
        if (fit->isChecked()) fit->click();
        StarsFeature& stars = *test::Find<StarsFeature>(w, "StarsFeature");
        StarOverlay& overlay = stars.Overlay();
        QWidget* box = test::Find<QWidget>(w, "pbVystup");
        stars.ToggleAction()->trigger();
        QVERIFY(stars.ToggleAction()->isChecked());
        using S = TOrientationStep;
        // 255 stands for no step, so the first pass checks the frame as opened. The message then
        // shows 255 as its orientation.
        const S none = S(255);
        // Three right turns, a flip, then three more turns visit all eight rotations and
        // mirrorings of the frame.
        for (S step : {none, S::RotateRight, S::RotateRight, S::RotateRight, S::FlipHorizontal, S::RotateRight,
                       S::RotateRight, S::RotateRight}) {
            if (step != none) s.Image().Orient(step);
            // Waits until the overlay holds the stars of the newly oriented frame and is shown.
            QTRY_VERIFY_WITH_TIMEOUT(overlay.Stars() && overlay.isVisible(), 10000);
            const TFrameStars& f = *overlay.Stars();
            QCOMPARE(f.Count, std::int64_t(1));
            const TStar* star = nullptr;
            for (const TStar& t : f.Stars)
                if (!(t.Flags & kStarRejectFlags)) star = &t;
            QVERIFY(star);
            // The overlay must cover the picture box exactly, so its view coordinates are box
            // coordinates and can be compared with the screenshot.
            QCOMPARE(overlay.geometry(), box->rect());
            // Where the picture shows the star: the centre of its brightest pixels.
            stars.ToggleAction()->setChecked(false);
            QTest::qWait(50);
            const QImage shot = box->grab().toImage();
            if (qEnvironmentVariableIsSet("STARS_SHOT")) shot.save(QString("/tmp/sw_orient_%1.png").arg(int(step)));
            stars.ToggleAction()->setChecked(true);
            // (The stretch whitens the noisiest sky pixels too: the star is
            // the brightest block of a few pixels, not the brightest pixel.)
            const int r = std::max(2, int(overlay.ViewScale() * 2 + 0.5));
            long best = -1;
            int bx = 0, by = 0;
            // Blocks stay r pixels inside every edge. The strict > keeps the first of equal sums.
            for (int y = r; y + r < shot.height(); ++y)
                for (int x = r; x + r < shot.width(); ++x) {
                    long sum = 0;
                    for (int dy = -r; dy <= r; ++dy)
                        for (int dx = -r; dx <= r; ++dx) sum += qGray(shot.pixel(x + dx, y + dy));
                    if (sum > best) {
                        best = sum;
                        bx = x;
                        by = y;
                    }
                }
            double sx = 0, sy = 0, n = 0;
            // Refines the block position with a centroid over a window twice as wide. Only the
            // grey above 230 is weighted, and pixel centres sit at +0.5.
            for (int y = by - 2 * r; y <= by + 2 * r; ++y)
                for (int x = bx - 2 * r; x <= bx + 2 * r; ++x) {
                    if (x < 0 || y < 0 || x >= shot.width() || y >= shot.height()) continue;
                    const double v = std::max(0, qGray(shot.pixel(x, y)) - 230);
                    sx += v * (x + 0.5);
                    sy += v * (y + 0.5);
                    n += v;
                }
            const QPointF seen(sx / n, sy / n), drawn = overlay.ViewPoint(star->X, star->Y);
            // The allowance is one picture pixel in view units plus one screen pixel, e.g. 3 px on
            // each axis at scale 2.
            const double tolerance = overlay.ViewScale() * 1.0 + 1.0;
            QVERIFY2(std::abs(seen.x() - drawn.x()) <= tolerance && std::abs(seen.y() - drawn.y()) <= tolerance,
                     qPrintable(QString("orientation %1: star seen at (%2, %3), circle at (%4, %5), box %6 x %7, picture %8 x %9")
                                    .arg(int(step)).arg(seen.x()).arg(seen.y()).arg(drawn.x()).arg(drawn.y())
                                    .arg(box->width()).arg(box->height()).arg(s.Document().Width()).arg(s.Document().Height())));
        }
    }

private:
    test::TempDir home_;
};

QTEST_MAIN(StarsTests)
#include "StarsTests.moc"
