#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <mutex>
#include <QToolButton>
#include <QtTest>
#include <tuple>

#include "WindowSession.h"
#include "core/app/SettingsFile.h"
#include "core/image/Synth.h"
#include "gui/browse/ThumbnailStrip.h"
#include "gui/browse/okno_razeni.h"
#include "gui/common/okno_dialog.h"
#include "gui/image/ImageController.h"
#include "support/FitsTestFile.h"
#include "support/TempDir.h"

using namespace nebulka;

namespace {
std::string FitsBytes(int bitpix, long long w, long long h, long long planes, const std::string& data) {
    return test::FitsHeader(test::FitsImageCards(bitpix, w, h, planes)) + test::FitsPadData(data);
}
/// The window opened on a folder at a given size, with the pieces of the grid.
struct GridWindow {
    GridWindow(const std::string& folder, int width, int height) : session(2), window(session.Window()) {
        window.resize(width, height);
        opened = session.Open(folder);
        list = test::Find<QListWidget>(window, "SeznamSouboru");
        strip = test::Find<ThumbnailStrip>(window, "ThumbnailStrip");
        toggle = test::Find<QPushButton>(window, "tl_Nahledy");
    }
    test::WindowSession session;
    Tfrm_hlavni& window;
    bool opened = false;
    QListWidget* list = nullptr;
    ThumbnailStrip* strip = nullptr;
    QPushButton* toggle = nullptr;
};
}  // namespace

class ThumbnailTests : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        qputenv("HOME", QByteArray::fromStdString(home_.Path()));
        // a: 16-bit, b: float, c: RGB, d: broken, e: no image, f..k: more 16-bit frames.
        QVERIFY(test::WriteFrame(dir_.Path() + "a_mono16.fits", 1200, 900, 16));
        std::vector<float> f(1000 * 700);
        for (std::size_t i = 0; i < f.size(); ++i) f[i] = float(i % 1000) * 0.5f - 100.0f;
        dir_.WriteFile("b_float.fits", FitsBytes(-32, 1000, 700, 0, test::BigEndianBytes(f)));
        std::vector<std::int16_t> rgb(900 * 600 * 3);
        for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = std::int16_t(i / (900 * 600) * 9000 + i % 900);
        dir_.WriteFile("c_rgb.fits", FitsBytes(16, 900, 600, 3, test::BigEndianBytes(rgb)));
        const std::string good = FitsBytes(16, 800, 600, 0, std::string(800 * 600 * 2, '\x10'));
        dir_.WriteFile("d_broken.fits", good.substr(0, 2880 * 20));
        dir_.WriteFile("e_table.fits", test::FitsHeader({test::FitsCard("SIMPLE", "T"), test::FitsCard("BITPIX", "8"),
                                                         test::FitsCard("NAXIS", "0")}));
        for (char c = 'f'; c <= 'k'; ++c)
            QVERIFY(test::WriteFrame(dir_.Path() + c + "_frame.fits", 1600 + 100 * (c - 'f'), 1000, 16, 50));
    }

    void gridSelectionAndSwitching() {
        GridWindow g(dir_.Path(), 1200, 800);
        QVERIFY(g.opened);
        test::WindowSession& s = g.session;
        Tfrm_hlavni& w = g.window;
        auto [list, strip, toggle] = std::tuple(g.list, g.strip, g.toggle);
        QCOMPARE(list->count(), 11);
        QCOMPARE(toggle->text(), QString("Thumbnails"));

        toggle->click();
        QVERIFY(strip->ThumbnailsShown());
        QCOMPARE(toggle->text(), QString("Single frame"));
        QVERIFY(strip->isVisible());
        QVERIFY(!test::Find<QScrollArea>(w, "HlavniScrollBox")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(strip->Settled(), 30000);
        for (int row = 0; row < list->count(); ++row) {
            const TStrukturaSouboru* slot = strip->SlotOfRow(row);
            QVERIFY(slot && slot->Drawn);
            const bool bad = row == 3 || row == 4;
            QVERIFY2(bad ? slot->ThumbSize < 0 : slot->ThumbSize > 0, qPrintable(list->item(row)->text()));
        }
        QVERIFY(strip->SlotOfRow(2)->IsColour);
        // Held at the size the grid shows them.
        QCOMPARE(int(strip->SlotOfRow(0)->ThumbWidth), strip->PictureEdge());

        // What the grid shows: the error picture (red cross) for the broken
        // file, a picture for the good ones, never the hourglass.
        QWidget* canvas = strip->Canvas();
        const QImage shot = canvas->grab().toImage();
        const QColor errorCentre = shot.pixelColor(strip->PanelRect(3).center());
        QVERIFY2(errorCentre.red() > 150 && errorCentre.green() < 120, qPrintable(errorCentre.name()));
        const QColor goodCentre = shot.pixelColor(strip->PanelRect(2).center());
        QVERIFY(goodCentre != QColor(64, 64, 64));

        auto selectedRows = [&] {
            QList<int> rows;
            for (auto* item : list->selectedItems()) rows << list->row(item);
            std::sort(rows.begin(), rows.end());
            return rows;
        };
        auto click = [&](int row, Qt::KeyboardModifiers m = Qt::NoModifier) {
            QTest::mouseClick(canvas, Qt::LeftButton, m, strip->PanelRect(row).center());
        };
        // Plain click: only that file, shown.
        click(1);
        QCOMPARE(selectedRows(), QList<int>({1}));
        QCOMPARE(list->currentRow(), 1);
        QTRY_COMPARE(s.Document().Image().ImageWidth, 1000u);
        // Ctrl + click on another: added and shown.
        click(5, Qt::ControlModifier);
        QCOMPARE(selectedRows(), QList<int>({1, 5}));
        QTRY_COMPARE(s.Document().Image().ImageWidth, 1600u);
        // Ctrl + click on a selected one: deselected, nothing loaded.
        click(5, Qt::ControlModifier);
        QCOMPARE(selectedRows(), QList<int>({1}));
        QCOMPARE(s.Document().Image().ImageWidth, 1600u);
        // Shift + click after Ctrl clicks: the range from the last row
        // clicked, the clicked file shown; the next Shift click starts there too.
        click(3, Qt::ControlModifier);
        QCOMPARE(selectedRows(), QList<int>({1, 3}));
        click(6, Qt::ShiftModifier);
        QCOMPARE(selectedRows(), QList<int>({3, 4, 5, 6}));
        QCOMPARE(list->currentRow(), 3);
        QTRY_COMPARE(s.Document().Image().ImageWidth, 1700u);
        click(0, Qt::ShiftModifier);
        QCOMPARE(selectedRows(), QList<int>({0, 1, 2, 3}));
        // A plain click, then Shift: the range from that click.
        click(8);
        click(6, Qt::ShiftModifier);
        QCOMPARE(selectedRows(), QList<int>({6, 7, 8}));
        // The list's own selection shows in the grid's colours.
        list->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
        QTRY_COMPARE(canvas->grab().toImage().pixelColor(strip->PanelRect(2).topLeft() + QPoint(1, 1)),
                     QColor(255, 200, 60));

        // Double click: back to the single view on that file.
        QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, strip->PanelRect(0).center());
        QVERIFY(!strip->ThumbnailsShown());
        QVERIFY(!strip->isVisible());
        QCOMPARE(list->currentRow(), 0);
        QTRY_COMPARE(s.Document().Image().ImageWidth, 1200u);
        QCOMPARE(toggle->text(), QString("Thumbnails"));
    }

    void switchingOffAndResortingDuringABatch() {
        GridWindow g(dir_.Path(), 1000, 700);
        QVERIFY(g.opened);
        Tfrm_hlavni& w = g.window;
        auto [list, strip, toggle] = std::tuple(g.list, g.strip, g.toggle);

        // Off while the first batch runs: it stops at once.
        toggle->click();
        toggle->click();
        QVERIFY(!strip->BatchRunning());
        QVERIFY(!strip->ThumbnailsShown());

        // On again: what is missing is built, the rest rendered again.
        toggle->click();
        QTRY_VERIFY_WITH_TIMEOUT(strip->Settled(), 30000);
        std::vector<const TStrukturaSouboru*> before;
        for (int row = 0; row < list->count(); ++row) {
            before.push_back(strip->SlotOfRow(row));
            QVERIFY(strip->SlotOfRow(row)->Drawn);
        }
        const std::uint32_t buildsOfA = before[0]->Builds;
        QCOMPARE(buildsOfA, 1u);

        // Re-sorting while a batch runs: stopped, laid out in the new order,
        // and only what failed is tried again.
        test::Find<QCheckBox>(w, "cbGammaKorekce")->click();  // a stretch change starts a batch
        test::Find<QToolButton>(w, "tl_Razeni")->click();     // descending, during it
        QTRY_VERIFY_WITH_TIMEOUT(strip->Settled(), 30000);
        QCOMPARE(list->item(0)->text(), QString("k_frame.fits"));
        const int n = list->count();
        for (int row = 0; row < n; ++row) {
            QCOMPARE(strip->SlotOfRow(row), before[std::size_t(n - 1 - row)]);
            QVERIFY(strip->SlotOfRow(row)->Drawn);
        }
        QCOMPARE(strip->SlotOfRow(n - 1)->Builds.load(), buildsOfA);
        QVERIFY(strip->SlotOfRow(n - 1 - 3)->Builds > 1);  // the broken file is tried again

        // A stretch change that cuts a batch of retries short does not drop
        // the retry: the batch after it tries the broken file again.
        const std::uint32_t buildsOfBroken = strip->SlotOfRow(n - 1 - 3)->Builds;
        strip->RegenerateThumbnails(-1);
        test::Find<ImageController>(w, "ImageController")->SetMidtones(0.3);  // at once, as a drag does
        QTRY_VERIFY_WITH_TIMEOUT(strip->Settled(), 30000);
        QVERIFY(strip->SlotOfRow(n - 1 - 3)->Builds > buildsOfBroken);

        // Ctrl + wheel: sizes in steps of 25 between 150 and 400.
        QWidget* canvas = strip->Canvas();
        auto wheel = [&](int delta) {
            QWheelEvent e(QPointF(20, 20), canvas->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(canvas, &e);
        };
        for (int i = 0; i < 12; ++i) wheel(120);
        QCOMPARE(strip->ThumbnailSize(), 400);
        for (int i = 0; i < 12; ++i) wheel(-120);
        QCOMPARE(strip->ThumbnailSize(), 150);

        // Up / Down move by a whole grid row.
        const int perRow = strip->ThumbnailsPerRow();
        QVERIFY(perRow > 1);
        canvas->setFocus();
        list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(canvas, Qt::Key_Down);
        QCOMPARE(list->currentRow(), perRow);
        QTest::keyClick(canvas, Qt::Key_Up);
        QCOMPARE(list->currentRow(), 0);
    }

    void aLargeFolderHoldsWhatIsInSightAndNear() {
        // 160 frames: the grid holds the thumbnails in sight and near them,
        // at the size it shows them, within its budget.
        test::TempDir big;
        for (int i = 0; i < 160; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "f%03d.fits", i);
            QVERIFY(test::WriteFrame(big.Path() + name, 320, 240, 16, 20));
        }
        GridWindow g(big.Path(), 1000, 700);
        QVERIFY(g.opened);
        auto [list, strip, toggle] = std::tuple(g.list, g.strip, g.toggle);
        const std::size_t budget = std::size_t(3) << 20;
        strip->SetCacheBudget(budget);
        toggle->click();
        QTRY_VERIFY_WITH_TIMEOUT(strip->Settled(), 30000);
        QScrollBar* bar = test::Find<QScrollBar>(*strip, "ScrollBar1");
        QVERIFY(bar->isVisible());
        const int perRow = strip->ThumbnailsPerRow();
        const int pitch = strip->ThumbnailSize() + 20;
        const int inSight = (strip->Canvas()->height() / pitch + 2) * perRow;
        const int edge = strip->PictureEdge();
        auto built = [&] {
            int n = 0;
            for (int row = 0; row < list->count(); ++row) n += strip->SlotOfRow(row)->ThumbSize > 0 ? 1 : 0;
            return n;
        };
        // Every panel in sight shows its picture, made at the shown size.
        auto checkInSight = [&] {
            for (int row = 0; row < list->count(); ++row) {
                const QRect r = strip->PanelRect(row);
                if (r.bottom() < 0 || r.top() >= strip->Canvas()->height()) continue;
                TStrukturaSouboru* slot = const_cast<TStrukturaSouboru*>(strip->SlotOfRow(row));
                const std::lock_guard<std::mutex> lock(slot->ShownLock);
                QVERIFY2(!slot->Shown.Pixels.empty(), qPrintable(QString("row %1").arg(row)));
                QCOMPARE(int(slot->Shown.Edge), edge);
                QCOMPARE(int(std::max(slot->Shown.Width, slot->Shown.Height)), edge);
            }
        };
        checkInSight();
        // Not the whole folder: what is in sight and its neighbours.
        QVERIFY2(built() < list->count(), qPrintable(QString::number(built())));
        QCOMPARE(strip->SlotOfRow(list->count() - 1)->ThumbSize, std::int64_t(0));

        // A change of the stretch renders again only what is in sight.
        std::vector<std::uint32_t> before;
        for (int row = 0; row < list->count(); ++row) before.push_back(strip->SlotOfRow(row)->Renderings);
        test::Find<QCheckBox>(g.window, "cbGammaKorekce")->click();
        QTest::qWait(100);
        QTRY_VERIFY_WITH_TIMEOUT(strip->Settled(), 30000);
        int rendered = 0;
        for (int row = 0; row < list->count(); ++row)
            rendered += strip->SlotOfRow(row)->Renderings != before[std::size_t(row)] ? 1 : 0;
        QVERIFY2(rendered > 0 && rendered <= inSight, qPrintable(QString("%1 of %2").arg(rendered).arg(inSight)));

        QWidget* canvas = strip->Canvas();
        // Scrolled to the end a page at a time: the memory stays within the
        // budget (and what one batch adds), the first rows are given back.
        const std::size_t slack = std::size_t(inSight) * edge * edge * 10;
        while (bar->value() < bar->maximum()) {
            bar->setValue(std::min(bar->maximum(), bar->value() + bar->pageStep()));
            QTRY_VERIFY_WITH_TIMEOUT(strip->Settled(), 30000);
            checkInSight();
            QVERIFY2(strip->HeldBytes() <= budget + slack, qPrintable(QString::number(strip->HeldBytes())));
        }
        QCOMPARE(strip->SlotOfRow(0)->ThumbSize, std::int64_t(0));
        {
            // What was given back keeps a sketch, shown until it is made again.
            TStrukturaSouboru* slot = const_cast<TStrukturaSouboru*>(strip->SlotOfRow(0));
            const std::lock_guard<std::mutex> lock(slot->ShownLock);
            QVERIFY(!slot->Shown.Pixels.empty());
            QCOMPARE(int(std::max(slot->Shown.FullWidth, slot->Shown.FullHeight)), edge);
            QVERIFY(std::max(slot->Shown.Width, slot->Shown.Height) <= 32);
        }
        // Stepping through the files from the end: the grid follows the
        // shown file within the same memory.
        canvas->setFocus();
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(canvas, Qt::Key_Left);
            QTest::qWait(5);
        }
        QTest::qWait(60);
        QTRY_VERIFY_WITH_TIMEOUT(strip->Settled(), 30000);
        checkInSight();
        QVERIFY2(strip->HeldBytes() <= budget + slack, qPrintable(QString::number(strip->HeldBytes())));
        // Back at the top, the first rows are made again.
        bar->setValue(0);
        QTest::qWait(60);
        QTRY_VERIFY_WITH_TIMEOUT(strip->Settled(), 30000);
        checkInSight();
        QCOMPARE(strip->SlotOfRow(0)->Builds.load(), 2u);

        // A larger size: what is in sight is made again at that size.
        QWheelEvent e(QPointF(20, 20), canvas->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &e);
        QCOMPARE(strip->ThumbnailSize(), 175);
        QVERIFY(strip->PictureEdge() > edge);
        QTest::qWait(100);
        QTRY_VERIFY_WITH_TIMEOUT(strip->Settled(), 30000);
        const TStrukturaSouboru* first = strip->SlotOfRow(0);
        QCOMPARE(int(first->Edge), strip->PictureEdge());
        QCOMPARE(int(first->ThumbWidth), strip->PictureEdge());
    }

    void sortDirectionKeepsTheSelection() {
        test::WindowSession s(1);
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(dir_.Path() + "c_rgb.fits"));
        auto* list = test::Find<QListWidget>(w, "SeznamSouboru");
        QCOMPARE(list->currentItem()->text(), QString("c_rgb.fits"));
        QTRY_COMPARE(s.Document().Image().ImageWidth, 900u);
        // (The direction stored by an earlier test may be either.)
        const QString first = list->item(0)->text(), last = list->item(list->count() - 1)->text();
        test::Find<QToolButton>(w, "tl_Razeni")->click();
        QCOMPARE(list->item(0)->text(), last);
        QCOMPARE(list->currentItem()->text(), QString("c_rgb.fits"));
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(list->selectedItems().front()->text(), QString("c_rgb.fits"));
        test::Find<QToolButton>(w, "tl_Razeni")->click();
        QCOMPARE(list->item(0)->text(), first);
        QCOMPARE(list->currentItem()->text(), QString("c_rgb.fits"));
    }

    void customOrderDialog() {
        test::TempDir home;
        const std::string ini = home.Path() + "nastaveni.ini";
        QVERIFY(SaveSortList(ini, "EXPTIME;;FILTER"));
        Tfrm_dialog question;
        Tfrm_razeni dialog;
        dialog.SetQuestionDialog(&question);
        dialog.Retranslate(kEnglish);
        question.Retranslate(kEnglish);
        bool openAfterCancel = false;
        int preferredShown = -1;
        QTimer::singleShot(0, &dialog, [&] {
            auto* preferred = dialog.findChild<QListWidget*>("lbSeznamRazeni");
            preferredShown = preferred->count();
            auto* available = dialog.findChild<QListWidget*>("lbDostupne");
            available->setCurrentRow(1);  // NAXIS
            dialog.findChild<QPushButton*>("tl_pridat")->click();
            dialog.findChild<QPushButton*>("tl_pridat")->click();  // no duplicate
            preferred->setCurrentRow(3);
            dialog.findChild<QPushButton*>("tl_nahoru")->click();  // NAXIS above FILTER
            // Close after a change, Cancel in the question: the dialog stays with its changes.
            QTimer::singleShot(0, &question, [&] { question.findChild<QPushButton*>("tl_ZRUSIT")->click(); });
            dialog.findChild<QPushButton*>("tl_zavrit")->click();
            openAfterCancel = dialog.isVisible() && preferred->count() == 4;
            dialog.findChild<QPushButton*>("tl_ulozit")->click();
        });
        std::vector<std::string> keys;
        dialog.Edit(ini, {"SIMPLE", "NAXIS", "FILTER"}, keys);
        QCOMPARE(preferredShown, 3);  // the stored text has an empty middle entry
        QVERIFY(openAfterCancel);
        QCOMPARE(keys, (std::vector<std::string>{"EXPTIME", "", "NAXIS", "FILTER"}));
        QCOMPARE(LoadSortList(ini), std::string("EXPTIME;;NAXIS;FILTER"));
    }

    // After a change, the question comes once however the dialog is closed,
    // and its answer holds.
    void customOrderDialogAsksOnce() {
        const struct {
            const char* how;
            const char* answer;  // the question's button
            const char* stored;  // the list in the file afterwards
        } cases[] = {
            {"Close", "tl_ANO", "EXPTIME;NAXIS"}, {"Close", "tl_NE", "EXPTIME"},
            {"close box", "tl_ANO", "EXPTIME;NAXIS"}, {"Escape", "tl_ANO", "EXPTIME;NAXIS"},
            {"Escape", "tl_NE", "EXPTIME"},
        };
        for (const auto& c : cases) {
            test::TempDir home;
            const std::string ini = home.Path() + "nastaveni.ini";
            QVERIFY(SaveSortList(ini, "EXPTIME"));
            Tfrm_dialog question;
            Tfrm_razeni dialog;
            dialog.SetQuestionDialog(&question);
            int asked = 0;
            QTimer answerer;
            answerer.setInterval(5);
            connect(&answerer, &QTimer::timeout, [&] {
                if (!question.isVisible()) return;
                ++asked;
                question.findChild<QPushButton*>(c.answer)->click();
            });
            answerer.start();
            QTimer::singleShot(0, &dialog, [&] {
                dialog.findChild<QListWidget*>("lbDostupne")->setCurrentRow(1);  // NAXIS
                dialog.findChild<QPushButton*>("tl_pridat")->click();
                if (std::string(c.how) == "Close")
                    dialog.findChild<QPushButton*>("tl_zavrit")->click();
                else if (std::string(c.how) == "close box")
                    dialog.close();
                else
                    QTest::keyClick(&dialog, Qt::Key_Escape);
                // Left open by a second question: ends the test's wait.
                QTimer::singleShot(200, &dialog, [&] { dialog.done(QDialog::Rejected); });
            });
            std::vector<std::string> keys;
            dialog.Edit(ini, {"SIMPLE", "NAXIS"}, keys);
            QVERIFY2(asked == 1, qPrintable(QString("%1, %2: asked %3 times").arg(c.how, c.answer).arg(asked)));
            QCOMPARE(LoadSortList(ini), std::string(c.stored));
        }
    }

private:
    test::TempDir home_;
    test::TempDir dir_;
};

QTEST_MAIN(ThumbnailTests)
#include "ThumbnailTests.moc"
