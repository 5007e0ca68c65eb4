// Reading the settings at start and writing them at shutdown.
#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLayout>
#include <QRadioButton>
#include <QSplitter>
#include <algorithm>
#include <cmath>

#include "app/SettingsFile.h"
#include "app/hlavni.h"
#include "platform/System.h"

namespace nebulka {

namespace {

/// The settings as they were read at start. Keys without a control in this
/// window (yet) are written back from here unchanged; there is one main window.
Settings g_stored;

/// Gives the left panel and the information panel their widths in pixels;
/// the image column in the middle takes the rest and every later change of
/// the window's width.
void ApplyPanelWidths(Tfrm_hlavni& w, int leftPixels, int informationPixels) {
    // The splitter takes its real width from the window first, so that the
    // widths are not scaled down to a not yet laid-out splitter.
    if (QLayout* l = w.layout()) l->activate();
    QSplitter* s = w.Rozdelovac;
    const bool informationShown = !w.pnl_Informace->isHidden();
    const int handles = s->handleWidth() * (informationShown ? 2 : 1);
    const int total = std::max(s->width() - handles, 3);
    const int info = informationShown ? informationPixels : 0;
    const int centre = std::max(total - leftPixels - info, 1);
    s->setSizes({leftPixels, centre, info});
    if (!informationShown) w.pnl_Informace->resize(informationPixels, w.pnl_Informace->height());
}

}  // namespace

void Tfrm_hlavni::ReadSettings() {
    // The folder is created, in full, only when the settings are first written.
    SettingsPath = SettingsFilePath(EnvironmentValue("HOME"));
    const Settings s = LoadSettings(SettingsPath, EnvironmentValue("LANG"));
    g_stored = s;

    // 1. The language first: everything below is shown in it.
    ApplyLanguage(s.language);

    // 2. The normal geometry, then maximized on top of it: restoring the
    //    window later returns to this geometry.
    setWindowState(Qt::WindowNoState);
    setGeometry(s.window.left, s.window.top, s.window.width, s.window.height);
    if (s.window.maximized) setWindowState(Qt::WindowMaximized);

    // 3 and 10. The panel widths are stored in units of UiScale.
    pnl_Informace->setVisible(s.showInformation);
    ApplyPanelWidths(*this, ScaledWidth(s.panelWidth, UiScale), ScaledWidth(s.informationWidth, UiScale));

    // 4. Slider scale and positions (not yet kept apart: that rule belongs to
    //    moving a slider).
    LimitState& limits = Stretch.Limits;
    limits.CustomLimitSet = s.customLimit;
    limits.UpperMax = double(s.limit1Max);
    limits.LowerMax = limits.UpperMax - 1;
    SetUpperPosition(limits, double(s.limit1Position));
    SetLowerPosition(limits, double(s.limit2Position));
    ShowLimits();

    // 5 and 6. Gamma.
    fseGamma->setValue(s.gamma);
    cbGammaKorekce->setChecked(s.gammaCorrection);
    SetGamma(Stretch, s.gammaCorrection, s.gamma);

    // 7. Limit mode.
    (s.rememberMode == 1 ? rbNepamatovat : s.rememberMode == 3 ? rbAutomaticky : rbPamatovat)->setChecked(true);
    Stretch.Mode = SelectedStretchMode();

    // 8. Percentiles of the automatic stretch.
    Stretch.PercentMin = s.percentileMin;
    Stretch.PercentMax = s.percentileMax;

    // 9. Scaling and inversion.
    cbSkalovani->setChecked(s.scaleToWindow);
    mi_Skalovani->setChecked(s.scaleToWindow);
    cbInverze->setChecked(s.inverted);
    Stretch.Inverted = s.inverted;

    // 11. Sort order of the file list.
    (s.sortByName ? rbNazev : rbCas)->setChecked(true);
    SortAscending = s.sortAscending;

    // 13. Smooth interpolation; 14. redraw method; 15. view mode.
    SetInterpolationMode(s.interpolation);
    (s.redrawMethod == 0 ? MenuItem13 : s.redrawMethod == 1 ? MenuItem14 : MenuItem15)->setChecked(true);
    ViewMode = s.viewMode;
    // 16. EXIF rotation; 18. Bayer pattern.
    mi_ignoruj_otaceni_z_exifu->setChecked(s.ignoreExifRotation);
    SetSelectedBayerPattern(s.bayer);
}

void Tfrm_hlavni::WriteSettings() {
    Settings s = g_stored;

    // The geometry of the normal window, also when the window is maximized.
    // A window that was maximized from the start and never restored has no
    // normal geometry of its own: it keeps the one it was read with.
    s.window.maximized = isMaximized();
    QRect normal = geometry();
    if (isMaximized() || isFullScreen() || isMinimized()) {
        normal = normalGeometry();
        if (!normal.isValid())
            normal = QRect(g_stored.window.left, g_stored.window.top, g_stored.window.width, g_stored.window.height);
    }
    s.window.left = normal.x();
    s.window.top = normal.y();
    s.window.width = std::max(normal.width(), 1);
    s.window.height = std::max(normal.height(), 1);

    // Panel widths only from a laid-out window, and the information panel's
    // only while it is shown: a hidden panel keeps the width it will return with.
    if (isVisible()) {
        const QList<int> sizes = Rozdelovac->sizes();
        if (!sizes.isEmpty() && sizes[0] > 0) s.panelWidth = StoredWidth(sizes[0], UiScale);
        if (!pnl_Informace->isHidden() && pnl_Informace->width() > 0)
            s.informationWidth = StoredWidth(pnl_Informace->width(), UiScale);
    }

    const LimitState& limits = Stretch.Limits;
    s.limit1Max = std::int64_t(std::trunc(limits.UpperMax));
    s.limit1Position = std::int64_t(std::trunc(limits.Upper));
    s.limit2Position = std::int64_t(std::trunc(limits.Lower));
    s.customLimit = limits.CustomLimitSet;
    s.gammaCorrection = cbGammaKorekce->isChecked();
    s.gamma = fseGamma->value();
    s.rememberMode = rbNepamatovat->isChecked() ? 1 : rbPamatovat->isChecked() ? 2 : 3;
    s.percentileMin = Stretch.PercentMin;
    s.percentileMax = Stretch.PercentMax;
    s.scaleToWindow = cbSkalovani->isChecked();
    s.inverted = cbInverze->isChecked();
    s.showInformation = !pnl_Informace->isHidden();
    s.viewMode = ViewMode;
    s.sortByName = rbNazev->isChecked();
    s.sortAscending = SortAscending;
    s.interpolation = mi_IntKlik->isChecked() ? 1 : mi_IntAuto->isChecked() ? 2 : 0;
    s.redrawMethod = RedrawMethod();
    s.language = Language;
    s.ignoreExifRotation = mi_ignoruj_otaceni_z_exifu->isChecked();
    s.bayer = SelectedBayerPattern();

    // A failure leaves the old file as it was; closing goes on regardless.
    if (SaveSettings(SettingsPath, s)) g_stored = s;
}

}  // namespace nebulka
