// The main image view: zoom of small frames and above 100 %, and the
// coordinate label.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "WindowSession.h"
#include "image/Synth.h"
#include "support/TempDir.h"
#include "view/Navigator.h"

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
