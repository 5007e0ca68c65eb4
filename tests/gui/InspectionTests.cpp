// The inspection aids in the window: the magnifier following the pointer on
// the main view, its read-out, the coordinates file, the mosaic and the
// navigator.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "MagnifierWindow.h"
#include "WindowSession.h"
#include "core/image/Synth.h"
#include "gui/common/okno_dialog.h"
#include "gui/view/InspectionBox.h"
#include "support/TempDir.h"

using namespace nebulka;
using test::Find;
using test::AnswerMessage;
using test::ExpectedValue;
using test::MagnifierWindow;
using test::ShowInformation;

class InspectionTests : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("HOME", QByteArray::fromStdString(home_.Path())); }

    void magnifierFollowsTheMouseAndReadsTheSampleUnderThePointer_data() {
        QTest::addColumn<int>("bitpix");
        QTest::newRow("16-bit") << 16;
        QTest::newRow("float") << -32;
    }
    void magnifierFollowsTheMouseAndReadsTheSampleUnderThePointer() {
        QFETCH(int, bitpix);
        test::TempDir dir;
        QVERIFY(test::WriteFrame(dir.Path() + "frame.fits", 300, 200, bitpix));
        QVERIFY(test::WriteFrame(dir.Path() + "tiny.fits", 40, 30, bitpix, 5));
        MagnifierWindow m;
        QVERIFY(m.Open(dir.Path() + "frame.fits"));
        QCOMPARE(m.box->width(), m.box->height());

        // The picture fits the view: a drag moves the magnifier, which follows the pointer.
        QTest::mousePress(m.canvas, Qt::LeftButton, {}, QPoint(150, 100));
        QTest::mouseMove(m.canvas, QPoint(170, 110));
        const TRect followed = m.inspection->Rects().Selection;
        QTest::mouseRelease(m.canvas, Qt::LeftButton, {}, QPoint(170, 110));
        QCOMPARE((followed.Left + followed.Right) / 2, 170);
        QCOMPARE((followed.Top + followed.Bottom) / 2, 110);
        // The red frame is drawn on the view around that part.
        const QImage view = m.canvas->grab().toImage();
        QCOMPARE(QColor(view.pixel(followed.Left, 110)), QColor(Qt::red));

        // The read-out names the sample of the display pixel drawn under the pointer.
        for (const QPoint& p : {QPoint(21, 31), QPoint(22, 32), QPoint(m.box->width() - 40, m.box->height() - 50)}) {
            QTest::mouseMove(m.box, p);
            const TRect part = m.inspection->Rects().Magnifier;
            const int column = part.Left + (p.x() - 1) / 2, row = part.Top + (p.y() - 1) / 2;
            QTRY_COMPARE(m.box->property("readout").toString(), ExpectedValue(m.s.Document().Image(), column, row));
        }
        // Past the picture's edge (the box reaches beyond a frame smaller
        // than the part it shows): no read-out.
        auto* list = test::Find<QListWidget>(m.s.Window(), "SeznamSouboru");
        list->setCurrentRow(1);
        QTRY_COMPARE(m.s.Document().Width(), 40u);
        const QPoint corner(m.canvas->width() - 1, m.canvas->height() - 1);  // a small frame is shown enlarged
        QTest::mousePress(m.canvas, Qt::LeftButton, {}, corner);
        QTest::mouseRelease(m.canvas, Qt::LeftButton, {}, corner);
        QTest::mouseMove(m.box, QPoint(m.box->width() - 2, m.box->height() - 2));
        QTRY_COMPARE(m.box->property("readout").toString(), QString());
        QVERIFY(m.s.Close());
    }

    void clicksWithTheSaveItemAppendLinesAndAFailureIsReported() {
        test::TempDir dir;
        QVERIFY(test::WriteFrame(dir.Path() + "frame.fits", 300, 200));
        MagnifierWindow m;
        QVERIFY(m.Open(dir.Path() + "frame.fits"));
        QTest::mouseClick(m.canvas, Qt::LeftButton, {}, QPoint(100, 100));
        Find<QAction>(m.s.Window(), "mi_UlozSouradniceDoSouboru")->trigger();
        const TRect part = m.inspection->Rects().Magnifier;
        QTest::mouseMove(m.box, QPoint(21, 31));
        QTest::mouseClick(m.box, Qt::LeftButton, {}, QPoint(21, 31));
        QTest::mouseMove(m.box, QPoint(40, 10));
        QTest::mouseClick(m.box, Qt::LeftButton, {}, QPoint(40, 10));
        const auto line = [&](double x, double y) {
            return "frame.fits\t" + QString::number(part.Left + x, 'f', 1).toStdString() + "\t" +
                   QString::number(part.Top + y, 'f', 1).toStdString() + "\n";
        };
        QCOMPARE(test::ReadWholeFile(dir.Path() + "coordinates.txt"), line(10, 15) + line(19.5, 4.5));
        QVERIFY(m.s.Close());
    }

    void coordinatesThatCannotBeWrittenGiveTheMessage() {
        // The file cannot be written: the message, and the window goes on.
        test::TempDir other;
        QVERIFY(test::WriteFrame(other.Path() + "frame.fits", 300, 200));
        MagnifierWindow n;
        QVERIFY(n.Open(other.Path() + "frame.fits"));
        Find<QAction>(n.s.Window(), "mi_UlozSouradniceDoSouboru")->trigger();
        const bool root = ::geteuid() == 0;
        // As root a read-only folder stops nothing; a folder in the file's place does.
        if (root) other.MakeFolder("coordinates.txt");
        else ::chmod(other.Path().c_str(), 0555);
        QString message;
        AnswerMessage(message);
        QTest::mouseMove(n.box, QPoint(21, 31));
        QTest::mouseClick(n.box, Qt::LeftButton, {}, QPoint(21, 31));
        ::chmod(other.Path().c_str(), 0755);
        QCOMPARE(message, root ? QString("Cannot open the current file") : QString("Cannot create file"));
        QVERIFY(n.box->isVisible());
        QVERIFY(n.s.Close());
    }

    void mosaicShowsTheCornersAndTheCentre() {
        test::TempDir dir;
        QVERIFY(test::WriteFrame(dir.Path() + "frame.fits", 900, 600));
        test::WindowSession s(1);
        QVERIFY(s.Open(dir.Path() + "frame.fits"));
        ShowInformation(s.Window());
        auto* box = Find<QWidget>(s.Window(), "pbSachovnice");
        Find<QAction>(s.Window(), "mi_ZobrazSachovnici")->trigger();
        QVERIFY(box->isVisible());
        const QImage shown = box->grab().toImage();
        const DisplayBitmap& d = s.Document().Display();
        const int W = box->width(), H = box->height(), tw = W / 3, th = H / 3;
        QCOMPARE(shown.pixel(0, 0) & 0xFFFFFFu, d.At(0, 0));
        QCOMPARE(shown.pixel(W - 1, H - 1) & 0xFFFFFFu, d.At(899, 599));
        QCOMPARE(shown.pixel(W / 2 - tw / 2, H / 2 - th / 2) & 0xFFFFFFu,
                 d.At(std::uint32_t(450 - tw / 2), std::uint32_t(300 - th / 2)));
        QCOMPARE(shown.pixel(W / 2, 2) & 0xFFFFFFu, 0u);  // an edge cell: black
        // The composed picture is what the box shows (for saving it).
        DisplayBitmap mosaic;
        QVERIFY(Find<InspectionBox>(s.Window(), "InspectionBox")->ComposedMosaic(mosaic));
        QCOMPARE(mosaic.At(std::uint32_t(W - 1), 0), d.At(899, 0));
        QVERIFY(s.Close());

        // The mode is stored at exit and restored at the next start.
        test::WindowSession again(1);
        QVERIFY(again.Open(dir.Path() + "frame.fits"));
        QCOMPARE(Find<InspectionBox>(again.Window(), "InspectionBox")->ViewMode(), int(InspectionBox::Mosaic));
        auto* restored = Find<QWidget>(again.Window(), "pbSachovnice");
        QVERIFY(restored->isVisible());
        Find<QAction>(again.Window(), "mi_Skryj")->trigger();
        QVERIFY(!restored->isVisible());
        QVERIFY(again.Close());
    }

    void navigatorPressScrollsTheViewThere() {
        test::TempDir dir;
        QVERIFY(test::WriteFrame(dir.Path() + "large.fits", 3000, 2000, 16, 50));
        test::WindowSession s(1);
        QVERIFY(s.Open(dir.Path() + "large.fits"));
        ShowInformation(s.Window());
        auto* navigator = Find<QWidget>(s.Window(), "pbNavigace");
        QTRY_VERIFY(navigator->isVisible());
        auto* h = Find<QScrollArea>(s.Window(), "HlavniScrollBox")->horizontalScrollBar();
        auto* v = Find<QScrollArea>(s.Window(), "HlavniScrollBox")->verticalScrollBar();
        const QSize viewport = Find<QScrollArea>(s.Window(), "HlavniScrollBox")->viewport()->size();
        // The navigator's centre: the image's centre in the middle of the view.
        QTest::mousePress(navigator, Qt::LeftButton, {}, QPoint(navigator->width() / 2, navigator->height() / 2));
        QVERIFY(std::abs(h->value() + viewport.width() / 2 - 1500) <= 12);
        QVERIFY(std::abs(v->value() + viewport.height() / 2 - 1000) <= 12);
        // Dragging to the top-left corner and beyond scrolls to the start.
        QTest::mouseMove(navigator, QPoint(1, 1));
        QTest::mouseRelease(navigator, Qt::LeftButton, {}, QPoint(0, 0));
        QCOMPARE(h->value(), 0);
        QCOMPARE(v->value(), 0);
        QVERIFY(s.Close());
    }

private:
    test::TempDir home_;
};

QTEST_MAIN(InspectionTests)
#include "InspectionTests.moc"
