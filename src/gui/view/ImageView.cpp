/*
 * Shows the document's display picture on the canvas pbVystup inside the scroll box
 * HlavniScrollBox, together with the zoom menu, scale to window, smooth interpolation and redraw
 * method choices. OnLoaded sets the zoom, ShowPicture takes the shown size, and Relayout sizes the
 * canvas and puts back the scroll position. Paint then draws from the full-size Source wrapper or
 * from the cached reduced bitmap viewBitmap_. The flags recomputeView_, smoothShown_ and
 * smoothRequested_ mark that cache as stale or ask for a smooth rebuild. layoutBusy_ holds back
 * painting and geometry signals while the layout changes.
 */
#include "gui/view/ImageView.h"
#include "core/text/TextIds.h"
#include "gui/common/NightView.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "core/app/Settings.h"
#include "core/app/StatusTexts.h"
#include "core/view/ImageDocument.h"
#include "core/view/ZoomRules.h"
#include "gui/common/CommandRegistry.h"
#include "gui/common/Named.h"
#include "gui/common/UiText.h"
#include "gui/view/PictureOf.h"
#include "gui/view/pbVystup.h"

namespace nebulka {

// Events of the viewport, the scroll box and the canvas all go to this object's event filter, and
// every scroll bar move sends the geometry again.
ImageView::ImageView(const ImageDocument& document, QWidget* parent) : QWidget(parent), doc_(document) {
    setObjectName("ImageView");
    HlavniScrollBox = new QScrollArea(this);
    HlavniScrollBox->setObjectName("HlavniScrollBox");
    HlavniScrollBox->setFrameShape(QFrame::NoFrame);
    HlavniScrollBox->setBackgroundRole(QPalette::Dark);
    // The box starts out resizable, so the canvas fills the viewport before any picture arrives;
    // Relayout turns this off for a fixed zoom.
    HlavniScrollBox->setWidgetResizable(true);
    pbVystup = new TPbVystup;
    HlavniScrollBox->setWidget(pbVystup);
    HlavniScrollBox->horizontalScrollBar()->setSingleStep(15);
    HlavniScrollBox->verticalScrollBar()->setSingleStep(11);
    HlavniScrollBox->viewport()->installEventFilter(this);
    HlavniScrollBox->installEventFilter(this);
    pbVystup->installEventFilter(this);
    connect(HlavniScrollBox->horizontalScrollBar(), &QScrollBar::valueChanged, this, &ImageView::EmitGeometry);
    connect(HlavniScrollBox->verticalScrollBar(), &QScrollBar::valueChanged, this, &ImageView::EmitGeometry);
    // The box paints with the Dark role, so Dark is set to black along with Window; the margins
    // around a small picture are then black.
    QPalette pal = HlavniScrollBox->palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::Dark, Qt::black);
    HlavniScrollBox->setPalette(pal);
    HlavniScrollBox->viewport()->setPalette(pal);
    HlavniScrollBox->viewport()->setAutoFillBackground(true);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(HlavniScrollBox);
    setFocusProxy(HlavniScrollBox);

    // "Scale to window": the check box that shows it sits with the stretch controls.
    scaleToWindow_ = new QAction(this);
    scaleToWindow_->setCheckable(true);
    // SetScaleToWindow sets the check under scalingQuietly_ and then lays out itself, so this
    // handler does not run the layout a second time.
    connect(scaleToWindow_, &QAction::toggled, this, [this](bool) {
        if (!scalingQuietly_) Relayout();
    });

    CasovacInterpolace = new QTimer(this);
    CasovacInterpolace->setObjectName("CasovacInterpolace");
    // The timer repeats, but RedrawSmoothly stops it first, so each start gives one smooth redraw
    // 2 s later.
    CasovacInterpolace->setInterval(2000);
    CasovacInterpolace->setSingleShot(false);
    connect(CasovacInterpolace, &QTimer::timeout, this, &ImageView::RedrawSmoothly);

    // The label is a child of the viewport, not of the canvas, so it stays in place while the
    // canvas scrolls; it lets the mouse through to the picture underneath.
    lbl_Souradnice = new QLabel(HlavniScrollBox->viewport());
    lbl_Souradnice->setObjectName("lbl_Souradnice");
    QPalette labelColours = lbl_Souradnice->palette();
    labelColours.setColor(QPalette::Window, Qt::black);
    labelColours.setColor(QPalette::WindowText, Qt::white);
    lbl_Souradnice->setPalette(labelColours);
    lbl_Souradnice->setAutoFillBackground(true);
    lbl_Souradnice->hide();
    lbl_Souradnice->setAttribute(Qt::WA_TransparentForMouseEvents);
    BuildMenus();
}

void ImageView::BuildMenus() {
    // The zoom levels; the button that opens them shows the zoom as its caption.
    kont_priblizeni = new QMenu("100 %", this);
    kont_priblizeni->setObjectName("kont_priblizeni");
    // Each tag is a zoom in percent and is passed as it stands to NastavPriblizeni, which decides
    // the zoom actually used.
    for (int tag : {1600, 800, 400, 200, 100, 75, 50, 25, 10}) {
        QAction* a = kont_priblizeni->addAction(QString::number(tag) + "%");
        a->setObjectName(QString("mi_Priblizeni%1").arg(tag));
        connect(a, &QAction::triggered, this, [this, tag] { NastavPriblizeni(tag); });
    }

    kont_vystup = new QMenu(this);
    kont_vystup->setObjectName("kont_vystup");
    mi_Skalovani = kont_vystup->addAction(QString());
    mi_Skalovani->setObjectName("mi_Skalovani");
    mi_Skalovani->setCheckable(true);
    // This uses triggered, not toggled: Relayout sets this check itself, and setChecked does not
    // emit triggered, so no loop arises.
    connect(mi_Skalovani, &QAction::triggered, this, [this](bool on) { SetScaleToWindow(on); });
    interpolationMenu_ = kont_vystup->addMenu(QString());
    interpolationMenu_->setObjectName("MenuItem3");
    // The position of each item in the list is the mode number, 0 to 2, used by
    // SetInterpolationMode and StoreSettings.
    const auto interp = ExclusiveItems(interpolationMenu_, this, {"mi_IntVyp", "mi_IntKlik", "mi_IntAuto"});
    mi_IntVyp = interp[0];
    mi_IntKlik = interp[1];
    mi_IntAuto = interp[2];
    for (int mode = 0; mode < 3; ++mode)
        connect(interp[std::size_t(mode)], &QAction::triggered, this, [this, mode] { SetInterpolationMode(mode); });
    mi_IntKlik->setChecked(true);
    mi_SouradniceVeSnimku = kont_vystup->addAction(QString());
    mi_SouradniceVeSnimku->setObjectName("mi_SouradniceVeSnimku");
    mi_SouradniceVeSnimku->setCheckable(true);
    connect(mi_SouradniceVeSnimku, &QAction::toggled, this, [this](bool on) {
        if (!on) lbl_Souradnice->hide();
    });
    mi_SouradnicovaSit = kont_vystup->addAction(QString());
    mi_SouradnicovaSit->setObjectName("mi_SouradnicovaSit");
    mi_SouradnicovaSit->setCheckable(true);
    connect(mi_SouradnicovaSit, &QAction::toggled, this, [this](bool on) {
        // Turning the grid off drops its state, and the canvas is repainted in both directions so
        // the grid appears or disappears at once.
        if (!on) skyGrid_.Forget();
        pbVystup->update();
    });
    HlavniScrollBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(HlavniScrollBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { kont_vystup->popup(HlavniScrollBox->mapToGlobal(p)); });
    connect(kont_vystup, &QMenu::aboutToShow, this, &ImageView::ContextMenuOpening);

    redrawMethodMenu_ = new QMenu(this);
    redrawMethodMenu_->setObjectName("MenuItem11");
    const auto methods = ExclusiveItems(redrawMethodMenu_, this, {"MenuItem13", "MenuItem14", "MenuItem15"});
    redrawNativeItem_ = methods[0];
    redrawSkipItem_ = methods[1];
    redrawAverageItem_ = methods[2];
    // All three items share one handler; which one is checked is read back through RedrawMethod.
    for (QAction* a : methods) connect(a, &QAction::triggered, this, &ImageView::ZmenaMetodyPrekresleni);
    redrawAverageItem_->setChecked(true);
}

// Maps the checked item to 0 (native), 1 (skip) or 2 (average); average is also the answer when
// neither of the first two is checked.
int ImageView::RedrawMethod() const {
    if (redrawNativeItem_->isChecked()) return 0;
    if (redrawSkipItem_->isChecked()) return 1;
    return 2;
}

void ImageView::UpdateZoomCaption() { kont_priblizeni->setTitle(QString::number(zoom_) + " %"); }

void ImageView::AddContextActions(const QList<QAction*>& actions) {
    for (QAction* a : actions) {
        if (a) kont_vystup->addAction(a);
        else kont_vystup->addSeparator();
    }
}

void ImageView::AddOverlay(QWidget* overlay) {
    overlay->setParent(pbVystup);
    overlay->setGeometry(pbVystup->rect());
}

void ImageView::SetScaleToWindowEnabled(bool on) { scaleToWindow_->setEnabled(on); }

void ImageView::OnLoaded(TLoadError code) {
    lastError_ = code;
    if (code == 0) {
        // A small image is enlarged for itself only: the next file starts
        // again from the zoom the user chose.
        zoom_ = RaiseZoomForSmallImage(chosenZoom_, doc_.Width(), doc_.Height());
        UpdateZoomCaption();
        pbVystup->SetErrorText(QString());
        recomputeView_ = true;
        smoothShown_ = false;
    } else {
        // After a failed load the canvas becomes resizable again and shrinks to the minimum, so
        // the error text can fill the viewport.
        HlavniScrollBox->setWidgetResizable(true);
        pbVystup->setMinimumSize(1, 1);
        lbl_Souradnice->hide();
        pbVystup->SetErrorText(UiText(language_, LoadErrorTextIndex(code)));
    }
}

// ShowPicture takes the new frame: the cached wrapper and the size come from the document, and the
// reduced bitmap is marked stale before the layout.
void ImageView::ShowPicture() {
    // The picture wraps the document's memory when first needed (Source):
    // a reduced view may need no full-size picture at all.
    source_ = QImage();
    shownSize_ = QSize(int(doc_.ShownWidth()), int(doc_.ShownHeight()));
    if (!doc_.HasPicture()) viewBitmap_ = QImage();
    // The sky grid can be chosen only when the document has a sky WCS.
    mi_SouradnicovaSit->setEnabled(doc_.SkyWcs() != nullptr);
    recomputeView_ = true;
    smoothShown_ = false;
    Relayout();
}

void ImageView::ShowNothing() {
    lastError_ = leNone;
    HlavniScrollBox->setWidgetResizable(true);
    lbl_Souradnice->hide();
    pbVystup->SetErrorText(QString());
}

// Each move of the limits stops the timer and starts it again. The smooth redraw therefore comes 2
// s after the last move, and only when no slider is being dragged, the zoom is below 100 and the
// delayed mode is chosen.
void ImageView::LimitsMoved() {
    CasovacInterpolace->stop();
    if (!doc_.HasImage()) return;
    recomputeView_ = true;
    smoothShown_ = false;
    if (!dragging_ && zoom_ < 100 && mi_IntAuto->isChecked()) CasovacInterpolace->start();
}

// While a slider is being dragged nothing is rebuilt here; on release the view is marked stale and
// repainted.
void ImageView::SetSliderDragging(bool dragging) {
    dragging_ = dragging;
    if (dragging) return;
    recomputeView_ = true;
    pbVystup->update();
}

// The cached wrapper is replaced only when the document's display buffer changes address or size,
// so repeated paints reuse it; a document with no picture gives a null image.
const QImage& ImageView::Source() {
    if (!doc_.HasPicture()) {
        source_ = QImage();
        return source_;
    }
    const DisplayBitmap& b = doc_.Shown();
    if (source_.constBits() != b.Bytes() || source_.width() != int(b.Width()) || source_.height() != int(b.Height()))
        source_ = b.Empty() ? QImage() : PictureOf(b);
    return source_;
}

// The step is zero unless the averaging method is chosen and the picture is reduced to half or
// less. For example, 4000×3000 in a 1000×800 canvas gives f = 0.25 and step 4, and in a 1500×1200
// canvas it gives f = 0.375 and step 2.
int ImageView::AveragingStep() const {
    const QSize src = shownSize_;
    if (src.isEmpty() || RedrawMethod() != 2) return 0;
    const QSize box = pbVystup->size();
    if (box.width() >= src.width() && box.height() >= src.height()) return 0;
    const double f = std::min(double(box.width()) / src.width(), double(box.height()) / src.height());
    if (f > 0.5) return 0;
    return std::clamp(int(1.0 / f), 1, 255);
}

// Relayout saves the scroll values before resizing and sets them back afterwards. layoutBusy_
// keeps Paint and EmitGeometry out of the half-changed state in between, and one geometry signal
// follows at the end.
void ImageView::Relayout() {
    const QSize src = shownSize_;
    if (src.isEmpty()) {
        pbVystup->update();
        return;
    }
    savedScrollX_ = HlavniScrollBox->horizontalScrollBar()->value();
    savedScrollY_ = HlavniScrollBox->verticalScrollBar()->value();
    CasovacInterpolace->stop();
    layoutBusy_ = true;
    // maximumViewportSize is the viewport size without scroll bars, so the fit does not depend on
    // whether bars are currently shown.
    const QSize client = HlavniScrollBox->maximumViewportSize();
    if (!scaleToWindow_->isChecked()) {
        HlavniScrollBox->setWidgetResizable(false);
        pbVystup->setMinimumSize(1, 1);
        // The product is taken in 64 bits before dividing; for example, 3000 px at 25 % gives a
        // canvas 750 px wide.
        pbVystup->resize(int(qint64(src.width()) * zoom_ / 100), int(qint64(src.height()) * zoom_ / 100));
        pbVystup->setCursor(Qt::CrossCursor);
    } else {
        // A picture smaller than the viewport in both directions keeps its own size; otherwise the
        // resizable canvas fills the viewport and the picture is reduced into it.
        if (src.width() < client.width() && src.height() < client.height()) {
            HlavniScrollBox->setWidgetResizable(false);
            pbVystup->resize(src);
        } else {
            HlavniScrollBox->setWidgetResizable(true);
            pbVystup->setMinimumSize(1, 1);
            pbVystup->resize(client);
        }
        pbVystup->setCursor(Qt::ArrowCursor);
        zoom_ = FittedZoom(pbVystup->width(), pbVystup->height(), src.width(), src.height());
        // Fitting never enlarges: any fitted zoom above 100, and any picture that fits whole,
        // shows as 100 %.
        if (zoom_ > 100 || (src.width() < client.width() && src.height() < client.height())) zoom_ = 100;
        UpdateZoomCaption();
        // In the delayed mode, each fit schedules a smooth redraw for later.
        if (mi_IntAuto->isChecked()) CasovacInterpolace->start();
    }
    // The context menu's check follows the action here, since either one may have caused the
    // layout.
    mi_Skalovani->setChecked(scaleToWindow_->isChecked());
    HlavniScrollBox->horizontalScrollBar()->setValue(savedScrollX_);
    HlavniScrollBox->verticalScrollBar()->setValue(savedScrollY_);
    layoutBusy_ = false;
    recomputeView_ = true;
    smoothShown_ = false;
    pbVystup->update();
    RefreshCoordinates();
    EmitGeometry();
}

double ImageView::ViewScale() const {
    const QSize src = shownSize_;
    if (src.isEmpty()) return 1.0;
    // Above 100 % without fitting, the scale is zoom / 100. Otherwise it is the fit factor when
    // the canvas is smaller than the picture, for example 0.25 for 4000×3000 on a 1000×1000
    // canvas, and 1 when it is not.
    if (zoom_ > 100 && !scaleToWindow_->isChecked()) return zoom_ / 100.0;
    const QSize box = pbVystup->size();
    if (box.width() < src.width() || box.height() < src.height())
        return std::min(double(box.width()) / src.width(), double(box.height()) / src.height());
    return 1.0;
}

ViewGeometry ImageView::Geometry() const {
    ViewGeometry g;
    g.Canvas = pbVystup->size();
    g.Viewport = HlavniScrollBox->viewport()->size();
    g.Scroll = QPoint(HlavniScrollBox->horizontalScrollBar()->value(), HlavniScrollBox->verticalScrollBar()->value());
    g.Scale = ViewScale();
    g.Superpixel = doc_.SuperpixelShown();
    g.Shown = shownSize_;
    // Navigable means a picture is shown, the view is visible, and the canvas is larger than the
    // viewport in at least one direction.
    g.Navigable = !shownSize_.isEmpty() && !isHidden() &&
                  (g.Canvas.width() > g.Viewport.width() || g.Canvas.height() > g.Viewport.height());
    g.AveragingStep = AveragingStep();
    return g;
}

void ImageView::EmitGeometry() {
    // No signal is sent while a layout is running; Relayout sends one itself when it is done.
    if (!layoutBusy_) emit GeometryChanged(Geometry());
}

void ImageView::ScrollTo(const QPoint& scroll) {
    HlavniScrollBox->horizontalScrollBar()->setValue(scroll.x());
    HlavniScrollBox->verticalScrollBar()->setValue(scroll.y());
    // The values are read back after setting, because the scroll bars clamp them; the next
    // Relayout then restores the clamped position.
    savedScrollX_ = HlavniScrollBox->horizontalScrollBar()->value();
    savedScrollY_ = HlavniScrollBox->verticalScrollBar()->value();
}

void ImageView::SetInformationShown(bool shown) {
    informationShown_ = shown;
    pbVystup->update();
}

void ImageView::ShowMagnifierFrame(const QRect& selection, bool shown) {
    // Only the old and the new frame are drawn again (a large frame at 100 %
    // is not copied whole for a move of the pointer).
    if (frameShown_) pbVystup->update(selection_.adjusted(-2, -2, 2, 2));
    // The old frame's area is marked for repaint before selection_ is replaced; the 2 px margin
    // covers the 2 px pen used in Paint.
    selection_ = selection;
    frameShown_ = shown;
    if (frameShown_) pbVystup->update(selection_.adjusted(-2, -2, 2, 2));
}

void ImageView::SetScaleToWindow(bool on) {
    {
        // The quiet flag keeps the toggled handler from laying out, so exactly one Relayout
        // follows.
        scalingQuietly_ = true;
        scaleToWindow_->setChecked(on);
        scalingQuietly_ = false;
    }
    Relayout();
}

// The centre fraction is measured before the zoom changes. SetScaleToWindow(false) then lays out
// at the new zoom, and ScrollFractionTo brings the same fraction back to the centre; MenuZoom may
// give a zoom other than the tag.
void ImageView::NastavPriblizeni(int tag) {
    // The middle of what was shown stays in the middle.
    const QPoint anchor = VisibleCentre();
    const QPointF fraction = CanvasFraction(anchor);
    chosenZoom_ = tag;
    zoom_ = MenuZoom(tag, doc_.Width(), doc_.Height());
    smoothShown_ = false;
    SetScaleToWindow(false);
    UpdateZoomCaption();
    ScrollFractionTo(fraction, VisibleCentre());
    RefreshCoordinates();
}

void ImageView::ZoomByWheel(bool up) {
    // Wheel steps that arrive during a layout or a paint are ignored, since the sizes and scroll
    // values are then changing.
    if (layoutBusy_ || painting_) return;
    // The point under the pointer stays under it.
    const QPoint anchor = pointerInside_ ? pointer_ : VisibleCentre();
    const QPointF fraction = CanvasFraction(anchor);
    const int before = zoom_;
    zoom_ = up ? WheelZoomIn(zoom_) : WheelZoomOut(zoom_, doc_.Width(), doc_.Height());
    // The wheel's zoom becomes the chosen one, so the next file starts from it.
    chosenZoom_ = zoom_;
    // The layout and scroll are redone only when the zoom moved or fitting was on; at a zoom limit
    // with fitting off, the view stays as it is.
    if (zoom_ != before || scaleToWindow_->isChecked()) {
        smoothShown_ = false;
        SetScaleToWindow(false);
        ScrollFractionTo(fraction, pointerInside_ ? pointer_ : VisibleCentre());
        RefreshCoordinates();
    }
    UpdateZoomCaption();
}

// Returns the centre of the visible part of the canvas, in viewport coordinates; when the canvas
// is not visible at all, it returns the viewport's centre.
QPoint ImageView::VisibleCentre() const {
    const QPoint scroll(HlavniScrollBox->horizontalScrollBar()->value(), HlavniScrollBox->verticalScrollBar()->value());
    const QRect visible = QRect(scroll, HlavniScrollBox->viewport()->size()).intersected(QRect(QPoint(0, 0), pbVystup->size()));
    if (visible.isEmpty()) return QPoint(HlavniScrollBox->viewport()->width() / 2, HlavniScrollBox->viewport()->height() / 2);
    return QPoint(visible.left() + visible.width() / 2, visible.top() + visible.height() / 2) - scroll;
}

// The half pixel takes the centre of the pixel under the anchor. For example, scroll 200, anchor
// 300 and a canvas 1000 wide give (500 + 0.5) / 1000 = 0.5005.
QPointF ImageView::CanvasFraction(const QPoint& anchor) const {
    const QSize canvas = pbVystup->size();
    if (canvas.isEmpty()) return QPointF(0.5, 0.5);
    const QPoint scroll(HlavniScrollBox->horizontalScrollBar()->value(), HlavniScrollBox->verticalScrollBar()->value());
    const QPointF p = QPointF(scroll + anchor) + QPointF(0.5, 0.5);
    return QPointF(std::clamp(p.x() / canvas.width(), 0.0, 1.0), std::clamp(p.y() / canvas.height(), 0.0, 1.0));
}

// This reverses CanvasFraction on the new canvas. For example, 0.5005 × 2000 − 0.5 − 300 rounds to
// a scroll of 701, so canvas pixel 1001 lies under the anchor.
void ImageView::ScrollFractionTo(const QPointF& fraction, const QPoint& anchor) {
    // The scroll bars take the canvas's new size first.
    QApplication::sendPostedEvents(HlavniScrollBox, QEvent::LayoutRequest);
    auto* h = HlavniScrollBox->horizontalScrollBar();
    auto* v = HlavniScrollBox->verticalScrollBar();
    h->setValue(int(std::lround(fraction.x() * pbVystup->width() - 0.5 - anchor.x())));
    v->setValue(int(std::lround(fraction.y() * pbVystup->height() - 0.5 - anchor.y())));
    savedScrollX_ = h->value();
    savedScrollY_ = v->value();
}

// Any change of the viewport marks the reduced bitmap stale, but only the fitted view needs a new
// layout.
void ImageView::ScrollBoxResized() {
    recomputeView_ = true;
    if (scaleToWindow_->isChecked() && !shownSize_.isEmpty()) Relayout();
}

// A resized canvas makes the reduced bitmap stale; in the fitted, delayed mode the smooth redraw
// is scheduled again.
void ImageView::CanvasResized() {
    CasovacInterpolace->stop();
    recomputeView_ = true;
    smoothShown_ = false;
    if (scaleToWindow_->isChecked() && mi_IntAuto->isChecked()) CasovacInterpolace->start();
}

// The matching item is checked here as well, so a call from ApplySettings keeps the menu in step.
// Choosing the delayed mode asks for a smooth picture at once if none is shown.
void ImageView::SetInterpolationMode(int mode) {
    interpolation_ = mode;
    (mode == 0 ? mi_IntVyp : mode == 1 ? mi_IntKlik : mi_IntAuto)->setChecked(true);
    emit InterpolationModeChanged();
    if (mode != 2) {
        CasovacInterpolace->stop();
    } else if (!smoothShown_) {
        smoothRequested_ = true;
        recomputeView_ = true;
        pbVystup->update();
    }
}

QString ImageView::InterpolationText() const {
    const QString words[3] = {UiText(language_, txModeOff), UiText(language_, txModeAfterClick), UiText(language_, txModeAutomatic)};
    // The clamp gives an out-of-range mode the nearest of the three words.
    return UiText(language_, txSmoothInterpolationLabel) + words[std::clamp(interpolation_, 0, 2)];
}

void ImageView::ZmenaMetodyPrekresleni() {
    // Another redraw method makes the cached reduction stale, and the smooth picture is dropped
    // with it.
    recomputeView_ = true;
    smoothShown_ = false;
    pbVystup->update();
    EmitGeometry();  // the averaging step comes or goes
}

// The timer's handler asks for the smooth picture at the next paint; the timer is stopped so it
// fires only once.
void ImageView::RedrawSmoothly() {
    CasovacInterpolace->stop();
    smoothRequested_ = true;
    recomputeView_ = true;
    smoothShown_ = false;
    pbVystup->update();
}

// f is the factor that fits the shown picture inside the canvas, and is never above 1. A smooth
// request uses the document's smooth reduction, or a Qt smooth scale if that fails. The native
// method, or a factor above one half, uses a fast scale. Otherwise the picture is reduced by the
// step 1 / f, for example 4 at f = 0.25.
void ImageView::RebuildViewBitmap() {
    const QSize src = shownSize_;
    const QSize box = pbVystup->size();
    double f = 1.0;
    if (box.width() < src.width() || box.height() < src.height())
        f = std::min(double(box.width()) / src.width(), double(box.height()) / src.height());
    // Each side is kept at least 1 px, so a tiny factor never gives an empty image.
    const int vw = std::max(1, int(src.width() * f)), vh = std::max(1, int(src.height() * f));
    if (smoothRequested_) {
        // A wait cursor is shown during the smooth reduction and is restored right after it.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        CasovacInterpolace->stop();
        // Lanczos of the core over the display memory; the view wraps the result.
        if (doc_.SmoothReduce(std::uint32_t(vw), std::uint32_t(vh), smoothPicture_)) {
            viewBitmap_ = PictureOf(smoothPicture_);
        } else {
            viewBitmap_ = Source().scaled(vw, vh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        QApplication::restoreOverrideCursor();
        smoothRequested_ = false;
        smoothShown_ = true;
    } else if (RedrawMethod() == 0 || f > 0.5) {
        viewBitmap_ = Source().scaled(vw, vh, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    } else {
        const int step = std::clamp(int(1.0 / f), 1, 255);
        // The document's averaged picture is reused only when it was made with the same step and
        // is not empty.
        if (RedrawMethod() == 2 && doc_.ViewPictureStep() == step && !doc_.ViewPicture().Empty()) {
            // The document averaged the samples by this step already (no full-size picture made).
            const DisplayBitmap& averaged = doc_.ViewPicture();
            viewBitmap_ = PictureOf(averaged).scaled(vw, vh, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            // scaled can hand back the same data when the size already matches, so a deep copy
            // keeps the view independent of memory the document may change.
            if (viewBitmap_.constBits() == averaged.Bytes()) viewBitmap_ = viewBitmap_.copy();  // not the document's memory
        } else if (doc_.ReduceByStep(static_cast<nebulka::RedrawMethod>(RedrawMethod()), step, reducedPicture_) &&
                   !reducedPicture_.Empty()) {
            viewBitmap_ = PictureOf(reducedPicture_).scaled(vw, vh, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        } else {
            viewBitmap_ = Source().scaled(vw, vh, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        }
    }
    // The cache is marked current only at the end, whichever path built it.
    recomputeView_ = false;
}

// Returns what the view shows. At one to one it is the visible part of the source; enlarged
// without fitting it is a grab of the visible canvas; otherwise it is the whole reduced bitmap.
QImage ImageView::ActualView() {
    if (shownSize_.isEmpty()) return {};
    // The part of the canvas inside the scroll box's viewport.
    const QRect visible =
        QRect(pbVystup->mapFrom(HlavniScrollBox->viewport(), QPoint(0, 0)), HlavniScrollBox->viewport()->size())
            .intersected(pbVystup->rect());
    // copy makes a separate image, so the caller does not keep a wrapper of the document's memory.
    if (zoom_ == 100 && pbVystup->size() == shownSize_) return Source().copy(visible);
    if (zoom_ > 100 && !scaleToWindow_->isChecked()) return pbVystup->grab(visible).toImage();
    if (recomputeView_ || viewBitmap_.isNull()) RebuildViewBitmap();
    return viewBitmap_.copy();
}

// Returns false when there is no picture, and true while a layout is running, without drawing
// anything.
bool ImageView::Paint(const QRect& area) {
    if (shownSize_.isEmpty()) return false;
    if (layoutBusy_) return true;
    painting_ = true;
    QElapsedTimer t;
    t.start();
    QPainter p(pbVystup);
    // Only the one-to-one and enlarged paths need the full-size wrapper; the reduced path uses
    // viewBitmap_, and source_ is then read just as it is.
    const bool full = (zoom_ == 100 && pbVystup->size() == shownSize_) || (zoom_ > 100 && !scaleToWindow_->isChecked());
    const QImage& src = full ? Source() : source_;
    // The canvas is filled with black when the full-size picture could not be made.
    if (full && src.isNull()) {
        p.fillRect(area, Qt::black);  // the full-size picture could not be made
    } else if (zoom_ == 100 && pbVystup->size() == src.size()) {
        // Only the exposed part is copied from the display picture, which
        // covers the whole box: nothing to clear under it.
        p.drawImage(area.topLeft(), src, area);
    } else if (zoom_ > 100 && !scaleToWindow_->isChecked()) {
        // Enlarged: the source pixels under the exposed part, each drawn as a
        // crisp square of zoom / 100 view pixels.
        const double f = zoom_ / 100.0;
        // For example, at 400 % (f = 4) an exposed area over x 10 to 49 gives source columns 2 to
        // 12, drawn over canvas x 8 to 52.
        const int x0 = int(area.left() / f), y0 = int(area.top() / f);
        const int x1 = std::min(src.width(), int((area.right() + 1) / f) + 1);
        const int y1 = std::min(src.height(), int((area.bottom() + 1) / f) + 1);
        p.fillRect(area, Qt::black);
        if (x1 > x0 && y1 > y0)
            p.drawImage(QRectF(x0 * f, y0 * f, (x1 - x0) * f, (y1 - y0) * f), src, QRectF(x0, y0, x1 - x0, y1 - y0));
    } else {
        // The reduced bitmap is rebuilt only when it is marked stale or missing, and is then drawn
        // whole from the canvas origin.
        if (recomputeView_ || viewBitmap_.isNull()) RebuildViewBitmap();
        p.fillRect(area, Qt::black);
        p.drawImage(QPoint(0, 0), viewBitmap_);
    }
    // The night filter is applied to the picture before the grid and the frame are drawn; the grid
    // is told about night mode through its own flag.
    if (IsNight(pbVystup)) KeepRedOnly(p, area);
    if (mi_SouradnicovaSit->isChecked())
        skyGrid_.Paint(p, doc_, doc_.SuperpixelShown() ? 2.0 : 1.0, ViewScale(), pbVystup->rect(), IsNight(pbVystup));
    if (frameShown_ && informationShown_) {
        p.setPen(QPen(Qt::red, 2));
        p.setBrush(Qt::NoBrush);
        // The rectangle is shrunk by one pixel so the outline keeps the selection's size.
        p.drawRect(selection_.adjusted(0, 0, -1, -1));
    }
    // The paint time is stored in milliseconds, converted from the timer's nanoseconds.
    redrawMs_ = float(double(t.nsecsElapsed()) / 1e6);
    painting_ = false;
    emit Redrawn();
    return true;
}

void ImageView::ApplySettings(const Settings& s) {
    // This check is set without the quiet flag, so a change runs Relayout through the toggled
    // handler.
    scaleToWindow_->setChecked(s.scaleToWindow);
    mi_Skalovani->setChecked(s.scaleToWindow);
    SetInterpolationMode(s.interpolation);
    (s.redrawMethod == 0   ? redrawNativeItem_
     : s.redrawMethod == 1 ? redrawSkipItem_
                           : redrawAverageItem_)
        ->setChecked(true);
}

void ImageView::StoreSettings(Settings& s) const {
    s.scaleToWindow = scaleToWindow_->isChecked();
    // The mode is read from the checked items, not from interpolation_; no checked item stores 0.
    s.interpolation = mi_IntKlik->isChecked() ? 1 : mi_IntAuto->isChecked() ? 2 : 0;
    s.redrawMethod = RedrawMethod();
}

void ImageView::Retranslate(TLanguage language) {
    language_ = language;
    scaleToWindow_->setText(UiText(language, txScaleToWindow));
    mi_Skalovani->setText(UiText(language, txScaleToWindow));
    interpolationMenu_->setTitle(UiText(language, txSmoothInterpolation));
    mi_IntVyp->setText(UiText(language, txTurnOff));
    mi_IntKlik->setText(UiText(language, txOnClickOnImage));
    mi_IntAuto->setText(UiText(language, txDelayed));
    mi_SouradniceVeSnimku->setText(UiText(language, txShowCoordinatesInImage));
    mi_SouradnicovaSit->setText(UiText(language, txSkyGrid));
    redrawMethodMenu_->setTitle(UiText(language, txImageRedrawMethod));
    redrawNativeItem_->setText(UiText(language, txSystemNative));
    redrawSkipItem_->setText(UiText(language, txSkipPixels));
    redrawAverageItem_->setText(UiText(language, txAveragePixels));
    // The error text is translated again only when the last load failed.
    if (lastError_ != 0) pbVystup->SetErrorText(UiText(language, LoadErrorTextIndex(lastError_)));
    emit InterpolationModeChanged();
}

void ImageView::AddCommands(CommandRegistry& registry) {
    registry.Add(KeyCommand::ScaleToWindow, CommandAction(this, [this] {
                     // Turning fitting on lays out through the toggled handler; turning it off
                     // goes back to 100 % through NastavPriblizeni, which centres the view again.
                     scaleToWindow_->setChecked(!scaleToWindow_->isChecked());
                     if (!scaleToWindow_->isChecked()) NastavPriblizeni(100);
                 }));
    registry.Add(MenuEntry::ZoomMenu, kont_priblizeni->menuAction());
    registry.Add(MenuEntry::ScaleToWindow, scaleToWindow_);
    registry.Add(MenuEntry::RedrawMethodMenu, redrawMethodMenu_->menuAction());
}

}  // namespace nebulka
