// The program entry: worker threads first, then the windows, then the event loop.
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/app/Version.h"
#include "core/app/Workers.h"
#include "core/platform/System.h"
#include "gui/app/WindowClosing.h"
#include "gui/app/hlavni.h"
#include "gui/app/okna.h"
#include "gui/app/okno_oprogramu.h"
#include "gui/common/okno_dialog.h"

namespace {
// --help and --version are answered before any window (and without a display).
// Returns -1 when the program is to start.
int AnswerOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(
                "usage: nebulka [FILE-OR-FOLDER]\n"
                "  Shows FILE-OR-FOLDER (a FITS image, a SER video or a camera raw file, or a\n"
                "  folder of them); without an argument, the folder shown last.\n"
                "  --help      this text\n"
                "  --version   the version of the program\n"
                "The headless tool nebulka-cli renders, measures and prints the same files.\n",
                stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("nebulka %s\n", NEBULKA_VERSION);
            return 0;
        }
    }
    return -1;
}
}  // namespace

int main(int argc, char** argv) {
    if (const int rc = AnswerOptions(argc, argv); rc >= 0) return rc;
    QApplication app(argc, argv);
    // The installed icon and desktop entry, or the same logo drawn here.
    QApplication::setDesktopFileName("nebulka");
    QApplication::setWindowIcon(QIcon::fromTheme("nebulka", QIcon(nebulka::LogoPicture(128))));
    using namespace nebulka;

    static std::atomic<bool> closing{false};
    // The worker pools and their named events exist before any window.
    auto* workers = new AppWorkers(ConfiguredProcessorCount(), closing);

    CreateWindows(*workers, closing);
    if (argc > 1) frm_hlavni->SetStartPath(QFile::decodeName(argv[1]));
    frm_hlavni->PrvotniSpusteni();
    frm_hlavni->show();
    // SIGTERM and SIGINT close the window as its close box does.
    const TerminationSignals signalsClose(*frm_hlavni);
    const int rc = app.exec();
    DestroyWindows();
    delete workers;
    return rc;
}
