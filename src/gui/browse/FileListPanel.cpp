#include "browse/FileListPanel.h"
#include "app/TextIds.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/Resources.h"
#include "app/Settings.h"
#include "app/UiText.h"
#include "image/SampleBuffer.h"

namespace nebulka {

FileListPanel::FileListPanel(std::atomic<bool>& closing, QWidget* parent) : QWidget(parent), closing_(closing) {
    setObjectName("FileListPanel");
    SeznamSouboru = new QListWidget(this);
    SeznamSouboru->setObjectName("SeznamSouboru");
    SeznamSouboru->setSelectionMode(QAbstractItemView::ExtendedSelection);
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

    UpdateSortArrow();
    connect(SeznamSouboru, &QListWidget::itemSelectionChanged, this, &FileListPanel::SeznamSouboruClick);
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
    reloadAfterFill_ = true;
    lastSelectedIndex_ = -1;
    currentFolder_ = WithTrailingSlash(folder);
    files_.clear();
    // The memory kept from the last frame for the next one goes back: the
    // frames of this folder need not be of that size.
    SampleBuffer::ReleaseSpare();
    {
        const QSignalBlocker block(SeznamSouboru);
        SeznamSouboru->clear();
    }
    files_ = ScanFolderEntries(currentFolder_);
    emit FolderOpened(int(files_.size()));
    FillFileList(nameToSelect);
}

void FileListPanel::Reload() {
    const auto* item = SeznamSouboru->currentItem();
    const bool selected = item && item->isSelected();
    ScanFolder(currentFolder_, selected ? item->text().toStdString() : std::string());
}

void FileListPanel::FillFileList(const std::string& nameToSelect) {
    if (files_.empty() || closing_) return;
    if (files_.size() > 1) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        SortFiles(files_, rbNazev->isChecked(), sortAscending_);
        QApplication::restoreOverrideCursor();
    }
    int row = 0;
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
        for (const auto& f : files_) SeznamSouboru->addItem(QString::fromStdString(f.Name));
        SeznamSouboru->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }
    if (reloadAfterFill_) {
        reloadAfterFill_ = false;
        lastSelectedIndex_ = -1;
        SeznamSouboruClick();
    }
}

void FileListPanel::SeznamSouboruClick() {
    const int row = SeznamSouboru->currentRow();
    if (row < 0 || row == lastSelectedIndex_ || files_.empty()) return;
    if (!SeznamSouboru->currentItem()->isSelected()) return;
    lastSelectedIndex_ = row;
    emit FileChosen(QString::fromStdString(currentFolder_ + files_[static_cast<std::size_t>(row)].Name));
}

std::string FileListPanel::CurrentRowName() const {
    const auto* item = SeznamSouboru->currentItem();
    return item ? item->text().toStdString() : std::string();
}

std::vector<std::string> FileListPanel::FileNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < SeznamSouboru->count(); ++i) names.push_back(SeznamSouboru->item(i)->text().toStdString());
    return names;
}

void FileListPanel::UpdateSortArrow() {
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

void FileListPanel::Retranslate(int language) {
    rbNazev->setText(UiText(language, txByName));
    rbCas->setText(UiText(language, txByTime));
    tl_Razeni->setToolTip(UiText(language, txSortDirection));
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
    return QWidget::eventFilter(watched, event);
}

}  // namespace nebulka
