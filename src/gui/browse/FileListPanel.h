#pragma once
// The file list of the browsed folder with its sort order.
#include <QString>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "browse/FileList.h"

class QListWidget;
class QRadioButton;
class QToolButton;

namespace nebulka {

struct Settings;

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

    const std::string& CurrentFolder() const { return currentFolder_; }
    std::int64_t FileCount() const { return std::int64_t(files_.size()); }
    bool SortAscending() const { return sortAscending_; }
    /// Name of the list's current row ("" when none).
    std::string CurrentRowName() const;
    /// The names of the list, in its order.
    std::vector<std::string> FileNames() const;

    void ApplySettings(const Settings& s);
    void StoreSettings(Settings& s) const;
    void Retranslate(int language);

signals:
    /// A folder was listed (before its first file is shown).
    void FolderOpened(int fileCount);
    /// A row was selected: the full path of its file.
    void FileChosen(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillFileList(const std::string& nameToSelect);
    void SeznamSouboruClick();
    void UpdateSortArrow();

    std::atomic<bool>& closing_;
    QListWidget* SeznamSouboru;
    QRadioButton* rbNazev;
    QRadioButton* rbCas;
    QToolButton* tl_Razeni;

    std::string currentFolder_;
    std::vector<TSoubor> files_;
    std::int32_t lastSelectedIndex_ = -1;
    bool reloadAfterFill_ = false;
    bool sortAscending_ = true;
};

}  // namespace nebulka
