// Reading the settings at start and writing them at shutdown: the frame's
// own keys here, every piece's keys in that piece.
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "core/app/SettingsFile.h"
#include "core/platform/System.h"
#include "gui/app/ColourSchemes.h"
#include "gui/app/ColumnSplitter.h"
#include "gui/app/hlavni.h"
#include "gui/browse/FileListPanel.h"
#include "gui/image/ImageController.h"
#include "gui/processing/OrientationMenu.h"
#include "gui/processing/StretchPanel.h"
#include "gui/view/ImageView.h"
#include "gui/view/InfoPanel.h"
#include "gui/view/InspectionBox.h"
#include "gui/view/JpegExportMenu.h"

namespace nebulka {

/// Gives the left panel and the information panel their widths in pixels;
/// the image column in the middle takes the rest and every later change of
/// the window's width.
void Tfrm_hlavni::ApplyPanelWidths(int leftPixels, int informationPixels) {
    Rozdelovac->SetWantedWidths(leftPixels, informationPixels);
    // The splitter takes its real width from the window first, so that the
    // widths are not shared out for a not yet laid-out splitter.
    if (QLayout* l = layout()) l->activate();
    Rozdelovac->ShareWidth();
}

void Tfrm_hlavni::KeepOnScreen() {
    // A stored place outside every screen (a monitor since removed, or a
    // garbled file) brings the window back onto the primary screen.
    const QRect frame = geometry();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->availableGeometry().intersected(frame);
        if (shared.width() >= 100 && shared.height() >= 50) return;
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return;
    const QRect area = primary->availableGeometry();
    QRect placed(QPoint(0, 0), frame.size().boundedTo(area.size()));
    placed.moveCenter(area.center());
    setGeometry(placed);
}

void Tfrm_hlavni::ReadSettings() {
    // The folder is created, in full, only when the settings are first written.
    settingsPath_ = SettingsFilePath(EnvironmentValue("HOME"));
    const Settings s = LoadSettings(settingsPath_, EnvironmentValue("LANG"));
    stored_ = s;

    // The language first: everything below is shown in it.
    ApplyLanguage(s.language);

    // The normal geometry, then maximized on top of it: restoring the window
    // later returns to this geometry.
    setWindowState(Qt::WindowNoState);
    setGeometry(s.window.left, s.window.top, s.window.width, s.window.height);
    KeepOnScreen();
    if (s.window.maximized) setWindowState(Qt::WindowMaximized);

    // The panel widths are stored in units of UiScale.
    info_->setVisible(s.showInformation);
    tl_Informace->setChecked(s.showInformation);
    view_->SetInformationShown(s.showInformation);
    ApplyPanelWidths(ScaledWidth(s.panelWidth, uiScale_), ScaledWidth(s.informationWidth, uiScale_));

    // Slider scale and positions, percentiles of the automatic stretch.
    // The numbers count in the stored range class (16-bit in files from
    // before it was stored); the first image takes them into its own.
    LimitState& limits = controller_->Stretch().Limits;
    limits.CustomLimitSet = s.customLimit;
    limits.UpperMax = s.customLimit ? double(s.limit1Max) : FullScale(s.limitsRangeClass);
    limits.LowerMax = limits.UpperMax - 1;
    SetUpperPosition(limits, double(s.limit1Position));
    SetLowerPosition(limits, double(s.limit2Position));
    stretch_->ShowLimits(limits);
    controller_->SetLimitsRangeClass(s.limitsRangeClass);
    // The midtones curve that goes with the limits (none unless a midtones
    // stretch chose them).
    SetMidtones(controller_->Stretch(), s.midtones);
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

    // The geometry of the normal window, also when the window is maximized.
    // A window that was maximized from the start and never restored has no
    // normal geometry of its own: it keeps the one it was read with.
    s.window.maximized = isMaximized();
    QRect normal = geometry();
    if (isMaximized() || isFullScreen() || isMinimized()) {
        normal = normalGeometry();
        if (!normal.isValid())
            normal = QRect(stored_.window.left, stored_.window.top, stored_.window.width, stored_.window.height);
    }
    s.window.left = normal.x();
    s.window.top = normal.y();
    s.window.width = std::max(normal.width(), 1);
    s.window.height = std::max(normal.height(), 1);

    // Panel widths only from a laid-out window; a hidden information column
    // keeps the width it will open with.
    if (isVisible()) {
        // The widths the user gave the columns, also where a small window
        // squeezes them now.
        Rozdelovac->TakeUserWidths();
        s.panelWidth = StoredWidth(Rozdelovac->LeftWidth(), uiScale_);
        s.informationWidth = StoredWidth(Rozdelovac->InformationWidth(), uiScale_);
    }
    s.showInformation = !info_->isHidden();

    const StretchState& stretch = controller_->Stretch();
    s.limit1Max = std::int64_t(std::trunc(stretch.Limits.UpperMax));
    s.limit1Position = std::int64_t(std::trunc(stretch.Limits.Upper));
    s.limit2Position = std::int64_t(std::trunc(stretch.Limits.Lower));
    s.customLimit = stretch.Limits.CustomLimitSet;
    s.midtones = stretch.Midtones;
    s.limitsRangeClass = controller_->Document().LimitsRangeClass();
    s.language = language_;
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
