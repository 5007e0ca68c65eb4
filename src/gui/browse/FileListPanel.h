#pragma once
// The file list of the browsed folder with its sort order.
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/browse/DeletedFolder.h"
#include "core/browse/FileList.h"
#include "core/browse/MedianStore.h"
#include "core/text/jazyk.h"

class QAction;
class QListWidget;
class QRadioButton;
class QToolButton;

namespace nebulka {

struct Settings;

class CommandRegistry;

class FileListPanel : public QWidget {
    Q_OBJECT
public:
    /// `closing` is the program-wide flag: no list is filled while the program closes.
    FileListPanel(std::atomic<bool>& closing, QWidget* parent = nullptr);

    /// ScanFolder: lists the folder's supported files, sorted, and selects
    /// `nameToSelect` (the first file when it is not there), which is then shown.
    void ScanFolder(const std::string& folder, const std::string& nameToSelect);
    /// tl_obnovit: the folder listed again, keeping the selected file.
    void Reload();
    /// tl_OtevriClick: a folder chosen in a dialog is listed (a file given
    /// there opens its folder on it).
    void ChooseFolder();

    const std::string& CurrentFolder() const { return currentFolder_; }
    std::int64_t FileCount() const { return std::int64_t(files_.size()); }
    bool SortAscending() const { return sortAscending_; }
    /// Name of the list's current row ("" when none).
    std::string CurrentRowName() const;
    /// The listed files in list order.
    const std::vector<TSoubor>& Files() const { return files_; }

    // Selections made elsewhere (the thumbnail grid).
    /// Selects exactly `rows`, makes `current` the current row (-1: keep it)
    /// and, when `loadRow` is a row other than the last one shown, shows it.
    void ApplySelection(const QVector<int>& rows, int current, int loadRow);
    /// Shows the file of the current row again.
    void ShowCurrentAgain();
    /// Makes `row` the only selected and the current row and shows it, as a
    /// click would (the keyboard, folder playback).
    void SelectRow(int row);

    /// The median statistics of the listed files (emptied with every scan).
    MedianStore& Medians() { return medians_; }
    const MedianStore& Medians() const { return medians_; }
    /// The names of the listed files, in list order.
    std::vector<std::string> FileNames() const;
    /// The list's current row (-1 when none).
    int CurrentRow() const;
    /// Takes clicks and keys in the list or not (locked while a playback runs).
    void SetListEnabled(bool on);
    /// The rows the list shows.
    int RowCount() const;

    /// The keys' actions, also the items of the view's menu: mi_Smazat "Move
    /// selected files to the deleted folder (delete)" and mi_VratitPresun
    /// "Undo the last move to the deleted folder (Ctrl+Z)".
    void AddCommands(CommandRegistry& registry);
    /// MoveSelectedToDeleted: moves the selected files with their companions
    /// into the folder's "_smazano_", takes them off the list and shows the
    /// file that took the place of the first one moved. A file that cannot
    /// be moved stays, deselected, and MoveFailed is sent for it.
    void MoveSelectedToDeleted();

    /// The last move of this program into a "_smazano_" (Delete or a batch
    /// run), which the undo item takes back.
    TMoveRecord& LastMove() { return lastMove_; }
    /// The undo item is offered while the last move was made in the listed
    /// folder and its files are still where it put them.
    void RefreshUndo();
    /// Takes the last move back (files whose names were taken meanwhile stay
    /// in "_smazano_"), lists the folder again showing the first frame that
    /// came back, and sends MoveTakenBack.
    void UndoLastMove();

    void ApplySettings(const Settings& s);
    void StoreSettings(Settings& s) const;
    void Retranslate(TLanguage language);

signals:
    /// A folder was listed (before its first file is shown).
    void FolderOpened(int fileCount);
    /// A row was selected: the full path of its file.
    void FileChosen(const QString& path);
    /// A file could not be moved into "_smazano_" (it stays in the list).
    void MoveFailed(const QString& name);
    /// Files were moved away and left the list; `remaining` files are listed.
    void FilesRemoved(const QStringList& names, int remaining);
    /// The last move was taken back (or found to hold nothing any more).
    void MoveTakenBack(const nebulka::TUndoResult& result);
    /// The list was filled again (after a scan or a re-sort): Files() changed.
    void ListFilled();
    /// The selected rows or the current row changed.
    void SelectionChanged(const QVector<int>& rows, int current);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillFileList(const std::string& nameToSelect);
    void SeznamSouboruClick();
    void UpdateSortArrow();
    void EmitSelection();
    void UpdateUndoAction();

    std::atomic<bool>& closing_;
    QListWidget* SeznamSouboru;
    QRadioButton* rbNazev;
    QRadioButton* rbCas;
    QToolButton* tl_Razeni;
    QAction* mi_Smazat;
    QAction* mi_VratitPresun;
    MedianStore medians_;
    TMoveRecord lastMove_;

    std::string currentFolder_;
    TLanguage language_ = kEnglish;
    std::vector<TSoubor> files_;
    std::int32_t lastSelectedIndex_ = -1;
    bool reloadAfterFill_ = false;
    bool sortAscending_ = true;
};

/// What taking the last move back left undone, for the user in `language`:
/// the files kept in the deleted folder, those that failed and those
/// missing, or that there was nothing to undo; empty after a full undo
/// (which shows itself in the list).
QString UndoResultText(const TUndoResult& result, TLanguage language);

}  // namespace nebulka
