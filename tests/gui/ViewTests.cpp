// The main image view: zoom of small frames and above 100 %, and the
// coordinate label.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>
#include <QtTest>

#include "WindowSession.h"
#include "core/image/Synth.h"
#include "core/view/Navigator.h"
#include "support/TempDir.h"

using namespace nebulka;

namespace {
/// True when some pixel of the widget's picture is near white (text drawn in white).
bool ShowsWhite(QWidget& w) {
    const QImage picture = w.grab().toImage();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qRed(picture.pixel(x, y)) > 200 && qGreen(picture.pixel(x, y)) > 200) return true;
    return false;
}
}  // namespace

class ViewTests : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("HOME", QByteArray::fromStdString(home_.Path())); }

    void smallFrameIsEnlargedToItsZoomAndTheNextFileStartsAfresh() {
        test::TempDir dir;
        StarFieldOptions o;
        o.Width = 11;
        o.Height = 10;
        o.Stars = 2;
        o.HotPixels = 0;
        QVERIFY(WriteStarFieldFits(dir.Path() + "a-small.fits", GenerateStarField(o), 11, 10, 16));
        QVERIFY(test::WriteFrame(dir.Path() + "b-large.fits", 300, 200));

        test::WindowSession s(2);
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(dir.Path() + "a-small.fits"));
        auto* zoom = test::Find<QPushButton>(w, "tl_Priblizeni");
        auto* canvas = test::Find<QWidget>(w, "pbVystup");
        const ImageDocument& doc = s.Document();
        // The label says what is drawn: 1010 %, every source pixel a square of 10.1 view pixels.
        QCOMPARE(zoom->text(), QString("1010 %"));
        QCOMPARE(canvas->size(), QSize(111, 101));
        const QImage shown = canvas->grab().toImage();
        for (const QPoint& p : {QPoint(0, 0), QPoint(10, 9), QPoint(5, 7)}) {
            const QPoint at(int((p.x() + 0.5) * 10.1), int((p.y() + 0.5) * 10.1));
            QCOMPARE(shown.pixel(at) & 0xFFFFFFu, doc.Display().At(std::uint32_t(p.x()), std::uint32_t(p.y())));
        }

        // The next, larger file is shown at the zoom the user had, not the small one's.
        test::Find<QListWidget>(w, "SeznamSouboru")->setCurrentRow(1);
        QCOMPARE(zoom->text(), QString("100 %"));
        QCOMPARE(canvas->size(), QSize(300, 200));

        // The zoom menu goes above 100 % too.
        test::Find<QAction>(w, "mi_Priblizeni400")->trigger();
        QCOMPARE(zoom->text(), QString("400 %"));
        QCOMPARE(canvas->size(), QSize(1200, 800));
        QVERIFY(s.Close());
    }

    void coordinateLabelShowsThePositionUnderThePointer() {
        test::TempDir dir;
        QVERIFY(test::WriteFrame(dir.Path() + "frame.fits", 300, 200));
        test::WindowSession s(1);
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(dir.Path() + "frame.fits"));
        auto* canvas = test::Find<QWidget>(w, "pbVystup");
        auto* label = test::Find<QLabel>(w, "lbl_Souradnice");
        // Off at start; the item of the view's menu turns it on.
        auto* item = test::Find<QAction>(w, "mi_SouradniceVeSnimku");
        QVERIFY(!item->isChecked());
        QTest::mouseMove(canvas, QPoint(40, 30));
        QVERIFY(!label->isVisible());
        item->trigger();
        QTest::mouseMove(canvas, QPoint(41, 30));
        QTest::mouseMove(canvas, QPoint(40, 30));
        QTRY_VERIFY(label->isVisible());
        QCOMPARE(label->text(), QString("  X = 40 Y = 30  "));
        // Not an empty black box: the text is drawn, in white on black.
        QVERIFY(ShowsWhite(*label));
        // After a zoom the label tells the pixel now under the pointer.
        test::Find<QAction>(w, "mi_Priblizeni200")->trigger();
        QTRY_COMPARE(canvas->size(), QSize(600, 400));
        auto* box = test::Find<QScrollArea>(w, "HlavniScrollBox");
        const QPoint scroll(box->horizontalScrollBar()->value(), box->verticalScrollBar()->value());
        QVERIFY(label->isVisible());  // the pointer stayed where it was on the screen
        QCOMPARE(label->text(), QString("  X = %1 Y = %2  ").arg((40 + scroll.x()) / 2).arg((30 + scroll.y()) / 2));
        QVERIFY(s.Close());
    }

    // A zoom keeps what was in the middle of the view in the middle (the
    // menu), or the point under the pointer under it (Ctrl + wheel).
    void zoomKeepsTheCentre() {
        test::TempDir dir;
        QVERIFY(test::WriteFrame(dir.Path() + "frame.fits", 3000, 2400, 16, 50));
        test::WindowSession s(2);
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(dir.Path() + "frame.fits"));
        w.resize(1000, 650);
        auto* box = test::Find<QScrollArea>(w, "HlavniScrollBox");
        auto* canvas = test::Find<QWidget>(w, "pbVystup");
        auto* label = test::Find<QLabel>(w, "lbl_Souradnice");
        test::Find<QAction>(w, "mi_Priblizeni100")->trigger();
        QTRY_COMPARE(canvas->size(), QSize(3000, 2400));
        box->horizontalScrollBar()->setValue(1700);
        box->verticalScrollBar()->setValue(900);
        // The image point in the middle of the viewport, at the view's scale.
        auto middle = [&](double scale) {
            const QSize v = box->viewport()->size();
            return QPointF((box->horizontalScrollBar()->value() + v.width() / 2.0) / scale,
                           (box->verticalScrollBar()->value() + v.height() / 2.0) / scale);
        };
        const QPointF before = middle(1.0);
        struct Step { const char* item; double scale; };
        for (const Step& step : {Step{"mi_Priblizeni50", 0.5}, Step{"mi_Priblizeni200", 2.0},
                                 Step{"mi_Priblizeni75", 0.75}, Step{"mi_Priblizeni100", 1.0}}) {
            test::Find<QAction>(w, step.item)->trigger();
            const QPointF after = middle(step.scale);
            QVERIFY2(std::abs(after.x() - before.x()) <= 2 / step.scale + 1 && std::abs(after.y() - before.y()) <= 2 / step.scale + 1,
                     qPrintable(QString("%1: (%2, %3) instead of (%4, %5)").arg(step.item).arg(after.x()).arg(after.y())
                                    .arg(before.x()).arg(before.y())));
        }

        // Ctrl + wheel: the pixel under the pointer stays there (the label tells it).
        test::Find<QAction>(w, "mi_SouradniceVeSnimku")->trigger();
        const QPoint atViewport(120, 90);
        QTest::mouseMove(canvas, canvas->mapFrom(box->viewport(), atViewport + QPoint(1, 0)));
        QTest::mouseMove(canvas, canvas->mapFrom(box->viewport(), atViewport));
        test::Find<QAction>(w, "mi_Priblizeni50")->trigger();
        const QString underPointer = label->text();
        QWheelEvent wheel(QPointF(atViewport), QPointF(box->viewport()->mapToGlobal(atViewport)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box->viewport(), &wheel);
        QCOMPARE(test::Find<QPushButton>(w, "tl_Priblizeni")->text(), QString("55 %"));
        const QPoint at55(box->horizontalScrollBar()->value() + atViewport.x(), box->verticalScrollBar()->value() + atViewport.y());
        const QPoint pixel55(int(at55.x() / 0.55), int(at55.y() / 0.55));
        const QPoint pixel50 = [&] {
            const QStringList parts = underPointer.simplified().split(' ');  // "X = x Y = y"
            return QPoint(parts[2].toInt(), parts[5].toInt());
        }();
        QVERIFY2((pixel55 - pixel50).manhattanLength() <= 4,
                 qPrintable(QString("(%1, %2) after (%3, %4)").arg(pixel55.x()).arg(pixel55.y()).arg(pixel50.x()).arg(pixel50.y())));
        QCOMPARE(label->text(), QString("  X = %1 Y = %2  ").arg(pixel55.x()).arg(pixel55.y()));
        QVERIFY(s.Close());
    }

    // Scale to window: the window's recompute averages the samples straight
    // into the reduced picture, which is the full picture's reduction, and
    // the full picture is made when the 100 % view asks for it.
    void reducedViewIsMadeWithoutTheFullPicture() {
        test::TempDir dir;
        QVERIFY(test::WriteFrame(dir.Path() + "a-float.fits", 2400, 1800, -32));
        QVERIFY(test::WriteFrame(dir.Path() + "b-16bit.fits", 2400, 1800, 16));
        test::WindowSession s(2);
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(dir.Path() + "a-float.fits"));
        auto* fit = test::Find<QCheckBox>(w, "cbSkalovani");
        auto* list = test::Find<QListWidget>(w, "SeznamSouboru");
        auto* canvas = test::Find<QWidget>(w, "pbVystup");
        const ImageDocument& doc = s.Document();
        fit->setChecked(true);
        for (int row : {1, 0}) {
            list->setCurrentRow(row);
            QTRY_VERIFY(doc.HasPicture());
            const int step = doc.ViewPictureStep();
            QVERIFY2(step >= 2, qPrintable(QString("step %1").arg(step)));
            QVERIFY(doc.FullPicturePending());
            canvas->grab();  // the view draws from the reduced picture alone
            QVERIFY(doc.FullPicturePending());
            const DisplayBitmap& reduced = doc.ViewPicture();
            const std::vector<std::uint32_t> got(reduced.Pixels(), reduced.Pixels() + std::size_t(reduced.Width()) * reduced.Height());
            DisplayBitmap expected;
            QVERIFY(doc.ReduceByStep(RedrawMethod::AveragePixels, step, expected));  // makes the full picture
            QVERIFY(!doc.FullPicturePending());
            QCOMPARE(std::size_t(expected.Width()) * expected.Height(), got.size());
            for (std::size_t i = 0; i < got.size(); ++i)
                if ((got[i] & 0xFFFFFFu) != (expected.Pixels()[i] & 0xFFFFFFu)) QFAIL(qPrintable(QString("pixel %1").arg(i)));
        }
        // At 100 % the view shows the full picture, made on demand.
        list->setCurrentRow(1);
        QTRY_VERIFY(doc.FullPicturePending());
        test::Find<QAction>(w, "mi_Priblizeni100")->trigger();
        QVERIFY(!fit->isChecked());
        QCOMPARE(canvas->size(), QSize(2400, 1800));
        const QImage shown = canvas->grab(QRect(0, 0, 50, 50)).toImage();
        QVERIFY(!doc.FullPicturePending());
        for (const QPoint& p : {QPoint(0, 0), QPoint(49, 49), QPoint(17, 31)})
            QCOMPARE(shown.pixel(p) & 0xFFFFFFu, doc.Display().At(std::uint32_t(p.x()), std::uint32_t(p.y())) & 0xFFFFFFu);
        QVERIFY(s.Close());
    }

private:
    test::TempDir home_;
};

QTEST_MAIN(ViewTests)
#include "ViewTests.moc"
