// The header editor on a folder of three FITS files: in-place edits,
// deletion marks, batch edit, adding to many files, saving in place, and the
// close question after a change in another file.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <functional>

#include "WindowSession.h"
#include "core/editor/HeaderCards.h"
#include "core/image/FitsReader.h"
#include "gui/common/okno_dialog.h"
#include "support/FitsTestFile.h"
#include "support/TempDir.h"

using namespace nebulka;
using namespace nebulka::test;

namespace {

/// A small FITS image with the given cards after the mandatory ones.
std::string Frame(const std::vector<std::string>& cards, char fill) {
    // 16-bit samples in a 4 x 3 image take 4 * 3 * 2 = 24 bytes, which is why the data is 24
    // copies of `fill`; a different fill per file makes each data unit tell its file apart when
    // compared after a save.
    auto all = FitsImageCards(16, 4, 3);
    all.insert(all.end(), cards.begin(), cards.end());
    return FitsHeader(all) + FitsPadData(std::string(24, fill));
}

// Compares only column 0, the key column, and returns -1 when no row holds `key`, so callers that
// index with the result assume the card is present.
int RowOf(QTableWidget* grid, const QString& key) {
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0)->text() == key) return r;
    return -1;
}

/// Value of the first card `key` of a file, as read from disk ("<none>" when absent).
std::string CardValue(const std::string& path, const std::string& key) {
    // Returns the value text exactly as stored in the card, quotes and padding included, which is
    // why the expectations below read 'M 42    ' rather than M 42.
    THlavickaSouboru h;
    // Any problem reported by the header reader, not only a missing file, yields the
    // "<unreadable>" marker, which no expected value in these tests matches.
    if (NactiHlavicku(path, h) != HeaderReadProblem::None) return "<unreadable>";
    for (const auto& z : h.Zaznamy)
        if (z.Klic == key) return z.Hodnota;
    return "<none>";
}

}  // namespace

class EditorTests : public QObject {
    Q_OBJECT
private slots:
    // Points HOME at a temporary folder owned by the test object, so anything the program stores
    // under the user's home during these tests lands there and lives as long as the whole test
    // run.
    void initTestCase() { qputenv("HOME", QByteArray::fromStdString(home_.Path())); }

    // One editor session over three FITS files whose checks build on one another: edits made early
    // are checked on disk only after the single save near the end.
    void editBatchAddDeleteAndSaveInPlace() {
        TempDir dir;
        const std::string a = Frame({FitsCard("OBJECT", "'M31'"), FitsCard("FILTER", "'R'"), FitsCard("EXPTIME", "30")}, 'a');
        const std::string b = Frame({FitsCard("OBJECT", "'M31'"), FitsCard("FILTER", "'G'")}, 'b');
        const std::string c = Frame({FitsCard("OBJECT", "'M31'"), FitsCard("OBSERVER", "'Nobody'")}, 'c');
        dir.WriteFile("a.fits", a);
        dir.WriteFile("b.fit", b);
        dir.WriteFile("c.fts", c);
        // Written only to show that a file the editor cannot read as FITS is left out of its list.
        dir.WriteFile("d.cr2", "not a FITS file");

        WindowSession session(1);
        for (QWidget* w : std::initializer_list<QWidget*>{frm_editor, frm_editace, frm_nastaveni_ukladani})
            QMetaObject::invokeMethod(w, "Retranslate", Q_ARG(int, kEnglish));
        frm_dialog->Retranslate(kEnglish);
        Tfrm_editor& ed = *frm_editor;
        // The last argument names the file to show first; with d.cr2 dropped, b.fit sits at row 1
        // of the three listed files.
        QVERIFY(ed.Fill(dir.Path(), {"a.fits", "b.fit", "c.fts", "d.cr2"}, "b.fit"));
        ed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ed));
        auto* list = Find<QListWidget>(ed, "ListBox1");
        auto* grid = Find<QTableWidget>(ed, "vlParametryEditor");
        QCOMPARE(list->count(), 3);  // the camera raw file is not listed
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(grid->item(RowOf(grid, "FILTER"), 1)->text(), QString("'G'"));

        // An in-place edit in a; the structural cards cannot be edited.
        list->setCurrentRow(0);
        // Taken before any change so that undoing a deletion mark can be compared with the
        // untouched look.
        const QColor normal = grid->item(RowOf(grid, "EXPTIME"), 1)->background().color();
        // NAXIS1 stands for the structural cards, whose value cells carry no editable flag.
        QVERIFY(!(grid->item(RowOf(grid, "NAXIS1"), 1)->flags() & Qt::ItemIsEditable));
        grid->item(RowOf(grid, "OBJECT"), 1)->setText("M 42");
        // Pale yellow marks an edited value; the change flag of the editor follows at once, before
        // any save.
        QCOMPARE(grid->item(RowOf(grid, "OBJECT"), 1)->background().color(), QColor(255, 255, 200));
        QVERIFY(ed.Zmeneno());

        // Delete marks a card and Delete again restores it.
        grid->setFocus();
        grid->setCurrentCell(RowOf(grid, "EXPTIME"), 0);
        // On a selected row, Delete only marks the card pale red; a second Delete on the same card
        // clears the mark, so EXPTIME is still on disk after the save.
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(grid->item(RowOf(grid, "EXPTIME"), 1)->background().color(), QColor(255, 200, 200));
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(grid->item(RowOf(grid, "EXPTIME"), 1)->background().color(), normal);

        // Batch edit of FILTER (in a and b) over all three files.
        list->selectAll();
        // NoUpdate moves the current row to a without dropping the selection of all three files,
        // so the batch edit below applies to every file.
        list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        grid->setCurrentCell(RowOf(grid, "FILTER"), 1);
        // Registered before the click that opens the dialog, so the handler can fill it and
        // confirm without a person.
        WhenShown(frm_editace, [] {
            // For an existing card the key field is locked and only the value can change.
            QVERIFY(!Find<QLineEdit>(*frm_editace, "e_vlastnost")->isEnabled());
            Find<QLineEdit>(*frm_editace, "e_hodnota")->setText("Ha");
            Find<QPushButton>(*frm_editace, "tl_potvrzeni")->click();
        });
        Find<QPushButton>(ed, "tl_uprava")->click();
        // The grid shows the value as typed, without quotes; the quoted and padded form appears
        // only once the files are written and read back.
        QCOMPARE(grid->item(RowOf(grid, "FILTER"), 1)->text(), QString("Ha"));

        // Add a card to all selected files.
        WhenShown(frm_editace, [] {
            // Typed in lower case on purpose: the added card is expected as TELESCOP, the last row
            // of the grid.
            Find<QLineEdit>(*frm_editace, "e_vlastnost")->setText("telescop");
            Find<QLineEdit>(*frm_editace, "e_hodnota")->setText("RC 8");
            Find<QPushButton>(*frm_editace, "tl_potvrzeni")->click();
        });
        Find<QAction>(ed, "mi_pridat_vybrane")->trigger();
        QCOMPARE(grid->item(grid->rowCount() - 1, 0)->text(), QString("TELESCOP"));

        // A deletion in c, which stays marked.
        list->setCurrentRow(2, QItemSelectionModel::NoUpdate);
        grid->setFocus();
        grid->setCurrentCell(RowOf(grid, "OBSERVER"), 0);
        QTest::keyClick(grid, Qt::Key_Delete);

        // Save in place: the options dialog confirms the default (update the files).
        WhenShown(frm_nastaveni_ukladani, [] {
            QVERIFY(Find<QRadioButton>(*frm_nastaveni_ukladani, "rb_UlozDoStavajicich")->isChecked());
            Find<QPushButton>(*frm_nastaveni_ukladani, "tl_ulozit")->click();
        });
        // Saves every changed file in place, through the options dialog whose default choice is
        // confirmed above.
        Find<QPushButton>(ed, "tl_uloz")->click();
        QVERIFY(!ed.Zmeneno());

        const std::string pa = dir.Path() + "a.fits", pb = dir.Path() + "b.fit", pc = dir.Path() + "c.fts";
        QCOMPARE(CardValue(pa, "OBJECT"), std::string("'M 42    '"));
        // Still 30: the second Delete took the deletion mark away.
        QCOMPARE(CardValue(pa, "EXPTIME"), std::string("30"));
        for (const auto& p : {pa, pb, pc}) {
            // c had no FILTER card, so the batch edit over three selected files gives it one too;
            // FITS pads string values to at least eight characters inside the quotes.
            QCOMPARE(CardValue(p, "FILTER"), std::string("'Ha      '"));
            QCOMPARE(CardValue(p, "TELESCOP"), std::string("'RC 8    '"));
        }
        // b's OBJECT was never edited, so it keeps its original unpadded text.
        QCOMPARE(CardValue(pb, "OBJECT"), std::string("'M31'"));
        QCOMPARE(CardValue(pc, "OBSERVER"), std::string("<none>"));
        // The data units are untouched.
        QCOMPARE(ReadWholeFile(pa).substr(2880), a.substr(2880));
        QCOMPARE(ReadWholeFile(pc).substr(2880), c.substr(2880));
        // The editor shows the files as written.
        list->setCurrentRow(0);
        // The grid now reads back the value as saved, padding included.
        QCOMPARE(grid->item(RowOf(grid, "OBJECT"), 1)->text(), QString("'M 42    '"));

        // A change, then another file: closing still asks; No closes unsaved.
        grid->item(RowOf(grid, "OBJECT"), 1)->setText("M 1");
        // The edit in a is left unsaved while another file is shown; the change flag must survive
        // the switch.
        list->setCurrentRow(1);
        bool asked = false;
        WhenShown(frm_dialog, [&asked] {
            asked = true;
            // No closes without saving, which the unchanged disk value of a checks afterwards.
            Find<QPushButton>(*frm_dialog, "tl_NE")->click();
        });
        Find<QPushButton>(ed, "tl_zavrit")->click();
        QVERIFY(asked);
        QVERIFY(!ed.isVisible());
        QCOMPARE(CardValue(pa, "OBJECT"), std::string("'M 42    '"));
    }

    // A value too long for one card is refused: a message is shown, the cell returns to the old
    // value and nothing is written.
    void badCardIsRefusedAndOriginalKept() {
        TempDir dir;
        const std::string a = Frame({FitsCard("OBJECT", "'M31'")}, 'a');
        dir.WriteFile("a.fits", a);
        WindowSession session(1);
        Tfrm_editor& ed = *frm_editor;
        QVERIFY(ed.Fill(dir.Path(), {"a.fits"}, "a.fits"));
        ed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ed));
        auto* grid = Find<QTableWidget>(ed, "vlParametryEditor");
        bool told = false;
        WhenShown(frm_dialog, [&told] {
            told = true;
            Find<QPushButton>(*frm_dialog, "tl_OK")->click();
        });
        // A value the card cannot hold in 80 columns is refused, not cut.
        grid->item(RowOf(grid, "OBJECT"), 1)->setText(QString(75, 'x'));
        // Waits in a loop, since the message may appear only after the edit has been handled.
        QTRY_VERIFY(told);
        QCOMPARE(grid->item(RowOf(grid, "OBJECT"), 1)->text(), QString("'M31'"));
        QVERIFY(!ed.Zmeneno());
        ed.hide();
        // Hidden before reading, and the file must match byte for byte what was written at the
        // start.
        QCOMPARE(ReadWholeFile(dir.Path() + "a.fits"), a);
    }

    // A save that fails in the middle: files before the failure are written, the failing and later
    // ones keep their content, and the editor keeps its unsaved changes and is usable again.
    void aFailedSaveKeepsTheChangesAndTheOriginals() {
        TempDir dir;
        const std::string a = Frame({FitsCard("OBJECT", "'M31'")}, 'a');
        const std::string c = Frame({FitsCard("OBJECT", "'M31'")}, 'c');
        dir.WriteFile("a.fits", a);
        dir.WriteFile("b.fits", Frame({FitsCard("OBJECT", "'M31'")}, 'b'));
        dir.WriteFile("c.fits", c);
        WindowSession session(1);
        Tfrm_editor& ed = *frm_editor;
        QVERIFY(ed.Fill(dir.Path(), {"a.fits", "b.fits", "c.fits"}, "a.fits"));
        ed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ed));
        auto* list = Find<QListWidget>(ed, "ListBox1");
        auto* grid = Find<QTableWidget>(ed, "vlParametryEditor");
        // Gives all three files the same unsaved change, so each file's fate on disk is seen
        // separately.
        for (int i = 0; i < 3; ++i) {
            list->setCurrentRow(i);
            grid->item(RowOf(grid, "OBJECT"), 1)->setText("M 42");
        }
        // Another program rewrites b meanwhile.
        const std::string b2 = Frame({FitsCard("OBJECT", "'M 1'")}, 'b');
        // Rewritten after the editor read it, so writing b is expected to fail.
        dir.WriteFile("b.fits", b2);

        QString message;
        WhenShown(frm_nastaveni_ukladani, [] { Find<QPushButton>(*frm_nastaveni_ukladani, "tl_ulozit")->click(); });
        WhenShown(frm_dialog, [&message] {
            message = Find<QLabel>(*frm_dialog, "Label1")->text();
            Find<QPushButton>(*frm_dialog, "tl_OK")->click();
        });
        Find<QPushButton>(ed, "tl_uloz")->click();
        // The message must name b.fits and the count of files written before the failure, here one
        // (a).
        QVERIFY2(message.contains("b.fits") && message.contains("1"), qPrintable(message));
        QVERIFY(ed.Zmeneno());
        // The progress panel, busy cursor and disabled save button are all expected to be undone
        // after the failure.
        QVERIFY(!Find<QWidget>(ed, "pnl_ukazatel")->isVisible());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(Find<QPushButton>(ed, "tl_uloz")->isEnabled());
        // a was written before the failure, b is the other program's, c is untouched.
        QCOMPARE(CardValue(dir.Path() + "a.fits", "OBJECT"), std::string("'M 42    '"));
        QCOMPARE(ReadWholeFile(dir.Path() + "b.fits"), b2);
        // c matches its original bytes, so the save stops at b instead of going on to c.
        QCOMPARE(ReadWholeFile(dir.Path() + "c.fits"), c);
        // The unsaved changes are still there.
        list->setCurrentRow(2);
        // c's edit is still unsaved in the grid, without the quotes a write would add.
        QCOMPARE(grid->item(RowOf(grid, "OBJECT"), 1)->text(), QString("M 42"));
        ed.hide();
    }

    // A double click on the main window's card table opens the editor on the shown file's folder.
    void doubleClickOnTheCardsOpensTheEditor() {
        TempDir dir;
        dir.WriteFile("a.fits", Frame({FitsCard("OBJECT", "'M31'")}, 'a'));
        dir.WriteFile("b.fits", Frame({FitsCard("OBJECT", "'M33'")}, 'b'));
        WindowSession session(1);
        // Opens b in the main window; the wait then holds until loading ends and more than five
        // header cards are known.
        QVERIFY(session.Open(dir.Path() + "b.fits"));
        QTRY_VERIFY(!session.Image().Loading() && session.Document().Header().size() > 5);
        int listed = 0;
        QString shown;
        // Records what the editor lists and shows when it opens, then closes it so the test can go
        // on.
        WhenShown(frm_editor, [&] {
            listed = Find<QListWidget>(*frm_editor, "ListBox1")->count();
            shown = Find<QListWidget>(*frm_editor, "ListBox1")->currentItem()->text();
            Find<QPushButton>(*frm_editor, "tl_zavrit")->click();
        });
        auto* cards = Find<QTableWidget>(session.Window(), "vlParametry");
        // The card table lives in a panel that may start hidden; the info button brings it up.
        if (!cards->isVisible()) Find<QPushButton>(session.Window(), "tl_Informace")->click();
        QTRY_VERIFY(cards->isVisible() && cards->rowCount() > 5);
        // A press first, as a real double click has (the view remembers the pressed cell).
        const QPoint at = cards->visualItemRect(cards->item(0, 0)).center();
        QTest::mousePress(cards->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(cards->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(cards->viewport(), Qt::LeftButton, {}, at);
        // Both FITS files of the folder are listed, with the double-clicked file current.
        QCOMPARE(listed, 2);
        QCOMPARE(shown, QString("b.fits"));
    }


    // Keys typed into a structural card's value must change nothing: no text, no change flag, not
    // even the current row.
    void typingIntoALockedCardChangesNothing() {
        TempDir dir;
        // 4 x 5 samples: no value but RA_OBS's starts with a 3.
        auto cards = FitsImageCards(16, 4, 5);
        for (const auto& c : {FitsCard("OBJECT", "'M31'"), FitsCard("RA_OBS", "331.0334 / ra in degrees"),
                              FitsCard("DEC_OBS", "2.5")})
            cards.push_back(c);
        const std::string a = FitsHeader(cards) + FitsPadData(std::string(40, 'a'));
        dir.WriteFile("a.fits", a);
        WindowSession session(1);
        Tfrm_editor& ed = *frm_editor;
        QVERIFY(ed.Fill(dir.Path(), {"a.fits"}, "a.fits"));
        ed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ed));
        auto* grid = Find<QTableWidget>(ed, "vlParametryEditor");
        auto texts = [grid] {
            QStringList all;
            for (int r = 0; r < grid->rowCount(); ++r) all << grid->item(r, 0)->text() << grid->item(r, 1)->text();
            return all;
        };
        const QStringList before = texts();
        // A double click on BITPIX's value, then 32 and Enter, as a user types.
        const QPoint at = grid->visualItemRect(grid->item(RowOf(grid, "BITPIX"), 1)).center();
        // Key and mouse events only reach the cells the way a user's would once the editor window
        // is active.
        ed.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&ed));
        grid->setFocus();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        // Each key to whatever has the focus then (a cell editor, once one opens).
        auto focused = [grid] {
            QWidget* w = QApplication::focusWidget();
            return w ? w : grid;
        };
        QTest::keyClick(focused(), '3');
        QTest::keyClick(focused(), '2');
        QTest::keyClick(focused(), Qt::Key_Return);
        // Gives any delayed handling of Return time to run before the grid is compared.
        QTest::qWait(50);
        QCOMPARE(texts(), before);
        QVERIFY(!ed.Zmeneno());
        QCOMPARE(grid->currentRow(), RowOf(grid, "BITPIX"));
        // Nothing to save: no dialog opens, the file stays.
        Find<QPushButton>(ed, "tl_uloz")->click();
        QVERIFY(!frm_nastaveni_ukladani->isVisible());
        ed.hide();
        QCOMPARE(ReadWholeFile(dir.Path() + "a.fits"), a);
    }

    // Each message caption must show the long text whole, the icon chosen for that caption, and
    // buttons below the text.
    void messagesShowWholeWithTheirIcon() {
        WindowSession session(1);
        frm_dialog->Retranslate(kEnglish);
        // Folder and file names of 60 and 50 characters with no place to break, so the label must
        // cope with a very long word.
        const QString path = QString::fromStdString("/data/" + std::string(60, 'n') + "/" + std::string(50, 'm') + ".fits");
        const QString longText = "Saving failed: " + path + "\nThe file has changed since it was read; reload it.\n\n" +
                                 "Files saved before the failure: 3. The other files are unchanged and the unsaved "
                                 "changes stay in the editor.";
        struct Row {
            const char* Caption;
            int Mode;
            QStyle::StandardPixmap Icon;
        };
        // Captions map to icons: "Error" and "Chyba" critical, "Caution" warning, any other
        // information, while mode 1 asks a question with a Yes button (tl_ANO) instead of OK.
        const std::vector<Row> rows = {{"Error", 0, QStyle::SP_MessageBoxCritical},
                                       {"Chyba", 0, QStyle::SP_MessageBoxCritical},
                                       {"Caution", 0, QStyle::SP_MessageBoxWarning},
                                       {"Save", 1, QStyle::SP_MessageBoxQuestion},
                                       {"Nebulka", 0, QStyle::SP_MessageBoxInformation}};
        for (const auto& row : rows) {
            bool checked = false;
            WhenShown(frm_dialog, [&] {
                auto* label = Find<QLabel>(*frm_dialog, "Label1");
                auto* icon = Find<QLabel>(*frm_dialog, "Ikona");
                // Every line whole: the label as high as its text needs, inside the window, above the buttons.
                QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                         qPrintable(QString("%1 < %2").arg(label->height()).arg(label->heightForWidth(label->width()))));
                QVERIFY(frm_dialog->rect().contains(label->geometry()));
                auto* button = Find<QPushButton>(*frm_dialog, row.Mode == 1 ? "tl_ANO" : "tl_OK");
                QVERIFY(label->geometry().bottom() < button->geometry().top());
                const QFontMetrics fm(label->font());
                // The label must stay wide enough for the ordinary words of the text, not be
                // squeezed by the long path.
                QVERIFY(fm.horizontalAdvance("Files saved before") < label->width());
                const int side = icon->pixmap().width();
                for (auto other : {QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxWarning,
                                   QStyle::SP_MessageBoxQuestion, QStyle::SP_MessageBoxInformation}) {
                    // Renders each standard message icon at the shown size; only the one expected
                    // for this caption may equal the pixmap in the dialog.
                    const QImage want = frm_dialog->style()->standardIcon(other, nullptr, frm_dialog).pixmap(side, side).toImage();
                    QCOMPARE(icon->pixmap().toImage() == want, other == row.Icon);
                }
                checked = true;
                button->click();
            });
            // The handler above answers the dialog while this call is open, so `checked` is
            // already set when the call returns.
            frm_dialog->Ask(longText, row.Caption, row.Mode);
            QVERIFY2(checked, row.Caption);
        }
    }

    // Copies go to another folder: files already there are replaced only on Yes, and the originals
    // never change.
    void copiesNeverReplaceFilesAndSayWhatWasWritten() {
        TempDir dir;
        const std::string src = dir.MakeFolder("night"), out = dir.MakeFolder("out");
        const std::string a = Frame({FitsCard("OBJECT", "'M31'")}, 'a'), b = Frame({FitsCard("OBJECT", "'M31'")}, 'b');
        const std::string theirs = Frame({FitsCard("OBJECT", "'theirs'")}, 't');
        dir.WriteFile("night/a.fits", a);
        dir.WriteFile("night/b.fits", b);
        // A file already in the target folder, to be named in the question about files that would
        // be replaced.
        dir.WriteFile("out/a.fits", theirs);
        WindowSession session(1);
        for (QWidget* w : std::initializer_list<QWidget*>{frm_editor, frm_editace, frm_nastaveni_ukladani})
            QMetaObject::invokeMethod(w, "Retranslate", Q_ARG(int, kEnglish));
        frm_dialog->Retranslate(kEnglish);
        Tfrm_editor& ed = *frm_editor;
        QVERIFY(ed.Fill(src, {"a.fits", "b.fits"}, "a.fits"));
        ed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ed));
        auto* list = Find<QListWidget>(ed, "ListBox1");
        auto* grid = Find<QTableWidget>(ed, "vlParametryEditor");
        auto* said = Find<QLabel>(ed, "lbl_ulozeno");
        // Gives both files the same unsaved OBJECT value.
        auto change = [&](const QString& value) {
            for (int i = 0; i < 2; ++i) {
                list->setCurrentRow(i);
                grid->item(RowOf(grid, "OBJECT"), 1)->setText(value);
            }
        };
        // Chooses copies or in-place update and empties the prefix and suffix, so the copies keep
        // the original names.
        auto saveTo = [&](bool copies, const std::string& folder) {
            WhenShown(frm_nastaveni_ukladani, [copies, folder] {
                Find<QRadioButton>(*frm_nastaveni_ukladani, copies ? "rb_VytvorKopie" : "rb_UlozDoStavajicich")->setChecked(true);
                Find<QLineEdit>(*frm_nastaveni_ukladani, "le_predpona")->clear();
                Find<QLineEdit>(*frm_nastaveni_ukladani, "le_pripona")->clear();
                Find<QLineEdit>(*frm_nastaveni_ukladani, "le_adresar")->setText(QString::fromStdString(folder));
                Find<QPushButton>(*frm_nastaveni_ukladani, "tl_ulozit")->click();
            });
        };
        /// Answers the next dialog with `button`; returns its text through `text`.
        auto answer = [](const char* button, QString* text) {
            WhenShown(frm_dialog, [button, text] {
                *text = Find<QLabel>(*frm_dialog, "Label1")->text();
                Find<QPushButton>(*frm_dialog, button)->click();
            });
        };

        struct Row {
            const char* Name;
            // tl_ZRUSIT cancels the whole save, tl_NE skips the files that exist, tl_ANO replaces
            // them.
            const char* Button;  ///< the answer to the list of files that exist
            const char* Theirs;  ///< out/a.fits afterwards: "theirs" or "M 42"
            bool BWritten;
            const char* Said;
        };
        // Only b's copy is new: cancel writes nothing, skip writes b's copy (count 1), replace
        // writes both (count 2).
        const std::vector<Row> rows = {
            {"cancel", "tl_ZRUSIT", "theirs", false, nullptr},
            {"skip", "tl_NE", "theirs", true, "Copies written: 1 to "},
            {"replace", "tl_ANO", "M 42", true, "Copies written: 2 to "},
        };
        for (const auto& row : rows) {
            qInfo("answer: %s", row.Name);
            ::unlink((out + "b.fits").c_str());
            dir.WriteFile("out/a.fits", theirs);
            said->clear();
            change("M 42");
            QString question;
            saveTo(true, out);
            answer(row.Button, &question);
            Find<QPushButton>(ed, "tl_uloz")->click();
            // The question lists only targets that exist already, so out/a.fits and not b.fits.
            QVERIFY2(question.contains(QString::fromStdString(out + "a.fits")) && !question.contains("b.fits"),
                     qPrintable(question));
            QCOMPARE(Find<QPushButton>(*frm_dialog, "tl_ANO")->text(), QString("Yes"));  // the answers' own names go again
            QCOMPARE(CardValue(out + "a.fits", "OBJECT"), std::string(row.Theirs == std::string("theirs") ? "'theirs'" : "'M 42    '"));
            QCOMPARE(std::filesystem::exists(out + "b.fits"), row.BWritten);
            // Whatever the answer, the source files are never written.
            QCOMPARE(ReadWholeFile(src + "a.fits"), a);
            QCOMPARE(ReadWholeFile(src + "b.fits"), b);
            if (row.Said) {
                QVERIFY2(said->isVisible() && said->text().startsWith(row.Said) &&
                             said->text().contains(QString::fromStdString(out)),
                         qPrintable(said->text()));
            }
            // Skipped and cancelled files keep their change.
            list->setCurrentRow(0);
            // a is current: its change is still unsaved after cancel or skip and gone after
            // replace.
            QCOMPARE(ed.Zmeneno(), row.Theirs == std::string("theirs"));
        }
        QVERIFY(std::filesystem::exists(out + "a.fits"));
        // Exactly the two copies are in the target folder, with no leftovers.
        QCOMPARE(std::distance(std::filesystem::directory_iterator(out), {}), 2);

        // Copies into the files' own folder without prefix and suffix would
        // be the originals: refused, nothing written, the changes kept.
        change("M 1");
        QString refusal;
        saveTo(true, src);
        answer("tl_OK", &refusal);
        Find<QPushButton>(ed, "tl_uloz")->click();
        QVERIFY2(refusal.contains("original") && refusal.contains("a.fits") && refusal.contains("b.fits"),
                 qPrintable(refusal));
        QCOMPARE(ReadWholeFile(src + "a.fits"), a);
        QCOMPARE(ReadWholeFile(src + "b.fits"), b);
        QVERIFY(ed.Zmeneno());

        // An update of the files says so too.
        saveTo(false, src);
        Find<QPushButton>(ed, "tl_uloz")->click();
        QVERIFY2(said->text().startsWith("Files updated: 2 in ") && said->text().contains(QString::fromStdString(src)),
                 qPrintable(said->text()));
        // The unsaved "M 1" from the refused copy is what gets written, padded to eight
        // characters.
        QCOMPARE(CardValue(src + "b.fits", "OBJECT"), std::string("'M 1     '"));
        QVERIFY(!ed.Zmeneno());
        ed.hide();
    }

    // Files the editor cannot edit are listed once, greyed and marked, and stay untouched by the
    // save while no message is raised.
    void filesThatCannotBeEditedAreSaidOnceInTheList() {
        TempDir dir;
        const std::string a = Frame({FitsCard("OBJECT", "'M31'")}, 'a');
        dir.WriteFile("a.fits", a);
        // A tile-compressed file and a multi-extension file with no image in its primary HDU.
        const std::string fz = Frame({FitsCard("OBJECT", "'M33'")}, 'z');
        // Its content is a plain frame, so only the .fz name sets it apart from a.fits.
        dir.WriteFile("c.fits.fz", fz);
        auto mefCards = FitsImageCards(8, 0, 0);
        // Keeps just the first two mandatory cards, so the primary header can declare NAXIS 0 and
        // EXTEND T, with the image only in the extension that follows.
        mefCards.resize(2);
        mefCards.push_back(FitsCard("NAXIS", "0"));
        mefCards.push_back(FitsCard("EXTEND", "T"));
        const std::string mef = FitsHeader(mefCards) + FitsHeader({FitsRawCard("XTENSION= 'IMAGE   '"), FitsCard("BITPIX", "8"),
                                                                   FitsCard("NAXIS", "1"), FitsCard("NAXIS1", "2"),
                                                                   FitsCard("PCOUNT", "0"), FitsCard("GCOUNT", "1")}) +
                                FitsPadData("ab");
        dir.WriteFile("d.fits", mef);
        WindowSession session(1);
        QMetaObject::invokeMethod(frm_editor, "Retranslate", Q_ARG(int, kEnglish));
        bool messaged = false;
        WhenShown(frm_dialog, [&messaged] {
            messaged = true;
            Find<QPushButton>(*frm_dialog, "tl_OK")->click();
        });
        Tfrm_editor& ed = *frm_editor;
        // c.fits.fz is asked for as the first file, but as it cannot be edited the first editable
        // file, a, is shown instead.
        QVERIFY(ed.Fill(dir.Path(), {"a.fits", "c.fits.fz", "d.fits"}, "c.fits.fz"));
        ed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ed));
        auto* list = Find<QListWidget>(ed, "ListBox1");
        auto* grid = Find<QTableWidget>(ed, "vlParametryEditor");
        QCOMPARE(list->count(), 3);
        // Rows 1 and 2 are the compressed and the multi-extension file; both are disabled and
        // their tooltip mentions an extension.
        for (int i : {1, 2}) {
            QVERIFY2(list->item(i)->text().endsWith("(cannot be edited)"), qPrintable(list->item(i)->text()));
            QVERIFY(!(list->item(i)->flags() & Qt::ItemIsEnabled));
            QVERIFY(list->item(i)->toolTip().contains("extension"));
        }
        // The plain file is shown and edited, also with every file selected.
        QCOMPARE(list->currentRow(), 0);
        QVERIFY(grid->rowCount() > 5);
        // Selecting everything includes the disabled rows; the added card must still reach only a.
        list->selectAll();
        WhenShown(frm_editace, [] {
            Find<QLineEdit>(*frm_editace, "e_vlastnost")->setText("OBSERVER");
            Find<QLineEdit>(*frm_editace, "e_hodnota")->setText("me");
            Find<QPushButton>(*frm_editace, "tl_potvrzeni")->click();
        });
        Find<QAction>(ed, "mi_pridat_vybrane")->trigger();
        WhenShown(frm_nastaveni_ukladani, [] { Find<QPushButton>(*frm_nastaveni_ukladani, "tl_ulozit")->click(); });
        Find<QPushButton>(ed, "tl_uloz")->click();
        // Leaves time for a late message before checking that none appeared.
        QTest::qWait(100);
        QVERIFY(!messaged);  // neither when opened nor after the save
        QVERIFY(!ed.Zmeneno());
        QCOMPARE(CardValue(dir.Path() + "a.fits", "OBSERVER"), std::string("'me      '"));
        QCOMPARE(ReadWholeFile(dir.Path() + "c.fits.fz"), fz);
        QCOMPARE(ReadWholeFile(dir.Path() + "d.fits"), mef);
        // After the save the compressed file's row is still disabled.
        QVERIFY(!(list->item(1)->flags() & Qt::ItemIsEnabled));
        ed.hide();
        // Hidden here in case a message is still open, since the dialog object is used again by
        // later tests.
        frm_dialog->hide();
    }

private:
    // Kept for the whole run because HOME points into it from initTestCase on.
    TempDir home_;
};

// Creates the application and runs each private slot in turn, initTestCase first.
QTEST_MAIN(EditorTests)
#include "EditorTests.moc"
