/*
 * Lists the files of one folder and turns the user's choice of row into FileChosen signals
 * carrying the full path. ScanFolder rereads the folder and forgets its medians, and FillFileList
 * sorts by name or by time and refills the rows, selecting a named file or else the first.
 * lastSelectedIndex_ holds the row last emitted, so choosing the same row again does not load it
 * again. MoveSelectedToDeleted moves the selected rows into the deleted folder and keeps a record
 * that UndoLastMove takes back, but only while that same folder is listed. The closing_ flag
 * shared with the owner stops refills while the window shuts.
 */
#include "gui/browse/FileListPanel.h"
#include "core/text/TextIds.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/app/Settings.h"
#include "core/browse/DeletedFolder.h"
#include "core/image/Extensions.h"
#include "core/image/SampleBuffer.h"
#include "gui/common/CommandRegistry.h"
#include "gui/common/Resources.h"
#include "gui/common/UiText.h"

namespace nebulka {

FileListPanel::FileListPanel(std::atomic<bool>& closing, QWidget* parent) : QWidget(parent), closing_(closing) {
    setObjectName("FileListPanel");
    SeznamSouboru = new QListWidget(this);
    SeznamSouboru->setObjectName("SeznamSouboru");
    SeznamSouboru->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows of one height: a folder of thousands of files is laid out without
    // measuring each row.
    SeznamSouboru->setUniformItemSizes(true);
    // The filter lets eventFilter swallow the window's letter shortcuts and follow the list's
    // resizes.
    SeznamSouboru->installEventFilter(this);
    rbNazev = new QRadioButton(this);
    rbNazev->setObjectName("rbNazev");
    rbCas = new QRadioButton(this);
    rbCas->setObjectName("rbCas");
    tl_Razeni = new QToolButton(this);
    tl_Razeni->setObjectName("tl_Razeni");
    auto* sortGroup = new QButtonGroup(this);
    sortGroup->addButton(rbNazev);
    sortGroup->addButton(rbCas);
    rbNazev->setChecked(true);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto* sortRow = new QHBoxLayout;
    sortRow->addWidget(rbNazev);
    sortRow->addWidget(rbCas);
    sortRow->addStretch(1);
    sortRow->addWidget(tl_Razeni);
    v->addWidget(SeznamSouboru, 1);
    v->addLayout(sortRow);

    mi_Smazat = new QAction(this);
    mi_Smazat->setObjectName("mi_Smazat");
    // The Delete key is the window's (it leaves the number fields their key).
    connect(mi_Smazat, &QAction::triggered, this, &FileListPanel::MoveSelectedToDeleted);
    mi_VratitPresun = new QAction(this);
    mi_VratitPresun->setObjectName("mi_VratitPresun");
    mi_VratitPresun->setEnabled(false);
    // Ctrl+Z is the window's key (the number fields keep their own undo).
    connect(mi_VratitPresun, &QAction::triggered, this, &FileListPanel::UndoLastMove);

    UpdateSortArrow();
    connect(SeznamSouboru, &QListWidget::itemSelectionChanged, this, &FileListPanel::SeznamSouboruClick);
    // Flipping the direction refills the list and keeps the file of the current row selected.
    connect(tl_Razeni, &QToolButton::clicked, this, [this] {
        sortAscending_ = !sortAscending_;
        UpdateSortArrow();
        FillFileList(CurrentRowName());
    });
    for (QRadioButton* rb : {rbNazev, rbCas})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on) FillFileList(CurrentRowName());
        });
}

void FileListPanel::ScanFolder(const std::string& folder, const std::string& nameToSelect) {
    // Makes the fill that ends this scan emit FileChosen even for the row index shown last, since
    // the folder's contents may now differ.
    reloadAfterFill_ = true;
    lastSelectedIndex_ = -1;
    currentFolder_ = WithTrailingSlash(folder);
    files_.clear();
    medians_.Clear();
    // The memory kept from the last frame for the next one goes back: the
    // frames of this folder need not be of that size.
    SampleBuffer::ReleaseSpare();
    {
        const QSignalBlocker block(SeznamSouboru);
        SeznamSouboru->clear();
    }
    files_ = ScanFolderEntries(currentFolder_);
    UpdateUndoAction();
    emit FolderOpened(int(files_.size()));
    FillFileList(nameToSelect);
}

void FileListPanel::Reload() {
    const auto* item = SeznamSouboru->currentItem();
    const bool selected = item && item->isSelected();
    // Only a current item that is also selected is kept for reselection; otherwise the fill
    // selects the first row.
    ScanFolder(currentFolder_, selected ? item->text().toStdString() : std::string());
}

void FileListPanel::FillFileList(const std::string& nameToSelect) {
    // An empty folder leaves the list as ScanFolder cleared it and emits nothing.
    if (files_.empty() || closing_) return;
    if (files_.size() > 1) {
        // The wait cursor is shown only when there are at least two files to sort.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        SortFiles(files_, rbNazev->isChecked(), sortAscending_);
        QApplication::restoreOverrideCursor();
    }
    int row = 0;
    // When a name is asked for, its row becomes the last shown one, so a resort that keeps the
    // same file selected does not load it again; a name not in the list gives row 0.
    if (!nameToSelect.empty()) {
        for (std::size_t i = 0; i < files_.size(); ++i)
            if (files_[i].Name == nameToSelect) {
                row = static_cast<int>(i);
                break;
            }
        lastSelectedIndex_ = row;
    }
    {
        const QSignalBlocker block(SeznamSouboru);
        SeznamSouboru->clear();
        // All rows in one insertion: a large folder fills in one step.
        QStringList names;
        names.reserve(qsizetype(files_.size()));
        for (const auto& f : files_) names << QString::fromStdString(f.Name);
        SeznamSouboru->addItems(names);
        SeznamSouboru->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }
    // The list's signals were blocked while filling, so the new selection is reported here by
    // hand.
    emit ListFilled();
    EmitSelection();
    // After a scan, lastSelectedIndex_ is cleared so that SeznamSouboruClick loads the selected
    // row even though it equals the index set above.
    if (reloadAfterFill_) {
        reloadAfterFill_ = false;
        lastSelectedIndex_ = -1;
        SeznamSouboruClick();
    }
}

void FileListPanel::SeznamSouboruClick() {
    EmitSelection();
    const int row = SeznamSouboru->currentRow();
    // Nothing is loaded when there is no current row, when the row is the one shown last, or when
    // the current row is focused but not selected.
    if (row < 0 || row == lastSelectedIndex_ || files_.empty()) return;
    if (!SeznamSouboru->currentItem()->isSelected()) return;
    lastSelectedIndex_ = row;
    emit FileChosen(QString::fromStdString(currentFolder_ + files_[static_cast<std::size_t>(row)].Name));
}

void FileListPanel::SetListEnabled(bool on) { SeznamSouboru->setEnabled(on); }

int FileListPanel::RowCount() const { return SeznamSouboru->count(); }

std::vector<std::string> FileListPanel::FileNames() const {
    std::vector<std::string> out;
    out.reserve(files_.size());
    for (const auto& f : files_) out.push_back(f.Name);
    return out;
}

int FileListPanel::CurrentRow() const { return SeznamSouboru->currentRow(); }

void FileListPanel::MoveSelectedToDeleted() {
    const int current = SeznamSouboru->currentRow();
    if (files_.empty() || current < 0 || current >= int(files_.size())) return;
    EnsureDeletedFolder(currentFolder_);
    // The selection is read before anything moves, because taking rows out later shifts their
    // indexes.
    std::vector<bool> selected(files_.size(), false);
    for (int i = 0; i < SeznamSouboru->count(); ++i) selected[std::size_t(i)] = SeznamSouboru->item(i)->isSelected();
    // A listed frame is never taken along as another one's companion: a
    // chosen one moves in its own turn, the others stay.
    const auto keep = [this](const std::string& entry) {
        for (const auto& f : files_)
            if (f.Name == entry) return true;
        return false;
    };
    std::vector<bool> gone(files_.size(), false);
    int lowest = -1;
    TMoveRecord record;
    record.Folder = currentFolder_;
    // Goes from the last row to the first, so record.Frames grows in reverse list order and lowest
    // ends as the smallest moved index.
    for (int i = int(files_.size()) - 1; i >= 0; --i) {
        if (!selected[std::size_t(i)]) continue;
        const std::string& name = files_[std::size_t(i)].Name;
        const TMoveResult r = MoveToDeleted(currentFolder_, name, keep);
        // A frame that failed to move is deselected and reported; the other selected frames still
        // move.
        if (!r.Moved) {
            selected[std::size_t(i)] = false;
            SeznamSouboru->item(i)->setSelected(false);
            emit MoveFailed(QString::fromStdString(name));
            continue;
        }
        gone[std::size_t(i)] = true;
        lowest = i;
        record.Add(r);
    }
    if (lowest < 0) return;  // nothing moved: the shown file stays
    std::reverse(record.Frames.begin(), record.Frames.end());  // in list order: an undo shows the first
    lastMove_ = std::move(record);
    UpdateUndoAction();

    QStringList names;
    std::vector<TSoubor> left;
    {
        const QSignalBlocker block(SeznamSouboru);
        // Rows are taken out from the end, so the indexes of those still to remove do not shift.
        for (int i = int(files_.size()) - 1; i >= 0; --i)
            if (gone[std::size_t(i)]) delete SeznamSouboru->takeItem(i);
        for (std::size_t i = 0; i < files_.size(); ++i) {
            if (gone[i]) {
                names << QString::fromStdString(files_[i].Name);
                // The medians of a moved file are dropped from the store.
                medians_.Forget(files_[i].Name);
            } else {
                left.push_back(files_[i]);
            }
        }
        files_ = std::move(left);
        SeznamSouboru->clearSelection();
    }
    emit FilesRemoved(names, int(files_.size()));
    if (files_.empty()) return;
    // The file that took the place of the first one moved (or the new last one).
    lastSelectedIndex_ = -1;
    {
        const QSignalBlocker block(SeznamSouboru);
        // Example: of 6 files, rows 2 and 5 move, leaving 4; lowest is 2, so row 2 (the former row
        // 3) is selected. If rows 4 and 5 move, lowest 4 lies past the last row 3, which is
        // selected instead.
        SeznamSouboru->setCurrentRow(std::min(lowest, int(files_.size()) - 1), QItemSelectionModel::ClearAndSelect);
    }
    SeznamSouboruClick();
}

void FileListPanel::UpdateUndoAction() {
    // Undo is offered only for a record made in the folder now listed.
    mi_VratitPresun->setEnabled(!lastMove_.Empty() && lastMove_.Folder == currentFolder_);
}

void FileListPanel::RefreshUndo() {
    CheckMoveRecord(lastMove_);
    UpdateUndoAction();
}

void FileListPanel::UndoLastMove() {
    if (lastMove_.Empty() || lastMove_.Folder != currentFolder_) return;
    CheckMoveRecord(lastMove_);  // a record that no longer holds takes nothing back
    const TUndoResult result = UndoMove(lastMove_);
    // The folder is rescanned only when something came back; otherwise the list stays as it is.
    if (!result.Restored.empty()) {
        // The first frame that came back is shown; otherwise the shown one stays.
        ScanFolder(currentFolder_, result.Frames.empty() ? CurrentRowName() : result.Frames.front());
    }
    UpdateUndoAction();
    emit MoveTakenBack(result);
}

void FileListPanel::EmitSelection() {
    QVector<int> rows;
    for (const QModelIndex& i : SeznamSouboru->selectionModel()->selectedIndexes()) rows.push_back(i.row());
    // selectedIndexes comes in selection order; the rows are sent sorted ascending.
    std::sort(rows.begin(), rows.end());
    emit SelectionChanged(rows, SeznamSouboru->currentRow());
}

// Mirrors a selection made elsewhere without firing itemSelectionChanged, ignoring rows out of
// range. NoUpdate moves the current row without touching the selection, which is then rebuilt from
// rows. loadRow is loaded only when it differs from the row shown last.
void FileListPanel::ApplySelection(const QVector<int>& rows, int current, int loadRow) {
    const int count = SeznamSouboru->count();
    {
        const QSignalBlocker block(SeznamSouboru);
        if (current >= 0 && current < count)
            SeznamSouboru->setCurrentRow(current, QItemSelectionModel::NoUpdate);
        SeznamSouboru->clearSelection();
        for (int r : rows)
            if (r >= 0 && r < count) SeznamSouboru->item(r)->setSelected(true);
        if (current >= 0 && current < count) SeznamSouboru->scrollToItem(SeznamSouboru->item(current));
    }
    EmitSelection();
    if (loadRow >= 0 && loadRow < count && loadRow != lastSelectedIndex_) {
        lastSelectedIndex_ = loadRow;
        emit FileChosen(QString::fromStdString(currentFolder_ + files_[static_cast<std::size_t>(loadRow)].Name));
    }
}

void FileListPanel::ShowCurrentAgain() {
    const int row = SeznamSouboru->currentRow();
    if (row < 0 || files_.empty()) return;
    // Emits FileChosen whatever row was shown last, so the shown file is loaded again.
    lastSelectedIndex_ = row;
    emit FileChosen(QString::fromStdString(currentFolder_ + files_[static_cast<std::size_t>(row)].Name));
}

void FileListPanel::SelectRow(int row) {
    if (row < 0 || row >= SeznamSouboru->count()) return;
    {
        // The signals are blocked while the row is set, so SeznamSouboruClick runs exactly once,
        // below.
        const QSignalBlocker block(SeznamSouboru);
        SeznamSouboru->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }
    SeznamSouboruClick();
}

std::string FileListPanel::CurrentRowName() const {
    const auto* item = SeznamSouboru->currentItem();
    return item ? item->text().toStdString() : std::string();
}

void FileListPanel::UpdateSortArrow() {
    // Ascending order shows the downward arrow, descending the upward one.
    tl_Razeni->setIcon(ResourcePicture(sortAscending_ ? "SIPKA_DOLU" : "SIPKA_NAHORU"));
}

void FileListPanel::ApplySettings(const Settings& s) {
    (s.sortByName ? rbNazev : rbCas)->setChecked(true);
    sortAscending_ = s.sortAscending;
    UpdateSortArrow();
}

void FileListPanel::StoreSettings(Settings& s) const {
    s.sortByName = rbNazev->isChecked();
    s.sortAscending = sortAscending_;
}

void FileListPanel::Retranslate(TLanguage language) {
    language_ = language;
    rbNazev->setText(UiText(language, txByName));
    rbCas->setText(UiText(language, txByTime));
    tl_Razeni->setToolTip(UiText(language, txSortDirection));
    mi_Smazat->setText(UiText(language, txMoveSelectedToDeleted));
    mi_VratitPresun->setText(UiText(language, txUndoMove));
}

void FileListPanel::ChooseFolder() {
    // A folder chooser (Qt's own, so that it speaks the program's language);
    // the folder's frames are listed in it by the supported-file filter, so
    // the user sees what the folder holds.
    QStringList filters;
    // The filter text is read as '|'-separated pairs, a description then ';'-separated patterns,
    // and turned into Qt's "description (patterns)" form. Example: "Images|*.fit;*.png" becomes
    // "Images (*.fit *.png)"; an unpaired last part is dropped.
    const QStringList parts =
        QString::fromUtf8(OpenDialogFilter(UiText(language_, txSupportedFiles).toStdString()).c_str()).split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    QFileDialog dialog(window(), UiText(language_, txSelectDirectory), QString::fromStdString(currentFolder_));
    dialog.setObjectName("dlg_vyber_soubor");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty()) dialog.selectNameFilter(filters.last());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    std::string folder, name;
    // The chosen path is split into the folder to scan and a name to select in it.
    SplitStartPath(dialog.selectedFiles().first().toStdString(), folder, name);
    ScanFolder(folder, name);
}

bool FileListPanel::eventFilter(QObject* watched, QEvent* event) {
    // The letters F, I, Q and S are the window's shortcuts, never the list's type-to-find.
    if (watched == SeznamSouboru && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_F:
            case Qt::Key_I:
            case Qt::Key_Q:
            case Qt::Key_S:
                return true;
            default:
                break;
        }
    }
    // When the list gets shorter (a smaller window, the playback strip) the
    // shown file stays in sight; it is scrolled to once the list is laid out anew.
    if (watched == SeznamSouboru && event->type() == QEvent::Resize) {
        // Queued, so the scroll runs after the list has handled the resize and been laid out anew.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (QListWidgetItem* item = SeznamSouboru->currentItem()) SeznamSouboru->scrollToItem(item);
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void FileListPanel::AddCommands(CommandRegistry& registry) {
    registry.Add(KeyCommand::MoveToDeleted, mi_Smazat);
    registry.Add(KeyCommand::UndoMove, mi_VratitPresun);
}

QString UndoResultText(const TUndoResult& u, TLanguage language) {
    // A result with nothing in any of its four groups gives the nothing-to-undo text.
    if (u.Restored.empty() && u.Kept.empty() && u.Failed.empty() && u.Missing.empty())
        return UiText(language, txNothingToUndo);
    // Example: 15 names in a group list the first 12, then the "and more" line with 3.
    constexpr std::size_t kShown = 12;  // names listed per group; the rest counted
    QString text;
    const auto group = [&](int heading, const std::vector<QString>& names) {
        if (names.empty()) return;
        if (!text.isEmpty()) text += "\n\n";
        text += UiText(language, heading);
        for (std::size_t i = 0; i < names.size() && i < kShown; ++i) text += "\n    " + names[i];
        if (names.size() > kShown)
            text += "\n    " + UiText(language, txAndMore).replace("%d", QString::number(names.size() - kShown));
    };
    const auto named = [](const std::vector<TMovedEntry>& entries) {
        std::vector<QString> out;
        for (const TMovedEntry& e : entries)
            out.push_back(e.To == e.From ? QString::fromStdString(e.From)
                                         : QString::fromStdString(e.From) + "  (" + QString::fromStdString(e.To) + ")");
        return out;
    };
    std::vector<QString> missing;
    for (const std::string& m : u.Missing) missing.push_back(QString::fromStdString(m));
    // Restored frames are not listed, only kept, failed and missing ones, so a result where
    // everything came back gives an empty text.
    group(txUndoKept, named(u.Kept));
    group(txUndoFailed, named(u.Failed));
    group(txUndoMissing, missing);
    return text;
}

}  // namespace nebulka
