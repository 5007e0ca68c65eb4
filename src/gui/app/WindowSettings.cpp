// Reading the settings at start and writing them at shutdown: the frame's
// own keys here, every piece's keys in that piece.
#include <QLayout>
#include <QSplitter>
#include <algorithm>
#include <cmath>

#include "app/SettingsFile.h"
#include "app/hlavni.h"
#include "browse/FileListPanel.h"
#include "image/ImageController.h"
#include "platform/System.h"
#include "processing/OrientationMenu.h"
#include "processing/StretchPanel.h"
#include "view/ImageView.h"
#include "view/InfoPanel.h"

namespace nebulka {

/// Gives the left panel and the information panel their widths in pixels;
/// the image column in the middle takes the rest and every later change of
/// the window's width.
void Tfrm_hlavni::ApplyPanelWidths(int leftPixels, int informationPixels) {
    // The splitter takes its real width from the window first, so that the
    // widths are not scaled down to a not yet laid-out splitter.
    if (QLayout* l = layout()) l->activate();
    QSplitter* s = Rozdelovac;
    const bool informationShown = !info_->isHidden();
    const int handles = s->handleWidth() * (informationShown ? 2 : 1);
    const int total = std::max(s->width() - handles, 3);
    const int info = informationShown ? informationPixels : 0;
    const int centre = std::max(total - leftPixels - info, 1);
    s->setSizes({leftPixels, centre, info});
    if (!informationShown) info_->resize(informationPixels, info_->height());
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
    if (s.window.maximized) setWindowState(Qt::WindowMaximized);

    // The panel widths are stored in units of UiScale.
    info_->setVisible(s.showInformation);
    ApplyPanelWidths(ScaledWidth(s.panelWidth, uiScale_), ScaledWidth(s.informationWidth, uiScale_));

    // Slider scale and positions, percentiles of the automatic stretch.
    LimitState& limits = controller_->Stretch().Limits;
    limits.CustomLimitSet = s.customLimit;
    limits.UpperMax = double(s.limit1Max);
    limits.LowerMax = limits.UpperMax - 1;
    SetUpperPosition(limits, double(s.limit1Position));
    SetLowerPosition(limits, double(s.limit2Position));
    stretch_->ShowLimits(limits);
    controller_->Stretch().PercentMin = s.percentileMin;
    controller_->Stretch().PercentMax = s.percentileMax;

    stretch_->ApplySettings(s);
    view_->ApplySettings(s);
    files_->ApplySettings(s);
    orientation_->ApplySettings(s);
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

    // Panel widths only from a laid-out window, and the information panel's
    // only while it is shown: a hidden panel keeps the width it will return with.
    if (isVisible()) {
        const QList<int> sizes = Rozdelovac->sizes();
        if (!sizes.isEmpty() && sizes[0] > 0) s.panelWidth = StoredWidth(sizes[0], uiScale_);
        if (!info_->isHidden() && info_->width() > 0) s.informationWidth = StoredWidth(info_->width(), uiScale_);
    }
    s.showInformation = !info_->isHidden();

    const StretchState& stretch = controller_->Stretch();
    s.limit1Max = std::int64_t(std::trunc(stretch.Limits.UpperMax));
    s.limit1Position = std::int64_t(std::trunc(stretch.Limits.Upper));
    s.limit2Position = std::int64_t(std::trunc(stretch.Limits.Lower));
    s.customLimit = stretch.Limits.CustomLimitSet;
    s.percentileMin = stretch.PercentMin;
    s.percentileMax = stretch.PercentMax;
    s.language = language_;
    stretch_->StoreSettings(s);
    view_->StoreSettings(s);
    files_->StoreSettings(s);
    orientation_->StoreSettings(s);

    // A failure leaves the old file as it was; closing goes on regardless.
    if (SaveSettings(settingsPath_, s)) stored_ = s;
}

}  // namespace nebulka
