#pragma once
// The lower box of the information column (pbSachovnice): the
// corner-and-centre mosaic or the magnifier, which shows a part of the
// display picture twice enlarged, reads out the samples under the pointer
// and can save the coordinates of a click. Its modes' menu is offered to
// the column's button tl_Sachovnice (AddCommands).
#include <QWidget>
#include <QPoint>
#include <QString>
#include <cstdint>

#include "core/image/LoadError.h"
#include "core/processing/DisplayBitmap.h"
#include "core/text/jazyk.h"
#include "core/view/Inspection.h"
#include "gui/view/ViewGeometry.h"

class QAction;
class QMenu;
class QMouseEvent;

namespace nebulka {

class ImageDocument;
struct Settings;

class CommandRegistry;

class InspectionBox : public QWidget {
    Q_OBJECT
public:
    enum Mode { Hidden = 0, Mosaic = 1, Magnifier = 2 };

    /// The box keeps itself square and no higher than a third of `parent`
    /// (the information column, which places it).
    InspectionBox(const ImageDocument& document, QWidget* parent);

    /// The modes' menu, for the column's button.
    void AddCommands(CommandRegistry& registry);
    /// Adds an item to the mosaic's popup menu (kont_sachovnice).
    void AddMosaicAction(QAction* action);
    int ViewMode() const { return viewMode_; }
    const MagnifierRects& Rects() const { return rects_; }
    /// The mosaic as the box shows it now (the box's size), for saving it.
    /// False without a picture or while the box is hidden.
    bool ComposedMosaic(DisplayBitmap& output) const;

    /// mi_ZobrazSachovniciClick (1), mi_ZobrazLupuClick (2), mi_SkryjClick (0).
    void SetViewMode(int mode);
    /// MoveMagnifier: the rectangles for point `p` of the main view.
    void MoveMagnifier(const QPoint& p);
    /// The main view was laid out or scrolled; the magnifier follows in its mode.
    void SetViewGeometry(const ViewGeometry& g);
    /// The pictures are new (recompute, load, frame).
    void PictureChanged();
    /// The error code of the last load (the box tells of a failed one).
    void SetLoadError(TLoadError code);
    /// The read-out in the file's own units (true) or as the samples are held.
    void SetFileUnits(bool on) { fileUnits_ = on; }

    void ApplySettings(const Settings& s);
    void StoreSettings(Settings& s) const;
    void Retranslate(TLanguage language);

signals:
    /// The magnifier's frame on the main view moved, or is shown or hidden.
    void FrameChanged(const QRect& selection, bool shown);
    /// A click in the magnifier with mi_UlozSouradniceDoSouboru checked:
    /// the display-picture coordinates of the last read-out.
    void SaveCoordinatesRequested(float x, float y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Paint();
    void ReadOut(const QPoint& p);
    void KeepSquare();
    void EmitFrame();

    const ImageDocument& doc_;
    QWidget* pbSachovnice;
    QMenu* kont_zobraz;
    QAction *mi_ZobrazSachovnici, *mi_ZobrazLupu, *mi_Skryj;
    QMenu* kont_lupa;
    QAction* mi_UlozSouradniceDoSouboru;
    QMenu* kont_sachovnice;

    int viewMode_ = Hidden;
    TLanguage language_ = kEnglish;
    TLoadError loadError_ = leNone;
    ViewGeometry geometry_;
    MagnifierRects rects_;
    QPoint magnifierPoint_;   ///< MagnifierPoint
    QPoint magnifierMouse_;   ///< MagnifierMouse
    QString magnifierValue_;  ///< MagnifierValue: drawn by the next paint, then emptied
    QString magnifierSky_;    ///< the sky position of the same point (empty without world coordinates)
    float imageX_ = 0, imageY_ = 0;  ///< MagnifierImageX, MagnifierImageY
    /// The row of imageY_ as the read-out and the coordinates file number it.
    float ReadoutY() const;
    bool readoutValid_ = false;      ///< the last pointer position lay on the image
    bool fileUnits_ = false;
    QPoint pressPoint_;
    DisplayBitmap picture_;  ///< the box's picture: the mosaic or the magnified part
};

}  // namespace nebulka
