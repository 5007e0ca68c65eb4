#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <cstdlib>

#include "WindowSession.h"
#include "app/okno_dialog.h"
#include "image/Synth.h"
#include "support/TempDir.h"
#include "view/pbVystup.h"

using namespace nebulka;

class MainWindowTests : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Settings go to a private home, never to the user's.
        qputenv("HOME", QByteArray::fromStdString(home_.Path()));
    }

    void ask_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("expected");
        QTest::newRow("yes") << 1 << "tl_ANO" << 6;
        QTest::newRow("no") << 1 << "tl_NE" << 7;
        QTest::newRow("cancel") << 1 << "tl_ZRUSIT" << 2;
        QTest::newRow("escape in question") << 1 << "escape" << 2;
        QTest::newRow("ok") << 0 << "tl_OK" << 1;
        QTest::newRow("close box in message") << 0 << "close" << 2;
    }
    void ask() {
        QFETCH(int, mode);
        QFETCH(QString, button);
        QFETCH(int, expected);
        Tfrm_dialog dialog;
        QTimer::singleShot(50, &dialog, [&] {
            if (button == "escape") QTest::keyClick(&dialog, Qt::Key_Escape);
            else if (button == "close") dialog.reject();
            else dialog.findChild<QPushButton*>(button)->click();
        });
        const int result = dialog.Ask("Question?", "Caption", mode);
        QCOMPARE(result, expected);
        QCOMPARE(dialog.windowTitle(), QString("Caption"));
        QCOMPARE(dialog.findChild<QPushButton*>("tl_OK")->isHidden(), mode == 1);
        QCOMPARE(dialog.findChild<QPushButton*>("tl_ANO")->isHidden(), mode != 1);
    }

    void startsOnFolderAndShowsListAndStatus() {
        test::TempDir dir;
        StarFieldOptions o;
        o.Width = 64;
        o.Height = 48;
        const auto field = GenerateStarField(o);
        QVERIFY(WriteStarFieldFits(dir.Path() + "b.fits", field, 64, 48, 16));
        QVERIFY(WriteStarFieldFits(dir.Path() + "a.fit", field, 64, 48, 8));
        dir.WriteFile("notes.txt", "x");
        dir.WriteFile("gone.fits", "x");

        test::WindowSession s(2);
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(dir.Path() + "b.fits"));
        auto* list = test::Find<QListWidget>(w, "SeznamSouboru");

        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(0)->text(), QString("a.fit"));
        QCOMPARE(list->currentItem()->text(), QString("b.fits"));
        QCOMPARE(w.StatusText(0), QString("v.20240404"));
        QCOMPARE(w.StatusText(1), QString("Number of files: 3"));
        QVERIFY(w.windowTitle().endsWith(QString::fromStdString(dir.Path())));

        // A file that vanished between listing and selecting: load error 3,
        // shown in the status bar and painted in the view; the next file loads.
        std::remove((dir.Path() + "gone.fits").c_str());
        list->setCurrentRow(2);
        QCOMPARE(s.Image().LastLoadError(), std::uint8_t(3));
        QCOMPARE(w.StatusText(2), QString("Cannot read file"));
        QCOMPARE(test::Find<TPbVystup>(w, "pbVystup")->ErrorText(), QString("Cannot read file"));

        // Closing is refused while a load runs, and allowed afterwards.
        int refusals = 0;
        const auto probe = connect(&s.Image(), &ImageController::LoadStarted, [&] { refusals += !w.FormCloseQuery(); });
        list->setCurrentRow(0);
        disconnect(probe);
        QCOMPARE(refusals, 1);
        QVERIFY(s.Image().LastLoadError() != 3);
        QVERIFY(!s.Image().Loading());
        QElapsedTimer t;
        t.start();
        QVERIFY(s.Close());
        QVERIFY(t.elapsed() < 3000);
    }

    void emptyFolderShowsNoFileState() {
        test::TempDir dir;
        test::WindowSession s(1);
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(dir.Path()));
        QCOMPARE(test::Find<QListWidget>(w, "SeznamSouboru")->count(), 0);
        QCOMPARE(w.StatusText(1), QString("Number of files: 0"));
        QVERIFY(!test::Find<QPushButton>(w, "tl_Limity")->isEnabled());
        QVERIFY(s.Close());
    }

private:
    test::TempDir home_;
};

QTEST_MAIN(MainWindowTests)
#include "MainWindowTests.moc"
