#pragma once
// The main image view: the picture at 100 % with scrolling or reduced (zoom
// menu, Ctrl + wheel, scale to window), the redraw methods, the smooth
// redraw, panning and the coordinate label. The zoom levels, "scale to
// window" and the redraw methods are offered to the window's bars and menus
// as actions (AddCommands).
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QWidget>
#include <cstdint>

#include "core/image/LoadError.h"
#include "core/processing/DisplayBitmap.h"
#include "core/text/jazyk.h"
#include "gui/view/SkyGridOverlay.h"
#include "gui/view/ViewGeometry.h"

class QAction;
class QLabel;
class QMenu;
class QMouseEvent;
class QScrollArea;
class QTimer;

namespace nebulka {

class ImageDocument;
class TPbVystup;
struct Settings;
class CommandRegistry;

class ImageView : public QWidget {
    Q_OBJECT
public:
    /// Shows the pictures of `document`.
    ImageView(const ImageDocument& document, QWidget* parent = nullptr);

    /// The key's action of scale-to-window (turned off, the view goes to
    /// 100 %), and the zoom menu, the scale-to-window item and the redraw
    /// methods for the bars and menus of the window.
    void AddCommands(CommandRegistry& registry);
    /// Adds items of other pieces to the view's context menu (null: a separator).
    void AddContextActions(const QList<QAction*>& actions);
    /// Lays `overlay` over the picture: a child of the paint box, which it
    /// covers (it follows the box's size itself) and paints over.
    void AddOverlay(QWidget* overlay);
    /// "Scale to window" offered (a folder with files) or not.
    void SetScaleToWindowEnabled(bool on);

    int ZoomPercent() const { return zoom_; }
    float RedrawMs() const { return redrawMs_; }
    /// A layout of the view runs: closing waits.
    bool Busy() const { return layoutBusy_; }
    /// The status-bar text of the smooth-interpolation mode.
    QString InterpolationText() const;

    /// A file was read (code 0) or not: the zoom of small images, or the error message.
    void OnLoaded(TLoadError code);
    /// The document's pictures changed: the view is laid out and drawn anew.
    void ShowPicture();
    /// No file in the folder: an empty black view.
    void ShowNothing();
    /// The limits moved: the reduced picture is redrawn, smoothly later when automatic.
    void LimitsMoved();
    void SetSliderDragging(bool dragging);
    /// What the view shows now, for saving (ViewBitmap): at 100 % the part of
    /// the picture inside the scroll box, enlarged the visible part as drawn,
    /// reduced the whole picture at the view's size. Null without a picture.
    QImage ActualView();
    /// cbSkalovaniChange: lays the view out for the zoom or the window.
    void Relayout();
    /// The smooth redraw now (what the interpolation timer does).
    void RedrawSmoothly();

    /// The sky grid as last drawn, in pbVystup pixels (empty while it is off).
    const SkyGridOverlay& SkyGrid() const { return skyGrid_; }
    /// The layout and scroll position now.
    ViewGeometry Geometry() const;
    /// Scrolls the view to the position (the navigator).
    void ScrollTo(const QPoint& scroll);
    /// The information column is shown (a press then moves the magnifier
    /// where there is nothing to pan, or with Ctrl).
    void SetInformationShown(bool shown);
    /// The magnifier's red frame, in view coordinates; drawn while `shown`.
    void ShowMagnifierFrame(const QRect& selection, bool shown);

    void ApplySettings(const Settings& s);
    void StoreSettings(Settings& s) const;
    void Retranslate(TLanguage language);

signals:
    /// The view was painted (RedrawMs is new).
    void Redrawn();
    void InterpolationModeChanged();
    /// The layout or the scroll position changed.
    void GeometryChanged(const ViewGeometry& g);
    /// The magnifier follows the pointer to this point of pbVystup.
    void MagnifierPointer(const QPoint& p);
    /// The context menu is about to open.
    void ContextMenuOpening();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void SetScaleToWindow(bool on);
    void NastavPriblizeni(int tag);
    void ZoomByWheel(bool up);
    void UpdateZoomCaption();
    void SetInterpolationMode(int mode);
    void ZmenaMetodyPrekresleni();
    int RedrawMethod() const;  ///< 0 system stretch, 1 skip pixels, 2 average pixels
    void RebuildViewBitmap();
    bool Paint(const QRect& area);
    void MouseDown(QMouseEvent* e);
    void MouseMove(QMouseEvent* e);
    void MouseUp(QMouseEvent* e);
    void CanvasResized();
    void ScrollBoxResized();
    double ViewScale() const;
    /// The point of the canvas under `anchor` of the viewport, as fractions
    /// of the canvas's width and height (the centre of the visible part when
    /// `anchor` lies off the canvas).
    QPointF CanvasFraction(const QPoint& anchor) const;
    /// Scrolls so that the canvas point at `fraction` comes under `anchor`.
    void ScrollFractionTo(const QPointF& fraction, const QPoint& anchor);
    /// The centre of the part of the canvas the viewport shows, in viewport coordinates.
    QPoint VisibleCentre() const;
    /// The coordinate label for the pointer at `pt` of the canvas.
    void ShowCoordinatesAt(const QPoint& pt);
    /// After a change of the layout: the label tells the pixel now under the
    /// pointer, or goes away when the pointer is not over the picture.
    void RefreshCoordinates();
    /// The shown picture over the document's memory; the document makes the
    /// full-size picture now if its last recompute left it for later.
    const QImage& Source();
    /// The averaging step of the reduced view (0: the view needs no averaged picture).
    int AveragingStep() const;
    void EmitGeometry();

    const ImageDocument& doc_;
    QScrollArea* HlavniScrollBox;
    TPbVystup* pbVystup;
    QLabel* lbl_Souradnice;
    QMenu* kont_priblizeni;
    QMenu* kont_vystup;
    QAction* mi_Skalovani;
    QMenu* interpolationMenu_;  ///< MenuItem3
    QAction *mi_IntVyp, *mi_IntKlik, *mi_IntAuto;
    QAction* mi_SouradniceVeSnimku;
    QAction* mi_SouradnicovaSit;  ///< "Sky grid"
    SkyGridOverlay skyGrid_;
    QMenu* redrawMethodMenu_;  ///< MenuItem11
    QAction *redrawNativeItem_, *redrawSkipItem_, *redrawAverageItem_;  ///< MenuItem13, MenuItem14, MenuItem15
    QAction* scaleToWindow_;  ///< shown by the check box cbSkalovani
    bool scalingQuietly_ = false;
    QTimer* CasovacInterpolace;

    QSize shownSize_;    ///< size of what is shown (0 x 0 without a picture)
    QImage source_;      ///< what is shown, wrapped when first needed (Source)
    QImage viewBitmap_;  ///< ViewBitmap: what is painted when the zoom is not 100 %
    DisplayBitmap smoothPicture_, reducedPicture_;
    int zoom_ = 100;
    int chosenZoom_ = 100;  ///< the zoom of the menu or the wheel, before a small image raised it
    int interpolation_ = 1;
    TLanguage language_ = kEnglish;
    TLoadError lastError_ = leNone;
    float redrawMs_ = 0;
    bool recomputeView_ = true, smoothRequested_ = false, smoothShown_ = false;
    bool layoutBusy_ = false, painting_ = false, dragging_ = false;
    bool panning_ = false, mouseMoved_ = false;
    bool informationShown_ = true, magnifierDrag_ = false, frameShown_ = false;
    QRect selection_;  ///< SelectionRect
    QPoint panStart_;
    QPoint pointer_;              ///< the last pointer position over the canvas, in viewport coordinates
    bool pointerInside_ = false;  ///< the pointer is over the canvas
    int savedScrollX_ = 0, savedScrollY_ = 0;
};

}  // namespace nebulka
