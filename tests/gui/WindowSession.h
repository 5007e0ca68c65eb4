#pragma once
// The program's windows for one test: worker threads of their own, the
// windows created as the program creates them, and at the end closed (unless
// the test closed them) and destroyed, also when a check stops the test early.
// Tests reach the window's pieces by their object names (Find).
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <atomic>
#include <string>

#include "core/app/Workers.h"
#include "core/image/Synth.h"
#include "gui/app/hlavni.h"
#include "gui/app/okna.h"
#include "gui/image/ImageController.h"

namespace nebulka::test {

/// The child of `root` named `name` (searched in the whole tree); a missing
/// one ends the test program with the name, since every later check would
/// be meaningless.
template <class T>
T* Find(const QObject& root, const char* name) {
    T* found = root.findChild<T*>(QString::fromUtf8(name));
    if (!found) qFatal("no %s named %s under %s", T::staticMetaObject.className(), name,
                       qPrintable(root.objectName()));
    return found;
}

/// Runs `act` once `dialog` is the active modal window (dialogs run their
/// own event loops).
inline void WhenShown(QWidget* dialog, std::function<void()> act) {
    auto* t = new QTimer;
    t->setInterval(10);
    QObject::connect(t, &QTimer::timeout, [t, dialog, act] {
        if (!dialog->isVisible() || QApplication::activeModalWidget() != dialog) return;
        t->stop();
        t->deleteLater();
        act();
    });
    t->start();
}

/// A generated star field of width x height written as a FITS file with the
/// given BITPIX; true on success.
inline bool WriteFrame(const std::string& path, std::uint32_t width, std::uint32_t height, int bitpix = 16,
                       int stars = 300) {
    StarFieldOptions o;
    o.Width = width;
    o.Height = height;
    o.Stars = stars;
    return WriteStarFieldFits(path, GenerateStarField(o), width, height, bitpix);
}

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
    /// The image of the window: its document, load state and stretch.
    ImageController& Image() { return *Find<ImageController>(Window(), "ImageController"); }
    const ImageDocument& Document() { return Image().Document(); }
    /// Starts the main window on `path` (a file, a folder, or "" for the
    /// program's folder) and shows it; true when it is on the screen.
    bool Open(const std::string& path) {
        Tfrm_hlavni& w = Window();
        w.SetStartPath(QString::fromStdString(path));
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
