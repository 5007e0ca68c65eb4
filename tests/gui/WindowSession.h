#pragma once
// The program's windows for one test: worker threads of their own, the
// windows created as the program creates them, and at the end closed (unless
// the test closed them) and destroyed, also when a check stops the test early.
#include <QTest>
#include <atomic>
#include <string>

#include "app/Workers.h"
#include "app/hlavni.h"
#include "app/okna.h"

namespace nebulka::test {

class WindowSession {
public:
    explicit WindowSession(int workerCount) : workers_(workerCount, closing_) { CreateWindows(workers_, closing_); }
    ~WindowSession() {
        if (frm_hlavni && !closed_) frm_hlavni->FormCloseQuery();
        DestroyWindows();
    }
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    Tfrm_hlavni& Window() { return *frm_hlavni; }
    /// Starts the main window on `path` (a file, a folder, or "" for the
    /// program's folder) and shows it; true when it is on the screen.
    bool Open(const std::string& path) {
        Tfrm_hlavni& w = Window();
        w.StartPath = QString::fromStdString(path);
        w.PrvotniSpusteni();
        w.show();
        return QTest::qWaitForWindowExposed(&w);
    }
    /// The shutdown of the main window; true when closing may go on.
    bool Close() { return closed_ = frm_hlavni->FormCloseQuery(); }

private:
    std::atomic<bool> closing_{false};
    AppWorkers workers_;
    bool closed_ = false;
};

}  // namespace nebulka::test
