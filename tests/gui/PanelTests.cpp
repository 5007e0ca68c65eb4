#include <QAction>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <cmath>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QRadioButton>
#include <QtTest>
#include <cstring>

#include "WindowSession.h"
#include "core/image/Synth.h"
#include "core/processing/Stretch.h"
#include "core/view/ImageDocument.h"
#include "gui/common/HistogramPanel.h"
#include "gui/common/Resources.h"
#include "gui/common/RozsahSlider.h"
#include "gui/processing/okno_limit.h"
#include "gui/view/PictureOf.h"
#include "support/TempDir.h"

using namespace nebulka;

class PanelTests : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("HOME", QByteArray::fromStdString(home_.Path())); }

    void sliderKeysMoveByStepAndClamp() {
        TRozsahSlider s;
        s.SetRange(0, 255);
        s.SetPosition(100);
        s.SetStepSize(50);
        int changes = 0;
        connect(&s, &TRozsahSlider::Changed, [&] { ++changes; });
        struct Step { int key; double expected; };
        const Step steps[] = {{Qt::Key_Right, 150}, {Qt::Key_PageUp, 200}, {Qt::Key_Right, 250}, {Qt::Key_PageUp, 255},
                              {Qt::Key_A, 255},     {Qt::Key_Up, 255},     {Qt::Key_Left, 205},  {Qt::Key_PageDown, 155}};
        for (const auto& st : steps) {
            QTest::keyClick(&s, Qt::Key(st.key));
            QCOMPARE(s.Position(), st.expected);
        }
        QCOMPARE(changes, 6);  // the two unhandled keys change nothing
        s.SetPosition(-5);
        QCOMPARE(s.Position(), 0.0);
        s.SetRange(0, 100);  // a smaller scale pulls the position to its end
        s.SetPosition(1e12);
        QCOMPARE(s.Position(), 100.0);
    }

    void limitDialogChecksPerRangeClass_data() {
        QTest::addColumn<int>("rangeClass");
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint64>("expected");  // 0: refused or cancelled
        QTest::newRow("8-bit ok") << 0 << "255" << quint64(255);
        QTest::newRow("8-bit too big") << 0 << "256" << quint64(0);
        QTest::newRow("zero") << 1 << "0" << quint64(0);
        QTest::newRow("16-bit ok") << 1 << "65535" << quint64(65535);
        QTest::newRow("16-bit too big") << 1 << "65536" << quint64(0);
        QTest::newRow("wide ok") << 2 << "4294967295" << quint64(4294967295ull);
        QTest::newRow("wide too big") << 2 << "4294967296" << quint64(0);
        QTest::newRow("empty cancels") << 1 << "" << quint64(0);
    }
    void limitDialogChecksPerRangeClass() {
        QFETCH(int, rangeClass);
        QFETCH(QString, text);
        QFETCH(quint64, expected);
        Tfrm_limit dialog;
        bool stayedOpen = false;
        QTimer::singleShot(30, &dialog, [&] {
            dialog.findChild<QLineEdit*>("ZadanyLimit")->setText(text);
            dialog.findChild<QPushButton*>("tl_OK")->click();
            // A refused entry keeps the dialog open; close it then.
            if (dialog.isVisible()) {
                stayedOpen = true;
                // It says why: the allowed range beside the entry turns red.
                const QImage range = dialog.findChild<QLabel*>("Label2")->grab().toImage();
                bool red = false;
                for (int y = 0; y < range.height(); ++y)
                    for (int x = 0; x < range.width(); ++x)
                        red = red || (qRed(range.pixel(x, y)) > 150 && qGreen(range.pixel(x, y)) < 80);
                QVERIFY(red);
                dialog.reject();
            }
        });
        QCOMPARE(quint64(dialog.ShowLimitDialog(rangeClass, QPoint(10, 10))), expected);
        QCOMPARE(stayedOpen, expected == 0 && !text.isEmpty());
    }

    void upperSliderRecomputesPictureAndHistogram() {
        test::TempDir dir;
        StarFieldOptions o;
        o.Width = 160;
        o.Height = 121;
        const auto field = GenerateStarField(o);
        QVERIFY(WriteStarFieldFits(dir.Path() + "frame.fits", field, o.Width, o.Height, 16));

        test::WindowSession s(3);
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(dir.Path() + "frame.fits"));
        const ImageDocument& doc = s.Document();
        QCOMPARE(s.Image().LastLoadError(), std::uint8_t(0));
        QCOMPARE(doc.Display().Width(), 160u);
        QCOMPARE(doc.Display().Height(), 121u);

        // Every card of the header, in file order, under the title row.
        auto* cards = test::Find<QTableWidget>(w, "vlParametry");
        QCOMPARE(cards->horizontalHeaderItem(0)->text(), QString("Feature"));
        QVERIFY(cards->rowCount() >= 6);
        const char* firstKeys[] = {"SIMPLE", "BITPIX", "NAXIS", "NAXIS1", "NAXIS2", "BZERO"};
        for (int i = 0; i < 6; ++i) QCOMPARE(cards->item(i, 0)->text(), QString(firstKeys[i]));
        QCOMPARE(cards->item(3, 1)->text(), QString("160"));

        const QImage before = PictureOf(doc.Display()).copy();
        const auto histBefore = doc.StretchedHistogram().Pixels;
        // Pull the upper limit down close to the sky: the picture brightens.
        auto* upper = test::Find<TRozsahSlider>(w, "HorniHranice");
        auto* lower = test::Find<TRozsahSlider>(w, "SpodniHranice");
        upper->SetPosition(9000);
        QTRY_VERIFY(doc.Stretch().Limits.Upper == 9000);
        QTRY_VERIFY(PictureOf(doc.Display()) != before);
        QVERIFY(doc.StretchedHistogram().Pixels != histBefore);
        QCOMPARE(test::Find<QLabel>(w, "lbl_Horni")->text(), QString("9000"));

        // Onto the lower slider: the upper stays one above it.
        lower->SetPosition(5000);
        upper->SetPosition(100);
        QCOMPARE(doc.Stretch().Limits.Upper, 5001.0);
        QCOMPARE(upper->Position(), 5001.0);

        // The information column opens with a usable width and closes again.
        auto* column = test::Find<QWidget>(w, "pnl_Informace");
        auto* columnButton = test::Find<QPushButton>(w, "tl_Informace");
        const bool shown = !column->isHidden();
        columnButton->click();
        if (!shown) {
            QVERIFY(!column->isHidden());
            QTRY_VERIFY(column->width() >= 200);
            columnButton->click();
        }
        QVERIFY(column->isHidden());

        // A click on the histogram panel switches the histogram shown.
        auto* histogram = test::Find<THistogramPanel>(w, "pnl_histogram");
        const bool stretched = histogram->ShowsStretched();
        QTest::mouseClick(histogram, Qt::LeftButton);
        QCOMPARE(histogram->ShowsStretched(), !stretched);

        QVERIFY(s.Close());
    }

    void limitsFollowTheRangeClassOfTheNextImage() {
        // A 16-bit frame, then a float frame: the limits are carried over in the
        // float frame's units, so it is not shown white.
        test::TempDir dir;
        StarFieldOptions o;
        o.Width = 64;
        o.Height = 64;
        o.Stars = 3;
        const auto field = GenerateStarField(o);
        QVERIFY(WriteStarFieldFits(dir.Path() + "a16.fits", field, 64, 64, 16));
        QVERIFY(WriteStarFieldFits(dir.Path() + "b32.fits", field, 64, 64, -32));
        test::WindowSession s(2);
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(dir.Path() + "a16.fits"));
        const ImageDocument& doc = s.Document();
        test::Find<QRadioButton>(w, "rbPamatovat")->click();  // the limits go on to the next image
        test::Find<TRozsahSlider>(w, "HorniHranice")->SetPosition(9000);
        const double upper16 = doc.Stretch().Limits.Upper;
        QCOMPARE(upper16, 9000.0);
        test::Find<QListWidget>(w, "SeznamSouboru")->setCurrentRow(1);
        QCOMPARE(doc.Image().RangeClass, 2);
        QCOMPARE(doc.Stretch().Limits.UpperMax, 4294967295.0);
        QCOMPARE(doc.Stretch().Limits.Upper, std::trunc(upper16 * 65535));
        int white = 0;
        for (std::uint32_t y = 0; y < 64; ++y)
            for (std::uint32_t x = 0; x < 64; ++x) white += (doc.Display().At(x, y) & 0xffffff) == 0xffffff;
        QVERIFY2(white < 64 * 64 / 10, qPrintable(QString("%1 white pixels").arg(white)));
        QVERIFY(s.Close());
    }

    void percentilesApplyOnEnter() {
        test::TempDir dir;
        QVERIFY(test::WriteFrame(dir.Path() + "frame.fits", 160, 120));
        test::WindowSession s(2);
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(dir.Path() + "frame.fits"));
        const ImageDocument& doc = s.Document();
        auto* low = test::Find<QDoubleSpinBox>(w, "proMinimum");
        auto* high = test::Find<QDoubleSpinBox>(w, "proMaximum");
        QCOMPARE(high->value(), 99.0);  // the settings' default
        const double upperBefore = doc.Stretch().Limits.Upper;
        // A lower maximum, applied with Enter: the stretch runs with it.
        high->setFocus();
        high->selectAll();
        QTest::keyClicks(high, "50");
        QTest::keyClick(high, Qt::Key_Return);
        QCOMPARE(doc.Stretch().PercentMax, 50.0);
        QVERIFY(doc.Stretch().Limits.Upper < upperBefore);
        // A minimum above the maximum is kept just below it.
        low->setFocus();
        low->selectAll();
        QTest::keyClicks(low, "70");
        QTest::keyClick(low, Qt::Key_Enter);
        QCOMPARE(low->value(), 49.9);
        QCOMPARE(doc.Stretch().PercentMin, 49.9);
        QVERIFY(s.Close());
    }

    void histogramLabelsStayReadableOverBars() {
        // Bars up to the top in every column, under the labels too.
        HistogramState hist;
        for (auto& n : hist.Display[0]) n = 1000;
        THistogramPanel panel;
        panel.resize(255, 120);
        panel.SetHistograms(&hist, false, 1);
        panel.SetLabels("Original", "Stretched");
        const QImage shown = panel.grab().toImage();
        // Just left of the first label, at its height: the backing, not the bars.
        const QFontMetrics fm(panel.font());
        const int x = panel.width() - fm.horizontalAdvance("OriginalStretchedW") - 15 - 2;
        QVERIFY(qGray(shown.pixel(x, 5 + fm.ascent() / 2)) < 100);
        QCOMPARE(qGray(shown.pixel(5, panel.PlotHeight() - 10)), 255);  // the bars themselves are untouched
    }

    void histogramHasAnAxisMarkersLogarithmicCountsAndAZoom() {
        // A faint 16-bit frame: every sample between 1000 and 1300, and one
        // hot pixel at 30000.
        HistogramState hist;
        for (int v = 1000; v <= 1300; ++v) (*hist.Source)[0][std::size_t(v)] = std::uint64_t(500 - std::abs(v - 1100));
        (*hist.Source)[0][30000] = 1;
        THistogramPanel panel;
        panel.resize(300, 130);
        panel.SetHistograms(&hist, false, 1);
        panel.SetShowStretched(false);
        panel.SetMarkers(1000, 1300, 1200, 65535);
        // At first zoomed to the limits, with linear counts.
        QVERIFY(panel.Zoomed() && !panel.Logarithmic());
        auto* zoom = panel.findChild<QAction*>("mi_HistZoom");
        auto* log = panel.findChild<QAction*>("mi_HistLog");
        QVERIFY(zoom && log);
        zoom->trigger();
        QVERIFY(!panel.Zoomed());
        const int plotHeight = panel.PlotHeight();
        QVERIFY(plotHeight < 130 - 10);  // an axis strip below the plot
        auto litColumns = [&](const QImage& img, int below) {
            int n = 0;
            for (int x = 0; x < img.width(); ++x) n += qGray(img.pixel(x, plotHeight - 1 - below)) > 200;
            return n;
        };
        auto isMarker = [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 120 && qGreen(p) < 220 && qBlue(p) < 60; };
        const QImage whole = panel.grab().toImage();
        QVERIFY(litColumns(whole, 0) <= 4);  // one spike at the left edge
        // The axis: tick values written in the strip below the plot.
        int axisInk = 0;
        for (int y = plotHeight + 4; y < 130; ++y)
            for (int x = 0; x < 300; ++x) axisInk += qGray(whole.pixel(x, y)) > 120;
        QVERIFY(axisInk > 30);

        // Zoomed to the limits' range, the frame fills the panel and the
        // limit markers stand where the positions are.
        zoom->trigger();
        QVERIFY(panel.Zoomed());
        const QImage zoomed = panel.grab().toImage();
        QVERIFY2(litColumns(zoomed, 0) > 150, qPrintable(QString::number(litColumns(zoomed, 0))));
        for (const double limit : {1000.0, 1300.0}) {
            const int x = int(std::lround(panel.XOfPosition(limit)));
            QVERIFY(x > 10 && x < 290);
            QVERIFY2(isMarker(zoomed.pixel(x, plotHeight / 2)) || isMarker(zoomed.pixel(x - 1, plotHeight / 2)),
                     qPrintable(QString("limit %1 at x %2").arg(limit).arg(x)));
        }
        // The grey point's marker lies between them.
        const int greyX = int(std::lround(panel.XOfPosition(1200)));
        bool grey = false;
        for (int y = 0; y < plotHeight; ++y) grey = grey || zoomed.pixel(greyX, y) == qRgb(190, 190, 190);
        QVERIFY(grey);

        // Logarithmic counts: the hot pixel's column rises from one pixel.
        zoom->trigger();
        const int hotX = int(30000.0 / 65535 * 300);
        auto barAt = [&](const QImage& img, int x) {
            int h = 0;
            for (int y = plotHeight - 1; y >= 0 && qGray(img.pixel(x, y)) > 200; --y) ++h;
            return h;
        };
        QCOMPARE(barAt(panel.grab().toImage(), hotX), 1);
        log->trigger();
        QVERIFY(panel.Logarithmic());
        QVERIFY(barAt(panel.grab().toImage(), hotX) >= 5);
    }

    void midtonesFieldShowsSetsAndResetsTheCurve() {
        test::TempDir dir;
        QVERIFY(test::WriteFrame(dir.Path() + "frame.fits", 160, 120));
        test::WindowSession s(2);
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(dir.Path() + "frame.fits"));
        const ImageDocument& doc = s.Document();
        auto* field = test::Find<QDoubleSpinBox>(w, "fseStredniTony");
        QVERIFY(test::Find<QLabel>(w, "lbl_StredniTony")->isVisible());
        // The midtones stretch: the field shows the curve it chose.
        test::Find<QAction>(w, "mi_AutoStredniTony")->trigger();
        test::Find<QPushButton>(w, "tl_AutoHist")->click();
        const double chosen = doc.Stretch().Midtones;
        QVERIFY(chosen < 0.2);
        QCOMPARE(field->value(), std::round(chosen * 1e5) / 1e5);

        // A hand move of the upper limit keeps the grey point; the field follows.
        const double grey = MidtonesGreyPoint(doc.Stretch().Limits, chosen);
        const double upper = std::trunc(grey * 1.5);
        test::Find<TRozsahSlider>(w, "HorniHranice")->SetPosition(upper);
        QCOMPARE(doc.Stretch().Limits.Upper, upper);
        QVERIFY(std::fabs(MidtonesGreyPoint(doc.Stretch().Limits, doc.Stretch().Midtones) - grey) < 1e-6);
        QCOMPARE(field->value(), std::round(doc.Stretch().Midtones * 1e5) / 1e5);

        // Set by hand: typed and confirmed, the picture follows.
        const QImage before = PictureOf(doc.Display()).copy();
        const double kept = doc.Stretch().Midtones;
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, "0.2");
        QCOMPARE(doc.Stretch().Midtones, kept);  // not while typing
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(doc.Stretch().Midtones, 0.2);
        QTRY_VERIFY(PictureOf(doc.Display()) != before);

        // A double click takes the curve away.
        auto* edit = field->findChild<QLineEdit*>();
        QVERIFY(edit);
        QTest::mouseDClick(edit, Qt::LeftButton);
        QCOMPARE(field->value(), 0.5);
        QCOMPARE(doc.Stretch().Midtones, 0.5);
        QVERIFY(doc.Stretch().MidtonesTable.empty());

        // A percentile stretch resets a curve set by hand.
        field->setValue(0.3);
        QCOMPARE(doc.Stretch().Midtones, 0.3);
        test::Find<QAction>(w, "mi_AutoPercentily")->trigger();
        test::Find<QPushButton>(w, "tl_AutoHist")->click();
        QCOMPARE(doc.Stretch().Midtones, 0.5);
        QCOMPARE(field->value(), 0.5);
        QVERIFY(s.Close());
    }

    void rotationPicturesTurnTheWayTheySay() {
        // Each arrow leaves out the quarter of the circle it turns away from:
        // a left turn (counter-clockwise) the lower left one, a right turn the lower right.
        const QImage left = ResourcePicture("ROTLEVA", 96).toImage();
        const QImage right = ResourcePicture("ROTPRAVA", 96).toImage();
        const QPoint lowerLeft(96 * 29 / 100, 96 * 71 / 100), lowerRight(96 * 71 / 100, 96 * 71 / 100);
        auto drawn = [](const QImage& picture, QPoint p) { return qAlpha(picture.pixel(p)) > 128; };
        QVERIFY(drawn(left, lowerRight));
        QVERIFY(!drawn(left, lowerLeft));
        QVERIFY(drawn(right, lowerLeft));
        QVERIFY(!drawn(right, lowerRight));
    }

private:
    test::TempDir home_;
};

QTEST_MAIN(PanelTests)
#include "PanelTests.moc"
