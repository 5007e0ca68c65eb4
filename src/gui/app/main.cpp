// The program entry: worker threads first, then the windows, then the event loop.
#include <QApplication>
#include <atomic>

#include "app/WindowClosing.h"
#include "app/Workers.h"
#include "app/hlavni.h"
#include "app/okno_dialog.h"
#include "app/okna.h"
#include "platform/System.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    using namespace nebulka;

    static std::atomic<bool> closing{false};
    // The worker pools and their named events exist before any window.
    auto* workers = new AppWorkers(ConfiguredProcessorCount(), closing);

    CreateWindows(*workers, closing);
    if (argc > 1) frm_hlavni->SetStartPath(QString::fromLocal8Bit(argv[1]));
    frm_hlavni->PrvotniSpusteni();
    frm_hlavni->show();
    // SIGTERM and SIGINT close the window as its close box does.
    const TerminationSignals signalsClose(*frm_hlavni);
    const int rc = app.exec();
    DestroyWindows();
    delete workers;
    return rc;
}
