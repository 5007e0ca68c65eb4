// What the main window does with the shown image on the user's request:
// the median strip and the batch move, values in the file's units, the
// magnifier's coordinates file and the JPEG export.
#include "core/text/TextIds.h"
#include "gui/app/hlavni.h"

#include <QApplication>

#include "core/app/Workers.h"
#include "core/processing/MedianStats.h"
#include "core/view/CoordinatesFile.h"
#include "core/view/FileUnits.h"
#include "gui/batch/okno_hromadne_mazani.h"
#include "gui/browse/FileListPanel.h"
#include "gui/common/UiText.h"
#include "gui/common/okno_dialog.h"
#include "gui/image/ImageController.h"
#include "gui/processing/StretchPanel.h"
#include "gui/view/ImageView.h"
#include "gui/view/InspectionBox.h"
#include "gui/view/JpegExportMenu.h"
#include "gui/view/MedianStrip.h"

namespace nebulka {

// ---- culling: the median strip and the batch move -------------------------------------------------

void Tfrm_hlavni::tl_medianClick() {
    const std::string name = median_->ShownName();
    const LoadedImage& image = controller_->Document().Image();
    if (name.empty() || controller_->Loading() || image.PixelCount == 0 || files_->Medians().Find(name)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    files_->Medians().Put(name, ComputeMedianStats(image, workers_.Recompute.get()));
    QApplication::restoreOverrideCursor();
    median_->ZobrazPanelMedianu(name);
}

void Tfrm_hlavni::ShowFileUnits() {
    const ImageDocument& doc = controller_->Document();
    const bool on = stretch_->FileUnitsChecked();
    const FileUnits units = FileUnitsOf(doc.Image(), doc.Histograms().Levels, doc.LimitsRangeClass(), on);
    stretch_->SetFileUnits(units);
    // The histogram's axis is in the file's values whatever the labels show.
    stretch_->SetAxisUnits(FileUnitsOf(doc.Image(), doc.Histograms().Levels, doc.LimitsRangeClass(), true));
    median_->SetFileUnits(units);
    inspection_->SetFileUnits(on);
}

void Tfrm_hlavni::SaveCoordinates(float x, float y) {
    // The file is named in the language in use: text 75 + ".txt".
    const std::string path = CoordinatesFilePath(files_->CurrentFolder(), T(txCoordinatesFileName).toStdString());
    const CoordinatesResult r = AppendCoordinatesLine(path, CoordinatesLine(files_->CurrentRowName(), x, y));
    if (r != CoordinatesResult::Saved && dialog_) dialog_->Ask(T(CoordinatesErrorText(r)), T(txError), 0);
}

void Tfrm_hlavni::mi_HromadneMazaniClick() {
    if (!batch_ || controller_->Loading() || files_->FileCount() == 0) return;
    const BatchMoveInput input{files_->CurrentFolder(), files_->FileNames(), files_->CurrentRow(), &files_->Medians(),
                               &files_->LastMove()};
    if (batch_->ShowBatchMove(input) != 0) files_->Reload();
}

// What taking the last move back left undone is told; a full undo shows
// itself in the list.
void Tfrm_hlavni::TellUndoResult(const TUndoResult& u) {
    const QString text = UndoResultText(u, language_);
    if (!text.isEmpty() && dialog_) dialog_->Ask(text, T(txCaution), 0);
}

// ---- JPEG export ----------------------------------------------------------------------------------

void Tfrm_hlavni::mi_UlozZobrazeniDoJpg(int tag) {
    const ImageDocument& doc = controller_->Document();
    if (controller_->Loading() || files_->FileCount() == 0 || !doc.HasPicture()) return;
    DisplayBitmap corners;
    if (tag == 2 && !inspection_->ComposedMosaic(corners)) return;
    const QString problem = export_->SaveShown(tag, doc, files_->CurrentFolder(), files_->CurrentRowName(),
                                               tag == 0 ? view_->ActualView() : QImage(), corners, language_);
    if (!problem.isEmpty() && dialog_) dialog_->Ask(problem, T(txError), 0);
}

}  // namespace nebulka
