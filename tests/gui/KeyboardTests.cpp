// The main window's keys: list navigation and its guards, the letters that
// act whatever has the focus, Delete beside the gamma field, Ctrl+Q against
// Q, S with the zoom, and Space choosing folder playback over SER playback.
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QtTest>
#include <filesystem>

#include "WindowSession.h"
#include "core/browse/DeletedFolder.h"
#include "gui/playback/FolderPlaybackBar.h"
#include "gui/playback/SerPlaybackBar.h"
#include "support/FitsTestFile.h"
#include "support/SerTestFile.h"
#include "support/TempDir.h"

using namespace nebulka;

namespace {
/// A key as the user presses it: to the widget that has the focus.
void Press(Tfrm_hlavni& w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The key goes to the focused widget only when that widget belongs to this window; with no
    // focus, or with focus in another window, it goes to the window itself, so the press always
    // reaches this window's handlers.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == &w ? focus : &w, key, mods);
}

/// The window on `count` small FITS files img00.fits ... with the image area focused.
struct Folder {
    // Writes img00.fits up to img(count-1).fits, each `width` x `height` 16-bit, then opens
    // `select`, which must name one of those files, for example Folder(3, "img01.fits").
    explicit Folder(int count, const char* select = "img04.fits", std::uint32_t width = 12, std::uint32_t height = 8)
        : session(1) {
        for (int i = 0; i < count; ++i)
            ok = test::WriteFrame(dir.Path() + QString::asprintf("img%02d.fits", i).toStdString(), width, height, 16, 3) &&
                 ok;
        // The window is opened only when every file was written; otherwise `ok` stays false and
        // the test's QVERIFY(f.ok) stops it.
        ok = ok && session.Open(dir.Path() + select);
        list = test::Find<QListWidget>(session.Window(), "SeznamSouboru");
        // Keys pressed with the image area focused are the ones the window itself handles to walk
        // the list.
        FocusImage();
    }
    void FocusImage() {
        // The window is activated first because QApplication::focusWidget, which Press consults,
        // reports only the active window's focus.
        session.Window().activateWindow();
        test::Find<QScrollArea>(session.Window(), "HlavniScrollBox")->setFocus();
    }
    int Row() const { return list->currentRow(); }
    // `::Press` names the free function, which this member of the same name would otherwise hide.
    void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { ::Press(session.Window(), key, mods); }

    test::TempDir dir;
    test::WindowSession session;
    QListWidget* list = nullptr;
    bool ok = true;
};
}  // namespace

class KeyboardTests : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("HOME", QByteArray::fromStdString(home_.Path())); }

    // Each key starts from the row the previous one left. With 25 rows starting at 4, Page Down
    // moves ten rows: 4 to 14, then 24, then it stays at the last row. Left, Page Up and Backspace
    // step back, Space steps forward like Right, and Up and Down leave the row alone.
    void pagingAndEndsWalkTheList() {
        Folder f(25);
        QVERIFY(f.ok);
        QCOMPARE(f.Row(), 4);
        const struct {
            Qt::Key key;
            int row;
        } steps[] = {{Qt::Key_PageDown, 14}, {Qt::Key_PageDown, 24}, {Qt::Key_PageDown, 24}, {Qt::Key_Right, 24},
                     {Qt::Key_Home, 0},      {Qt::Key_Left, 0},       {Qt::Key_PageUp, 0},    {Qt::Key_Space, 1},
                     {Qt::Key_Right, 2},     {Qt::Key_Backspace, 1},  {Qt::Key_End, 24},      {Qt::Key_PageUp, 14},
                     {Qt::Key_Up, 14},       {Qt::Key_Down, 14}};
        for (const auto& s : steps) {
            f.Press(s.key);
            QCOMPARE(f.Row(), s.row);
        }
        // Every move shows the file, as a click on the list does.
        QTRY_COMPARE(f.session.Document().Width(), 12u);
        QVERIFY(f.list->item(14)->isSelected());
        QCOMPARE(f.list->selectedItems().size(), 1);
        // Page Up from the 5th file.
        f.list->setCurrentRow(4);
        f.Press(Qt::Key_PageUp);
        QCOMPARE(f.Row(), 0);
    }

    void altPageKeysStepThroughTheImageHdus() {
        // img01.fits holds three images: 12 x 8 (primary), 20 x 10, 6 x 4.
        Folder f(3, "img01.fits");
        QVERIFY(f.ok);
        using namespace nebulka::test;
        // Builds one image extension: its header cards, then width*height*(bitpix/8) data bytes
        // filled with i*7 and padded. For example, 20 x 10 at 16 bits gives 400 bytes, and 6 x 4
        // at 8 bits gives 24.
        auto image = [](const char* xtension, int bitpix, int width, int height) {
            std::vector<std::string> cards = {FitsCard("XTENSION", xtension), FitsCard("BITPIX", std::to_string(bitpix)),
                                              FitsCard("NAXIS", "2"), FitsCard("NAXIS1", std::to_string(width)),
                                              FitsCard("NAXIS2", std::to_string(height)), FitsCard("PCOUNT", "0"),
                                              FitsCard("GCOUNT", "1")};
            std::string data(std::size_t(width * height * (bitpix / 8)), '\0');
            for (std::size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7);
            return FitsHeader(cards) + FitsPadData(data);
        };
        // The primary image gets 12*8*2 = 192 bytes of value 3, and EXTEND T declares that
        // extensions follow it.
        std::vector<std::string> primary = FitsImageCards(16, 12, 8);
        primary.push_back(FitsCard("EXTEND", "T"));
        // The file the window opened is replaced by the three-image one and then reloaded through
        // LoadAndShow.
        f.dir.WriteFile("img01.fits", FitsHeader(primary) + FitsPadData(std::string(12 * 8 * 2, '\3')) +
                                          image("'IMAGE'", 16, 20, 10) + image("'IMAGE'", 8, 6, 4));
        Tfrm_hlavni& w = f.session.Window();
        Find<QRadioButton>(w, "rbAutomaticky")->setChecked(true);
        f.session.Image().LoadAndShow(f.dir.Path() + "img01.fits");
        auto* row = Find<QWidget>(w, "pnl_Hdu");
        auto* label = Find<QLabel>(w, "lbl_Hdu");
        auto* cards = Find<QTableWidget>(w, "vlParametry");
        QVERIFY(!row->isHidden());
        QCOMPARE(label->text(), QString("Image HDU 1 of 3"));
        f.FocusImage();
        // Alt+Page Down and Alt+Page Up step between image HDUs and stay put at either end. The
        // first parameter card reads "SIMPLE" only for the primary image and "HDU" for the two
        // extensions.
        const struct {
            Qt::Key key;
            unsigned width;
            const char* text;
            const char* firstCard;
        } steps[] = {{Qt::Key_PageDown, 20, "Image HDU 2 of 3", "HDU"},  {Qt::Key_PageDown, 6, "Image HDU 3 of 3", "HDU"},
                     {Qt::Key_PageDown, 6, "Image HDU 3 of 3", "HDU"},   {Qt::Key_PageUp, 20, "Image HDU 2 of 3", "HDU"},
                     {Qt::Key_PageUp, 12, "Image HDU 1 of 3", "SIMPLE"}, {Qt::Key_PageUp, 12, "Image HDU 1 of 3", "SIMPLE"}};
        for (const auto& s : steps) {
            f.Press(s.key, Qt::AltModifier);
            QCOMPARE(f.session.Document().Width(), s.width);
            QCOMPARE(label->text(), QString(s.text));
            QCOMPARE(cards->item(0, 0)->text(), QString(s.firstCard));
            // The file stays the one chosen, and so does the stretch mode.
            QCOMPARE(f.Row(), 1);
            QVERIFY(Find<QRadioButton>(w, "rbAutomaticky")->isChecked());
        }
        // With the file list focused, the list keeps its row.
        f.list->setFocus();
        f.Press(Qt::Key_PageDown, Qt::AltModifier);
        QCOMPARE(f.session.Document().Width(), 20u);
        QCOMPARE(f.Row(), 1);
        // Another file: a single image, no row; back again: the first image HDU.
        f.FocusImage();
        f.Press(Qt::Key_Right);
        QCOMPARE(f.Row(), 2);
        QVERIFY(row->isHidden());
        f.Press(Qt::Key_PageDown, Qt::AltModifier);
        QCOMPARE(f.session.Document().Width(), 12u);
        f.Press(Qt::Key_Left);
        QCOMPARE(f.session.Document().Width(), 12u);
        QCOMPARE(label->text(), QString("Image HDU 1 of 3"));
        // The buttons do what the keys do.
        Find<QToolButton>(w, "tl_HduVpred")->click();
        QCOMPARE(f.session.Document().Width(), 20u);
        QVERIFY(Find<QToolButton>(w, "tl_HduZpet")->isEnabled());
    }

    // With no row current, Right and Space go to row 0; Left, Home and Page Up leave none current;
    // Page Down lands on row 9, ten rows on. With only four files, Page Down stops at the last
    // row, 3.
    void nothingSelected() {
        const struct {
            Qt::Key key;
            int row;
        } cases[] = {{Qt::Key_Right, 0}, {Qt::Key_Space, 0}, {Qt::Key_Left, -1},
                     {Qt::Key_Home, -1}, {Qt::Key_PageUp, -1}, {Qt::Key_PageDown, 9}};
        Folder f(25);
        QVERIFY(f.ok);
        for (const auto& c : cases) {
            // Each case first clears the current row and the selection, because the previous press
            // set them.
            f.list->setCurrentItem(nullptr);
            f.list->clearSelection();
            QCOMPARE(f.Row(), -1);
            f.Press(c.key);
            QCOMPARE(f.Row(), c.row);
        }
        Folder few(4, "img00.fits");
        QVERIFY(few.ok);
        few.list->setCurrentItem(nullptr);
        few.Press(Qt::Key_PageDown);
        QCOMPARE(few.Row(), 3);
    }

    void theFocusedListKeepsItsKeysButLettersStillAct() {
        Folder f(25);
        QVERIFY(f.ok);
        Tfrm_hlavni& w = f.session.Window();
        f.list->setFocus();
        QCOMPARE(QApplication::focusWidget(), f.list);
        // Backspace means nothing to the list, and the window leaves it alone.
        f.Press(Qt::Key_Backspace);
        QCOMPARE(f.Row(), 4);
        // I toggles the inversion; the list drops it (no type-to-find to "img00").
        auto* inverted = test::Find<QCheckBox>(w, "cbInverze");
        const bool before = inverted->isChecked();
        // A letter typed in a list jumps to a matching item, so staying on row 4 shows that the
        // list never received the I.
        f.Press(Qt::Key_I);
        QCOMPARE(inverted->isChecked(), !before);
        QCOMPARE(f.Row(), 4);
        // The mode letters check their radio buttons, whatever has the focus.
        const struct {
            Qt::Key key;
            const char* button;
        } modes[] = {{Qt::Key_N, "rbNepamatovat"}, {Qt::Key_A, "rbAutomaticky"}, {Qt::Key_P, "rbPamatovat"}};
        for (const auto& m : modes) {
            f.Press(m.key);
            QVERIFY2(test::Find<QRadioButton>(w, m.button)->isChecked(), m.button);
        }
        // The key goes on to the focused control: Ctrl+A also selects the whole list.
        f.Press(Qt::Key_A, Qt::ControlModifier);
        QVERIFY(test::Find<QRadioButton>(w, "rbAutomaticky")->isChecked());
        QCOMPARE(f.list->selectedItems().size(), 25);
        // F shows or hides the information panel.
        auto* info = test::Find<QPushButton>(w, "tl_Informace");
        const bool shown = info->isChecked();
        f.Press(Qt::Key_F);
        QCOMPARE(info->isChecked(), !shown);
        QCOMPARE(f.Row(), 4);
        // Back in the image area the window walks the list again.
        f.FocusImage();
        // Back in the image area, Backspace steps back from row 4 to 3.
        f.Press(Qt::Key_Backspace);
        QCOMPARE(f.Row(), 3);
    }

    void deleteInTheGammaFieldEditsTheField() {
        Folder f(5, "img02.fits");
        QVERIFY(f.ok);
        Tfrm_hlavni& w = f.session.Window();
        auto* gamma = test::Find<QDoubleSpinBox>(w, "fseGamma");
        gamma->setFocus();
        // The spin box's inner line edit gets the cursor at position 0, so Delete removes its
        // first character and the text must change.
        QLineEdit* edit = gamma->findChild<QLineEdit*>();
        QVERIFY(edit);
        edit->setCursorPosition(0);
        const QString text = edit->text();
        f.Press(Qt::Key_Delete);
        QCOMPARE(f.list->count(), 5);
        QVERIFY(edit->text() != text);
        // No folder of deleted files appears, so the window did not act on this Delete.
        QVERIFY(!std::filesystem::exists(f.dir.Path() + kDeletedFolderName));
        // So does the playback delay.
        test::Find<QAction>(w, "mi_RezimPrehravani")->trigger();
        test::Find<QSpinBox>(w, "seProdlevaPrehravani")->setFocus();
        f.Press(Qt::Key_Delete);
        QCOMPARE(f.list->count(), 5);
        // Elsewhere Delete moves the selected file aside.
        f.FocusImage();
        // From the image area, Delete takes img02 out of the list (5 to 4) and moves the file into
        // the folder of deleted files.
        f.Press(Qt::Key_Delete);
        QCOMPARE(f.list->count(), 4);
        QVERIFY(std::filesystem::exists(f.dir.Path() + kDeletedFolderName + "/img02.fits"));
    }

    void qTogglesSuperpixelAndCtrlQCloses() {
        Folder f(2, "img00.fits");
        QVERIFY(f.ok);
        Tfrm_hlavni& w = f.session.Window();
        auto* superpixel = test::Find<QCheckBox>(w, "cbSuperpixel");
        const bool before = superpixel->isChecked();
        // Q and Shift+Q both toggle superpixel, and Ctrl+Q closes the window without toggling it.
        // QTRY waits for the window to hide.
        f.Press(Qt::Key_Q);
        QCOMPARE(superpixel->isChecked(), !before);
        f.Press(Qt::Key_Q, Qt::ShiftModifier);
        QCOMPARE(superpixel->isChecked(), before);
        QVERIFY(w.isVisible());
        f.Press(Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(superpixel->isChecked(), before);
    }

    void sTogglesScalingAndResetsTheZoom() {
        test::TempDir dir;
        QVERIFY(test::WriteFrame(dir.Path() + "big.fits", 3000, 2000, 16, 50));
        test::WindowSession s(2);
        QVERIFY(s.Open(dir.Path() + "big.fits"));
        Tfrm_hlavni& w = s.Window();
        test::Find<QScrollArea>(w, "HlavniScrollBox")->setFocus();
        auto* scale = test::Find<QCheckBox>(w, "cbSkalovani");
        auto* zoom = test::Find<QPushButton>(w, "tl_Priblizeni");
        // A 25 % zoom is set before scaling is turned on, so the S that turns scaling off must
        // bring the zoom back to 100 %.
        test::Find<QAction>(w, "mi_Priblizeni25")->trigger();
        QCOMPARE(zoom->text(), QString("25 %"));
        scale->setChecked(true);
        Press(w, Qt::Key_S);
        QVERIFY(!scale->isChecked());
        QCOMPARE(zoom->text(), QString("100 %"));
        Press(w, Qt::Key_S);
        QVERIFY(scale->isChecked());
    }

    // F, I, Q and S act exactly once whatever has the focus: a control that
    // ignores a letter passes it to its parent, and the window must not act
    // again there (a toggle would cancel itself out; S after a zoom change
    // went from 200 % to 100 % instead of scaling).
    void lettersActOnceWhateverHasTheFocus() {
        Folder f(3, "img01.fits", 160, 120);  // shown at 100 % unscaled
        QVERIFY(f.ok);
        Tfrm_hlavni& w = f.session.Window();
        auto* zoom = test::Find<QPushButton>(w, "tl_Priblizeni");
        auto* zoomMenu = test::Find<QMenu>(w, "kont_priblizeni");
        auto* scale = test::Find<QCheckBox>(w, "cbSkalovani");
        const auto focusOn = [&w](const char* name) {
            return [&w, name] {
                QWidget* target = test::Find<QWidget>(w, name);
                // For spin boxes the focus goes to the inner line edit, where keys arrive while
                // the user types in the field.
                if (auto* spin = qobject_cast<QAbstractSpinBox*>(target)) target = spin->findChild<QLineEdit*>();
                target->setFocus();
            };
        };
        const struct {
            const char* control;
            std::function<void()> focus;
        } controls[] = {
            {"button", focusOn("tl_AutoHist")},
            {"check box", focusOn("cbGammaKorekce")},
            {"slider", focusOn("HorniHranice")},
            {"list", focusOn("SeznamSouboru")},
            {"spin field", focusOn("fseGamma")},
            {"image view", focusOn("HlavniScrollBox")},
            {"menu just closed",
             [&] {
                 // 200 % chosen from the zoom button's menu, which then closes.
                 scale->setChecked(false);
                 zoom->setFocus();
                 zoom->click();
                 QTRY_VERIFY(zoomMenu->isVisible());
                 // The 200 % item is chosen with Return, so the menu closes through the keyboard,
                 // as it would for a user.
                 zoomMenu->setActiveAction(test::Find<QAction>(w, "mi_Priblizeni200"));
                 QTest::keyClick(zoomMenu, Qt::Key_Return);
                 QTRY_VERIFY(!zoomMenu->isVisible());
                 QCOMPARE(zoom->text(), QString("200 %"));
             }},
        };
        auto* information = test::Find<QWidget>(w, "pnl_Informace");
        auto* informationButton = test::Find<QAbstractButton>(w, "tl_Informace");
        const auto checked = [&w](const char* name) {
            return [&w, name] { return test::Find<QAbstractButton>(w, name)->isChecked(); };
        };
        const struct {
            Qt::Key key;
            std::function<bool()> state;
        } letters[] = {{Qt::Key_F, [&] { return !information->isHidden(); }},
                       {Qt::Key_I, checked("cbInverze")},
                       {Qt::Key_Q, checked("cbSuperpixel")},
                       {Qt::Key_S, checked("cbSkalovani")}};
        QCOMPARE(informationButton->isChecked(), !information->isHidden());
        // Seven controls times four letters make 28 presses. Focus is set again before every
        // letter because a press, such as F hiding the panel, can move it. A letter handled twice
        // would cancel itself out, so each state must differ from its value before the press.
        for (const auto& c : controls) {
            for (const auto& l : letters) {
                c.focus();
                QWidget* focused = QApplication::focusWidget();
                QVERIFY2(focused && focused->window() == &w, c.control);
                const bool before = l.state();
                f.Press(l.key);
                QVERIFY2(l.state() != before, qPrintable(QString("%1 with the focus on the %2")
                                                             .arg(QKeySequence(l.key).toString(), c.control)));
                // The information button's checked state and the panel's visibility must stay in
                // step after every letter.
                QCOMPARE(informationButton->isChecked(), !information->isHidden());
                // Scaling turned off goes back to 100 %.
                if (l.key == Qt::Key_S && before) QCOMPARE(zoom->text(), QString("100 %"));
            }
        }
        // img01 was chosen at the start, and no letter moved the list away from it.
        QCOMPARE(f.Row(), 1);  // no letter walked or searched the list
    }

    void keysReachTheirControlsWhateverTheControlsAreNamed() {
        // The keys act through the pieces' actions: a control renamed keeps its key.
        Folder f(2, "img01.fits", 160, 120);
        QVERIFY(f.ok);
        Tfrm_hlavni& w = f.session.Window();
        const struct {
            Qt::Key key;
            const char* control;
            bool toggles;  // a check box turns over; a radio button is checked
        } cases[] = {{Qt::Key_I, "cbInverze", true},     {Qt::Key_Q, "cbSuperpixel", true},
                     {Qt::Key_S, "cbSkalovani", true},   {Qt::Key_F, "tl_Informace", true},
                     {Qt::Key_P, "rbPamatovat", false},  {Qt::Key_N, "rbNepamatovat", false},
                     {Qt::Key_A, "rbAutomaticky", false}};
        for (const auto& c : cases) {
            auto* button = test::Find<QAbstractButton>(w, c.control);
            // The control is renamed before the key is pressed, so the key must reach it without
            // looking it up by name. The name is restored afterwards for the next Find.
            button->setObjectName(QString("renamed_") + c.control);
            f.FocusImage();
            const bool before = button->isChecked();
            f.Press(c.key);
            // Check boxes and the information button flip; radio buttons only end up checked.
            if (c.toggles) QVERIFY2(button->isChecked() != before, c.control);
            else QVERIFY2(button->isChecked(), c.control);
            button->setObjectName(c.control);
        }
    }

    void spaceChoosesFolderPlaybackOverSerPlayback() {
        test::TempDir dir;
        test::SerTestFile ser;
        ser.BitDepth = 8;
        ser.Width = 16;
        ser.Height = 8;
        // An 8-bit SER video of four 16 x 8 frames, opened directly so that only the SER bar is
        // shown.
        ser.HeaderFrames = ser.FramesWritten = 4;
        const std::string video = dir.WriteFile("a.ser", test::SerTestBytes(ser));
        QVERIFY(test::WriteFrame(dir.Path() + "b.fits", 12, 8, 16, 3));
        test::WindowSession s(1);
        QVERIFY(s.Open(video));
        Tfrm_hlavni& w = s.Window();
        auto* serBar = test::Find<SerPlaybackBar>(w, "pnl_ser_prehravani");
        auto* folderBar = test::Find<FolderPlaybackBar>(w, "pnl_ovl_prehravani");
        QVERIFY(serBar->isVisible());
        test::Find<QScrollArea>(w, "HlavniScrollBox")->setFocus();
        // Only the SER bar: Space plays the video and pauses it.
        Press(w, Qt::Key_Space);
        QVERIFY(serBar->Playing());
        Press(w, Qt::Key_Space);
        QVERIFY(!serBar->Playing());
        // Both strips shown: the folder's wins.
        QAction* mode = test::Find<QAction>(w, "mi_RezimPrehravani");
        // The mode and the folder bar are enabled by hand, because with a SER file shown the
        // playback mode is otherwise unavailable.
        mode->setEnabled(true);
        folderBar->setEnabled(true);
        mode->trigger();
        QVERIFY(folderBar->isVisible() && serBar->isVisible());
        // A 10-second delay keeps folder playback from stepping between the two presses.
        test::Find<QSpinBox>(w, "seProdlevaPrehravani")->setValue(10);
        // With both strips visible, Space starts folder playback and leaves the SER video paused;
        // the second Space stops folder playback, and the video is still not playing.
        Press(w, Qt::Key_Space);
        QVERIFY(folderBar->Playing());
        QVERIFY(!serBar->Playing());
        Press(w, Qt::Key_Space);
        QVERIFY(!folderBar->Playing());
        QVERIFY(!serBar->Playing());
    }

private:
    test::TempDir home_;
};

QTEST_MAIN(KeyboardTests)
#include "KeyboardTests.moc"
