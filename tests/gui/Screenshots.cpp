// Takes pictures of the main window in typical states, for looking at what
// the program shows: nebulka_screenshots FOLDER-OF-IMAGES OUTPUT-FOLDER
// (SHOTS=moves works in a folder of its own making and ignores FOLDER: the
// batch move's windows, the undo item and what an undo tells; SHOTS=moves,night
// the same in the night scheme.)
#include <QApplication>
#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <atomic>
#include <cstdio>
#include <filesystem>

#include "WindowSession.h"
#include "core/image/FitsWriter.h"
#include "core/platform/System.h"
#include "core/text/TextIds.h"
#include "gui/app/okna.h"
#include "gui/batch/okno_hromadne_mazani.h"
#include "gui/common/HistogramPanel.h"
#include "gui/common/RozsahSlider.h"
#include "gui/common/UiText.h"
#include "gui/common/okno_dialog.h"
#include "gui/editor/okno_editor.h"
#include "gui/editor/okno_nastaveni_ukladani.h"
#include "gui/view/ImageView.h"

using namespace nebulka;

namespace {

// Runs `act` on the modal window named `name` once it is up (from its own event loop).
void WhenModal(const char* name, std::function<void(QWidget&)> act) {
    auto* t = new QTimer;
    t->setInterval(20);
    QObject::connect(t, &QTimer::timeout, [t, name, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != QLatin1String(name)) return;
        t->stop();
        t->deleteLater();
        act(*modal);
    });
    t->start();
}

void WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) QTest::qWait(20);
}

// The batch move in Values mode, its confirmation list (declined: nothing
// moves), the image's menu with the undo item after a Delete, and the message
// of an undo whose frame's name was taken meanwhile, as the window and the
// whole screen show them.
void ShootMoves(Tfrm_hlavni& w, const std::string& folder, const QString& out, bool night) {
    if (night) test::Find<QAction>(w, "mi_VlastniBarevneSchema")->trigger();
    const QString prefix = night ? "night-" : "";
    const auto save = [&out, &prefix](QWidget& widget, const QString& name) {
        QTest::qWait(150);
        widget.grab().save(out + prefix + name + ".png");
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(out + prefix + name + "-screen.png");
    };
    auto* list = test::Find<QListWidget>(w, "SeznamSouboru");
    for (const char* language : {"mi_JazykAnglicky", "mi_JazykCesky"}) {
        test::Find<QAction>(w, language)->trigger();
        const QString tag = language[8] == 'A' ? "en" : "cs";
        for (const QSize size : {QSize(1000, 650), QSize(800, 600)}) {
            w.resize(size);
            const QString suffix = QString("-%1-%2").arg(tag).arg(size.width());
            list->setCurrentRow(0);
            QTest::qWait(300);
            WhenModal("frm_HromadneMazani", [&](QWidget& batch) {
                auto* run = test::Find<QPushButton>(batch, "BitBtn1");
                WaitFor([run] { return run->isEnabled(); });
                test::Find<QRadioButton>(batch, "rb_hodnoty")->click();
                save(batch, "batch-values" + suffix);
                WhenModal("frm_PotvrzeniPresunu", [&](QWidget& confirm) {
                    save(confirm, "batch-confirm" + suffix);
                    test::Find<QPushButton>(confirm, "tl_nepresouvat")->click();
                });
                run->click();
                WaitFor([&] { return static_cast<Tfrm_HromadneMazani&>(batch).RunIdle() && run->isEnabled(); });
                save(batch, "batch-declined" + suffix);
                test::Find<QPushButton>(batch, "BitBtn2")->click();
            });
            test::Find<QAction>(w, "mi_HromadneMazani")->trigger();

            // Delete the current frame, look at the menu, let a newcomer take
            // the name and take the move back.
            list->setCurrentRow(1);
            QTest::qWait(300);
            const std::string name = list->currentItem()->text().toStdString();
            test::Find<QAction>(w, "mi_Smazat")->trigger();
            QTest::qWait(300);
            auto* menu = test::Find<QMenu>(w, "kont_vystup");
            QWidget* image = test::Find<QWidget>(w, "HlavniScrollBox");
            menu->popup(image->mapToGlobal(image->rect().center()));
            save(*menu, "menu-undo" + suffix);
            menu->hide();
            QFile::copy(QString::fromStdString(folder + list->item(0)->text().toStdString()),
                        QString::fromStdString(folder + name));
            WhenModal("frm_dialog", [&](QWidget& message) {
                save(message, "undo-told" + suffix);
                test::Find<QPushButton>(message, "tl_OK")->click();
            });
            test::Find<QAction>(w, "mi_VratitPresun")->trigger();
            QTest::qWait(300);
        }
    }
}


/// The window's proportions: the information column with the magnifier, the
/// next image HDU of a multi-extension file, the median table and a SER video, at the default size and at 800 x 600, in
/// both languages, and once more after a restart with the settings the first
/// run wrote (HOME should point to a scratch folder).
int LayoutShots(const char* folder, const QString& out) {
    for (const char* language : {"mi_JazykAnglicky", "mi_JazykCesky"}) {
        const QString tag = language[8] == 'A' ? "en" : "cs";
        for (const QSize size : {QSize(1000, 650), QSize(800, 600)}) {
            for (int run = 0; run < 2; ++run) {
                test::WindowSession session(2);
                Tfrm_hlavni& w = session.Window();
                w.SetStartPath(folder);
                w.PrvotniSpusteni();
                if (run == 0) w.resize(size);
                w.show();
                if (!QTest::qWaitForWindowExposed(&w)) return 1;
                test::Find<QAction>(w, language)->trigger();
                const QString prefix = out + QString("layout-%1-%2%3").arg(tag).arg(size.width()).arg(run ? "-restart" : "");
                auto shot = [&](const QString& name) {
                    QTest::qWait(200);
                    w.grab().save(prefix + name);
                };
                if (run == 0) {
                    if (test::Find<QWidget>(w, "pnl_Informace")->isHidden())
                        test::Find<QAbstractButton>(w, "tl_Informace")->click();
                    test::Find<QAction>(w, "mi_ZobrazLupu")->trigger();
                }
                shot("-info.png");
                // A multi-extension file: its next image HDU.
                if (auto* next = w.findChild<QAbstractButton*>("tl_HduVpred"); next && next->isEnabled()) {
                    next->click();
                    shot("-hdu.png");
                }
                auto* list = test::Find<QListWidget>(w, "SeznamSouboru");
                test::Find<QAbstractButton>(w, "tl_median")->click();
                shot("-median.png");
                for (int i = 0; i < list->count(); ++i)
                    if (list->item(i)->text().endsWith(".ser")) {
                        list->setCurrentRow(i);
                        break;
                    }
                shot("-ser.png");
                for (int i = 0; i < list->count(); ++i)
                    if (list->item(i)->text().endsWith(".fits")) {
                        list->setCurrentRow(i);
                        break;
                    }
                shot("-fits.png");
                if (run == 0) {
                    // Hidden and shown again: the column comes back as it was.
                    test::Find<QAbstractButton>(w, "tl_Informace")->click();
                    test::Find<QAbstractButton>(w, "tl_Informace")->click();
                    shot("-again.png");
                }
                list->setCurrentRow(0);
                QTest::qWait(100);
            }
        }
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    const QString out = QString(argv[2]) + "/";
    if (qEnvironmentVariable("SHOTS") == "layout") return LayoutShots(argv[1], out);
    test::WindowSession session(ConfiguredProcessorCount());
    Tfrm_hlavni& w = session.Window();
    const QStringList wanted = qEnvironmentVariable("SHOTS", "all").split(',');
    QTemporaryDir own;
    const bool moves = wanted.contains("moves");
    if (moves) {
        // Six frames of one night, one under clouds and one at dawn; the
        // shown frame's notes beside it.
        const float skies[] = {6000, 6050, 7600, 5980, 9100, 6020};
        for (int i = 0; i < 6; ++i) {
            StarFieldOptions o;
            o.Width = 320;
            o.Height = 240;
            o.Seed = std::uint32_t(i + 1);
            o.Sky = skies[i];
            const std::string path = own.path().toStdString() + "/light_00" + std::to_string(i + 1) + ".fit";
            WriteStarFieldFits(path, GenerateStarField(o), o.Width, o.Height, 16);
        }
        QFile notes(own.path() + "/light_002.txt");
        if (notes.open(QIODevice::WriteOnly)) notes.write("guiding lost at the end\n");
    }
    w.SetStartPath(moves ? own.path() : QString(argv[1]));
    w.PrvotniSpusteni();
    w.resize(moves ? QSize(1000, 650) : QSize(1400, 860));
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) return 1;
    if (moves) {
        ShootMoves(w, own.path().toStdString() + "/", out, wanted.contains("night"));
        return 0;
    }
    auto click = [&](const char* name) { test::Find<QAbstractButton>(w, name)->click(); };
    auto trigger = [&](const char* name) { test::Find<QAction>(w, name)->trigger(); };
    auto check = [&](const char* name, bool on) { test::Find<QAbstractButton>(w, name)->setChecked(on); };
    auto* view = test::Find<ImageView>(w, "ImageView");
    auto shot = [&](const char* name) {
        QTest::qWait(150);
        w.grab().save(out + name);
    };
    auto want = [&](const char* s) { return wanted.contains("all") || wanted.contains(s); };
    if (wanted.contains("timing")) {
        // The program's own timing line after slider changes, at 100 % and scaled to the window.
        auto* upper = test::Find<TRozsahSlider>(w, "HorniHranice");
        for (int fit = 0; fit < 2; ++fit) {
            check("cbSkalovani", fit == 1);
            for (int i = 0; i < 5; ++i) {
                upper->SetPosition(session.Document().Stretch().Limits.Upper - 500);
                QTest::qWait(50);
                test::Find<QWidget>(w, "pbVystup")->repaint();
                std::printf("%s: processing %.2f ms, redraw %.2f ms\n", fit ? "scaled to window" : "100 %",
                            session.Document().Timings().RecomputeMs, double(view->RedrawMs()));
            }
        }
    }
    if (wanted.contains("playback")) {
        // A SER video playing at 100 frames a second with the rate achieved
        // beside the one set, then the frame-rate panel open above the bar;
        // day and night scheme, both languages, the default size and 800 x 600.
        auto* list = test::Find<QListWidget>(w, "SeznamSouboru");
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().endsWith(".ser")) {
                list->setCurrentRow(i);
                break;
            }
        for (const char* scheme : {"mi_VychoziBarevneSchema", "mi_VlastniBarevneSchema"}) {
            trigger(scheme);
            for (const char* language : {"mi_JazykAnglicky", "mi_JazykCesky"}) {
                trigger(language);
                for (const QSize size : {QSize(1400, 860), QSize(800, 600)}) {
                    w.resize(size);
                    const QString name = QString("playback-%1-%2-%3")
                                             .arg(scheme[4] == 'y' ? "day" : "night")
                                             .arg(language[8] == 'A' ? "en" : "cs")
                                             .arg(size.width());
                    click("tl_ser_fps");
                    test::Find<QSlider>(w, "tb_ser_fps")->setValue(100);
                    click("tl_fps_ok");
                    click("tl_ser_zacatek");
                    click("tl_ser_prehravani");
                    QTest::qWait(1300);
                    w.grab().save(out + name + "-playing.png");
                    click("tl_ser_prehravani");
                    click("tl_ser_fps");
                    shot(qPrintable(name + "-rate.png"));
                    click("tl_ser_fps");
                }
            }
        }
        return 0;
    }
    if (wanted.contains("stars")) {
        // The star strip and the stars drawn over the frame, in both languages,
        // at 1000 x 650 and 800 x 600, then in the night scheme.
        trigger("mi_Hvezdy");
        for (int night = 0; night < 2; ++night) {
            if (night) trigger("mi_VlastniBarevneSchema");
            for (const char* language : {"mi_JazykAnglicky", "mi_JazykCesky"}) {
                trigger(language);
                for (const QSize size : {QSize(1000, 650), QSize(800, 600)}) {
                    w.resize(size);
                    QTest::qWait(1500);
                    shot(qPrintable(QString("stars%1-%2-%3.png").arg(night ? "-night" : "")
                                        .arg(language[8] == 'A' ? "en" : "cs").arg(size.width())));
                }
            }
        }
        return 0;
    }
    if (wanted.contains("night")) {
        // The custom (night) scheme over the main window and the scheme
        // editor, in both languages, at the default size and at 800 x 600.
        trigger("mi_VlastniBarevneSchema");
        for (const char* language : {"mi_JazykAnglicky", "mi_JazykCesky"}) {
            trigger(language);
            const QString tag = language[8] == 'A' ? "en" : "cs";
            for (const QSize size : {QSize(1400, 860), QSize(800, 600)}) {
                w.resize(size);
                const QString suffix = QString("-%1-%2.png").arg(tag).arg(size.width());
                shot(qPrintable("night-main" + suffix));
                QWidget* editor = frm_barevna_schemata;
                QTimer::singleShot(300, editor, [editor, out, suffix] {
                    editor->grab().save(out + "night-editor" + suffix);
                    test::Find<QAbstractButton>(*editor, "Button3")->click();
                });
                trigger("mi_Upravit_vlastni");
            }
        }
        return 0;
    }
    if (wanted.contains("editor")) {
        // The header editor: files that cannot be edited in the list, the
        // question about copies that exist, the line after a save and an
        // error message, in both languages, at 899 x 577 and 800 x 600.
        const std::string folder = out.toStdString() + "editor-files/", copies = folder + "copies/";
        std::filesystem::create_directories(copies);
        const std::vector<std::uint16_t> samples(64 * 48, 1000);
        for (const char* name : {"m31_L_001.fits", "m31_L_002.fits", "m31_R_001.fits"})
            WriteFits(folder + name, 16, 64, 48, 1, samples.data(), {{"OBJECT", "'M 31'", "the object"}});
        WriteFits(folder + "m33.fits.fz", 16, 64, 48, 1, samples.data(), {});
        for (const char* language : {"mi_JazykAnglicky", "mi_JazykCesky"}) {
            trigger(language);
            const QString tag = language[8] == 'A' ? "en" : "cs";
            for (const QSize size : {QSize(899, 577), QSize(800, 600)}) {
                const QString suffix = QString("-%1-%2.png").arg(tag).arg(size.width());
                std::filesystem::remove_all(copies);
                std::filesystem::create_directories(copies);
                WriteFits(copies + "m31_L_001.fits", 16, 64, 48, 1, samples.data(), {});
                Tfrm_editor& ed = *frm_editor;
                ed.Fill(folder, {"m31_L_001.fits", "m31_L_002.fits", "m31_R_001.fits", "m33.fits.fz"}, "m31_L_001.fits");
                ed.resize(size);
                ed.show();
                QTest::qWaitForWindowExposed(&ed);
                auto* list = test::Find<QListWidget>(ed, "ListBox1");
                auto* grid = test::Find<QTableWidget>(ed, "vlParametryEditor");
                for (int i = 0; i < 2; ++i) {
                    list->setCurrentRow(i);
                    for (int r = 0; r < grid->rowCount(); ++r)
                        if (grid->item(r, 0)->text() == "OBJECT") grid->item(r, 1)->setText("M 31 / Andromeda");
                }
                QTest::qWait(100);
                ed.grab().save(out + "editor-list" + suffix);
                test::WhenShown(frm_nastaveni_ukladani, [copies] {
                    test::Find<QAbstractButton>(*frm_nastaveni_ukladani, "rb_VytvorKopie")->setChecked(true);
                    test::Find<QLineEdit>(*frm_nastaveni_ukladani, "le_adresar")->setText(QString::fromStdString(copies));
                    test::Find<QAbstractButton>(*frm_nastaveni_ukladani, "tl_ulozit")->click();
                });
                test::WhenShown(frm_dialog, [out, suffix] {
                    QTest::qWait(100);
                    frm_dialog->grab().save(out + "editor-question" + suffix);
                    test::Find<QAbstractButton>(*frm_dialog, "tl_NE")->click();
                });
                test::Find<QAbstractButton>(ed, "tl_uloz")->click();
                QTest::qWait(100);
                ed.grab().save(out + "editor-saved" + suffix);
                test::WhenShown(frm_dialog, [out, suffix] {
                    QTest::qWait(100);
                    frm_dialog->grab().save(out + "editor-error" + suffix);
                    test::Find<QAbstractButton>(*frm_dialog, "tl_OK")->click();
                });
                frm_dialog->Ask(QString::fromStdString(folder) + "m31_L_002.fits\n" + UiText(tag == "en" ? kEnglish : kCzech, txFileChangedSinceRead) +
                                    "\n\n" + UiText(tag == "en" ? kEnglish : kCzech, txFilesSavedBefore).replace("%d", "1"),
                                UiText(tag == "en" ? kEnglish : kCzech, txError), 0);
                ed.hide();
            }
        }
        return 0;
    }
    if (wanted.contains("histo")) {
        // The stretch as the user sees it: the midtones stretch, the source
        // histogram zoomed to the limits with its axis and markers, the
        // magnifier; default and night scheme, both languages, 1000 x 650 and 800 x 600.
        if (test::Find<QWidget>(w, "pnl_Informace")->isHidden()) click("tl_Informace");
        trigger("mi_ZobrazLupu");
        trigger("mi_AutoStredniTony");
        click("tl_AutoHist");
        auto* histogram = test::Find<THistogramPanel>(w, "pnl_histogram");
        histogram->SetShowStretched(false);
        if (!histogram->Zoomed()) histogram->findChild<QAction*>("mi_HistZoom")->trigger();
        for (const char* scheme : {"mi_VychoziBarevneSchema", "mi_VlastniBarevneSchema"}) {
            trigger(scheme);
            for (const char* language : {"mi_JazykAnglicky", "mi_JazykCesky"}) {
                trigger(language);
                for (const QSize size : {QSize(1000, 650), QSize(800, 600)}) {
                    w.resize(size);
                    shot(qPrintable(QString("histo-%1-%2-%3.png")
                                        .arg(scheme[3] == 'V' && scheme[4] == 'y' ? "day" : "night")
                                        .arg(language[8] == 'A' ? "en" : "cs")
                                        .arg(size.width())));
                }
            }
        }
        // The percentile stretch (the zoom shows the frame's range), and the stretched histogram.
        trigger("mi_VychoziBarevneSchema");
        trigger("mi_JazykAnglicky");
        w.resize(1000, 650);
        trigger("mi_AutoPercentily");
        click("tl_AutoHist");
        shot("histo-percentiles.png");
        histogram->SetShowStretched(true);
        shot("histo-stretched.png");
        return 0;
    }
    if (wanted.contains("roworder")) {
        // The row order of FITS frames: the rotate menu with its two choices,
        // and a mosaic frame shown with the first row at the bottom, debayered,
        // with the coordinate label and the magnifier's read-out; both
        // languages, 1000 x 650 and 800 x 600.
        auto* files = test::Find<QListWidget>(w, "SeznamSouboru");
        for (int i = 0; i < files->count(); ++i)
            if (files->item(i)->text().contains("rggb")) files->setCurrentRow(i);
        QTest::qWait(300);
        if (test::Find<QWidget>(w, "pnl_Informace")->isHidden()) click("tl_Informace");
        trigger("mi_ZobrazLupu");
        trigger("mi_b_rggb");
        trigger("mi_SouradniceVeSnimku");
        trigger("mi_prvni_radek_dole");
        for (const char* language : {"mi_JazykAnglicky", "mi_JazykCesky"}) {
            trigger(language);
            for (const QSize size : {QSize(1000, 650), QSize(800, 600)}) {
                w.resize(size);
                QTest::qWait(200);
                const QString suffix = QString("-%1-%2.png").arg(language[8] == 'A' ? "en" : "cs").arg(size.width());
                auto* canvas = test::Find<QWidget>(w, "pbVystup");
                const QPoint at(canvas->width() / 3, canvas->height() / 5);
                QTest::mouseMove(canvas, at + QPoint(1, 0));
                QTest::mouseMove(canvas, at);
                auto* box = test::Find<QWidget>(w, "pbSachovnice");
                QTest::mouseMove(box, QPoint(box->width() / 3, box->height() / 3));
                QTest::mouseMove(canvas, at);
                shot(qPrintable("roworder-view" + suffix));
                auto* menu = test::Find<QMenu>(w, "kont_rotace_obrazu");
                QWidget* button = test::Find<QWidget>(w, "tl_rotace_obrazu");
                menu->popup(button->mapToGlobal(QPoint(0, button->height())));
                QTest::qWait(150);
                menu->grab().save(out + "roworder-menu" + suffix);
                menu->hide();
            }
        }
        trigger("mi_prvni_radek_nahore");  // the settings file keeps the default
        return 0;
    }
    if (wanted.contains("sky")) {
        // A frame with world coordinates (the first of FOLDER): the sky grid,
        // the coordinate label, the magnifier's read-out and the information
        // column, in both languages, at 1000 x 650 and 800 x 600, by day and
        // in the night scheme.
        if (!test::Find<QWidget>(w, "pnl_Informace")->isVisible()) click("tl_Informace");
        trigger("mi_ZobrazLupu");
        trigger("mi_SouradniceVeSnimku");
        trigger("mi_SouradnicovaSit");
        for (const bool night : {false, true}) {
            if (night) trigger("mi_VlastniBarevneSchema");
            for (const char* language : {"mi_JazykAnglicky", "mi_JazykCesky"}) {
                trigger(language);
                for (const QSize size : {QSize(1000, 650), QSize(800, 600)}) {
                    w.resize(size);
                    QTest::qWait(200);
                    const QString suffix = QString("-%1-%2.png").arg(language[8] == 'A' ? "en" : "cs").arg(size.width());
                    auto* canvas = test::Find<QWidget>(w, "pbVystup");
                    const QPoint at(canvas->width() / 3, canvas->height() / 3);
                    auto* box = test::Find<QWidget>(w, "pbSachovnice");
                    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ControlModifier, at);
                    QTest::mouseMove(box, QPoint(box->width() / 3, box->height() / 3));
                    QTest::mouseMove(canvas, at + QPoint(1, 0));
                    QTest::mouseMove(canvas, at);
                    shot(qPrintable(QString(night ? "sky-night" : "sky") + suffix));
                    // The box draws its read-out after a move in it, until its next paint.
                    QTest::mouseMove(box, QPoint(box->width() / 3 + 1, box->height() / 3));
                    QTest::qWait(100);
                    // From the screen: a grab of the box would paint it again, without the read-out.
                    if (QScreen* screen = QGuiApplication::primaryScreen())
                        screen->grabWindow(0, w.x(), w.y(), w.frameGeometry().width(), w.frameGeometry().height())
                            .save(out + (night ? "sky-loupe-night" : "sky-loupe") + suffix);
                }
            }
        }
        trigger("mi_VychoziBarevneSchema");
        return 0;
    }
    if (want("100")) shot("view-100.png");
    if (want("auto")) {
        click("tl_AutoHist");
        shot("view-auto-100.png");
    }
    if (want("25")) {
        trigger("mi_Priblizeni25");
        shot("view-25.png");
    }
    if (want("fit")) {
        check("cbSkalovani", true);
        shot("view-fit.png");
        view->RedrawSmoothly();
        shot("view-fit-smooth.png");
    }
    if (want("info")) {
        if (test::Find<QWidget>(w, "pnl_Informace")->isHidden()) click("tl_Informace");
        shot("view-info.png");
    }
    if (want("czech")) {
        trigger("mi_JazykCesky");
        shot("view-czech.png");
    }
    if (want("original")) {
        test::Find<THistogramPanel>(w, "pnl_histogram")->SetShowStretched(false);  // the source histogram
        shot("view-original-histogram.png");
    }
    auto* list = test::Find<QListWidget>(w, "SeznamSouboru");
    auto select = [&](const char* part) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().contains(part)) {
                list->setCurrentRow(i);
                return true;
            }
        return false;
    };
    if (want("float") && select("float32")) shot("view-float.png");
    if (want("bayer") && select("rggb")) {
        click("tl_AutoHist");
        shot("mosaic-plain.png");
        trigger("mi_b_rggb");
        shot("mosaic-rggb.png");
        check("cbSuperpixel", true);
        shot("mosaic-superpixel.png");
        check("cbSuperpixel", false);
        trigger("mi_doprava");
        shot("mosaic-rotated.png");
    }
    if (want("rgb") && select("rgb.fits")) {
        click("tl_AutoHist");
        shot("rgb.png");
    }
    return 0;
}
