// The main window's file list and the load routine.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QTableWidget>
#include <QToolButton>
#include <cmath>

#include "app/Resources.h"
#include "app/StatusTexts.h"
#include "app/hlavni.h"
#include "image/Extensions.h"
#include "view/ZoomRules.h"
#include "image/Loader.h"
#include "image/SampleBuffer.h"
#include "image/UkazatelPrubehu.h"
#include "view/HistogramPanel.h"
#include "view/RozsahSlider.h"
#include "view/pbVystup.h"

namespace nebulka {

// ---------------------------------------------------------------- file list

void Tfrm_hlavni::ScanFolder(const std::string& folder, const std::string& nameToSelect) {
    // ReloadAfterFill makes FillFileList load its selected row once. The -1 keeps
    // SeznamSouboruClick from skipping that row as the one already shown.
    ReloadAfterFill = true;
    LastSelectedIndex = -1;
    CurrentFolder = WithTrailingSlash(folder);
    setWindowTitle(T(0) + " - " + QString::fromStdString(CurrentFolder));

    Files.clear();
    FileCount = 0;
    // The memory kept from the last frame for the next one goes back: the
    // frames of this folder need not be of that size.
    SampleBuffer::ReleaseSpare();
    {
        // The list's signals stay blocked while it is emptied, because Files has just been
        // cleared.
        const QSignalBlocker block(SeznamSouboru);
        SeznamSouboru->clear();
    }
    Files = ScanFolderEntries(CurrentFolder);
    FileCount = static_cast<std::int64_t>(Files.size());

    // ShowNoFile disables the four limit controls, so a folder with files turns them back on.
    if (FileCount == 0) {
        ShowNoFile();
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{SpodniHranice, HorniHranice, cbSkalovani, tl_Limity})
            w->setEnabled(true);
        FillFileList(nameToSelect);
    }
    SetStatusText(1, FileCountText());
    HlavniScrollBox->setFocus();
}

void Tfrm_hlavni::FillFileList(const std::string& nameToSelect) {
    // Nothing is filled during shutdown.
    if (FileCount == 0 || closing_) return;
    // Sorts by name when rbNazev is checked, otherwise by time, in the direction SortAscending
    // gives. A single file needs no sort.
    if (FileCount > 1) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        SortFiles(Files, rbNazev->isChecked(), SortAscending);
        QApplication::restoreOverrideCursor();
    }
    int row = 0;
    // The named file's position after sorting, or row 0 if it is not found. Example: "b.fits" in
    // a, b.fits, c gives row 1. An empty name also gives row 0 and leaves LastSelectedIndex as it
    // was.
    if (!nameToSelect.empty()) {
        for (std::size_t i = 0; i < Files.size(); ++i)
            if (Files[i].Name == nameToSelect) {
                row = static_cast<int>(i);
                break;
            }
        LastSelectedIndex = row;
    }
    {
        // The selection is set with signals blocked; any load is started explicitly below.
        const QSignalBlocker block(SeznamSouboru);
        SeznamSouboru->clear();
        for (const auto& f : Files) SeznamSouboru->addItem(QString::fromStdString(f.Name));
        SeznamSouboru->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }
    // Only after a rescan: LastSelectedIndex goes back to -1 so the row recorded above still
    // passes the repeat check in SeznamSouboruClick and is loaded.
    if (ReloadAfterFill) {
        ReloadAfterFill = false;
        LastSelectedIndex = -1;
        SeznamSouboruClick();
    }
}

// Undoes the enabling done in ScanFolder and frees the image together with every bitmap.
void Tfrm_hlavni::ShowNoFile() {
    for (QWidget* w : std::initializer_list<QWidget*>{SpodniHranice, HorniHranice, cbSkalovani, tl_Limity})
        w->setEnabled(false);
    FreeImage(true);
    HlavniScrollBox->setWidgetResizable(true);
    lbl_Souradnice->hide();
    pbVystup->SetErrorText(QString());
    SetStatusText(2, QString());
    SetStatusText(3, QString());
    SetStatusText(5, QString());
    ClearHeaderList();
}

void Tfrm_hlavni::UpdateSortArrow() {
    tl_Razeni->setIcon(ResourcePicture(SortAscending ? "SIPKA_DOLU" : "SIPKA_NAHORU"));
}

std::string Tfrm_hlavni::CurrentRowName() const {
    const auto* item = SeznamSouboru->currentItem();
    return item ? item->text().toStdString() : std::string();
}

// Rescans the same folder and keeps the current file only if its row is selected; otherwise the
// first row is loaded.
void Tfrm_hlavni::tl_obnovitClick() {
    const auto* item = SeznamSouboru->currentItem();
    const bool selected = item && item->isSelected();
    ScanFolder(CurrentFolder, selected ? item->text().toStdString() : std::string());
}

// Returns when there is no row, the row is already loaded, the list is empty, or the current row
// is not selected. The sizes of the load go into the window's Width and Height.
void Tfrm_hlavni::SeznamSouboruClick() {
    const int row = SeznamSouboru->currentRow();
    if (row < 0 || row == LastSelectedIndex || FileCount < 1) return;
    if (!SeznamSouboru->currentItem()->isSelected()) return;
    LastSelectedIndex = row;
    LoadAndShow(Files[static_cast<std::size_t>(row)].Name, Width, Height);
}

// ---------------------------------------------------------------- loading

void Tfrm_hlavni::FreeImage(bool clearBitmaps) {
    // The samples are always freed. The bitmaps only go when clearBitmaps is true, so a new load
    // (false) keeps the old picture on screen until it is replaced.
    Image.FreeSamples();
    Image.Samples.Free();
    if (clearBitmaps) {
        VystupniBitmapa = QImage();
        Display.Clear();
        BmpHst = HistogramBitmap{};
        BmpHstPuvodni = HistogramBitmap{};
        Navigator.Clear();
        pbNavigace->update();
        SuperpixelBitmap = QImage();
        Superpixel.Clear();
        ViewBitmap = QImage();
        pbVystup->update();
    }
    pnl_histogram->update();
}

// Example: 6000 × 4000 gives 24.0 Mpix.
QString Tfrm_hlavni::ResolutionText() const {
    return QString::asprintf("%s %u × %u (%.1f Mpix)", T(7).toUtf8().constData(), Width, Height,
                             double(Width) * double(Height) * 0.000001);
}

QString Tfrm_hlavni::DataKindText() const {
    return QString::fromStdString(nebulka::DataKindText(Image.DataKind, Language));
}

QString Tfrm_hlavni::FileCountText() const { return QString("%1: %2").arg(T(80)).arg(FileCount); }

void Tfrm_hlavni::ClearHeaderList() {
    vlParametry->setRowCount(0);
}

void Tfrm_hlavni::FillHeaderList() {
    vlParametry->setRowCount(static_cast<int>(Header.size()));
    // The reader keeps the values without the blanks and control characters around them.
    for (std::size_t i = 0; i < Header.size(); ++i) {
        vlParametry->setItem(int(i), 0, new QTableWidgetItem(QString::fromStdString(Header[i].Key)));
        vlParametry->setItem(int(i), 1, new QTableWidgetItem(QString::fromStdString(Header[i].Value)));
    }
}

void Tfrm_hlavni::LoadAndShow(const std::string& fileName, std::uint32_t& width, std::uint32_t& height) {
    // The progress callback below runs the event loop, so this flag keeps a second load from
    // starting inside the first.
    if (Loading) return;
    LastLoadError = 0;
    Loading = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Prubeh->SetPosition(0);
    FreeImage(false);

    // A file that is gone or unreadable is the loader's error 3.
    const std::string path = CurrentFolder + fileName;
    pnl_ukazatel->setVisible(true);
    QElapsedTimer t0;
    t0.start();
    // Zeroed first, so a failed load leaves 0 × 0 and the zoom is not changed.
    width = height = 0;

    // The reader reports its progress; the window stays alive meanwhile, and
    // Loading keeps a second load from starting.
    LoadOptions options;
    options.Progress = [this](int percent) {
        Prubeh->SetPosition(percent);
        // User input is excluded: the bar repaints, but clicks and keys wait until the load is
        // over.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    Header.clear();
    Reading = true;
    const std::uint8_t code = LoadImageFile(path, options, Image, Header);
    Reading = false;
    if (code == leNone) {
        width = Image.ImageWidth;
        height = Image.ImageHeight;
        SetStatusText(2, ResolutionText());
        SetStatusText(3, DataKindText());
        FillHeaderList();
    }

    if (width != 0 && height != 0) {
        // Runs only for a load that gave both sizes.
        ZoomPercent = RaiseZoomForSmallImage(ZoomPercent, width, height);
        UpdateZoomCaption();
    }
    // Nanoseconds to milliseconds: 250,000,000 ns gives 250 ms.
    LoadMs = float(double(t0.nsecsElapsed()) / 1e6);
    QApplication::restoreOverrideCursor();
    if (code == leNone) {
        pbVystup->SetErrorText(QString());
        ApplyOrientationOnLoad(fileName);
        RecomputeView = true;
        SmoothShown = false;
        AfterLoadStretch();
        EnableStepItems(Image.RangeClass);
    } else {
        ShowLoadError(code);
    }
    // Runs after a failure too, with whatever data kind Image holds at that point.
    MenuItem10->setEnabled(!IsColourKind(Image.DataKind));
    pnl_ukazatel->setVisible(false);
    Loading = false;
}

// Clears the image, the panels and the header list, and keeps the code in LastLoadError so that a
// later language change can redraw the message.
void Tfrm_hlavni::ShowLoadError(std::uint8_t code) {
    FreeImage(true);
    HlavniScrollBox->setWidgetResizable(true);
    pbVystup->setMinimumSize(1, 1);
    lbl_Souradnice->hide();
    SetStatusText(2, T(LoadErrorTextIndex(code)));
    SetStatusText(3, QString());
    SetStatusText(5, QString());
    ClearHeaderList();
    LastLoadError = code;
    pbVystup->SetErrorText(StatusText(2));
    pnl_ukazatel->setVisible(false);
}

}  // namespace nebulka
