#pragma once
// Ways of closing the main window besides its close box: the Ctrl+Q key and
// the termination signals. Each closes the window the normal way, so that
// the settings are written as on any other close.
#include <QObject>
#include <csignal>

class QAction;
class QSocketNotifier;
class QWidget;

namespace nebulka {

/// Adds the action "mi_Konec" with the key Ctrl+Q to `window`; it closes
/// the window the normal way.
QAction* AddQuitKey(QWidget& window);

/// While it lives, SIGTERM and SIGINT close `window` the normal way (through
/// the event loop, never inside the signal handler). A window that refuses
/// to close (a load runs) is asked again shortly until it closes. A second
/// signal before that ends the program at once, as without this object.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QWidget& window, QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    /// False when the handlers could not be installed.
    bool Installed() const { return notifier_ != nullptr; }

private:
    void OnSignal();
    void CloseWindow();

    QWidget& window_;
    QSocketNotifier* notifier_ = nullptr;
    int fds_[2] = {-1, -1};
    struct sigaction oldTerm_ {};
    struct sigaction oldInt_ {};
};

}  // namespace nebulka
