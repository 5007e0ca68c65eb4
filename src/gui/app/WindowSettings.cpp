// Reading the settings at start and writing them at shutdown: the frame's
// own keys here, every piece's keys in that piece.
#include "core/app/SettingsFile.h"
#include "core/platform/System.h"
#include "gui/app/ColourSchemes.h"
#include "gui/app/ColumnSplitter.h"
#include "gui/app/TopBar.h"
#include "gui/app/hlavni.h"
#include "gui/browse/FileListPanel.h"
#include "gui/common/WindowPlacement.h"
#include "gui/image/ImageController.h"
#include "gui/processing/OrientationMenu.h"
#include "gui/processing/StretchPanel.h"
#include "gui/view/ImageView.h"
#include "gui/view/InfoPanel.h"
#include "gui/view/InspectionBox.h"
#include "gui/view/JpegExportMenu.h"

namespace nebulka {

void Tfrm_hlavni::ReadSettings() {
    // The folder is created, in full, only when the settings are first written.
    settingsPath_ = SettingsFilePath(EnvironmentValue("HOME"));
    const Settings s = LoadSettings(settingsPath_, EnvironmentValue("LANG"));
    stored_ = s;

    // The language first: everything below is shown in it.
    ApplyLanguage(s.language);

    RestorePlacement(*this, s.window);

    // The panel widths are stored in units of UiScale.
    info_->setVisible(s.showInformation);
    top_->SetInformationChecked(s.showInformation);
    view_->SetInformationShown(s.showInformation);
    Rozdelovac->ApplyStoredWidths(s.panelWidth, s.informationWidth);

    // Slider scale and positions, percentiles of the automatic stretch.
    controller_->ApplySettings(s);
    stretch_->ShowLimits(controller_->Stretch().Limits);
    stretch_->ShowMidtones(controller_->Stretch().Midtones);

    stretch_->ApplySettings(s);
    view_->ApplySettings(s);
    inspection_->ApplySettings(s);
    files_->ApplySettings(s);
    orientation_->ApplySettings(s);
    export_->ApplySettings(s);
    schemes_->ApplySettings(s);
}

void Tfrm_hlavni::WriteSettings() {
    Settings s = stored_;

    s.window = CurrentPlacement(*this, stored_.window);
    // Panel widths only from a laid-out window; a hidden information column
    // keeps the width it will open with.
    if (isVisible()) Rozdelovac->StoreWidths(s.panelWidth, s.informationWidth);
    s.showInformation = !info_->isHidden();
    s.language = language_;
    controller_->StoreSettings(s);
    stretch_->StoreSettings(s);
    view_->StoreSettings(s);
    inspection_->StoreSettings(s);
    files_->StoreSettings(s);
    orientation_->StoreSettings(s);
    export_->StoreSettings(s);
    schemes_->StoreSettings(s);

    // A failure leaves the old file as it was; closing goes on regardless.
    if (SaveSettings(settingsPath_, s)) stored_ = s;
}

}  // namespace nebulka
