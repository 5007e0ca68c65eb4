// Sky coordinates in the window: the read-outs, the information column and
// the sky grid, which must lie right on the picture in every orientation.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QtTest>

#include <cmath>
#include <fstream>

#include "MagnifierWindow.h"
#include "WindowSession.h"
#include "core/sky/SkyGrid.h"
#include "gui/view/ImageView.h"
#include "support/FitsTestFile.h"
#include "support/TempDir.h"

using namespace nebulka;
using test::Find;
using test::MagnifierWindow;

namespace {

constexpr int kW = 300, kH = 200;

std::vector<std::string> WcsCards() {
    // 3"/px, north turned 30 degrees, around the Orion nebula.
    const double d = 3.0 / 3600, c = std::cos(30 * M_PI / 180), s = std::sin(30 * M_PI / 180);
    const auto num = [](double v) { return QString::number(v, 'E', 12).toStdString(); };
    return {test::FitsCard("CTYPE1", "'RA---TAN'"), test::FitsCard("CTYPE2", "'DEC--TAN'"),
            test::FitsCard("CRVAL1", "83.82"),      test::FitsCard("CRVAL2", "-5.39"),
            test::FitsCard("CRPIX1", "150.5"),      test::FitsCard("CRPIX2", "100.5"),
            test::FitsCard("CD1_1", num(-d * c)),   test::FitsCard("CD1_2", num(-d * s)),
            test::FitsCard("CD2_1", num(-d * s)),   test::FitsCard("CD2_2", num(d * c)),
            test::FitsCard("RADESYS", "'FK5'"),     test::FitsCard("EQUINOX", "2000.0")};
}

/// A dark 16-bit frame with the world coordinates above and one bright pixel
/// at FITS pixel (mx, my).
std::string WriteFrame(const test::TempDir& dir, int mx, int my) {
    std::vector<std::string> cards = test::FitsImageCards(16, kW, kH);
    cards.push_back(test::FitsCard("BZERO", "32768"));
    for (const std::string& c : WcsCards()) cards.push_back(c);
    std::vector<std::uint16_t> data(std::size_t(kW) * kH, 1000 - 32768);
    data[std::size_t(my - 1) * kW + std::size_t(mx - 1)] = 60000 - 32768;
    return dir.WriteFile("orion.fits", test::FitsHeader(cards) + test::FitsPadData(test::BigEndianBytes(data)));
}

double DistanceToPolyline(const QPolygonF& poly, const QPointF& p) {
    double best = 1e30;
    for (int i = 0; i + 1 < poly.size(); ++i) {
        const QPointF a = poly[i], b = poly[i + 1], ab = b - a;
        const double len2 = QPointF::dotProduct(ab, ab);
        const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
        const QPointF q = a + t * ab;
        best = std::min(best, std::hypot(p.x() - q.x(), p.y() - q.y()));
    }
    return best;
}

}  // namespace

class SkyWindowTests : public QObject {
    Q_OBJECT
private slots:
    // The grid's parallel and meridian through a bright pixel pass through
    // that pixel on the screen in all 8 orientations, with the first row at
    // the top and at the bottom, and in the superpixel view.
    void theGridLiesOnThePictureInEveryOrientation() {
        test::TempDir home;
        qputenv("HOME", QByteArray::fromStdString(home.Path()));
        // A crossing of a parallel and a meridian of the grid, inside the frame.
        std::string error;
        std::vector<std::string> cards = test::FitsImageCards(16, kW, kH);
        for (const std::string& c : WcsCards()) cards.push_back(c);
        const auto wcs = sky::TSkyWcs::FromCards(cards, kW, kH, error);
        QVERIFY2(wcs, error.c_str());
        const sky::TSkyGrid grid = sky::MakeSkyGrid(*wcs, kW, kH);
        const sky::TGridLine *meridian = nullptr, *parallel = nullptr;
        double mx = 0, my = 0;
        for (const auto& m : grid.Lines)
            for (const auto& p : grid.Lines) {
                if (meridian || !m.Meridian || p.Meridian) continue;
                double x, y;
                if (wcs->WorldToPixel(m.Value, p.Value, x, y) && x > 20 && x < kW - 20 && y > 20 && y < kH - 20) {
                    meridian = &m, parallel = &p;
                    mx = x, my = y;
                }
            }
        QVERIFY(meridian && parallel);
        const int px = int(std::lround(mx)), py = int(std::lround(my));
        test::TempDir dir;
        const std::string path = WriteFrame(dir, px, py);

        test::WindowSession s(1);
        QVERIFY(s.Open(path));
        Tfrm_hlavni& w = s.Window();
        auto* view = Find<ImageView>(w, "ImageView");
        auto* canvas = Find<QWidget>(w, "pbVystup");
        auto* gridItem = Find<QAction>(w, "mi_SouradnicovaSit");
        QVERIFY(gridItem->isEnabled());
        QCOMPARE(gridItem->text(), QString("Sky grid"));
        gridItem->trigger();
        using S = TOrientationStep;
        const std::vector<std::vector<S>> orientations = {{},
                                                          {S::RotateRight},
                                                          {S::RotateRight},
                                                          {S::RotateRight},
                                                          {S::RotateRight, S::FlipHorizontal},
                                                          {S::RotateRight},
                                                          {S::RotateRight},
                                                          {S::RotateRight}};
        const auto check = [&](const QString& what) {
            canvas->repaint();
            const ImageDocument& doc = s.Document();
            // Where the bright pixel is now, from the samples themselves.
            const std::uint16_t* samples = doc.Image().Samples.As<std::uint16_t>();
            std::size_t at = 0;
            for (std::size_t i = 0; i < std::size_t(doc.Width()) * doc.Height(); ++i)
                if (samples[i] > samples[at]) at = i;
            const double heldX = double(at % doc.Width()) + 0.5, heldY = double(at / doc.Width()) + 0.5;
            const double scale = double(canvas->width()) / double(doc.ShownWidth());
            const double perShown = doc.SuperpixelShown() ? 2.0 : 1.0;
            const QPointF screen(heldX / perShown * scale, heldY / perShown * scale);
            // The pixel's centre is within half a pixel of the crossing.
            const double tolerance = (0.75 / perShown + 0.1) * std::max(1.0, scale);
            bool parallelSeen = false, meridianSeen = false;
            const auto& lines = view->SkyGrid().Lines();
            const auto& labels = view->SkyGrid().Labels();
            QVERIFY2(!lines.isEmpty(), qPrintable(what));
            for (int i = 0; i < lines.size(); ++i) {
                const double d = DistanceToPolyline(lines[i], screen);
                if (labels[i] == QString::fromStdString(parallel->Label)) parallelSeen |= d < tolerance;
                if (labels[i] == QString::fromStdString(meridian->Label)) meridianSeen |= d < tolerance;
            }
            QVERIFY2(parallelSeen, qPrintable(what + ": the parallel misses the pixel"));
            QVERIFY2(meridianSeen, qPrintable(what + ": the meridian misses the pixel"));
        };
        auto* bottom = Find<QAction>(w, "mi_prvni_radek_dole");
        auto* top = Find<QAction>(w, "mi_prvni_radek_nahore");
        for (QAction* rows : {top, bottom}) {
            rows->trigger();
            for (std::size_t i = 0; i < orientations.size(); ++i) {
                for (const S step : orientations[i]) s.Image().Orient(step);
                check(QString("orientation %1, %2").arg(i).arg(rows->objectName()));
            }
        }
        // The superpixel view shows the half-size picture.
        s.Image().SetMosaic(1, true);
        QTRY_VERIFY(s.Document().SuperpixelShown());
        check("superpixel");
        // Off: nothing is drawn.
        gridItem->trigger();
        canvas->repaint();
        QVERIFY(view->SkyGrid().Lines().isEmpty());
    }

    // The coordinate label, the magnifier and the information column tell
    // where on the sky the frame lies; a frame without world coordinates
    // shows nothing of it.
    void theReadOutsTellTheSkyPosition() {
        test::TempDir home;
        qputenv("HOME", QByteArray::fromStdString(home.Path()));
        test::TempDir dir;
        const std::string path = WriteFrame(dir, 10, 10);
        QVERIFY(test::WriteFrame(dir.Path() + "plain.fits", 120, 80));
        MagnifierWindow m;
        QVERIFY(m.Open(path));
        Tfrm_hlavni& w = m.s.Window();
        auto* label = Find<QLabel>(w, "lbl_Souradnice");
        Find<QAction>(w, "mi_SouradniceVeSnimku")->trigger();
        const double scale = double(m.canvas->width()) / kW;
        // The reference pixel (FITS 150.5, 100.5: held 150, 100 with the first row at the top).
        const QPoint at(int((150 + 0.5) * scale), int((100 + 0.5) * scale));
        QTest::mouseMove(m.canvas, at + QPoint(1, 0));
        QTest::mouseMove(m.canvas, at);
        QTRY_VERIFY(label->text().contains("RA 05:35:16"));
        QVERIFY2(label->text().contains("Dec -05:23:2") && label->text().contains("FK5 J2000"),
                 qPrintable(label->text()));
        // The magnifier's read-out of a point.
        QTest::mouseMove(m.box, QPoint(21, 31));
        QTRY_VERIFY(m.box->property("sky").toString().startsWith("RA 05:3"));
        // The information column.
        auto* sky = Find<QLabel>(w, "lbl_Obloha");
        QVERIFY(sky->isVisible());
        QVERIFY2(sky->text().contains("Scale: 3.000″/px") && sky->text().contains("Field of view: 15.0′ × 10.0′") &&
                     sky->text().contains("Centre: 05:35:1"),
                 qPrintable(sky->text()));
        // North turned 30 degrees counter-clockwise; the first row at the top mirrors it.
        QVERIFY2(sky->text().contains("North: -150.0°, mirrored") || sky->text().contains("North: 150.0°, mirrored"),
                 qPrintable(sky->text()));
        // Czech.
        Find<QAction>(w, "mi_JazykCesky")->trigger();
        QVERIFY2(sky->text().contains("Měřítko") && sky->text().contains("Zorné pole"), qPrintable(sky->text()));
        QCOMPARE(Find<QAction>(w, "mi_SouradnicovaSit")->text(), QString("Souřadnicová síť"));
        // A frame without world coordinates: none of it.
        m.s.Image().LoadAndShow(dir.Path() + "plain.fits");
        QTRY_VERIFY(!sky->isVisible());
        QVERIFY(!Find<QAction>(w, "mi_SouradnicovaSit")->isEnabled());
        QTest::mouseMove(m.canvas, QPoint(30, 30));
        QTest::mouseMove(m.canvas, QPoint(31, 30));
        QTRY_VERIFY(label->text().startsWith("  X = "));
        QVERIFY(!label->text().contains("RA"));
    }
};

QTEST_MAIN(SkyWindowTests)
#include "SkyWindowTests.moc"
