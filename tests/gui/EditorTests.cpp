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
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "WindowSession.h"
#include "app/okno_dialog.h"
#include "editor/HeaderCards.h"
#include "image/FitsReader.h"
#include "support/FitsTestFile.h"
#include "support/TempDir.h"

using namespace nebulka;
using namespace nebulka::test;

namespace {

/// A small FITS image with the given cards after the mandatory ones.
std::string Frame(const std::vector<std::string>& cards, char fill) {
    auto all = FitsImageCards(16, 4, 3);
    all.insert(all.end(), cards.begin(), cards.end());
    return FitsHeader(all) + FitsPadData(std::string(24, fill));
}

int RowOf(QTableWidget* grid, const QString& key) {
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0)->text() == key) return r;
    return -1;
}

/// Value of the first card `key` of a file, as read from disk ("<none>" when absent).
std::string CardValue(const std::string& path, const std::string& key) {
    THlavickaSouboru h;
    if (NactiHlavicku(path, h) != HeaderReadProblem::None) return "<unreadable>";
    for (const auto& z : h.Zaznamy)
        if (z.Klic == key) return z.Hodnota;
    return "<none>";
}

}  // namespace

class EditorTests : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("HOME", QByteArray::fromStdString(home_.Path())); }

    void editBatchAddDeleteAndSaveInPlace() {
        TempDir dir;
        const std::string a = Frame({FitsCard("OBJECT", "'M31'"), FitsCard("FILTER", "'R'"), FitsCard("EXPTIME", "30")}, 'a');
        const std::string b = Frame({FitsCard("OBJECT", "'M31'"), FitsCard("FILTER", "'G'")}, 'b');
        const std::string c = Frame({FitsCard("OBJECT", "'M31'"), FitsCard("OBSERVER", "'Nobody'")}, 'c');
        dir.WriteFile("a.fits", a);
        dir.WriteFile("b.fit", b);
        dir.WriteFile("c.fts", c);
        dir.WriteFile("d.cr2", "not a FITS file");

        WindowSession session(1);
        for (QWidget* w : std::initializer_list<QWidget*>{frm_editor, frm_editace, frm_nastaveni_ukladani})
            QMetaObject::invokeMethod(w, "Retranslate", Q_ARG(int, kEnglish));
        frm_dialog->Retranslate(kEnglish);
        Tfrm_editor& ed = *frm_editor;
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
        const QColor normal = grid->item(RowOf(grid, "EXPTIME"), 1)->background().color();
        QVERIFY(!(grid->item(RowOf(grid, "NAXIS1"), 1)->flags() & Qt::ItemIsEditable));
        grid->item(RowOf(grid, "OBJECT"), 1)->setText("M 42");
        QCOMPARE(grid->item(RowOf(grid, "OBJECT"), 1)->background().color(), QColor(255, 255, 200));
        QVERIFY(ed.Zmeneno());

        // Delete marks a card and Delete again restores it.
        grid->setFocus();
        grid->setCurrentCell(RowOf(grid, "EXPTIME"), 0);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(grid->item(RowOf(grid, "EXPTIME"), 1)->background().color(), QColor(255, 200, 200));
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(grid->item(RowOf(grid, "EXPTIME"), 1)->background().color(), normal);

        // Batch edit of FILTER (in a and b) over all three files.
        list->selectAll();
        list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        grid->setCurrentCell(RowOf(grid, "FILTER"), 1);
        WhenShown(frm_editace, [] {
            QVERIFY(!Find<QLineEdit>(*frm_editace, "e_vlastnost")->isEnabled());
            Find<QLineEdit>(*frm_editace, "e_hodnota")->setText("Ha");
            Find<QPushButton>(*frm_editace, "tl_potvrzeni")->click();
        });
        Find<QPushButton>(ed, "tl_uprava")->click();
        QCOMPARE(grid->item(RowOf(grid, "FILTER"), 1)->text(), QString("Ha"));

        // Add a card to all selected files.
        WhenShown(frm_editace, [] {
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
        Find<QPushButton>(ed, "tl_uloz")->click();
        QVERIFY(!ed.Zmeneno());

        const std::string pa = dir.Path() + "a.fits", pb = dir.Path() + "b.fit", pc = dir.Path() + "c.fts";
        QCOMPARE(CardValue(pa, "OBJECT"), std::string("'M 42    '"));
        QCOMPARE(CardValue(pa, "EXPTIME"), std::string("30"));
        for (const auto& p : {pa, pb, pc}) {
            QCOMPARE(CardValue(p, "FILTER"), std::string("'Ha      '"));
            QCOMPARE(CardValue(p, "TELESCOP"), std::string("'RC 8    '"));
        }
        QCOMPARE(CardValue(pb, "OBJECT"), std::string("'M31'"));
        QCOMPARE(CardValue(pc, "OBSERVER"), std::string("<none>"));
        // The data units are untouched.
        QCOMPARE(ReadWholeFile(pa).substr(2880), a.substr(2880));
        QCOMPARE(ReadWholeFile(pc).substr(2880), c.substr(2880));
        // The editor shows the files as written.
        list->setCurrentRow(0);
        QCOMPARE(grid->item(RowOf(grid, "OBJECT"), 1)->text(), QString("'M 42    '"));

        // A change, then another file: closing still asks; No closes unsaved.
        grid->item(RowOf(grid, "OBJECT"), 1)->setText("M 1");
        list->setCurrentRow(1);
        bool asked = false;
        WhenShown(frm_dialog, [&asked] {
            asked = true;
            Find<QPushButton>(*frm_dialog, "tl_NE")->click();
        });
        Find<QPushButton>(ed, "tl_zavrit")->click();
        QVERIFY(asked);
        QVERIFY(!ed.isVisible());
        QCOMPARE(CardValue(pa, "OBJECT"), std::string("'M 42    '"));
    }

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
        QTRY_VERIFY(told);
        QCOMPARE(grid->item(RowOf(grid, "OBJECT"), 1)->text(), QString("'M31'"));
        QVERIFY(!ed.Zmeneno());
        ed.hide();
        QCOMPARE(ReadWholeFile(dir.Path() + "a.fits"), a);
    }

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
        for (int i = 0; i < 3; ++i) {
            list->setCurrentRow(i);
            grid->item(RowOf(grid, "OBJECT"), 1)->setText("M 42");
        }
        // Another program rewrites b meanwhile.
        const std::string b2 = Frame({FitsCard("OBJECT", "'M 1'")}, 'b');
        dir.WriteFile("b.fits", b2);

        QString message;
        WhenShown(frm_nastaveni_ukladani, [] { Find<QPushButton>(*frm_nastaveni_ukladani, "tl_ulozit")->click(); });
        WhenShown(frm_dialog, [&message] {
            message = Find<QLabel>(*frm_dialog, "Label1")->text();
            Find<QPushButton>(*frm_dialog, "tl_OK")->click();
        });
        Find<QPushButton>(ed, "tl_uloz")->click();
        QVERIFY2(message.contains("b.fits") && message.contains("1"), qPrintable(message));
        QVERIFY(ed.Zmeneno());
        QVERIFY(!Find<QWidget>(ed, "pnl_ukazatel")->isVisible());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(Find<QPushButton>(ed, "tl_uloz")->isEnabled());
        // a was written before the failure, b is the other program's, c is untouched.
        QCOMPARE(CardValue(dir.Path() + "a.fits", "OBJECT"), std::string("'M 42    '"));
        QCOMPARE(ReadWholeFile(dir.Path() + "b.fits"), b2);
        QCOMPARE(ReadWholeFile(dir.Path() + "c.fits"), c);
        // The unsaved changes are still there.
        list->setCurrentRow(2);
        QCOMPARE(grid->item(RowOf(grid, "OBJECT"), 1)->text(), QString("M 42"));
        ed.hide();
    }

    void doubleClickOnTheCardsOpensTheEditor() {
        TempDir dir;
        dir.WriteFile("a.fits", Frame({FitsCard("OBJECT", "'M31'")}, 'a'));
        dir.WriteFile("b.fits", Frame({FitsCard("OBJECT", "'M33'")}, 'b'));
        WindowSession session(1);
        QVERIFY(session.Open(dir.Path() + "b.fits"));
        QTRY_VERIFY(!session.Image().Loading() && session.Document().Header().size() > 5);
        int listed = 0;
        QString shown;
        WhenShown(frm_editor, [&] {
            listed = Find<QListWidget>(*frm_editor, "ListBox1")->count();
            shown = Find<QListWidget>(*frm_editor, "ListBox1")->currentItem()->text();
            Find<QPushButton>(*frm_editor, "tl_zavrit")->click();
        });
        auto* cards = Find<QTableWidget>(session.Window(), "vlParametry");
        if (!cards->isVisible()) Find<QPushButton>(session.Window(), "tl_Informace")->click();
        QTRY_VERIFY(cards->isVisible() && cards->rowCount() > 5);
        // A press first, as a real double click has (the view remembers the pressed cell).
        const QPoint at = cards->visualItemRect(cards->item(0, 0)).center();
        QTest::mousePress(cards->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(cards->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(cards->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(listed, 2);
        QCOMPARE(shown, QString("b.fits"));
    }

private:
    TempDir home_;
};

QTEST_MAIN(EditorTests)
#include "EditorTests.moc"
