// The main window's wiring: every signal between its pieces is connected
// here, in one place.
#include "core/text/TextIds.h"
#include "gui/app/hlavni.h"

#include <QAction>

#include "core/app/StatusTexts.h"
#include "core/processing/HistogramPlot.h"
#include "gui/app/ColourSchemes.h"
#include "gui/app/KeyboardCommands.h"
#include "gui/app/StatusBar.h"
#include "gui/app/TopBar.h"
#include "gui/app/okno_oprogramu.h"
#include "gui/browse/FileListPanel.h"
#include "gui/browse/ThumbnailStrip.h"
#include "gui/browse/okno_razeni.h"
#include "gui/common/UiText.h"
#include "gui/common/UkazatelPrubehu.h"
#include "gui/common/okno_dialog.h"
#include "gui/image/ImageController.h"
#include "gui/image/RawModePanel.h"
#include "gui/playback/FolderPlaybackBar.h"
#include "gui/playback/SerPlaybackBar.h"
#include "gui/processing/OrientationMenu.h"
#include "gui/processing/StretchPanel.h"
#include "gui/view/ImageView.h"
#include "gui/view/InfoPanel.h"
#include "gui/view/InspectionBox.h"
#include "gui/view/JpegExportMenu.h"
#include "gui/view/MedianStrip.h"

namespace nebulka {

void Tfrm_hlavni::Wire() {
    ImageController* c = controller_;
    // The top bar.
    connect(top_, &TopBar::OpenFolderRequested, files_, &FileListPanel::ChooseFolder);
    connect(top_, &TopBar::ReloadRequested, files_, &FileListPanel::Reload);
    connect(top_, &TopBar::InformationClicked, this, &Tfrm_hlavni::tl_InformaceClick);
    connect(top_, &TopBar::LanguageChosen, this, &Tfrm_hlavni::mi_ZmenajazykaClick);

    // File list -> loading.
    connect(files_, &FileListPanel::FolderOpened, this, &Tfrm_hlavni::OnFolderOpened);
    connect(files_, &FileListPanel::FileChosen, c, [c](const QString& path) { c->LoadAndShow(path.toStdString()); });

    // Loading -> progress strip, status bar, information column, view.
    connect(c, &ImageController::LoadStarted, progress_, &ProgressStrip::Start);
    connect(c, &ImageController::LoadProgress, progress_, &ProgressStrip::SetPosition);
    connect(c, &ImageController::Loaded, this, &Tfrm_hlavni::OnLoaded);
    connect(c, &ImageController::LoadFinished, this, [this, c] {
        orientation_->SetBayerMenuEnabled(!IsColourKind(c->Document().Image().DataKind));
        progress_->setVisible(false);
    });
    connect(c, &ImageController::SizeChanged, this,
            [this] { SetStatusText(StatusPanels::Resolution, ResolutionText(controller_->Document(), language_)); });
    connect(c, &ImageController::PictureChanged, this, [this, c] {
        ShowFileUnits();
        stretch_->ShowLimits(c->Document().Stretch().Limits);
        stretch_->ShowMidtones(c->Document().Stretch().Midtones);
        stretch_->ShowHistograms(c->Document().Histograms(), CountsInColour(c->Document().Histograms().Display),
                                 c->Document().LimitsRangeClass());
        info_->RebuildNavigator();
        view_->ShowPicture();
        ShowTimingLine();
    });
    connect(c, &ImageController::LimitsChanged, this, [this, c] {
        ShowFileUnits();
        stretch_->ShowLimits(c->Document().Stretch().Limits);
        stretch_->ShowMidtones(c->Document().Stretch().Midtones);
        view_->LimitsMoved();
    });

    // Stretch controls -> the image.
    connect(stretch_, &StretchPanel::UpperMoved, c, &ImageController::SetUpperLimit);
    connect(stretch_, &StretchPanel::LowerMoved, c, &ImageController::SetLowerLimit);
    connect(stretch_, &StretchPanel::FullScaleChosen, c, &ImageController::SetLimitToFullScale);
    connect(stretch_, &StretchPanel::CustomLimitChosen, c, &ImageController::SetCustomLimit);
    connect(stretch_, &StretchPanel::AutoStretchRequested, c, &ImageController::AutoStretch);
    connect(stretch_, &StretchPanel::ModeChanged, c, &ImageController::SetStretchMode);
    connect(stretch_, &StretchPanel::OptionsChanged, c, &ImageController::SetStretchOptions);
    connect(stretch_, &StretchPanel::PercentilesChanged, c, &ImageController::SetPercentiles);
    connect(stretch_, &StretchPanel::MidtonesChanged, c, &ImageController::SetMidtones);
    connect(stretch_, &StretchPanel::AutoMethodChanged, c, &ImageController::SetAutoMethod);
    connect(stretch_, &StretchPanel::ChannelsSeparatelyChanged, c, &ImageController::SetChannelsSeparately);
    connect(stretch_, &StretchPanel::DraggingChanged, view_, &ImageView::SetSliderDragging);

    // Orientation and mosaic -> the image.
    connect(orientation_, &OrientationMenu::StepChosen, c, &ImageController::Orient);
    connect(orientation_, &OrientationMenu::MosaicChanged, c, &ImageController::SetMosaic);
    connect(orientation_, &OrientationMenu::OnLoadChanged, c, &ImageController::SetOrientationOnLoad);
    connect(orientation_, &OrientationMenu::RowOrderChanged, c, &ImageController::SetFirstRowAtBottom);
    // The thumbnails show the rows as the main view does (after the image took the setting).
    connect(orientation_, &OrientationMenu::RowOrderChanged, thumbnails_, &ThumbnailStrip::StretchMayHaveChanged);

    // The thumbnail grid <-> the file list, the stretch and the progress strip.
    ThumbnailStrip* t = thumbnails_;
    connect(files_, &FileListPanel::FolderOpened, t, &ThumbnailStrip::FolderChanging);
    connect(files_, &FileListPanel::ListFilled, t, [this, t] { t->SetFiles(files_->CurrentFolder(), files_->Files()); });
    // Files moved into "_smazano_" leave the grid; the others keep their thumbnails.
    connect(files_, &FileListPanel::FilesRemoved, t,
            [this, t] { t->SetFiles(files_->CurrentFolder(), files_->Files()); });
    connect(files_, &FileListPanel::SelectionChanged, t, &ThumbnailStrip::ShowSelection);
    connect(t, &ThumbnailStrip::SelectionRequested, files_, &FileListPanel::ApplySelection);
    connect(t, &ThumbnailStrip::ShowCurrentRequested, files_, &FileListPanel::ShowCurrentAgain);
    connect(t, &ThumbnailStrip::ShownChanged, this, [this](bool on) {
        view_->setVisible(!on);
        // The grid takes the place of the single frame and of its bars.
        if (on) serBar_->Stop();
        serBar_->setVisible(!on && controller_->Document().Image().SourceKind == skSer);
        folderBar_->SetGridShown(on);
        rawMode_->setVisible(!on && !folderBar_->ModeOn());
    });
    connect(t, &ThumbnailStrip::BatchProgress, progress_, &ProgressStrip::ShowParts);
    connect(c, &ImageController::PictureChanged, t, &ThumbnailStrip::StretchMayHaveChanged);
    connect(c, &ImageController::LimitsChanged, t, &ThumbnailStrip::StretchMayHaveChanged);

    // tl_VlastniRazeniClick: the dialog, then the rows in the new order.
    connect(info_, &InfoPanel::CustomOrderRequested, this, [this] {
        if (!razeni_) return;
        razeni_->Edit(settingsPath_, info_->Keys(), preferredKeys_);
        info_->SetPreferredKeys(preferredKeys_);
    });
    // Camera raw mode -> the image; the About window on F1.
    connect(rawMode_, &RawModePanel::ModeChanged, this, [this](bool) {
        // The medians measured in the other mode are not those of what is shown now.
        files_->Medians().Forget(files_->CurrentRowName());
    });
    connect(rawMode_, &RawModePanel::ModeChanged, c, &ImageController::SetRawPreview);
    connect(c, &ImageController::LoadFinished, this, [this, c] { rawMode_->ShowSourceKind(c->Document().Image().SourceKind); });
    connect(aboutKey_, &QAction::triggered, this, [this] {
        if (!about_) return;
        about_->exec();
        activateWindow();  // the keys go to the main window again, with or without a window manager
    });
    connect(this, &Tfrm_hlavni::LanguageChanged, rawMode_, &RawModePanel::Retranslate);

    // View -> status bar.
    connect(view_, &ImageView::InterpolationModeChanged, this,
            [this] { SetStatusText(StatusPanels::Interpolation, view_->InterpolationText()); });
    connect(view_, &ImageView::Redrawn, this, &Tfrm_hlavni::ShowTimingLine);

    // Culling: the median strip, moves into "_smazano_", the batch move.
    connect(median_, &MedianStrip::ComputeRequested, this, &Tfrm_hlavni::tl_medianClick);
    connect(stretch_, &StretchPanel::FileUnitsChanged, this, [this] {
        ShowFileUnits();
        if (!median_->ShownName().empty()) median_->ZobrazPanelMedianu(median_->ShownName());
    });
    connect(c, &ImageController::Loaded, this, [this, c](TLoadError code) {
        mi_HromadneMazani->setEnabled(code == 0 && c->Document().Image().SourceKind != skSer);
        if (code == 0) {
            ShowFileUnits();
            // The medians of another HDU than the one a load shows first are
            // kept apart ("/" is in no file name): the batch move reads a
            // file's medians by its name.
            std::string key = files_->CurrentRowName();
            if (c->RequestedHdu() >= 0) key += "/" + std::to_string(c->RequestedHdu());
            median_->ZobrazPanelMedianu(key);
        } else {
            median_->ShowNothing();
        }
    });
    connect(files_, &FileListPanel::MoveFailed, this, [this](const QString&) {
        if (dialog_) dialog_->Ask(T(txFailedToMoveFile), T(txCaution), 0);
    });
    connect(files_, &FileListPanel::FilesRemoved, this, [this](const QStringList&, int remaining) {
        SetStatusText(StatusPanels::FileCount, FileCountText(files_->FileCount(), language_));
        if (remaining == 0) ShowNoFile();
    });
    connect(mi_HromadneMazani, &QAction::triggered, this, &Tfrm_hlavni::mi_HromadneMazaniClick);
    connect(view_, &ImageView::ContextMenuOpening, files_, &FileListPanel::RefreshUndo);
    connect(files_, &FileListPanel::MoveTakenBack, this, &Tfrm_hlavni::TellUndoResult);
    connect(this, &Tfrm_hlavni::LanguageChanged, median_, &MedianStrip::Retranslate);
    // The header editor: a double click on the cards, or the view's menu.
    connect(info_, &InfoPanel::EditorRequested, this, &Tfrm_hlavni::OtevriEditorHlavicky);
    // Another image HDU of the file shown.
    connect(info_, &InfoPanel::ImageHduChosen, c, &ImageController::ShowImageHdu);
    connect(mi_Editor, &QAction::triggered, this, &Tfrm_hlavni::OtevriEditorHlavicky);
    // SER playback: frames to the image; browsing locked while it plays.
    connect(serBar_, &SerPlaybackBar::FrameChosen, c, &ImageController::ShowFrame);
    connect(serBar_, &SerPlaybackBar::PlayingChanged, this, &Tfrm_hlavni::LockBrowsingWhilePlaying);
    connect(serBar_, &SerPlaybackBar::FocusImage, this, [this] { view_->setFocus(); });
    connect(this, &Tfrm_hlavni::LanguageChanged, serBar_, &SerPlaybackBar::Retranslate);
    connect(this, &Tfrm_hlavni::LanguageChanged, c, &ImageController::SetLanguage);

    // Inspection: the navigator's frame and scrolling, the magnifier and the mosaic.
    connect(view_, &ImageView::GeometryChanged, info_, &InfoPanel::SetViewGeometry);
    connect(view_, &ImageView::GeometryChanged, inspection_, &InspectionBox::SetViewGeometry);
    connect(view_, &ImageView::GeometryChanged, controller_,
            [this](const ViewGeometry& g) { controller_->SetViewStep(g.AveragingStep); });
    connect(info_, &InfoPanel::ScrollRequested, view_, &ImageView::ScrollTo);
    connect(view_, &ImageView::MagnifierPointer, inspection_, &InspectionBox::MoveMagnifier);
    connect(inspection_, &InspectionBox::FrameChanged, view_, &ImageView::ShowMagnifierFrame);
    connect(c, &ImageController::PictureChanged, inspection_, &InspectionBox::PictureChanged);
    connect(c, &ImageController::Loaded, inspection_, &InspectionBox::SetLoadError);
    connect(inspection_, &InspectionBox::SaveCoordinatesRequested, this, &Tfrm_hlavni::SaveCoordinates);
    connect(this, &Tfrm_hlavni::LanguageChanged, inspection_, &InspectionBox::Retranslate);

    // The keyboard: rows to the list, Space to one of the playbacks.
    keys_->SetSources({[this] { return serBar_->Playing(); }, [this] { return thumbnails_->ThumbnailsShown(); },
                       [this] { return thumbnails_->ThumbnailsPerRow(); }, [this] { return files_->RowCount(); },
                       [this] { return files_->CurrentRow(); }, [this] { return folderBar_->isVisibleTo(this); },
                       [this] { return serBar_->isVisibleTo(this); }});
    connect(keys_, &KeyboardCommands::RowChosen, files_, &FileListPanel::SelectRow);
    connect(keys_, &KeyboardCommands::PlaybackKey, this, [this](bool folder) {
        if (folder) folderBar_->tl_pre_spust_zastavClick();
        else serBar_->tl_ser_prehravaniClick();
    });
    // Folder playback: rows to the list, the timer waits for every load,
    // a SER video leaves the mode, browsing locked while it plays.
    folderBar_->SetRowReader([this] { return FolderPlaybackBar::Rows{files_->FileNames(), files_->CurrentRow()}; });
    connect(folderBar_, &FolderPlaybackBar::RowChosen, files_, &FileListPanel::SelectRow);
    connect(c, &ImageController::LoadStarted, folderBar_, &FolderPlaybackBar::PauseForLoad);
    connect(c, &ImageController::LoadFinished, folderBar_, &FolderPlaybackBar::ResumeAfterLoad);
    connect(c, &ImageController::LoadFinished, this,
            [this, c] { folderBar_->ShowSourceKind(c->Document().Image().SourceKind); });
    connect(folderBar_, &FolderPlaybackBar::ModeChanged, this,
            [this](bool on) { rawMode_->setVisible(!on && !thumbnails_->ThumbnailsShown()); });
    connect(folderBar_, &FolderPlaybackBar::PlayingChanged, this, &Tfrm_hlavni::LockWhileFolderPlaying);
    connect(folderBar_, &FolderPlaybackBar::FocusImage, this, [this] { view_->setFocus(); });
    connect(this, &Tfrm_hlavni::LanguageChanged, folderBar_, &FolderPlaybackBar::Retranslate);
    // JPEG export of the view, the whole image and the corners.
    connect(export_, &JpegExportMenu::SaveImageRequested, this, [this](bool whole) { mi_UlozZobrazeniDoJpg(whole ? 1 : 0); });
    connect(export_, &JpegExportMenu::SaveCornersRequested, this, [this] { mi_UlozZobrazeniDoJpg(2); });
    connect(this, &Tfrm_hlavni::LanguageChanged, export_, &JpegExportMenu::Retranslate);
    connect(this, &Tfrm_hlavni::LanguageChanged, schemes_, &ColourSchemes::Retranslate);

    // Every piece translates itself.
    connect(this, &Tfrm_hlavni::LanguageChanged, files_, &FileListPanel::Retranslate);
    connect(this, &Tfrm_hlavni::LanguageChanged, stretch_, &StretchPanel::Retranslate);
    connect(this, &Tfrm_hlavni::LanguageChanged, orientation_, &OrientationMenu::Retranslate);
    connect(this, &Tfrm_hlavni::LanguageChanged, view_, &ImageView::Retranslate);
    connect(this, &Tfrm_hlavni::LanguageChanged, info_, &InfoPanel::Retranslate);
    connect(this, &Tfrm_hlavni::LanguageChanged, thumbnails_, &ThumbnailStrip::Retranslate);
    connect(this, &Tfrm_hlavni::LanguageChanged, top_, &TopBar::Retranslate);
}

}  // namespace nebulka
