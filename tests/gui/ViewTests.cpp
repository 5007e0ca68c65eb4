// The main image view: zoom of small frames and above 100 %, and the
// coordinate label.
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "WindowSession.h"
#include "image/Synth.h"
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
        QVERIFY(s.Close());
    }

private:
    test::TempDir home_;
};

QTEST_MAIN(ViewTests)
#include "ViewTests.moc"
