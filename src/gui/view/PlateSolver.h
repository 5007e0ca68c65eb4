#pragma once
// "Solve" in the image menu: the shown FITS frame is plate solved by
// solve-field in a thread of its own, with a progress window that can
// cancel it. A solution is shown at once (the read-outs, the information
// column and the grid take it) and may then be written into the header.
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/sky/PlateSolve.h"
#include "core/text/jazyk.h"

class QAction;
class QProgressDialog;
class QWidget;

namespace nebulka {

class ImageController;
class Tfrm_dialog;

class PlateSolver : public QObject {
    Q_OBJECT
public:
    PlateSolver(ImageController& controller, Tfrm_dialog* dialog, QWidget* window);
    ~PlateSolver() override;

    /// The question and message dialog (none: nothing is asked or told).
    void SetDialog(Tfrm_dialog* dialog) { dialog_ = dialog; }
    /// The image menu's item (mi_Solve).
    QAction* Action() const { return mi_Solve; }
    /// Starts solving the shown frame (what the item does).
    void Solve();
    bool Running() const { return worker_.joinable(); }
    /// Stops a solve that runs (the program is ended).
    void Cancel();
    void Retranslate(TLanguage language);

signals:
    /// The solution was written into the file: it is to be read again.
    void HeaderWritten(const QString& path, int hdu);
    /// A solve ended (solved or not); the text says how (for tests).
    void Finished(const QString& message);

private:
    void Done(const sky::TSolveResult& result);
    void Tell(const QString& text, bool error);

    ImageController& controller_;
    Tfrm_dialog* dialog_;
    QWidget* window_;
    QAction* mi_Solve;
    QProgressDialog* progress_ = nullptr;
    TLanguage language_ = kEnglish;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    std::string path_;  // the file being solved, and its HDU
    int hdu_ = 0;
};

}  // namespace nebulka
