// The window over long and hostile runs: a long folder of mixed kinds
// stepped with the keys, and the ways of closing the window.
#include <QApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <string>

#include "WindowSession.h"
#include "core/app/IniFile.h"
#include "core/app/SettingsFile.h"
#include "core/image/Synth.h"
#include "gui/app/WindowClosing.h"
#include "gui/view/pbVystup.h"
#include "support/FitsAllocationProbe.h"
#include "support/TempDir.h"

using namespace nebulka;

class RobustnessTests : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Settings go to a private home, never to the user's.
        qputenv("HOME", QByteArray::fromStdString(home_.Path()));
        // Closing a window must not end the test program.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    // Stepping with Down through a folder of 8-bit, 16-bit, 32-bit, float and
    // broken files, over and over: each image gets limits inside its own
    // scale, and every 16-bit image the limits the first one had.
    void limitsHoldOverALongMixedFolder() {
        test::TempDir dir;
        StarFieldOptions o;
        o.Width = 24;
        o.Height = 16;
        o.Stars = 5;
        const auto field = GenerateStarField(o);
        const int bitpix[] = {16, 8, -32, 0, 16, -32, 8, 32, -64, 8};  // 0: broken
        const int files = 120;
        for (int i = 0; i < files; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "f%04d.fits", i);
            const int b = bitpix[i % std::size(bitpix)];
            if (b == 0)
                dir.WriteFile(name, "SIMPLE  =                    T");
            else
                QVERIFY(WriteStarFieldFits(dir.Path() + name, field, o.Width, o.Height, b));
        }
        // The limits remembered from image to image (not the automatic
        // stretch a new settings file starts with).
        home_.MakeFolder(".config/nebulka");
        home_.WriteFile(".config/nebulka/nastaveni.ini", "[nastaveni]\npamatovat=2\n");
        test::WindowSession s(2);
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(dir.Path() + "f0000.fits"));
        auto* list = test::Find<QListWidget>(w, "SeznamSouboru");
        QCOMPARE(list->count(), files);
        const LimitState first = s.Document().Stretch().Limits;
        QCOMPARE(first.Upper, 65535.0);
        list->setFocus();

        auto check = [&](int row) {
            const ImageDocument& doc = s.Document();
            const LimitState& l = doc.Stretch().Limits;
            const QString where = QString("row %1").arg(row);
            QVERIFY2(l.Upper >= 1 && l.Upper <= l.UpperMax, qPrintable(where));
            QVERIFY2(l.Lower >= 0 && l.Lower < l.Upper, qPrintable(where));
            QVERIFY2(l.UpperMax <= FullScale(doc.LimitsRangeClass()), qPrintable(where));
            if (doc.HasImage() && doc.Image().RangeClass == 1) QVERIFY2(l == first, qPrintable(where));
            QCOMPARE(test::Find<QLabel>(w, "lbl_Horni")->text(), QString::number(l.Upper, 'f', 0));
        };
        for (int row = 1; row < files; ++row) {
            QTest::keyClick(list, Qt::Key_Down);
            QCOMPARE(list->currentRow(), row);
            check(row);
        }
        // Key repeats faster than the loads: the events queue up behind the
        // running load and are taken one after another.
        list->setCurrentRow(0);
        for (int i = 0; i < 25; ++i)
            QApplication::postEvent(list, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true));
        QTRY_COMPARE(list->currentRow(), 25);
        QTest::qWait(50);
        check(25);

        // What is stored for the next start is the shown image's limits.
        const LimitState last = s.Document().Stretch().Limits;
        QVERIFY(s.Close());
        IniFile ini;
        QVERIFY(ini.Load(SettingsFilePath(home_.Path())));
        QCOMPARE(ini.ReadInt64("nastaveni", "limit1pozice", -1), std::int64_t(last.Upper));
        QVERIFY(last.Upper >= 1);
    }

    // The gamma field stepped up from 2.2 to 5.2 is stored as "5.2".
    void gammaIsStoredAsAShortDecimal() {
        test::TempDir dir;
        test::WindowSession s(1);
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(dir.Path()));
        auto* gamma = test::Find<QDoubleSpinBox>(w, "fseGamma");
        gamma->setValue(2.2);
        for (int i = 0; i < 30; ++i) gamma->stepUp();
        QVERIFY(s.Close());
        IniFile ini;
        QVERIFY(ini.Load(SettingsFilePath(home_.Path())));
        QCOMPARE(QString::fromStdString(ini.ReadString("nastaveni", "gamma", "")), QString("5.2"));
    }

    // A frame whose display picture cannot be had: the window shows the
    // failed-load state with "not enough memory" (both languages), not the
    // resolution over an empty view; the next file loads as usual.
    void outOfMemoryEndsAsAFailedLoad() {
        if (!test::AllocationProbeActive()) QSKIP("allocations cannot be made to fail in this build");
        test::TempDir dir;
        StarFieldOptions o;
        o.Width = 512;
        o.Height = 512;
        QVERIFY(WriteStarFieldFits(dir.Path() + "a.fits", GenerateStarField(StarFieldOptions{16, 8}), 16, 8, 16));
        QVERIFY(WriteStarFieldFits(dir.Path() + "b.fits", GenerateStarField(o), o.Width, o.Height, 16));
        test::WindowSession s(2);
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(dir.Path() + "a.fits"));
        auto* list = test::Find<QListWidget>(w, "SeznamSouboru");
        auto* view = test::Find<TPbVystup>(w, "pbVystup");
        QVERIFY(s.Document().HasPicture());
        {
            test::AllocationFailure failure(std::size_t(o.Width) * o.Height * 4);  // the display picture
            list->setCurrentRow(1);
            QVERIFY(test::RefusedAllocations() >= 1);
        }
        QCOMPARE(s.Image().LastLoadError(), std::uint8_t(leNoMemory));
        QCOMPARE(w.StatusText(2), QString("Not enough memory"));
        QCOMPARE(w.StatusText(3), QString());  // no data kind
        QCOMPARE(w.StatusText(5), QString());  // no timings of a picture that was not made
        QCOMPARE(view->ErrorText(), QString("Not enough memory"));
        QVERIFY(!s.Document().HasImage());
        QVERIFY(!s.Document().HasPicture());
        QVERIFY(s.Document().Shown().Empty());
        for (std::uint32_t pixel : s.Document().OriginalHistogram().Pixels) QCOMPARE(pixel, 0u);

        test::Find<QAction>(w, "mi_JazykCesky")->trigger();
        QCOMPARE(w.StatusText(2), QString::fromUtf8("Nedostatek paměti"));
        QCOMPARE(view->ErrorText(), QString::fromUtf8("Nedostatek paměti"));
        test::Find<QAction>(w, "mi_JazykAnglicky")->trigger();

        list->setCurrentRow(0);
        QCOMPARE(s.Image().LastLoadError(), std::uint8_t(0));
        QVERIFY(s.Document().HasPicture());
        QCOMPARE(view->ErrorText(), QString());
        QVERIFY(s.Close());
    }

    // Ctrl+Q, SIGTERM and SIGINT close the window as its close box does:
    // the settings are written.
    void quitKeyAndSignalsCloseTheWindow_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("Ctrl+Q") << 0;
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void quitKeyAndSignalsCloseTheWindow() {
        QFETCH(int, signal);
        const std::string settings = SettingsFilePath(home_.Path());
        std::remove(settings.c_str());
        test::TempDir dir;
        test::WindowSession s(1);
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(dir.Path()));
        const TerminationSignals signalsClose(w);
        QVERIFY(signalsClose.Installed());
        if (signal == 0) {
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
        } else {
            ::raise(signal);
        }
        QTRY_VERIFY(!w.isVisible());
        IniFile ini;
        QVERIFY(ini.Load(settings));
        QVERIFY(ini.HasKey("nastaveni", "jazyk"));
    }

private:
    test::TempDir home_;
};

QTEST_MAIN(RobustnessTests)
#include "RobustnessTests.moc"
