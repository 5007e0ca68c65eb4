/*
 * Qt Test cases that drive the main window and its dialogs through WindowSession. The tests build
 * temporary folders of synthetic FITS frames and a SER video, then open them in a session. They
 * find widgets by object name, click or select them, and compare sizes, texts and load state.
 * initTestCase points HOME at a private folder so that window settings are written there. The
 * width test swaps HOME for its own fresh folder and sets it back when it ends.
 */
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <cstdlib>

#include "WindowSession.h"
#include "core/app/Version.h"
#include "core/image/Synth.h"
#include "core/image/SynthSer.h"
#include "core/text/jazyk.h"
#include "gui/app/StatusBar.h"
#include "gui/app/okno_oprogramu.h"
#include "gui/common/okno_dialog.h"
#include "gui/view/pbVystup.h"
#include "support/TempDir.h"

using namespace nebulka;

// home_ is created with the test object and outlives every slot, so settings written by one test
// stay visible to the tests after it.
class MainWindowTests : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this once, before the first test slot, so every window opened later reads and
    // writes its settings under home_.
    void initTestCase() {
        // Settings go to a private home, never to the user's.
        qputenv("HOME", QByteArray::fromStdString(home_.Path()));
    }

    // Mode 1 is a question with yes, no and cancel buttons, and mode 0 is a message with OK.
    // Escape in a question and reject() on a message both expect the same result as cancel (2).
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
        // Ask blocks in the dialog's modal loop, so the answer is queued first and fires 50 ms
        // later from inside that loop. Tying the timer to &dialog drops it if the dialog is
        // already gone.
        QTimer::singleShot(50, &dialog, [&] {
            if (button == "escape") QTest::keyClick(&dialog, Qt::Key_Escape);
            else if (button == "close") dialog.reject();
            else dialog.findChild<QPushButton*>(button)->click();
        });
        const int result = dialog.Ask("Question?", "Caption", mode);
        QCOMPARE(result, expected);
        QCOMPARE(dialog.windowTitle(), QString("Caption"));
        // Each mode shows only its own button set: OK is hidden exactly when the question buttons
        // are shown.
        QCOMPARE(dialog.findChild<QPushButton*>("tl_OK")->isHidden(), mode == 1);
        QCOMPARE(dialog.findChild<QPushButton*>("tl_ANO")->isHidden(), mode != 1);
    }

    // At 800 x 600 the three columns keep comfortable widths: when the
    // column is first shown, when the median table appears, with a SER
    // video's bar below the image, after hiding and showing the column and
    // after a restart with the settings the window wrote.
    void columnsKeepComfortableWidthsAt800x600() {
        // A fresh HOME means run 0 starts with no stored layout, and run 1 starts from whatever
        // run 0 wrote on closing.
        test::TempDir home;
        qputenv("HOME", QByteArray::fromStdString(home.Path()));
        test::TempDir dir;
        QVERIFY(test::WriteFrame(dir.Path() + "a-frame.fits", 900, 700));
        PlanetVideoOptions video;
        QVERIFY(WritePlanetSer(dir.Path() + "b-video.ser", video));
        // Only run 0 resizes the window and clicks the column open. Run 1 must get 800 x 600 and a
        // visible column from the restored settings alone.
        for (int run = 0; run < 2; ++run) {
            test::WindowSession s(1);
            Tfrm_hlavni& w = s.Window();
            QVERIFY(s.Open(dir.Path() + "a-frame.fits"));
            if (run == 0) w.resize(800, 600);
            QTRY_COMPARE(w.size(), QSize(800, 600));
            auto* info = test::Find<QWidget>(w, "pnl_Informace");
            auto* image = test::Find<QWidget>(w, "HlavniScrollBox");
            auto* slider = test::Find<QWidget>(w, "tb_ser_ukazatel");
            // The minimums follow the UI scale. At a scale of 1.5, the column needs 360 pixels and
            // the image needs 450.
            const int columnMinimum = int(240 * w.UiScale()), imageMinimum = int(300 * w.UiScale());
            // The 20 ms wait lets queued layout passes finish before widths are read. The last
            // check keeps the column's right edge inside the window.
            auto check = [&](const char* when) {
                QTest::qWait(20);
                QVERIFY2(info->isVisible() && info->width() >= columnMinimum,
                         qPrintable(QString("%1 (run %2): column %3 < %4").arg(when).arg(run).arg(info->width()).arg(columnMinimum)));
                QVERIFY2(image->width() >= imageMinimum,
                         qPrintable(QString("%1 (run %2): image %3 < %4").arg(when).arg(run).arg(image->width()).arg(imageMinimum)));
                const QRect column(info->mapTo(&w, QPoint(0, 0)), info->size());
                QVERIFY(column.right() < w.width());
            };
            if (run == 0) test::Find<QPushButton>(w, "tl_Informace")->click();
            check("shown");
            // This width is the reference. The median table and a hide-and-show must both leave
            // the column exactly this wide.
            const int width = info->width();
            test::Find<QPushButton>(w, "tl_median")->click();
            QTRY_VERIFY(test::Find<QLabel>(w, "lbl_meR")->isVisible());
            check("median");
            QCOMPARE(info->width(), width);  // the table fits: the column does not jump

            // The list is sorted by name, so row 1 is b-video.ser. Selecting it makes the frame
            // slider appear.
            auto* list = test::Find<QListWidget>(w, "SeznamSouboru");
            list->setCurrentRow(1);
            QTRY_VERIFY(slider->isVisible());
            check("video");
            // The frame slider lies whole inside the image area, clear of the column.
            const QRect track(slider->mapTo(&w, QPoint(0, 0)), slider->size());
            // The area uses the full window height because the slider sits below the image widget.
            // Only its horizontal span limits the track.
            const QRect area(image->mapTo(&w, QPoint(0, 0)), QSize(image->width(), w.height()));
            const QRect column(info->mapTo(&w, QPoint(0, 0)), info->size());
            QVERIFY2(track.left() >= area.left() && track.right() <= area.right() && !track.intersects(column),
                     qPrintable(QString("slider %1..%2, image %3..%4, column from %5").arg(track.left()).arg(track.right())
                                    .arg(area.left()).arg(area.right()).arg(column.left())));
            QVERIFY(slider->width() >= 60);

            test::Find<QPushButton>(w, "tl_Informace")->click();
            QVERIFY(info->isHidden());
            test::Find<QPushButton>(w, "tl_Informace")->click();
            check("shown again");
            QCOMPARE(info->width(), width);
            // Selecting row 0 brings back the FITS frame before closing. Run 1 then opens that
            // same file.
            list->setCurrentRow(0);
            QVERIFY(s.Close());
        }
        // This restores the shared private home for the tests that follow.
        qputenv("HOME", QByteArray::fromStdString(home_.Path()));
    }

    void startsOnFolderAndShowsListAndStatus() {
        test::TempDir dir;
        StarFieldOptions o;
        o.Width = 64;
        o.Height = 48;
        const auto field = GenerateStarField(o);
        // The folder holds two readable frames (16-bit and 8-bit), a text file and a fake
        // gone.fits. The list should skip notes.txt and sort the rest as a.fit, b.fits, gone.fits.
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
        // One version: the one About and --version show.
        QCOMPARE(w.StatusText(0), QString("v" NEBULKA_VERSION));
        QVERIFY(test::Find<Tfrm_oprogramu>(w, "frm_oprogramu")->InfoText(kEnglish).contains("Nebulka " NEBULKA_VERSION));
        QCOMPARE(w.StatusText(1), QString("Number of files: 3"));
        QVERIFY(w.windowTitle().endsWith(QString::fromStdString(dir.Path())));

        // A file that vanished between listing and selecting: load error 3,
        // shown in the status bar and painted in the view; the next file loads.
        std::remove((dir.Path() + "gone.fits").c_str());
        // Row 2 is gone.fits, which was listed before being deleted, so its load fails.
        list->setCurrentRow(2);
        QCOMPARE(s.Image().LastLoadError(), std::uint8_t(3));
        QCOMPARE(w.StatusText(2), QString("Cannot read file"));
        QCOMPARE(test::Find<TPbVystup>(w, "pbVystup")->ErrorText(), QString("Cannot read file"));

        // Closing is refused while a load runs, and allowed afterwards.
        int refusals = 0;
        // The probe asks whether the window may close at the moment each load starts. Exactly one
        // refusal means that selecting row 0 started one load, and closing was denied while it
        // ran.
        const auto probe = connect(&s.Image(), &ImageController::LoadStarted, [&] { refusals += !w.FormCloseQuery(); });
        list->setCurrentRow(0);
        // Disconnecting before Close keeps the session's own close from being counted.
        disconnect(probe);
        QCOMPARE(refusals, 1);
        QVERIFY(s.Image().LastLoadError() != 3);
        QVERIFY(!s.Image().Loading());
        // Closing after the load must not stall: the whole Close must take under three seconds.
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
        // With no file loaded, the limits button stays disabled.
        QVERIFY(!test::Find<QPushButton>(w, "tl_Limity")->isEnabled());
        QVERIFY(s.Close());
    }

    void statusPanelsShowWholeTextsOrShortenThemVisibly() {
        test::TempDir dir;
        QVERIFY(test::WriteFrame(dir.Path() + "frame.fits", 1000, 700, 16, 20));
        test::WindowSession s(2);
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(dir.Path() + "frame.fits"));
        // The window is checked at two sizes. At the larger one, the first five panels must fit
        // their whole texts.
        for (const QSize size : {QSize(1000, 650), QSize(800, 600)}) {
            w.resize(size);
            QTest::qWait(50);
            // The six panels are named StavovyRadek0 to StavovyRadek5. The last one is the timing
            // line, which may be cut down to a text ending in " ms".
            for (int i = 0; i < 6; ++i) {
                auto* panel = test::Find<TStatusPanel>(w, qPrintable(QString("StavovyRadek%1").arg(i)));
                const QString shown = panel->text(), whole = panel->FullText();
                const int room = panel->contentsRect().width();
                QVERIFY2(panel->fontMetrics().horizontalAdvance(shown) <= room,
                         qPrintable(QString("panel %1 cuts \"%2\"").arg(i).arg(shown)));
                // At the default size every panel but the timing line shows its whole
                // text; a shortened text never ends mid-word without an ellipsis.
                if (size == QSize(1000, 650) && i < 5) QCOMPARE(shown, whole);
                // QChar(0x2026) is the ellipsis that marks a shortened text.
                QVERIFY2(shown == whole || shown.endsWith(QChar(0x2026)) || shown.endsWith(" ms"),
                         qPrintable(QString("panel %1 shows \"%2\" of \"%3\"").arg(i).arg(shown, whole)));
            }
            // The timing panel must never be emptied, even at the smaller size.
            QVERIFY(!test::Find<TStatusPanel>(w, "StavovyRadek5")->text().isEmpty());
        }
        QVERIFY(s.Close());
    }

    void buttonsWithoutTextHaveTooltips() {
        test::TempDir dir;
        test::WindowSession s(1);
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(dir.Path()));
        for (QToolButton* b : w.findChildren<QToolButton*>()) {
            // Only visible buttons with no text of their own must carry a tooltip.
            if (!b->text().isEmpty() || !b->isVisibleTo(&w)) continue;
            QVERIFY2(!b->toolTip().isEmpty(), qPrintable(b->objectName()));
        }
        QCOMPARE(test::Find<QAction>(w, "mi_b_zadny")->text(), QString("Off"));
        QVERIFY(s.Close());
    }

    // "Open folder" chooses a folder (no file needs picking), in the
    // program's language, and opens it.
    void openFolderChoosesAFolderInTheProgramsLanguage() {
        test::TempDir dir, other;
        QVERIFY(test::WriteFrame(other.Path() + "m31.fits", 12, 8));
        QVERIFY(test::WriteFrame(other.Path() + "m33.fits", 12, 8));
        test::WindowSession s(1);
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(dir.Path()));
        // The file dialog runs modally inside the button click, so its state is copied into Seen
        // from the timer callback. If no file dialog is active when the timer fires, the defaults
        // stay, and mode AnyFile fails the Directory checks.
        struct Seen {
            QFileDialog::FileMode mode = QFileDialog::AnyFile;
            QString title, lookIn, accept;
            QStringList filters;
        };
        auto openDialog = [&](const std::string& choose) {
            Seen seen;
            QTimer::singleShot(100, &w, [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dialog) return;
                seen.mode = dialog->fileMode();
                seen.title = dialog->windowTitle();
                seen.filters = dialog->nameFilters();
                if (auto* label = dialog->findChild<QLabel*>("lookInLabel")) seen.lookIn = label->text();
                if (auto* box = dialog->findChild<QDialogButtonBox*>())
                    seen.accept = box->button(QDialogButtonBox::Open) ? box->button(QDialogButtonBox::Open)->text() : "";
                if (choose.empty()) {
                    dialog->reject();
                } else {
                    // The folder typed into the name field and chosen, as the user does.
                    dialog->setDirectory(QString::fromStdString(choose + "/.."));
                    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                    if (name) name->setText(QString::fromStdString(choose));
                    if (auto* box = dialog->findChild<QDialogButtonBox*>())
                        if (QPushButton* ok = box->button(QDialogButtonBox::Open)) ok->click();
                }
            });
            test::Find<QPushButton>(w, "tl_Otevri")->click();
            return seen;
        };
        Seen english = openDialog("");
        QCOMPARE(english.mode, QFileDialog::Directory);
        QCOMPARE(english.title, QString("Select directory"));
        QCOMPARE(english.lookIn, QString("Look in:"));
        QCOMPARE(english.accept, QString("&Choose"));
        // The dialog offers four name filters, and the last one gathers every supported kind.
        QVERIFY2(english.filters.size() == 4, qPrintable(english.filters.join(" | ")));
        QVERIFY(english.filters.last().startsWith("Supported ("));
        // Switching the language must retitle the dialog and its labels. Switching back restores
        // the English texts.
        test::Find<QAction>(w, "mi_JazykCesky")->trigger();
        Seen czech = openDialog("");
        QCOMPARE(czech.mode, QFileDialog::Directory);
        QCOMPARE(czech.title, QString::fromUtf8("Vybrat adresář"));
        QCOMPARE(czech.lookIn, QString::fromUtf8("Hledat v:"));
        QVERIFY2(!czech.accept.isEmpty() && czech.accept != "&Choose", qPrintable(czech.accept));
        QVERIFY(czech.filters.last().startsWith(QString::fromUtf8("Podporované (")));
        test::Find<QAction>(w, "mi_JazykAnglicky")->trigger();
        QCOMPARE(openDialog("").lookIn, QString("Look in:"));

        // Choosing the folder opens it.
        auto* list = test::Find<QListWidget>(w, "SeznamSouboru");
        QCOMPARE(list->count(), 0);
        // The trailing separator is cut off so the typed name is the folder itself. Choosing it
        // must list its two frames and put its path in the window title.
        openDialog(other.Path().substr(0, other.Path().size() - 1));
        QCOMPARE(list->count(), 2);
        QVERIFY(w.windowTitle().endsWith(QString::fromStdString(other.Path())));
        QVERIFY(s.Close());
    }

private:
    test::TempDir home_;
};

// QTEST_MAIN creates the application and runs each slot in order. The moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(MainWindowTests)
#include "MainWindowTests.moc"
