// Where a FITS frame's first row is shown, in the window: the rotate menu's
// setting, the picture, the coordinate label, the magnifier's read-out and
// the coordinates file.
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
using test::ExpectedValue;
using test::MagnifierWindow;
using test::ShowInformation;

class RowOrderTests : public QObject {
    Q_OBJECT
private slots:
    // "First row at the bottom": the frame is shown mirrored top-bottom, and
    // the label, the magnifier's read-out and the coordinates file count the
    // rows from the bottom, so that each names the row the file stores. The
    // choice is kept in the settings file.
    void firstRowAtTheBottomTurnsThePictureAndTheRowNumbers() {
        test::TempDir home;
        qputenv("HOME", QByteArray::fromStdString(home.Path()));
        test::TempDir dir;
        QVERIFY(test::WriteFrame(dir.Path() + "frame.fits", 300, 200, 16, 7));
        {
            MagnifierWindow m;
            QVERIFY(m.Open(dir.Path() + "frame.fits"));
            Tfrm_hlavni& w = m.s.Window();
            auto* top = Find<QAction>(w, "mi_prvni_radek_nahore");
            auto* bottom = Find<QAction>(w, "mi_prvni_radek_dole");
            QVERIFY(top->isChecked() && !bottom->isChecked());  // as before, for existing users
            QCOMPARE(bottom->text(), QString("First row at the bottom (FITS convention)"));
            const std::vector<std::uint16_t> stored(m.s.Document().Image().Samples.As<std::uint16_t>(),
                                                    m.s.Document().Image().Samples.As<std::uint16_t>() + 300 * 200);
            auto* label = Find<QLabel>(w, "lbl_Souradnice");
            Find<QAction>(w, "mi_SouradniceVeSnimku")->trigger();
            const auto pointAt = [&](QPoint p) {
                QTest::mouseMove(m.canvas, p + QPoint(1, 0));
                QTest::mouseMove(m.canvas, p);
            };
            pointAt(QPoint(40, 30));
            QTRY_COMPARE(label->text(), QString("  X = 40 Y = 30  "));

            bottom->trigger();
            QVERIFY(top->isChecked() == false && m.s.Document().RowsFromBottom());
            // The picture: shown row y is stored row 199 - y, columns untouched.
            const std::uint16_t* shown = m.s.Document().Image().Samples.As<std::uint16_t>();
            for (const QPoint& p : {QPoint(0, 0), QPoint(40, 30), QPoint(299, 199)})
                QCOMPARE(shown[p.y() * 300 + p.x()], stored[(199 - p.y()) * 300 + p.x()]);
            pointAt(QPoint(40, 30));
            QTRY_COMPARE(label->text(), QString("  X = 40 Y = 169  "));
            pointAt(QPoint(40, 199));
            QTRY_COMPARE(label->text(), QString("  X = 40 Y = 0  "));

            // The magnifier's read-out and the coordinates file give the same rows.
            QTest::mouseClick(m.canvas, Qt::LeftButton, {}, QPoint(100, 100));
            Find<QAction>(w, "mi_UlozSouradniceDoSouboru")->trigger();
            const TRect part = m.inspection->Rects().Magnifier;
            QTest::mouseMove(m.box, QPoint(21, 31));
            const int column = part.Left + 10, row = part.Top + 15;
            QTRY_COMPARE(m.box->property("readout").toString(),
                         ExpectedValue(m.s.Document().Image(), column, row));
            QTest::mouseClick(m.box, Qt::LeftButton, {}, QPoint(21, 31));
            QCOMPARE(test::ReadWholeFile(dir.Path() + "coordinates.txt"),
                     "frame.fits\t" + QString::number(column, 'f', 1).toStdString() + "\t" +
                         QString::number(199 - row, 'f', 1).toStdString() + "\n");
            QVERIFY(m.s.Close());
        }
        const std::string ini = test::ReadWholeFile(home.Path() + ".config/nebulka/nastaveni.ini");
        QVERIFY2(ini.find("prvni_radek_dole=1") != std::string::npos, ini.c_str());
        {
            // Kept for the next start; set back for the tests that follow.
            test::WindowSession again(1);
            QVERIFY(again.Open(dir.Path() + "frame.fits"));
            QVERIFY(Find<QAction>(again.Window(), "mi_prvni_radek_dole")->isChecked());
            QVERIFY(again.Document().RowsFromBottom());
            Find<QAction>(again.Window(), "mi_prvni_radek_nahore")->trigger();
            QVERIFY(!again.Document().RowsFromBottom());
            QVERIFY(again.Close());
        }
    }
};

QTEST_MAIN(RowOrderTests)
#include "RowOrderTests.moc"
