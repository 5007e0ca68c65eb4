/*
 * Runs sky::PlateSolve on the shown FITS frame in a worker thread while a progress dialog shows
 * the solver's latest output line. The worker posts each line, and then the result, back to this
 * object's thread as queued calls, so Done and all widget work run there. Done joins the worker,
 * removes the dialog and reports any failure through Tell. It adopts a solution only if the same
 * file and HDU are still shown, and for HDU 0 it offers to write the cards into the header.
 * cancel_ is shared with the worker, and Cancel, the progress dialog and the destructor all set
 * it.
 */
#include "gui/view/PlateSolver.h"

#include <QAction>
#include <QMetaObject>
#include <QProgressDialog>
#include <QWidget>
#include <cmath>

#include "core/editor/HeaderMessages.h"
#include "core/sky/SkyWcs.h"
#include "core/editor/SolutionWriter.h"
#include "core/text/TextIds.h"
#include "core/view/ImageDocument.h"
#include "gui/common/UiText.h"
#include "gui/common/okno_dialog.h"
#include "gui/image/ImageController.h"

namespace nebulka {

PlateSolver::PlateSolver(ImageController& controller, Tfrm_dialog* dialog, QWidget* window)
    : QObject(window), controller_(controller), dialog_(dialog), window_(window) {
    mi_Solve = new QAction(this);
    mi_Solve->setObjectName("mi_Solve");
    connect(mi_Solve, &QAction::triggered, this, &PlateSolver::Solve);
}

PlateSolver::~PlateSolver() {
    // The worker sees cancel_ through the pointer handed to PlateSolve, so the flag is set before
    // the join that waits for the thread to end.
    cancel_ = true;
    if (worker_.joinable()) worker_.join();  // the solver is stopped within seconds
}

// The language is kept for every later text (Tell, Done, the progress lines), and an open progress
// dialog is relabelled at once.
void PlateSolver::Retranslate(TLanguage language) {
    language_ = language;
    mi_Solve->setText(UiText(language, txSolve));
    if (progress_) progress_->setLabelText(UiText(language, txSolving));
}

void PlateSolver::Tell(const QString& text, bool error) {
    // Finished is emitted even without a dialog, so a listener always learns the outcome; the
    // error flag only chooses the dialog's title.
    emit Finished(text);
    if (dialog_) dialog_->Ask(text, UiText(language_, error ? txError : txSolve), 0);
}

void PlateSolver::Cancel() { cancel_ = true; }

void PlateSolver::Solve() {
    // worker_ stays joinable from the start of a solve until Done joins it, so a trigger while a
    // solve runs, or while its result waits in the queue, is ignored.
    if (worker_.joinable()) return;  // one at a time
    const ImageDocument& doc = controller_.Document();
    const std::vector<TImageHdu>& hdus = doc.ImageHdus();
    const int position = doc.ShownHduPosition();
    if (!doc.HasImage() || doc.Image().SourceKind != skFits || position < 0) {
        Tell(UiText(language_, txSolveOnlyFits), true);
        return;
    }
    const TImageHdu& image = hdus[std::size_t(position)];
    sky::TSolveRequest request;
    request.Path = controller_.ShownPath();
    // The request carries the HDU's own Index, not the position in ImageHdus that was used to pick
    // it.
    request.Hdu = image.Index;
    request.Width = image.Width;
    request.Height = image.Height;
    request.Hints = sky::HintsFromHeader(doc.Header(), image.Width, image.Height);
    // Kept so Done can tell whether the shown file or HDU changed while the solver ran.
    path_ = request.Path;
    hdu_ = image.Index;
    // Cleared before the thread starts; otherwise a cancel left over from an earlier solve would
    // stop this one at once.
    cancel_ = false;
    mi_Solve->setEnabled(false);
    // Minimum and maximum of 0 make a busy indicator; with auto close and reset off, the dialog
    // stays until Done hides it.
    progress_ = new QProgressDialog(UiText(language_, txSolving), UiText(language_, txCancel), 0, 0, window_);
    progress_->setObjectName("pnl_Solving");
    progress_->setWindowTitle(UiText(language_, txSolve));
    progress_->setMinimumDuration(0);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    connect(progress_, &QProgressDialog::canceled, this, &PlateSolver::Cancel);
    progress_->show();
    // The request is copied into the thread; cancel_, progress_ and language_ are reached through
    // this.
    worker_ = std::thread([this, request] {
        sky::TSolveResult r = sky::PlateSolve(request, &cancel_, [this](const std::string& line) {
            // The solver's last line under the progress text.
            const QString text = QString::fromStdString(line).trimmed();
            if (text.isEmpty()) return;
            // Posted to this object's thread; progress_ is checked there because Done may already
            // have cleared it. A 120-character line shows only its first 80 characters.
            QMetaObject::invokeMethod(this, [this, text] {
                if (progress_) progress_->setLabelText(UiText(language_, txSolving) + "\n" + text.left(80));
            }, Qt::QueuedConnection);
        });
        // The result is moved into a queued call, so Done runs on this object's thread and never
        // on the worker.
        QMetaObject::invokeMethod(this, [this, r = std::move(r)] { Done(r); }, Qt::QueuedConnection);
    });
}

void PlateSolver::Done(const sky::TSolveResult& r) {
    // The worker ends just after posting this call, so the join is short; afterwards Running is
    // false and Solve may start again.
    if (worker_.joinable()) worker_.join();
    if (progress_) {
        progress_->hide();
        // Deleted later from the event loop, and the pointer is cleared so that late line updates
        // skip it.
        progress_->deleteLater();
        progress_ = nullptr;
    }
    mi_Solve->setEnabled(true);
    // Only Solved carries on past the switch; Cancelled ends quietly with an empty Finished, and
    // every other status is reported as an error.
    switch (r.Status) {
        case sky::TSolveStatus::Solved:
            break;
        case sky::TSolveStatus::Cancelled:
            emit Finished(QString());
            return;
        case sky::TSolveStatus::NotInstalled:
            return Tell(UiText(language_, txSolveNotInstalled), true);
        case sky::TSolveStatus::NoIndex:
            return Tell(UiText(language_, txSolveNoIndex), true);
        case sky::TSolveStatus::NoSolution:
            return Tell(UiText(language_, txSolveNoSolution), true);
        case sky::TSolveStatus::TimedOut:
            return Tell(UiText(language_, txSolveTimedOut), true);
        case sky::TSolveStatus::Failed:
            return Tell(UiText(language_, txSolveFailed).arg(QString::fromStdString(r.Detail)), true);
    }
    // Another file (or HDU) shown meanwhile: the solution is not its.
    const ImageDocument& doc = controller_.Document();
    // Compared with the path and HDU saved in Solve; on a mismatch the solution is dropped and an
    // empty message is reported.
    if (controller_.ShownPath() != path_ || doc.ShownHdu() != hdu_) {
        emit Finished(QString());
        return;
    }
    controller_.AdoptSkySolution(r.Cards);
    const sky::TSkyWcs* wcs = doc.SkyWcs();
    // If the adopted cards leave the document without world coordinates, the result is reported as
    // no solution.
    if (!wcs) return Tell(UiText(language_, txSolveNoSolution), true);
    const sky::TWcsSummary& s = wcs->Summary();
    // The scale is the geometric mean of the two axes: 1.2 and 1.5 ″/px give sqrt(1.8) = 1.342
    // ″/px.
    const QString summary = QString::fromStdString(sky::FormatPosition(s, s.CentreLon, s.CentreLat)) + ", " +
                            QString::number(std::sqrt(s.ScaleX * s.ScaleY), 'f', 3) + QStringLiteral("″/px");
    emit Finished(summary);
    if (!dialog_ || hdu_ != 0) return;  // only a primary header is written
    // Only the answer 6 goes on to writing; any other answer leaves the solution in memory alone.
    if (dialog_->Ask(UiText(language_, txSolveWrite).arg(summary), UiText(language_, txSolve), 1) != 6) return;
    HeaderReadProblem readProblem = HeaderReadProblem::None;
    const HeaderWriteResult w = WriteSkySolution(path_, r.Cards, readProblem);
    if (!w.Ok()) {
        // A failure while reading the header before the write is explained by readProblem in
        // preference to the write result.
        const std::string why =
            readProblem != HeaderReadProblem::None ? ReadProblemText(readProblem, language_) : WriteProblemText(w, language_);
        dialog_->Ask(UiText(language_, txSolveWriteFailed).arg(QString::fromStdString(why)), UiText(language_, txError),
                     0);
        return;
    }
    // Sent only after a successful write, with the path and HDU saved when the solve began.
    emit HeaderWritten(QString::fromStdString(path_), hdu_);
}

}  // namespace nebulka
