#pragma once
// Rotation and flipping (the rotate button and its menu), the Bayer pattern
// of mosaic images and the superpixel view. The piece is the rotate button;
// the Bayer menu and the superpixel item are offered to the view's menu and
// the left column as actions (AddCommands).
#include <QWidget>

#include "core/processing/Orientation.h"
#include "core/text/jazyk.h"

class QAction;
class QMenu;
class QToolButton;

namespace nebulka {

struct Settings;
class CommandRegistry;

class OrientationMenu : public QWidget {
    Q_OBJECT
public:
    explicit OrientationMenu(QWidget* parent = nullptr);

    /// The key's action of the superpixel view, and the Bayer submenu and
    /// the superpixel item for the view's menu and the left column.
    void AddCommands(CommandRegistry& registry);

    /// 0 none, 1 RGGB, 2 GRBG, 3 GBRG, 4 BGGR.
    int SelectedBayerPattern() const;
    bool SuperpixelOn() const;
    /// The Bayer menu is offered for one-plane images only.
    void SetBayerMenuEnabled(bool on);

    void ApplySettings(const Settings& s);
    void StoreSettings(Settings& s) const;
    void Retranslate(TLanguage language);

signals:
    void StepChosen(TOrientationStep step);
    /// The pattern or the superpixel view changed.
    void MosaicChanged(int pattern, bool superpixel);
    /// "Apply to all images" or the EXIF item changed; `applyExif` is true
    /// when "Ignore rotation from EXIF" is unchecked.
    void OnLoadChanged(bool applyToAll, bool applyExif);
    /// "First row at the top / at the bottom (FITS convention)" changed.
    void RowOrderChanged(bool firstRowAtBottom);

private:
    void EmitMosaic();
    void EmitOnLoad();

    QToolButton* tl_rotace_obrazu;
    QMenu* kont_rotace_obrazu;
    QAction *mi_doleva, *mi_doprava, *mi_otoc_180, *mi_horizontalne, *mi_vertikalne;
    QAction *mi_aplikuj_na_vsechny, *mi_ignoruj_otaceni_z_exifu;
    QAction *mi_prvni_radek_nahore, *mi_prvni_radek_dole;
    QMenu* bayerMenu_;  ///< MenuItem10
    QAction* BayerItems[6];  // mi_b_zadny, mi_b_rggb, mi_b_grbg, mi_b_gbrg, mi_b_bggr, mi_b_ze_souboru
    QAction* mi_SuperpixelCFA;
};

}  // namespace nebulka
