// Takes pictures of the main window in typical states, for looking at what
// the program shows: nebulka_screenshots FOLDER-OF-IMAGES OUTPUT-FOLDER
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <cstdio>

#include "app/Workers.h"
#include "app/hlavni.h"
#include "app/okna.h"
#include "platform/System.h"
#include "view/HistogramPanel.h"
#include "view/RozsahSlider.h"
#include "view/pbVystup.h"

using namespace nebulka;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    const QString out = QString(argv[2]) + "/";
    std::atomic<bool> closing{false};
    AppWorkers workers(ConfiguredProcessorCount(), closing);
    CreateWindows(workers, closing);
    Tfrm_hlavni& w = *frm_hlavni;
    w.StartPath = argv[1];
    w.PrvotniSpusteni();
    w.resize(1400, 860);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) return 1;
    auto shot = [&](const char* name) {
        QTest::qWait(150);
        w.grab().save(out + name);
    };
    const QStringList wanted = qEnvironmentVariable("SHOTS", "all").split(',');
    auto want = [&](const char* s) { return wanted.contains("all") || wanted.contains(s); };
    if (wanted.contains("timing")) {
        // The program's own timing line after slider changes, at 100 % and scaled to the window.
        for (int fit = 0; fit < 2; ++fit) {
            w.cbSkalovani->setChecked(fit == 1);
            for (int i = 0; i < 5; ++i) {
                w.HorniHranice->SetPosition(w.Stretch.Limits.Upper - 500);
                QTest::qWait(50);
                w.pbVystup->repaint();
                std::printf("%s: processing %.2f ms, redraw %.2f ms\n", fit ? "scaled to window" : "100 %",
                            double(w.ProcessMs), double(w.RedrawMs));
            }
        }
    }
    if (want("100")) shot("view-100.png");
    if (want("auto")) {
        w.tl_AutoHist->click();
        shot("view-auto-100.png");
    }
    if (want("25")) {
        w.NastavPriblizeni(25);
        shot("view-25.png");
    }
    if (want("fit")) {
        w.cbSkalovani->setChecked(true);
        shot("view-fit.png");
        w.CasovacInterpolaceTimer();  // the smooth redraw
        shot("view-fit-smooth.png");
    }
    if (want("info")) {
        if (w.pnl_Informace->isHidden()) w.tl_InformaceClick();
        shot("view-info.png");
    }
    if (want("czech")) {
        w.mi_ZmenajazykaClick(0);
        shot("view-czech.png");
    }
    if (want("original")) {
        w.pnl_histogram->ShowStretched = false;  // the source histogram
        w.pnl_histogram->update();
        shot("view-original-histogram.png");
    }
    auto select = [&](const char* part) {
        for (int i = 0; i < w.SeznamSouboru->count(); ++i)
            if (w.SeznamSouboru->item(i)->text().contains(part)) {
                w.SeznamSouboru->setCurrentRow(i);
                return true;
            }
        return false;
    };
    if (want("float") && select("float32")) shot("view-float.png");
    if (want("bayer") && select("rggb")) {
        w.tl_AutoHist->click();
        shot("mosaic-plain.png");
        w.BayerItems[1]->trigger();
        shot("mosaic-rggb.png");
        w.cbSuperpixel->setChecked(true);
        shot("mosaic-superpixel.png");
        w.cbSuperpixel->setChecked(false);
        w.mi_doprava->trigger();
        shot("mosaic-rotated.png");
    }
    if (want("rgb") && select("rgb.fits")) {
        w.tl_AutoHist->click();
        shot("rgb.png");
    }
    w.FormCloseQuery();
    DestroyWindows();
    return 0;
}
