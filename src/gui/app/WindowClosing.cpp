#include "gui/app/WindowClosing.h"

#include <QAction>
#include <QKeySequence>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nebulka {

QAction* AddQuitKey(QWidget& window) {
    auto* quit = new QAction(&window);
    quit->setObjectName("mi_Konec");
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::WindowShortcut);
    window.addAction(quit);
    QObject::connect(quit, &QAction::triggered, &window, [&window] { window.close(); });
    return quit;
}

namespace {
// The write end of the pipe the handler tells the event loop through, and
// the signals received and not yet handled. A handler may only touch these.
volatile std::sig_atomic_t g_writeFd = -1;
volatile std::sig_atomic_t g_pending = 0;

extern "C" void OnTerminationSignal(int signal) {
    const int savedErrno = errno;
    if (g_pending != 0 || g_writeFd < 0) {
        // A second signal before the window closed: end as without handler.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    } else {
        g_pending = 1;
        const char byte = static_cast<char>(signal);
        [[maybe_unused]] const ssize_t n = ::write(g_writeFd, &byte, 1);
    }
    errno = savedErrno;
}
}  // namespace

TerminationSignals::TerminationSignals(QWidget& window, QObject* parent) : QObject(parent), window_(window) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0) return;
    g_pending = 0;
    g_writeFd = fds_[0];
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &oldTerm_);
    ::sigaction(SIGINT, &action, &oldInt_);
    notifier_ = new QSocketNotifier(fds_[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::OnSignal);
}

TerminationSignals::~TerminationSignals() {
    if (notifier_) {
        ::sigaction(SIGTERM, &oldTerm_, nullptr);
        ::sigaction(SIGINT, &oldInt_, nullptr);
        g_writeFd = -1;
    }
    for (int fd : fds_)
        if (fd >= 0) ::close(fd);
}

void TerminationSignals::OnSignal() {
    char bytes[16];
    while (::read(fds_[1], bytes, sizeof bytes) > 0) {
    }
    CloseWindow();
}

void TerminationSignals::CloseWindow() {
    if (!window_.isVisible() || window_.close()) return;
    // Refused for now (a load runs): ask again when it may be over.
    QTimer::singleShot(100, this, &TerminationSignals::CloseWindow);
}

}  // namespace nebulka
