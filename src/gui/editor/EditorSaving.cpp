// The header editor's save: the save options, the clashes of the copies'
// names, the writing of every changed file with progress, and what was
// written where.
#include "gui/editor/okno_editor.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <set>
#include "core/editor/CardFormat.h"
#include "core/editor/HeaderMessages.h"
#include "core/editor/HeaderWriter.h"
#include "core/image/Extensions.h"
#include "core/text/TextIds.h"
#include "gui/common/Named.h"
#include "gui/common/UiText.h"
#include "gui/common/UkazatelPrubehu.h"
#include "gui/common/okno_dialog.h"
#include "gui/editor/okno_editace.h"
#include "gui/editor/okno_nastaveni_ukladani.h"

namespace nebulka {

namespace {
// Converts a std::string to QString.
QString Q(const std::string& s) { return QString::fromStdString(s); }

/// At most `most` names, one a line, then how many more there are.
QString NameList(const std::vector<std::string>& names, std::size_t most = 12) {
    QString out;
    for (std::size_t i = 0; i < names.size() && i < most; ++i) out += "\n" + Q(names[i]);
    // For example, 15 names with most = 12 give 12 lines and then "… (+3)".
    if (names.size() > most) out += "\n… (+" + QString::number(names.size() - most) + ")";
    return out;
}
}  // namespace

// Enters or leaves the writing state. saving_ blocks a second save and blocks closing, the bar
// restarts at 0, and the strip shows only while busy. The wait cursor is pushed or popped, and Qt
// stacks override cursors, so each SetBusy(true) needs a matching SetBusy(false).
void Tfrm_editor::SetBusy(bool busy) {
    saving_ = busy;
    Prubeh->SetPosition(0);
    pnl_ukazatel->setVisible(busy);
    for (QWidget* w : {buttonPanel_, static_cast<QWidget*>(fileList_), static_cast<QWidget*>(vlParametryEditor)})
        w->setEnabled(!busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Returns true only when every file left to write was written. It returns false when nothing is
// changed, when there is no options dialog, when the options are cancelled or fail their folder
// check, when a card or name clash stops the save, when the user cancels, or when a write fails.
bool Tfrm_editor::UlozZmeny() {
    if (saving_) return false;
    skipped_.clear();
    std::vector<int> changed;
    for (std::size_t i = 0; i < hlavicky_.size(); ++i)
        if (Editable(int(i)) && hlavicky_[i].Changed()) changed.push_back(int(i));
    if (changed.empty() || !options_) return false;
    if (options_->OtevriNastaveni(Q(folder_)) != QDialog::Accepted) return false;
    // A failed folder check ends the save before anything is checked or written.
    if (!options_->KontrolaAdresare()) return false;
    const SaveTarget target = options_->Target();

    // Every card is checked before the first file is written.
    for (int i : changed) {
        std::string block;
        // The block is built only to test the card; it is thrown away, and the real write builds
        // its own.
        const HeaderWriteResult r = BuildHeaderBlock(hlavicky_[std::size_t(i)], block);
        if (!r.Ok()) {
            // Selecting the row emits currentRowChanged, so the grid shows the file whose card was
            // refused.
            fileList_->setCurrentRow(i);
            Message(Q(NameOf(i)) + ": " + Q(WriteProblemText(r, language_)), txError);
            return false;
        }
    }

    // Copies never replace a file without a word, and never the originals.
    std::vector<SaveItem> items;
    // items is built in the order of changed, so items[k] belongs to changed[k]; the skip loop
    // below relies on that.
    for (int i : changed) items.push_back({PathOf(i), DestinationPath(folder_, NameOf(i), target)});
    const SaveClashes clashes = FindSaveClashes(items, target.Copies);
    // Copies that would land on an original and copies sharing one name are errors with no choice;
    // only existing files can be replaced or skipped.
    if (!clashes.Originals.empty()) {
        Message(UiText(language_, txCopiesAreOriginals) + NameList(clashes.Originals), txError);
        return false;
    }
    if (!clashes.SameTarget.empty()) {
        Message(UiText(language_, txCopiesShareName) + NameList(clashes.SameTarget), txError);
        return false;
    }
    HeaderWriteOptions writeOptions;
    if (!clashes.Existing.empty()) {
        // Without a dialog the answer counts as 2, Cancel, so existing files are never replaced
        // unasked.
        const int answer = dialog_ ? dialog_->AskWithAnswers(UiText(language_, txCopiesWouldReplace) +
                                                                 NameList(clashes.Existing) + "\n\n" +
                                                                 UiText(language_, txReplaceSkipOrCancel),
                                                             UiText(language_, txCaution), UiText(language_, txReplace),
                                                             UiText(language_, txSkip), AskIcon::Warning)
                                   : 2;
        if (answer == kAnswerYes) {
            // Replace applies to every clashing file at once.
            writeOptions.ReplaceExisting = true;
        } else if (answer == kAnswerNo) {
            std::vector<int> kept;
            for (std::size_t k = 0; k < changed.size(); ++k) {
                // A file is skipped when its destination is in the list of existing files. Skipped
                // files go to skipped_, so the reload after the save leaves their edits alone.
                const bool exists = std::find(clashes.Existing.begin(), clashes.Existing.end(), items[k].Destination) !=
                                    clashes.Existing.end();
                (exists ? skipped_ : kept).push_back(changed[k]);
            }
            // If every file was skipped, changed is empty; nothing is written and the report says
            // 0.
            changed = std::move(kept);
        } else {
            // Cancel, the close box and Escape all stop here, with nothing written.
            return false;
        }
    }

    SetBusy(true);
    std::vector<int> writtenInPlace;
    int written = 0;
    HeaderWriteResult failure;
    int failed = -1;
    // The count is at least 1, so the percentages never divide by zero, even when every file was
    // skipped.
    const int count = std::max<int>(1, int(changed.size()));
    for (int i : changed) {
        // The bar moves within a large file too, and the window repaints.
        writeOptions.Progress = [this, written, count](std::int64_t done, std::int64_t total) {
            const double part = total > 0 ? double(done) / double(total) : 1.0;
            Prubeh->SetPosition(int((written + part) * 100.0 / count));
            // Pending repaints and timers run, but clicks and keys wait until the save is over.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return true;
        };
        const HeaderWriteResult r =
            WriteHeaderFile(PathOf(i), DestinationPath(folder_, NameOf(i), target), hlavicky_[std::size_t(i)], writeOptions);
        // The first failure stops the loop; later files are not attempted.
        if (!r.Ok()) {
            failure = r;
            failed = i;
            break;
        }
        // saved_ becomes true once any file is written, and OtevriEditor returns it to its caller.
        saved_ = true;
        if (r.InPlace) writtenInPlace.push_back(i);
        ++written;
        // After each file the bar jumps to its whole share; for example, 1 of 4 gives 25.
        Prubeh->SetPosition(written * 100 / count);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // The busy state ends before any message, so the dialogs and buttons are usable again.
    SetBusy(false);

    // What was written, and where, after every save.
    const QString where = Q(target.Copies ? target.Folder : folder_);
    // Both %d and %s in the text are replaced, by the written count and the folder.
    QString said = UiText(language_, target.Copies ? txCopiesWrittenTo : txFilesUpdatedIn)
                       .replace("%d", QString::number(written))
                       .replace("%s", where);
    if (!skipped_.empty()) said += "; " + UiText(language_, txFilesSkipped).replace("%d", QString::number(skipped_.size()));
    lbl_ulozeno->setText(said);
    lbl_ulozeno->show();

    if (failed < 0) {
        // Files left out keep their changes, and the flag with them.
        zmeneno_ = !skipped_.empty();
        return true;
    }
    // The files written so far hold their changes now: read them again, so a
    // later save starts from what is on disk. The others keep their changes.
    for (int i : writtenInPlace) {
        // The cards are cleared before the read, as in the other reload paths.
        hlavicky_[std::size_t(i)].Zaznamy.clear();
        NactiHlavicku(i);
    }
    // tl_ulozClick reloads only after a true result, so the skipped list is dropped here.
    skipped_.clear();
    ZobrazHlavicku(CurrentIndex());
    // The flag stays set, because the failed file and those after it still hold their changes.
    zmeneno_ = true;
    const QString what = Q(PathOf(failed)) + "\n" + Q(WriteProblemText(failure, language_));
    Message(UiText(language_, txSaveFailedFor).replace("%s", what) + "\n\n" +
                UiText(language_, txFilesSavedBefore).replace("%d", QString::number(written)),
            txError);
    return false;
}

}  // namespace nebulka
