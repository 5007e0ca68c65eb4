// Culling in the window: the median strip, the Delete key and the batch move.
#include <QAction>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTreeWidget>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <filesystem>

#include "WindowSession.h"
#include "core/browse/DeletedFolder.h"
#include "core/browse/MedianStore.h"
#include "gui/app/okna.h"
#include "gui/batch/okno_hromadne_mazani.h"
#include "gui/common/okno_dialog.h"
#include "support/FitsTestFile.h"
#include "support/TempDir.h"

using namespace nebulka;

namespace {

// A 64-bit float frame of one value (physical values: the median is the value).
std::string FlatFrame(double value, std::uint32_t w = 6, std::uint32_t h = 4) {
    // FITS stores samples big-endian, so the doubles are converted before they are padded into the
    // data block; a BITPIX of -64 marks 64-bit floats.
    return test::FitsHeader(test::FitsImageCards(-64, w, h)) +
           test::FitsPadData(test::BigEndianBytes(std::vector<double>(std::size_t(w) * h, value)));
}

// An 8-bit frame of the given samples.
std::string ByteFrame(const std::vector<std::uint8_t>& v, std::uint32_t w, std::uint32_t h, int planes = 0) {
    // BITPIX 8 gives one byte per sample; planes adds a third axis for colour frames and defaults
    // to 0.
    return test::FitsHeader(test::FitsImageCards(8, w, h, planes)) +
           test::FitsPadData(std::string(v.begin(), v.end()));
}

QStringList Files(const std::string& folder) {
    // Only plain files, sorted by name, so the comparisons below do not depend on the order the
    // filesystem lists them in.
    return QDir(QString::fromStdString(folder)).entryList(QDir::Files, QDir::Name);
}

// The rows of the confirmation list: "name | figures | ticked".
QStringList ConfirmationRows(QWidget& confirm) {
    // The tree's first column holds the name and its check box, and the second holds the figures
    // that put the frame out of range.
    auto* list = test::Find<QTreeWidget>(confirm, "lv_snimky");
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        rows << item->text(0) + " | " + item->text(1) + " | " + (item->checkState(0) == Qt::Checked ? "x" : "-");
    }
    return rows;
}

// Answers every confirmation of a batch move with `act` (from its own event
// loop) and counts them; the dialogs are answered as long as this lives.
class ConfirmationWatch {
public:
    // The confirmation runs its own modal loop, so the test cannot act after the call returns.
    // Instead a timer polls the active modal widget every 10 ms and answers each new confirmation
    // once.
    explicit ConfirmationWatch(std::function<void(QWidget&)> act) : act_(std::move(act)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != "frm_PotvrzeniPresunu" || modal == answered_) return;
            answered_ = modal;
            ++count_;
            act_(*modal);
        });
        timer_.start();
    }
    int Count() const { return count_; }

private:
    std::function<void(QWidget&)> act_;
    QTimer timer_;
    // A QPointer becomes null when its dialog is destroyed, so a later confirmation is never
    // mistaken for one already answered.
    QPointer<QWidget> answered_;
    int count_ = 0;
};

}  // namespace

class CullingTests : public QObject {
    Q_OBJECT
private slots:
    // HOME points at a temporary folder that lives as long as the test object, so whatever is
    // written under the home folder lands there.
    void initTestCase() { qputenv("HOME", QByteArray::fromStdString(home_.Path())); }

    // The grey file's median is 35, the mean of the middle pair 30 and 40. In the colour file R
    // 1..4 gives 2.5, G gives 100, and B 7, 9, 200, 250 gives (9 + 200) / 2 = 104.5.
    void medianStripForGreyAndColourFiles() {
        test::TempDir dir;
        dir.WriteFile("a_grey.fit", ByteFrame({10, 20, 30, 40, 50, 60}, 3, 2));
        // Colour planes: R 1..4, G 100 each, B 7, 9, 200, 250.
        dir.WriteFile("b_colour.fit", ByteFrame({1, 2, 3, 4, 100, 100, 100, 100, 7, 9, 200, 250}, 2, 2, 3));
        test::WindowSession s(2);
        QVERIFY(s.Open(dir.Path() + "a_grey.fit"));
        QTRY_VERIFY(s.Document().HasPicture());
        Tfrm_hlavni& w = s.Window();
        auto* column = test::Find<QPushButton>(w, "tl_Informace");
        // The strip sits in the information column, so that column must be shown before visibility
        // can be tested.
        if (!column->isChecked()) column->click();  // the strip tops the information column
        auto* strip = test::Find<QWidget>(w, "pnl_median");
        auto* button = test::Find<QPushButton>(w, "tl_median");
        QVERIFY(strip->isVisible());
        QVERIFY(button->isVisible());
        QVERIFY(!test::Find<QLabel>(w, "lbl_meR")->isVisible());
        // Values are computed only on request: the button gives way to the min, max and median
        // labels.
        button->click();
        QVERIFY(!button->isVisible());
        QCOMPARE(test::Find<QLabel>(w, "lbl_miR")->text(), QString("10"));
        QCOMPARE(test::Find<QLabel>(w, "lbl_maR")->text(), QString("60"));
        QCOMPARE(test::Find<QLabel>(w, "lbl_meR")->text(), QString("35"));
        QVERIFY(test::Find<QLabel>(w, "lbl_meR")->isVisible());
        QVERIFY(!test::Find<QLabel>(w, "lbl_meG")->isVisible());
        QVERIFY(!test::Find<QLabel>(w, "lbl_R")->isVisible());
        const int greyHeight = strip->height();

        auto* list = test::Find<QListWidget>(w, "SeznamSouboru");
        list->setCurrentRow(1);
        QTRY_COMPARE(s.Document().Image().ImageWidth, 2u);
        QVERIFY(button->isVisible());  // a new file offers the button again
        button->click();
        QCOMPARE(test::Find<QLabel>(w, "lbl_meR")->text(), QString("2.5"));
        QCOMPARE(test::Find<QLabel>(w, "lbl_meG")->text(), QString("100"));
        QCOMPARE(test::Find<QLabel>(w, "lbl_meB")->text(), QString("104.5"));
        QCOMPARE(test::Find<QLabel>(w, "lbl_maB")->text(), QString("250"));
        QVERIFY(test::Find<QLabel>(w, "lbl_B")->isVisible());
        // Three colour rows make the strip taller than the single grey row.
        QVERIFY(strip->height() > greyHeight);
        // The columns do not run into each other.
        QVERIFY(test::Find<QLabel>(w, "lbl_Max")->x() >
                test::Find<QLabel>(w, "lbl_miB")->geometry().right());

        // Back to the grey file: its values are shown at once.
        list->setCurrentRow(0);
        QTRY_COMPARE(s.Document().Image().ImageWidth, 3u);
        // The grey file's values were computed already, so no button is offered and they show at
        // once.
        QVERIFY(!button->isVisible());
        QCOMPARE(test::Find<QLabel>(w, "lbl_meR")->text(), QString("35"));
    }

    void deleteMovesTheSelectedFramesWithTheirCompanions() {
        test::TempDir dir;
        // Each frame's median is the character code of its first letter, so the frames differ.
        for (const char* n : {"a.fit", "b.fit", "c.fit", "d.fit"}) dir.WriteFile(n, FlatFrame(n[0]));
        dir.WriteFile("b.txt", "notes of b");
        dir.WriteFile("b.fit.bak", "backup of b");
        dir.WriteFile("bb.fit.txt", "notes of another frame");
        test::WindowSession s(2);
        QVERIFY(s.Open(dir.Path() + "b.fit"));
        QTRY_VERIFY(s.Document().HasPicture());
        Tfrm_hlavni& w = s.Window();
        auto* list = test::Find<QListWidget>(w, "SeznamSouboru");
        // b.fit is current at row 1; selecting row 3 adds d.fit.
        list->item(3)->setSelected(true);  // b.fit and d.fit
        QAction* del = test::Find<QAction>(w, "mi_Smazat");
        QTest::keyClick(list, Qt::Key_Delete);  // the window's key, also with the list focused
        const std::string deleted = dir.Path() + kDeletedFolderName;
        // Companions share the frame's name: b.txt and b.fit.bak go with b.fit, while bb.fit.txt
        // belongs to no selected frame and stays.
        QCOMPARE(Files(deleted), QStringList({"b.fit", "b.fit.bak", "b.txt", "d.fit"}));
        QCOMPARE(Files(dir.Path()), QStringList({"a.fit", "bb.fit.txt", "c.fit"}));
        // The list holds only frames, so a and c remain.
        QCOMPARE(list->count(), 2);
        // c.fit took the place of b.fit and is shown.
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(list->currentItem()->text(), QString("c.fit"));
        QTRY_COMPARE(s.Document().Header().empty(), false);
        // The status shows the new file count of 2.
        QTRY_VERIFY(w.StatusText(1).contains('2'));

        // Deleting every file leaves the window without a file.
        list->selectAll();
        del->trigger();
        QCOMPARE(list->count(), 0);
        // The six files are the four frames and b's two companions.
        QCOMPARE(Files(deleted).size(), 6);
        QVERIFY(!test::Find<QWidget>(w, "pnl_median")->isVisible());
    }

    void batchMoveByFivePercent() {
        test::TempDir dir;
        // Index 7 in names is ref.fit, whose median of 100 sets the limits at 95..105: 94.9, 105.1
        // and 200 fall outside, while 95 and 105 are kept as in range.
        const std::pair<const char*, double> frames[] = {{"f094_9.fit", 94.9}, {"f095.fit", 95},   {"f100.fit", 100},
                                                         {"f105.fit", 105},    {"f105_1.fit", 105.1}, {"ref.fit", 100},
                                                         {"f200.fit", 200}};
        for (const auto& [name, value] : frames) dir.WriteFile(name, FlatFrame(value));
        dir.WriteFile("f200.txt", "notes of the spoiled frame");
        // f200.fits is not in names, so it stays although it shares f200's stem.
        dir.WriteFile("f200.fits", FlatFrame(100));  // copied in after the folder was listed
        dir.WriteFile("video.ser", "not a video at all");
        dir.WriteFile("broken.fit", "SIMPLE  =                    T");
        const std::vector<std::string> names = {"broken.fit", "f094_9.fit", "f095.fit", "f100.fit", "f105.fit",
                                                "f105_1.fit", "f200.fit",   "ref.fit",  "video.ser"};
        MedianStore store;
        TMoveRecord record;
        Tfrm_HromadneMazani dlg;
        dlg.Retranslate(kEnglish);
        // 7 is the reference's index in names; store and record collect the medians and the moves.
        dlg.Prepare({dir.Path(), names, 7, &store, &record});
        dlg.show();
        auto* run = test::Find<QPushButton>(dlg, "BitBtn1");
        QTRY_VERIFY(run->isEnabled());
        QCOMPARE(test::Find<QLabel>(dlg, "lbl_vysledek")->text(), QString("Ready"));
        QVERIFY(dlg.Limits().MinR < 95 && dlg.Limits().MaxR > 105);
        // Nothing moves before the list of what would move is confirmed; an
        // unticked frame stays.
        QStringList shown;
        // f105_1.fit is unticked, so the button must read "Move (2)" before it is clicked; only
        // then do exactly two frames move.
        const ConfirmationWatch watch([&shown](QWidget& confirm) {
            shown = ConfirmationRows(confirm);
            test::Find<QTreeWidget>(confirm, "lv_snimky")->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
            auto* move = test::Find<QPushButton>(confirm, "tl_presunout");
            if (move->text() == "Move (2)") move->click();
        });
        QTest::keyClick(&dlg, Qt::Key_Return);  // Enter runs
        QTRY_VERIFY(dlg.RunIdle() && test::Find<QLabel>(dlg, "lbl_vysledek")->text().startsWith("Moved"));
        QCOMPARE(watch.Count(), 1);
        // Each row gives the median, the comparison with the limit it broke, and its tick as seen
        // before the change.
        QCOMPARE(shown, QStringList({"f094_9.fit | 94.9 < 95.0 | x", "f105_1.fit | 105.1 > 105.0 | x",
                                     "f200.fit | 200.0 > 105.0 | x"}));
        QCOMPARE(test::Find<QLabel>(dlg, "lbl_vysledek")->text(), QString("Moved: 2"));
        QCOMPARE(dlg.MovedCount(), 2);
        // f200.txt moves with f200.fit as its companion.
        QCOMPARE(Files(dir.Path() + kDeletedFolderName), QStringList({"f094_9.fit", "f200.fit", "f200.txt"}));
        QCOMPARE(Files(dir.Path()), QStringList({"broken.fit", "f095.fit", "f100.fit", "f105.fit", "f105_1.fit",
                                                 "f200.fits", "ref.fit", "video.ser"}));
        QCOMPARE(record.Frames.size(), 2u);  // the run can be taken back
        QCOMPARE(record.Folder, dir.Path());
        auto* report = test::Find<QListWidget>(dlg, "ListBox1");
        QStringList lines;
        for (int i = 0; i < report->count(); ++i) lines << report->item(i)->text();
        // One line per measured file, in list order: no line for the reference or the video.
        QCOMPARE(lines.size(), 7);
        // The unreadable file gets a quoted line carrying its error instead of a median.
        QVERIFY(lines[0].startsWith("\"broken.fit\": "));
        QCOMPARE(lines[1], QString("f094_9.fit:    94.9       out of range"));
        QCOMPARE(lines[2], QString("f095.fit:    95.0       in range"));
        QCOMPARE(lines[4], QString("f105.fit:    105.0       in range"));
        QCOMPARE(lines[5], QString("f105_1.fit:    105.1       out of range"));
        // After a move the run button stays off and Cancel becomes Close.
        QVERIFY(!run->isEnabled());  // a new run needs the window opened again
        QCOMPARE(test::Find<QPushButton>(dlg, "BitBtn2")->text(), QString("Close"));
        QCOMPARE(test::Find<QProgressBar>(dlg, "TotalProgress")->value(),
                 test::Find<QProgressBar>(dlg, "TotalProgress")->maximum());
    }

    // The reference a300.fit has median 300; with a 5 % tolerance the values mode gives 285..315,
    // and all three frames fall inside it.
    void reopenedInValuesModeTheRangeHasWidth() {
        // Three good frames; the reference's median is 300.
        test::TempDir dir;
        const std::pair<const char*, double> frames[] = {{"a300.fit", 300}, {"b304.fit", 304}, {"c309.fit", 309}};
        for (const auto& [name, value] : frames) dir.WriteFile(name, FlatFrame(value));
        const std::vector<std::string> names = {"a300.fit", "b304.fit", "c309.fit"};
        // Any confirmation is declined, though none is expected because nothing falls outside.
        const ConfirmationWatch watch([](QWidget& confirm) { test::Find<QPushButton>(confirm, "tl_nepresouvat")->click(); });
        Tfrm_HromadneMazani dlg;
        dlg.Retranslate(kEnglish);
        auto* run = test::Find<QPushButton>(dlg, "BitBtn1");
        auto* minR = test::Find<QDoubleSpinBox>(dlg, "SE_med_min_R");
        auto* maxR = test::Find<QDoubleSpinBox>(dlg, "SE_med_max_R");
        // Index 0 makes a300.fit the reference; no store and no record are passed.
        dlg.Prepare({dir.Path(), names, 0, nullptr});
        dlg.show();
        QTRY_VERIFY(run->isEnabled());
        test::Find<QRadioButton>(dlg, "rb_hodnoty")->click();
        // Cancel before running hides the dialog while the chosen mode survives for the next
        // Prepare.
        test::Find<QPushButton>(dlg, "BitBtn2")->click();  // Cancel
        QVERIFY(!dlg.isVisible());
        // Open again: still "Values", and the boxes hold the tolerance's range, not 300..300.
        dlg.Prepare({dir.Path(), names, 0, nullptr});
        dlg.show();
        QTRY_VERIFY(run->isEnabled());
        QVERIFY(test::Find<QRadioButton>(dlg, "rb_hodnoty")->isChecked());
        QCOMPARE(minR->value(), 285.0);
        QCOMPARE(maxR->value(), 315.0);
        QVERIFY(dlg.Limits().MinR < dlg.Limits().MaxR);
        // "Reload" gives the same range.
        minR->setValue(299);
        // The reset button restores 285 from the reference and the tolerance.
        test::Find<QPushButton>(dlg, "tl_vychozi")->click();
        QCOMPARE(minR->value(), 285.0);
        QTest::keyClick(&dlg, Qt::Key_Return);
        QTRY_VERIFY(dlg.RunIdle() && test::Find<QLabel>(dlg, "lbl_vysledek")->text().startsWith("Moved"));
        QCOMPARE(test::Find<QLabel>(dlg, "lbl_vysledek")->text(), QString("Moved: 0"));
        // No frame was out of range, so no confirmation appeared.
        QCOMPARE(watch.Count(), 0);
        QCOMPARE(Files(dir.Path()), QStringList({"a300.fit", "b304.fit", "c309.fit"}));
    }

    // The boxes take partial input as typed and correct it only on leaving or on Enter, so typing
    // 330 is not pulled up to 290 at its first keystrokes 3 and 33.
    void typedValuesAreCorrectedOnlyWhenLeftOrConfirmed() {
        test::TempDir dir;
        const std::pair<const char*, double> frames[] = {{"a300.fit", 300}, {"b295.fit", 295}, {"c320.fit", 320}};
        for (const auto& [name, value] : frames) dir.WriteFile(name, FlatFrame(value));
        const std::vector<std::string> names = {"a300.fit", "b295.fit", "c320.fit"};
        QStringList shown;
        const ConfirmationWatch watch([&shown](QWidget& confirm) {
            shown = ConfirmationRows(confirm);
            test::Find<QPushButton>(confirm, "tl_nepresouvat")->click();  // declined: nothing moves
        });
        Tfrm_HromadneMazani dlg;
        dlg.Retranslate(kEnglish);
        // Index 0 makes a300.fit the reference, so it gets no row of its own.
        dlg.Prepare({dir.Path(), names, 0, nullptr});
        dlg.show();
        dlg.activateWindow();
        // Focus changes below act only in the active window.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QTRY_VERIFY(test::Find<QPushButton>(dlg, "BitBtn1")->isEnabled());
        test::Find<QRadioButton>(dlg, "rb_hodnoty")->click();
        auto* minR = test::Find<QDoubleSpinBox>(dlg, "SE_med_min_R");
        auto* maxR = test::Find<QDoubleSpinBox>(dlg, "SE_med_max_R");
        const auto type = [](QDoubleSpinBox* box, const char* text) {
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, text);
        };
        type(minR, "290");
        type(maxR, "330");  // each keystroke alone lies below the minimum
        QCOMPARE(maxR->text(), QString("330"));
        QCOMPARE(minR->value(), 290.0);
        minR->setFocus();  // leaving the box
        QCOMPARE(maxR->value(), 330.0);
        QCOMPARE(dlg.Limits().MaxR, 330.0);
        // A maximum below the minimum is raised to it when the box is left ...
        type(maxR, "200");
        QCOMPARE(maxR->text(), QString("200"));
        minR->setFocus();
        // 200 is below the minimum of 290, so leaving the box raises it to 290.
        QCOMPARE(maxR->value(), 290.0);
        // ... and when it is confirmed with Enter, which also runs.
        type(maxR, "250");
        QTest::keyClick(maxR, Qt::Key_Return);
        // Enter applies the same correction to 250 before the run starts.
        QCOMPARE(maxR->value(), 290.0);
        QTRY_VERIFY(dlg.RunIdle() && !test::Find<QLabel>(dlg, "lbl_vysledek")->text().startsWith("Calculating"));
        QCOMPARE(dlg.Limits().MaxR, 290.0);
        QCOMPARE(watch.Count(), 1);
        // With limits 290..290, b295 and c320 lie above the maximum.
        QCOMPARE(shown, QStringList({"b295.fit | 295.0 > 290.0 | x", "c320.fit | 320.0 > 290.0 | x"}));
        QCOMPARE(test::Find<QLabel>(dlg, "lbl_vysledek")->text(), QString("Nothing was moved"));
        // A declined move keeps the run button on.
        QVERIFY(test::Find<QPushButton>(dlg, "BitBtn1")->isEnabled());  // other ranges may be tried
        QCOMPARE(Files(dir.Path()), QStringList({"a300.fit", "b295.fit", "c320.fit"}));
    }

    // The undo action reverses the last move into the deleted folder, but never overwrites a file
    // that has since taken a moved file's name.
    void ctrlZTakesTheLastMoveBack() {
        test::TempDir dir;
        for (const char* n : {"a.fit", "b.fit", "c.fit"}) dir.WriteFile(n, FlatFrame(n[0]));
        dir.WriteFile("b.txt", "notes of b");
        test::WindowSession s(2);
        // The message dialog is switched to English so the text it shows can be checked.
        frm_dialog->Retranslate(kEnglish);
        QVERIFY(s.Open(dir.Path() + "b.fit"));
        QTRY_VERIFY(s.Document().HasPicture());
        Tfrm_hlavni& w = s.Window();
        auto* list = test::Find<QListWidget>(w, "SeznamSouboru");
        QAction* undo = test::Find<QAction>(w, "mi_VratitPresun");
        QVERIFY(test::Find<QMenu>(w, "kont_vystup")->actions().contains(undo));  // in the image's menu
        QVERIFY(!undo->isEnabled());  // nothing moved yet
        // b.fit is current; row 2 adds c.fit.
        list->item(2)->setSelected(true);  // b.fit and c.fit
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(Files(dir.Path()), QStringList({"a.fit"}));
        QVERIFY(undo->isEnabled());
        // Another c.fit takes the name meanwhile: it is never replaced, and the moved one stays aside.
        dir.WriteFile("c.fit", "a newcomer");
        QString told;
        // The restore reports the file it left aside in a message dialog, which is read and
        // dismissed as soon as it appears.
        test::WhenShown(frm_dialog, [&told] {
            told = test::Find<QLabel>(*frm_dialog, "Label1")->text();
            test::Find<QPushButton>(*frm_dialog, "tl_OK")->click();
        });
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(!told.isEmpty());
        QVERIFY(told.contains(kDeletedFolderName));
        QVERIFY(told.contains("c.fit"));
        // b.fit and b.txt come back, while the newcomer c.fit stays as written.
        QCOMPARE(Files(dir.Path()), QStringList({"a.fit", "b.fit", "b.txt", "c.fit"}));
        QCOMPARE(test::ReadWholeFile(dir.Path() + "c.fit"), std::string("a newcomer"));
        QCOMPARE(Files(dir.Path() + kDeletedFolderName), QStringList({"c.fit"}));
        // b.fit is listed again and shown.
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->currentItem()->text(), QString("b.fit"));
        // The status shows the count of 3 again.
        QTRY_VERIFY(w.StatusText(1).contains('3'));
        // Taken back once: the item is off and Ctrl+Z does nothing more.
        QVERIFY(!undo->isEnabled());
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Files(dir.Path() + kDeletedFolderName), QStringList({"c.fit"}));

        // Every file moved away, then back: the window shows them again.
        list->selectAll();
        test::Find<QAction>(w, "mi_Smazat")->trigger();
        QCOMPARE(list->count(), 0);
        QVERIFY(undo->isEnabled());
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(list->count(), 3);
        QCOMPARE(Files(dir.Path()), QStringList({"a.fit", "b.fit", "b.txt", "c.fit"}));
        // After restoring everything, the first moved file becomes current.
        QCOMPARE(list->currentItem()->text(), QString("a.fit"));  // the first of those moved
        QTRY_VERIFY(s.Document().HasPicture());

        // A record that no longer holds is dropped when the menu opens.
        list->setCurrentRow(0);
        test::Find<QAction>(w, "mi_Smazat")->trigger();
        QVERIFY(undo->isEnabled());
        // Removing a moved file makes the record unrestorable.
        QFile::remove(QString::fromStdString(dir.Path() + kDeletedFolderName + "/a.fit"));
        auto* menu = test::Find<QMenu>(w, "kont_vystup");
        // Emitting aboutToShow runs the check that drops the record and disables the action.
        emit menu->aboutToShow();
        QVERIFY(!undo->isEnabled());
    }

    void cancelMovesNothingAndClosingWaitsForTheRun() {
        test::TempDir dir;
        std::vector<std::string> names;
        for (int i = 0; i < 24; ++i) {
            names.push_back("frame" + std::to_string(100 + i) + ".fit");
            // 24 frames of 400 x 300 alternating between 10 and 1000 give the run enough work to
            // still be busy when it is cancelled.
            dir.WriteFile(names.back(), FlatFrame(i % 2 ? 1000 : 10, 400, 300));
        }
        MedianStore store;
        Tfrm_HromadneMazani dlg;
        dlg.Retranslate(kEnglish);
        dlg.Prepare({dir.Path(), names, 0, &store});
        dlg.show();
        auto* run = test::Find<QPushButton>(dlg, "BitBtn1");
        auto* cancel = test::Find<QPushButton>(dlg, "BitBtn2");
        QTRY_VERIFY(run->isEnabled());
        run->click();
        QVERIFY(!dlg.RunIdle());
        // close() returns false while the run is busy, and the dialog stays up.
        QVERIFY(!dlg.close());  // closing is refused during a run
        QVERIFY(dlg.isVisible());
        QTest::keyClick(&dlg, Qt::Key_Escape);  // Escape asks to cancel
        QTRY_VERIFY(dlg.RunIdle());
        QVERIFY(dlg.isVisible());
        // The deleted folder may not exist at all, or may exist empty.
        QVERIFY(!QFileInfo::exists(QString::fromStdString(dir.Path() + kDeletedFolderName)) ||
                Files(dir.Path() + kDeletedFolderName).isEmpty());
        QCOMPARE(Files(dir.Path()).size(), 24);
        QVERIFY(run->isEnabled());  // a cancelled run may be started again
        // A cancelled run leaves the overall progress at zero.
        QCOMPARE(test::Find<QProgressBar>(dlg, "TotalProgress")->value(), 0);
        cancel->click();  // now it closes
        QVERIFY(!dlg.isVisible());
    }

    void referenceThatCannotBeLoadedClosesTheWindow() {
        test::TempDir dir;
        dir.WriteFile("broken.fit", "SIMPLE  =                    T");
        dir.WriteFile("a.fit", FlatFrame(1));
        Tfrm_HromadneMazani dlg;
        // Index 1 makes broken.fit the reference; since it cannot be loaded, the dialog closes by
        // itself without moving anything.
        dlg.Prepare({dir.Path(), {"a.fit", "broken.fit"}, 1, nullptr});
        dlg.show();
        QTRY_VERIFY(!dlg.isVisible());
        QCOMPARE(dlg.MovedCount(), 0);
        QCOMPARE(Files(dir.Path()), QStringList({"a.fit", "broken.fit"}));
    }

private:
    // Owns the folder that HOME points to, for as long as the tests run.
    test::TempDir home_;
};

// QTEST_MAIN creates the application and runs each private slot in turn; the moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(CullingTests)
#include "CullingTests.moc"
