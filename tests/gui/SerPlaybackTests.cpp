// SER playback in the window: the bar's buttons, the paced loop and its
// ends, reversing, the slider presses, the controls locked while it plays,
// and every frame shown through the recompute in the current orientation.
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QTableWidget>
#include <QThread>
#include <QToolButton>
#include <QtTest>
#include <fstream>

#include "WindowSession.h"
#include "gui/playback/SerPlaybackBar.h"
#include "support/SerTestFile.h"
#include "support/TempDir.h"

using namespace nebulka;

namespace {
std::string WriteSer(const test::TempDir& dir, const std::string& name, int frames, int colour = 0) {
    test::SerTestFile f;
    f.ColourId = colour;
    f.BitDepth = 16;
    f.Width = 24;
    f.Height = 16;
    f.HeaderFrames = f.FramesWritten = frames;
    return dir.WriteFile(name, test::SerTestBytes(f));
}

/// The window on a folder of SER files, with the bar and its pieces at hand.
struct Playback {
    explicit Playback(const std::string& file) : session(2) {
        ok = session.Open(file);
        bar = test::Find<SerPlaybackBar>(session.Window(), "pnl_ser_prehravani");
    }
    QToolButton* Button(const char* name) { return test::Find<QToolButton>(session.Window(), name); }
    QSlider* Slider(const char* name) { return test::Find<QSlider>(session.Window(), name); }
    /// The frame rate set through the panel, as the user sets it.
    void SetRate(int fps) {
        Button("tl_ser_fps")->click();
        Slider("tb_ser_fps")->setValue(fps);
        test::Find<QPushButton>(session.Window(), "tl_fps_ok")->click();
    }
    QString Label() { return test::Find<QLabel>(session.Window(), "lbl_ser_cislo_snimku")->text(); }

    test::WindowSession session;
    SerPlaybackBar* bar = nullptr;
    bool ok = false;
};

constexpr int kWaitMs = 20000;  // generous: the tests run beside others on two cores
}  // namespace

class SerPlaybackTests : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("HOME", QByteArray::fromStdString(home_.Path())); }

    void forwardsToTheEndStopsAndLocksBrowsingMeanwhile() {
        test::TempDir dir;
        const std::string path = WriteSer(dir, "a.ser", 6);
        WriteSer(dir, "b.ser", 2);
        QVERIFY(test::WriteFrame(dir.Path() + "c.fits", 20, 10));
        Playback p(path);
        QVERIFY(p.ok);
        QVERIFY(p.bar->isVisible());
        QCOMPARE(p.Label(), QString("1/6"));
        p.SetRate(100);
        QCOMPARE(p.bar->IntervalMs(), 10);
        QCOMPARE(p.Button("tl_ser_fps")->text(), QString("100 fps"));
        QVERIFY(!test::Find<QWidget>(p.session.Window(), "pnl_ser_fps")->isVisible());

        // Locked while playing, whichever of them the window has.
        const char* locked[] = {"tl_Otevri", "tl_znovu_nacti", "SeznamSouboru", "tl_median", "tl_Nahledy",
                                "tl_VlastniRazeni"};
        p.Button("tl_ser_prehravani")->click();
        QVERIFY(p.bar->Playing());
        int present = 0;
        for (const char* name : locked) {
            if (auto* w = p.session.Window().findChild<QWidget*>(name)) {
                QVERIFY2(!w->isEnabled(), name);
                ++present;
            }
        }
        QVERIFY(present >= 3);
        QTRY_VERIFY_WITH_TIMEOUT(!p.bar->Playing(), kWaitMs);
        QCOMPARE(p.bar->Frame(), 6);
        QCOMPARE(p.Label(), QString("6/6"));
        QCOMPARE(p.session.Document().Image().SerFrame, 6);
        for (const char* name : locked)
            if (auto* w = p.session.Window().findChild<QWidget*>(name)) QVERIFY2(w->isEnabled(), name);

        // Playing again from the last frame starts at frame 1.
        p.SetRate(1);
        p.Button("tl_ser_prehravani")->click();
        QVERIFY(p.bar->Playing());
        QCOMPARE(p.bar->Frame(), 1);
        QCOMPARE(p.session.Document().Image().SerFrame, 1);
        // Space stops it (the window's key, whatever has the focus).
        QTest::keyClick(&p.session.Window(), Qt::Key_Space);
        QVERIFY(!p.bar->Playing());

        // The next video starts at its frame 1; a FITS file hides the bar.
        auto* list = test::Find<QListWidget>(p.session.Window(), "SeznamSouboru");
        list->setCurrentRow(1);
        QVERIFY(p.bar->isVisible());
        QCOMPARE(p.Label(), QString("1/2"));
        list->setCurrentRow(2);
        QVERIFY(p.session.Document().HasImage());
        QVERIFY(!p.bar->isVisible());
    }

    void backwardsAndReversing() {
        test::TempDir dir;
        Playback p(WriteSer(dir, "a.ser", 10));
        QVERIFY(p.ok);
        p.SetRate(100);
        // Backwards from frame 1 starts at the last frame and stops at frame 1.
        p.Button("tl_ser_smer")->click();
        QVERIFY(!p.bar->Forward());
        p.Button("tl_ser_prehravani")->click();
        QCOMPARE(p.bar->Frame(), 10);
        QTRY_VERIFY_WITH_TIMEOUT(!p.bar->Playing(), kWaitMs);
        QCOMPARE(p.bar->Frame(), 1);

        // Reversed while playing forwards: the next steps go back, down to frame 1.
        p.Button("tl_ser_smer")->click();
        QVERIFY(p.bar->Forward());
        p.SetRate(5);
        p.Button("tl_ser_prehravani")->click();
        QTRY_VERIFY_WITH_TIMEOUT(p.bar->Frame() >= 3, kWaitMs);
        p.Button("tl_ser_smer")->click();
        const std::int64_t turned = p.bar->Frame();
        QTRY_VERIFY_WITH_TIMEOUT(!p.bar->Playing(), kWaitMs);
        QCOMPARE(p.bar->Frame(), 1);
        QVERIFY(turned < 10);
    }

    void stepButtonsAndSliderPresses() {
        test::TempDir dir;
        Playback p(WriteSer(dir, "a.ser", 4));
        QVERIFY(p.ok);
        // One back at frame 1 keeps frame 1; the ends and single steps.
        p.Button("tl_ser_zpet")->click();
        QCOMPARE(p.bar->Frame(), 1);
        p.Button("tl_ser_vpred")->click();
        QCOMPARE(p.bar->Frame(), 2);
        QCOMPARE(p.session.Document().Image().SerFrame, 2);
        p.Button("tl_ser_dopredu")->click();
        QCOMPARE(p.Label(), QString("4/4"));
        p.Button("tl_ser_vpred")->click();
        QCOMPARE(p.bar->Frame(), 4);
        p.Button("tl_ser_zacatek")->click();
        QCOMPARE(p.bar->Frame(), 1);
        // The arrow keys on the slider move by one frame.
        QSlider* slider = p.Slider("tb_ser_ukazatel");
        QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(p.bar->Frame(), 2);
        QTest::keyClick(slider, Qt::Key_PageUp);  // no keyboard steps of its own
        QCOMPARE(p.bar->Frame(), 2);

        // A right press on the slider does not stop playback; a left press does.
        p.SetRate(1);
        p.Button("tl_ser_prehravani")->click();
        QVERIFY(p.bar->Playing());
        QTest::mousePress(slider, Qt::RightButton, {}, QPoint(2, slider->height() / 2));
        QTest::mouseRelease(slider, Qt::RightButton, {}, QPoint(2, slider->height() / 2));
        QVERIFY(p.bar->Playing());
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(2, slider->height() / 2));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(2, slider->height() / 2));
        QVERIFY(!p.bar->Playing());
        // A step button stops playback too.
        p.Button("tl_ser_prehravani")->click();
        QVERIFY(p.bar->Playing());
        p.Button("tl_ser_vpred")->click();
        QVERIFY(!p.bar->Playing());
    }

    void oneFrameFileStopsAtOnce() {
        test::TempDir dir;
        Playback p(WriteSer(dir, "one.ser", 1));
        QVERIFY(p.ok);
        QCOMPARE(p.Label(), QString("1/1"));
        p.Button("tl_ser_prehravani")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!p.bar->Playing(), kWaitMs);
        QCOMPARE(p.bar->Frame(), 1);
        QVERIFY(p.session.Document().HasPicture());
    }

    // Each frame goes through the recompute in the orientation of the one before.
    void framesKeepTheOrientation() {
        test::TempDir dir;
        Playback p(WriteSer(dir, "a.ser", 3));
        QVERIFY(p.ok);
        p.session.Image().Orient(TOrientationStep::RotateRight);
        QCOMPARE(p.session.Document().Width(), 16u);
        p.Button("tl_ser_vpred")->click();
        const ImageDocument& doc = p.session.Document();
        QCOMPARE(doc.Image().SerFrame, 2);
        QCOMPARE(doc.Width(), 16u);
        QCOMPARE(doc.Height(), 24u);
        QVERIFY(doc.HasPicture());
        QCOMPARE(doc.Display().Width(), 16u);
    }

    // The header rows of the video shown follow a change of language.
    void headerRowsFollowTheLanguage() {
        test::TempDir dir;
        Playback p(WriteSer(dir, "a.ser", 2));
        QVERIFY(p.ok);
        auto* rows = test::Find<QTableWidget>(p.session.Window(), "vlParametry");
        QCOMPARE(rows->rowCount(), 13);
        QCOMPARE(rows->item(0, 0)->text(), QString("Capture program"));
        test::Find<QAction>(p.session.Window(), "mi_JazykCesky")->trigger();
        QCOMPARE(rows->rowCount(), 13);
        QCOMPARE(rows->item(0, 0)->text(), QString::fromUtf8(Text(kCzech, 125)));
        QCOMPARE(rows->item(3, 0)->text(), QString("Endian"));
        QCOMPARE(rows->item(7, 1)->text(), QString("2"));
    }

    // Frames that take longer to show than the interval are passed over:
    // playback keeps to the rate set, and the bar shows the rate achieved.
    void slowFramesAreSkippedNotSlowedDown() {
        test::TempDir dir;
        Playback p(WriteSer(dir, "long.ser", 400));
        QVERIFY(p.ok);
        p.SetRate(100);
        int shown = 0;
        // Every frame takes 40 ms to show: 25 frames a second at the most.
        const auto slow = QObject::connect(p.bar, &SerPlaybackBar::FrameChosen, p.bar, [&shown] {
            ++shown;
            QThread::msleep(40);
        });
        QElapsedTimer clock;
        clock.start();
        p.Button("tl_ser_prehravani")->click();
        QTRY_VERIFY_WITH_TIMEOUT(p.bar->Frame() >= 150 || !p.bar->Playing(), kWaitMs);
        const qint64 ms = clock.elapsed();
        p.Button("tl_ser_prehravani")->click();
        QObject::disconnect(slow);
        // On time: about one frame per 10 ms went by, most of them not shown.
        QVERIFY2(p.bar->Frame() - 1 >= ms / 10 - 20, qPrintable(QString("frame %1 after %2 ms").arg(p.bar->Frame()).arg(ms)));
        QVERIFY2(shown < p.bar->Frame() - 1, qPrintable(QString("%1 shown of %2").arg(shown).arg(p.bar->Frame())));
        QVERIFY(p.bar->ShownRate() > 0 && p.bar->ShownRate() < 40);
        // In both languages, the figure with one decimal.
        auto* rate = test::Find<QLabel>(p.session.Window(), "lbl_ser_fps_skutecne");
        test::Find<QAction>(p.session.Window(), "mi_JazykAnglicky")->trigger();
        const QString figure = QString::number(p.bar->ShownRate(), 'f', 1);
        QCOMPARE(rate->text(), "shown " + figure + " fps");
        test::Find<QAction>(p.session.Window(), "mi_JazykCesky")->trigger();
        QCOMPARE(rate->text(), "zobrazeno " + QString(figure).replace('.', ',') + " fps");
        QCOMPARE(p.session.Document().Image().SerFrame, p.bar->Frame());
    }

    void frameRates() {
        // The frame due: one per interval from the start of the run, held within the video.
        QCOMPARE(SerPlaybackBar::DueFrame(1, 35, 10, true, 100), 4);
        QCOMPARE(SerPlaybackBar::DueFrame(1, 9, 10, true, 100), 1);
        QCOMPARE(SerPlaybackBar::DueFrame(90, 500, 10, true, 100), 100);
        QCOMPARE(SerPlaybackBar::DueFrame(30, 1000, 40, false, 100), 5);
        QCOMPARE(SerPlaybackBar::DueFrame(3, 1000, 40, false, 100), 1);
        QCOMPARE(SerPlaybackBar::IntervalOfRate(25), 40);
        QCOMPARE(SerPlaybackBar::IntervalOfRate(30), 33);
        QCOMPARE(SerPlaybackBar::IntervalOfRate(16), 62);  // 62.5 to even
        QCOMPARE(SerPlaybackBar::IntervalOfRate(80), 12);  // 12.5 to even
        QCOMPARE(SerPlaybackBar::IntervalOfRate(7), 143);
        QCOMPARE(SerPlaybackBar::IntervalOfRate(1), 1000);
        QCOMPARE(SerPlaybackBar::IntervalOfRate(100), 10);
    }

private:
    test::TempDir home_;
};

QTEST_MAIN(SerPlaybackTests)
#include "SerPlaybackTests.moc"
