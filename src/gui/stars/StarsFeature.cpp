/*
 * Builds the star measuring, the star strip at the top of the information column, the star overlay
 * on the image view and a checkable context action that turns the overlay on and off. The file
 * list's signals pass the folder and its files to the measuring. The image controller's signals
 * clear the shown frame's stars on each load and hand the document and settings over when the
 * picture changes. The measuring's ShownStarsChanged then feeds the overlay and the strip.
 * StarMeasuring holds the shown frame's stars, and both of those views read them from it.
 */
#include "gui/stars/StarsFeature.h"

#include <QAction>

#include "core/text/TextIds.h"
#include "gui/browse/FileListPanel.h"
#include "gui/common/Named.h"
#include "gui/common/UiText.h"
#include "gui/image/ImageController.h"
#include "gui/image/RawModePanel.h"
#include "gui/stars/StarMeasuring.h"
#include "gui/stars/StarOverlay.h"
#include "gui/view/ImageView.h"
#include "gui/stars/StarStrip.h"
#include "gui/view/InfoPanel.h"

namespace nebulka {

StarsFeature::StarsFeature(ImageController& controller, FileListPanel& files, InfoPanel& info, RawModePanel& rawMode,
                           ImageView& view, int workers, QObject* parent)
    : QObject(parent), controller_(controller) {
    setObjectName("StarsFeature");
    // The measuring, the toggle action and the signal connections belong to this object. The strip
    // belongs to the info panel, and the overlay is reparented onto the view's canvas by
    // AddOverlay.
    measuring_ = new StarMeasuring(workers, this);
    // The raw preview mode is set before any folder arrives, so the first measurements already use
    // the current mode; later changes come through ModeChanged below.
    measuring_->SetRawPreview(rawMode.PreviewChosen());
    strip_ = new StarStrip(&info);
    info.PlaceOnTop(strip_);
    overlay_ = new StarOverlay(controller.Document());
    view.AddOverlay(overlay_);
    toggle_ = Named(new QAction(this), "mi_Hvezdy");
    toggle_->setCheckable(true);
    // The null entry becomes a separator in the view's context menu, placed just above the check
    // item.
    view.AddContextActions({nullptr, toggle_});
    connect(toggle_, &QAction::toggled, overlay_, &StarOverlay::SetOn);

    // The folder: measured from its first file on, as listed.
    const auto folder = [this, &files] { measuring_->SetFolder(files.CurrentFolder(), files.Files()); };
    connect(&files, &FileListPanel::ListFilled, this, folder);
    // The folder is handed over again with what is left of it; when no file remains, the shown
    // stars and the strip are cleared as well, since no frame can follow.
    connect(&files, &FileListPanel::FilesRemoved, this, [this, folder](const QStringList&, int remaining) {
        folder();
        if (remaining == 0) {
            measuring_->ClearShown();
            strip_->ShowNothing();
        }
    });
    connect(&rawMode, &RawModePanel::ModeChanged, measuring_, &StarMeasuring::SetRawPreview);
    connect(measuring_, &StarMeasuring::ProgressChanged, strip_, &StarStrip::ShowProgress);

    // The shown frame: measured with its stars whenever another is shown.
    connect(&controller, &ImageController::Loaded, this, [this](TLoadError code) {
        // The previous frame's stars are dropped on every load; on a failed load the strip is
        // emptied at once, otherwise it waits for PictureChanged.
        measuring_->ClearShown();
        if (code != leNone) strip_->ShowNothing();
    });
    connect(&controller, &ImageController::PictureChanged, this,
            [this] { measuring_->FrameMayHaveChanged(controller_.Document(), controller_.Settings()); });
    // The overlay always takes the shown stars, even null; the strip shows figures while stars
    // exist or are still to come, and the empty state otherwise.
    connect(measuring_, &StarMeasuring::ShownStarsChanged, this, [this] {
        overlay_->SetStars(measuring_->ShownStars());
        if (measuring_->ShownStars() || measuring_->ShownPending())
            strip_->ShowStars(measuring_->ShownStars(), measuring_->ShownPending());
        else
            strip_->ShowNothing();
    });
}

void StarsFeature::Retranslate(TLanguage language) {
    strip_->Retranslate(language);
    toggle_->setText(UiText(language, txStars));
}

}  // namespace nebulka
