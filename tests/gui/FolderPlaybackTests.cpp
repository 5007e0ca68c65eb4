// Folder playback in the window: the mode and its strip, SER files passed
// over, the ends with and without repeat in both directions, the delay, the
// controls locked while it plays, and its interplay with SER files and the
// thumbnail view. The files shown are recorded from the list's signal, so
// no check depends on how fast the steps come.
#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "WindowSession.h"
#include "gui/browse/FileListPanel.h"
#include "gui/playback/FolderPlaybackBar.h"
#include "support/SerTestFile.h"
#include "support/TempDir.h"

using namespace nebulka;

namespace {
constexpr int kWaitMs = 30000;  // generous: the tests run beside others on two cores

/// The window on a folder of the named files (".ser" ones are small videos,
/// the others small FITS frames), in playback mode, showing `select`.
struct Sequence {
    Sequence(std::initializer_list<const char*> names, const char* select) : session(1) {
        for (const char* name : names) {
            const std::string n = name;
            if (n.size() > 4 && n.substr(n.size() - 4) == ".ser") {
                test::SerTestFile ser;
                ser.Width = 8;
                ser.Height = 6;
                dir.WriteFile(n, test::SerTestBytes(ser));
            } else {
                ok = test::WriteFrame(dir.Path() + n, 12, 8, 16, 3) && ok;
            }
        }
        ok = ok && session.Open(dir.Path() + select);
        Tfrm_hlavni& w = session.Window();
        bar = test::Find<FolderPlaybackBar>(w, "pnl_ovl_prehravani");
        list = test::Find<QListWidget>(w, "SeznamSouboru");
        shown = std::make_unique<QSignalSpy>(test::Find<FileListPanel>(w, "FileListPanel"), &FileListPanel::FileChosen);
        mode = test::Find<QAction>(w, "mi_RezimPrehravani");
        mode->trigger();
    }
    QToolButton* Button(const char* name) { return test::Find<QToolButton>(session.Window(), name); }
    void SetDelay(int seconds) { test::Find<QSpinBox>(session.Window(), "seProdlevaPrehravani")->setValue(seconds); }
    /// The names of the files shown since the last call.
    QStringList Shown() {
        QStringList names;
        for (const QList<QVariant>& args : *shown) names << args[0].toString().section('/', -1);
        shown->clear();
        return names;
    }

    test::TempDir dir;
    test::WindowSession session;
    FolderPlaybackBar* bar = nullptr;
    QListWidget* list = nullptr;
    QAction* mode = nullptr;
    std::unique_ptr<QSignalSpy> shown;
    bool ok = true;
};
}  // namespace

class FolderPlaybackTests : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("HOME", QByteArray::fromStdString(home_.Path())); }

    void theModeSwapsTheStripsAndTheSequencePassesOverSerFiles() {
        Sequence s({"a.fits", "b.ser", "c.ser", "d.fits", "e.fits"}, "a.fits");
        QVERIFY(s.ok);
        Tfrm_hlavni& w = s.session.Window();
        QVERIFY(s.mode->isChecked());
        QVERIFY(s.bar->isVisible());
        QVERIFY(!test::Find<QWidget>(w, "pnl_ovl_raw")->isVisible());

        s.SetDelay(0);
        s.Button("tl_pre_spust_zastav")->click();
        QVERIFY(s.bar->Playing());
        QCOMPARE(s.bar->IntervalMs(), 100);
        // Forward without repeat: d, e, then it stops at the end.
        QTRY_VERIFY_WITH_TIMEOUT(!s.bar->Playing(), kWaitMs);
        QCOMPARE(s.Shown(), QStringList({"d.fits", "e.fits"}));
        QCOMPARE(s.list->currentRow(), 4);
        // Started again at the end, it begins at row 0.
        s.SetDelay(1);
        s.Button("tl_pre_spust_zastav")->click();
        QCOMPARE(s.Shown(), QStringList({"a.fits"}));
        QCOMPARE(s.bar->IntervalMs(), 1000);
        s.Button("tl_pre_spust_zastav")->click();
        QVERIFY(!s.bar->Playing());

        // Leaving the mode brings the raw strip back.
        s.mode->trigger();
        QVERIFY(!s.bar->isVisible());
        QVERIFY(test::Find<QWidget>(w, "pnl_ovl_raw")->isVisible());
    }

    void theStripFitsAnEightHundredPixelTopBar() {
        Sequence s({"a.fits"}, "a.fits");
        QVERIFY(s.ok);
        Tfrm_hlavni& w = s.session.Window();
        auto* top = test::Find<QWidget>(w, "pnl_horni");
        for (int language : {1, 0}) {
            test::Find<QAction>(w, language == 0 ? "mi_JazykCesky" : "mi_JazykAnglicky")->trigger();
            s.mode->trigger();
            const int raw = top->minimumSizeHint().width();
            s.mode->trigger();
            // Both fit a window 800 pixels wide.
            QVERIFY2(raw <= 800 && top->minimumSizeHint().width() <= 800,
                     qPrintable(QString("language %1: %2 and %3 pixels").arg(language).arg(raw).arg(top->minimumSizeHint().width())));
        }
    }

    void repeatWrapsInBothDirections() {
        Sequence s({"a.fits", "b.fits", "c.fits"}, "b.fits");
        QVERIFY(s.ok);
        s.SetDelay(0);
        s.Button("tl_pre_opakuj")->click();
        QVERIFY(s.bar->Repeat());
        s.Button("tl_pre_spust_zastav")->click();
        QTRY_VERIFY_WITH_TIMEOUT(s.shown->size() >= 3, kWaitMs);
        s.Button("tl_pre_spust_zastav")->click();
        QCOMPARE(s.Shown().mid(0, 3), QStringList({"c.fits", "a.fits", "b.fits"}));

        // Backward: the direction also turns while stopped.
        s.Button("tl_pre_smer")->click();
        QVERIFY(!s.bar->Forward());
        s.Button("tl_pre_zpet")->click();  // backward, the start is the last row
        QCOMPARE(s.list->currentRow(), 2);
        s.list->setCurrentRow(0);
        s.Shown();
        s.Button("tl_pre_spust_zastav")->click();  // at row 0 backward: starts at the last row
        QTRY_VERIFY_WITH_TIMEOUT(s.shown->size() >= 3, kWaitMs);
        s.Button("tl_pre_spust_zastav")->click();
        QCOMPARE(s.Shown().mid(0, 3), QStringList({"c.fits", "b.fits", "a.fits"}));
        // Without repeat, backward stops at row 0.
        s.Button("tl_pre_opakuj")->click();
        s.Button("tl_pre_spust_zastav")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!s.bar->Playing(), kWaitMs);
        QCOMPARE(s.list->currentRow(), 0);
    }

    void controlsAreLockedWhilePlaying() {
        Sequence s({"a.fits", "b.fits"}, "a.fits");
        QVERIFY(s.ok);
        Tfrm_hlavni& w = s.session.Window();
        s.SetDelay(10);  // no step while the controls are looked at
        const char* locked[] = {"StretchPanel", "cbGammaKorekce", "fseGamma", "tl_median", "tl_Otevri", "SeznamSouboru"};
        s.Button("tl_pre_spust_zastav")->click();
        QVERIFY(s.bar->Playing());
        for (const char* name : locked) QVERIFY2(!test::Find<QWidget>(w, name)->isEnabled(), name);
        // The delay and the other buttons stay usable.
        QVERIFY(s.Button("tl_pre_smer")->isEnabled());
        QVERIFY(test::Find<QSpinBox>(w, "seProdlevaPrehravani")->isEnabled());
        s.Button("tl_pre_spust_zastav")->click();
        for (const char* name : locked) QVERIFY2(test::Find<QWidget>(w, name)->isEnabled(), name);
    }

    void aSerFileLeavesTheModeAndTheThumbnailViewStopsIt() {
        Sequence s({"a.fits", "b.ser"}, "a.fits");
        QVERIFY(s.ok);
        s.SetDelay(0);
        s.Button("tl_pre_spust_zastav")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!s.bar->Playing(), kWaitMs);
        QCOMPARE(s.Shown(), QStringList({"b.ser"}));
        QVERIFY(!s.mode->isChecked());
        QVERIFY(!s.mode->isEnabled());
        QVERIFY(!s.bar->isVisible());
        // A FITS file gives the mode back.
        s.list->setCurrentRow(0);
        QVERIFY(s.mode->isEnabled());
        s.mode->trigger();
        QVERIFY(s.bar->isVisible());

        // The thumbnail view stops playback and hides the strip until it closes.
        s.SetDelay(10);
        s.Button("tl_pre_spust_zastav")->click();
        QVERIFY(s.bar->Playing());
        auto* grid = test::Find<QPushButton>(s.session.Window(), "tl_Nahledy");
        grid->click();
        QVERIFY(!s.bar->Playing());
        QVERIFY(!s.bar->isVisible());
        grid->click();
        QVERIFY(s.bar->isVisible());
        QVERIFY(!test::Find<QWidget>(s.session.Window(), "pnl_ovl_raw")->isVisible());
    }

private:
    test::TempDir home_;
};

QTEST_MAIN(FolderPlaybackTests)
#include "FolderPlaybackTests.moc"
