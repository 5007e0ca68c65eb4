// The main view: zoom, scale to window, redraw methods, smooth redraw,
// panning and the coordinate label.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "app/Workers.h"
#include "app/hlavni.h"
#include "view/Navigator.h"
#include "view/ZoomRules.h"
#include "view/pbVystup.h"
#include "view/RenderChain.h"

namespace nebulka {

void Tfrm_hlavni::BuildView() {
    HlavniScrollBox->horizontalScrollBar()->setSingleStep(15);
    HlavniScrollBox->verticalScrollBar()->setSingleStep(11);
    // Both the scroll box and its viewport report to this window's event filter, so it sees their
    // events before they handle them.
    HlavniScrollBox->viewport()->installEventFilter(this);
    HlavniScrollBox->installEventFilter(this);
    // A black palette with auto-fill paints the margin around a picture that is smaller than the
    // viewport.
    QPalette pal = HlavniScrollBox->palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::Dark, Qt::black);
    HlavniScrollBox->setPalette(pal);
    HlavniScrollBox->viewport()->setPalette(pal);
    HlavniScrollBox->viewport()->setAutoFillBackground(true);

    kont_priblizeni = new QMenu(this);
    kont_priblizeni->setObjectName("kont_priblizeni");
    for (int tag : {100, 75, 50, 25, 10}) {
        QAction* a = kont_priblizeni->addAction(QString::number(tag) + "%");
        // Each preset goes through MenuZoom with the image size, so the zoom applied can differ
        // from the percentage shown on the item.
        connect(a, &QAction::triggered, this, [this, tag] { NastavPriblizeni(tag); });
    }
    connect(tl_Priblizeni, &QPushButton::clicked, this,
            [this] { kont_priblizeni->popup(tl_Priblizeni->mapToGlobal(QPoint(0, tl_Priblizeni->height()))); });

    kont_vystup = new QMenu(this);
    kont_vystup->setObjectName("kont_vystup");
    mi_Skalovani = kont_vystup->addAction(QString());
    mi_Skalovani->setCheckable(true);
    // Routed through SetScaleToWindow, which sets cbSkalovani without a signal and then runs the
    // layout once.
    connect(mi_Skalovani, &QAction::triggered, this, [this](bool on) { SetScaleToWindow(on); });
    MenuItem3 = kont_vystup->addMenu(QString());
    auto* interp = new QActionGroup(this);
    mi_IntVyp = MenuItem3->addAction(QString());
    mi_IntKlik = MenuItem3->addAction(QString());
    mi_IntAuto = MenuItem3->addAction(QString());
    // The three items form an exclusive group matching InterpolationMode: 0 never asks for
    // smoothing, 1 asks for it on a click (see pbVystupClick), and 2 asks for it through the
    // timer.
    for (QAction* a : {mi_IntVyp, mi_IntKlik, mi_IntAuto}) {
        a->setCheckable(true);
        interp->addAction(a);
    }
    mi_IntKlik->setChecked(true);
    connect(mi_IntVyp, &QAction::triggered, this, [this] { SetInterpolationMode(0); });
    connect(mi_IntKlik, &QAction::triggered, this, [this] { SetInterpolationMode(1); });
    connect(mi_IntAuto, &QAction::triggered, this, [this] { SetInterpolationMode(2); });
    mi_SouradniceVeSnimku = kont_vystup->addAction(QString());
    mi_SouradniceVeSnimku->setCheckable(true);
    mi_SouradniceVeSnimku->setChecked(true);
    // Turning coordinates off hides the label at once; turning them on shows it only on the next
    // mouse move.
    connect(mi_SouradniceVeSnimku, &QAction::toggled, this, [this](bool on) {
        if (!on) lbl_Souradnice->hide();
    });
    HlavniScrollBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(HlavniScrollBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { kont_vystup->popup(HlavniScrollBox->mapToGlobal(p)); });

    kont_nastaveni->addSeparator();
    MenuItem11 = kont_nastaveni->addMenu(QString());
    auto* methods = new QActionGroup(this);
    MenuItem13 = MenuItem11->addAction(QString());
    MenuItem14 = MenuItem11->addAction(QString());
    MenuItem15 = MenuItem11->addAction(QString());
    // The items map to RedrawMethod 0, 1 and 2 in order; any change throws away the cached view so
    // the next paint uses the new method.
    for (QAction* a : {MenuItem13, MenuItem14, MenuItem15}) {
        a->setCheckable(true);
        methods->addAction(a);
        connect(a, &QAction::triggered, this, &Tfrm_hlavni::ZmenaMetodyPrekresleni);
    }
    MenuItem15->setChecked(true);

    // The timer delays automatic smoothing: every relevant change stops and restarts it, so
    // smoothing runs 2000 ms after the last change, and the handler stops it so that each start
    // smooths once.
    CasovacInterpolace = new QTimer(this);
    CasovacInterpolace->setInterval(2000);
    CasovacInterpolace->setSingleShot(false);
    connect(CasovacInterpolace, &QTimer::timeout, this, &Tfrm_hlavni::CasovacInterpolaceTimer);

    // The label is a child of the picture box, so it is placed in box coordinates, and it lets
    // mouse events through so it never blocks panning or tracking under it.
    lbl_Souradnice = new QLabel(pbVystup);
    lbl_Souradnice->setObjectName("lbl_Souradnice");
    lbl_Souradnice->setStyleSheet("color: white; background: black;");
    lbl_Souradnice->hide();
    lbl_Souradnice->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(cbSkalovani, &QCheckBox::toggled, this, [this](bool) { cbSkalovaniChange(); });

    // The picture box hands its paint, mouse and resize events to these methods.
    pbVystup->OnPaint = [this](QPainter& p, const QRect& r) { return pbVystupPaint(p, r); };
    pbVystup->OnMouseDown = [this](QMouseEvent* e) { pbVystupMouseDown(e); };
    pbVystup->OnMouseMove = [this](QMouseEvent* e) { pbVystupMouseMove(e); };
    pbVystup->OnMouseUp = [this](QMouseEvent* e) { pbVystupMouseUp(e); };
    pbVystup->OnResize = [this] { pbVystupResize(); };
}

const QImage& Tfrm_hlavni::SourceBitmap() const {
    // SourcePixels makes the same choice, so the pixels that get scaled always belong to the
    // picture that is drawn.
    return SuperpixelBitmap.isNull() ? VystupniBitmapa : SuperpixelBitmap;
}

const DisplayBitmap& Tfrm_hlavni::SourcePixels() const {
    return SuperpixelBitmap.isNull() ? Display : Superpixel;
}

int Tfrm_hlavni::RedrawMethod() const {
    if (MenuItem13->isChecked()) return 0;
    if (MenuItem14->isChecked()) return 1;
    // 2 is returned both when MenuItem15 is checked and when neither of the other two is.
    return 2;
}

void Tfrm_hlavni::UpdateZoomCaption() { tl_Priblizeni->setText(QString::number(ZoomPercent) + " %"); }

void Tfrm_hlavni::PictureChanged() {
    // A new picture makes the cached view and any smooth result stale, and the box is laid out
    // again.
    RecomputeView = true;
    SmoothShown = false;
    cbSkalovaniChange();
}

void Tfrm_hlavni::cbSkalovaniChange() {
    const QImage& src = SourceBitmap();
    if (src.isNull()) {
        pbVystup->update();
        return;
    }
    // The scroll positions are saved before the box is resized and restored afterwards, because
    // resizing moves the scroll bars.
    SavedScrollX = HlavniScrollBox->horizontalScrollBar()->value();
    SavedScrollY = HlavniScrollBox->verticalScrollBar()->value();
    CasovacInterpolace->stop();
    // While LayoutBusy is set, pbVystupPaint draws nothing and ZoomByWheel ignores the wheel, so a
    // half-finished layout is never painted or zoomed.
    LayoutBusy = true;
    const QSize client = HlavniScrollBox->maximumViewportSize();
    if (!cbSkalovani->isChecked()) {
        HlavniScrollBox->setWidgetResizable(false);
        pbVystup->setMinimumSize(1, 1);
        // 64-bit arithmetic keeps size times percent from overflowing; for example, 6000 px at 75
        // % gives 4500 px.
        pbVystup->resize(int(qint64(src.width()) * ZoomPercent / 100), int(qint64(src.height()) * ZoomPercent / 100));
        pbVystup->setCursor(Qt::CrossCursor);
    } else {
        // A picture smaller than the viewport in both directions keeps its own size; otherwise the
        // box becomes resizable and fills the viewport.
        if (src.width() < client.width() && src.height() < client.height()) {
            HlavniScrollBox->setWidgetResizable(false);
            pbVystup->resize(src.size());
        } else {
            HlavniScrollBox->setWidgetResizable(true);
            pbVystup->setMinimumSize(1, 1);
            pbVystup->resize(client);
        }
        pbVystup->setCursor(Qt::ArrowCursor);
        // The fitted zoom is capped at 100, and a picture that fits is forced to 100, so the
        // caption never reports an enlargement.
        ZoomPercent = FittedZoom(pbVystup->width(), pbVystup->height(), src.width(), src.height());
        if (ZoomPercent > 100 || (src.width() < client.width() && src.height() < client.height())) ZoomPercent = 100;
        UpdateZoomCaption();
        if (mi_IntAuto->isChecked()) CasovacInterpolace->start();
    }
    mi_Skalovani->setChecked(cbSkalovani->isChecked());
    // Restored after the resize so the visible part stays where it was, within the new scroll
    // ranges.
    HlavniScrollBox->horizontalScrollBar()->setValue(SavedScrollX);
    HlavniScrollBox->verticalScrollBar()->setValue(SavedScrollY);
    LayoutBusy = false;
    RecomputeView = true;
    SmoothShown = false;
    pbVystup->update();
    // The label is hidden because the coordinates it shows belong to the old layout.
    if (mi_SouradniceVeSnimku->isChecked()) lbl_Souradnice->hide();
}

void Tfrm_hlavni::SetScaleToWindow(bool on) {
    {
        // The blocker keeps the toggled signal from running cbSkalovaniChange, which is then
        // called once explicitly, so the layout runs exactly once whether or not the state
        // changed.
        const QSignalBlocker b(cbSkalovani);
        cbSkalovani->setChecked(on);
    }
    cbSkalovaniChange();
}

void Tfrm_hlavni::NastavPriblizeni(int tag) {
    ZoomPercent = MenuZoom(tag, Image.ImageWidth, Image.ImageHeight);
    SmoothShown = false;
    // Choosing a preset always leaves scale-to-window mode, and the new percentage is applied
    // through the layout.
    SetScaleToWindow(false);
    UpdateZoomCaption();
}

void Tfrm_hlavni::ZoomByWheel(bool up) {
    // The wheel is ignored while a layout or a paint is running.
    if (LayoutBusy || Painting) return;
    const int before = ZoomPercent;
    ZoomPercent = up ? WheelZoomIn(ZoomPercent) : WheelZoomOut(ZoomPercent, Image.ImageWidth, Image.ImageHeight);
    // Even an unchanged zoom leaves scale-to-window mode, so the box takes the exact pixel size of
    // the current percentage.
    if (ZoomPercent != before || cbSkalovani->isChecked()) {
        SmoothShown = false;
        SetScaleToWindow(false);
    }
    UpdateZoomCaption();
}

void Tfrm_hlavni::HlavniScrollBoxResize() {
    RecomputeView = true;
    const QImage& src = SourceBitmap();
    // Only the scale-to-window layout depends on the viewport size; the zoomed layout keeps its
    // size.
    if (cbSkalovani->isChecked() && !src.isNull()) cbSkalovaniChange();
}

void Tfrm_hlavni::pbVystupResize() {
    CasovacInterpolace->stop();
    RecomputeView = true;
    SmoothShown = false;
    // A resize drops the cached view and restarts the smoothing delay, but only in automatic mode
    // while scaling to the window.
    if (cbSkalovani->isChecked() && mi_IntAuto->isChecked()) CasovacInterpolace->start();
}

void Tfrm_hlavni::SetInterpolationMode(int mode) {
    InterpolationMode = mode;
    (mode == 0 ? mi_IntVyp : mode == 1 ? mi_IntKlik : mi_IntAuto)->setChecked(true);
    SetStatusText(4, InterpolationText());
    // Modes 0 and 1 cancel any pending automatic smoothing; mode 2 asks for a smooth redraw at
    // once unless one is already shown.
    if (mode != 2) {
        CasovacInterpolace->stop();
    } else if (!SmoothShown) {
        SmoothRequested = true;
        RecomputeView = true;
        pbVystup->update();
    }
}

QString Tfrm_hlavni::InterpolationText() const {
    const QString words[3] = {T(35), T(34), T(33)};
    // Modes map to T(35), T(34) and T(33) in order; the clamp keeps an out-of-range mode inside
    // the array.
    return T(8) + words[std::clamp(InterpolationMode, 0, 2)];
}

void Tfrm_hlavni::ZmenaMetodyPrekresleni() {
    RecomputeView = true;
    SmoothShown = false;
    pbVystup->update();
}

void Tfrm_hlavni::CasovacInterpolaceTimer() {
    // Stopping the timer here makes each start smooth only once; the paint does the work.
    CasovacInterpolace->stop();
    SmoothRequested = true;
    RecomputeView = true;
    SmoothShown = false;
    pbVystup->update();
}

bool Tfrm_hlavni::pbVystupPaint(QPainter& p, const QRect& area) {
    const QImage& src = SourceBitmap();
    if (src.isNull()) return false;
    // Returns true without drawing while a layout is running, and false only when there is no
    // source picture.
    if (LayoutBusy) return true;
    Painting = true;
    QElapsedTimer t;
    t.start();
    // At 100 % with the box exactly the size of the picture, the exposed area is copied straight
    // from the source, with no cached view.
    if (ZoomPercent == 100 && pbVystup->size() == src.size()) {
        // Only the exposed part is copied from the display picture, which
        // covers the whole box: nothing to clear under it.
        p.drawImage(area.topLeft(), src, area);
    } else {
        // The scaled view is rebuilt only when it is marked stale or missing; otherwise the cached
        // ViewBitmap is drawn again.
        if (RecomputeView || ViewBitmap.isNull()) {
            const QSize box = pbVystup->size();
            double f = 1.0;
            // f only shrinks, keeping the aspect ratio; for example, 4000×3000 in a 1000×900 box
            // gives f = min(0.25, 0.3) = 0.25 and a 1000×750 view.
            if (box.width() < src.width() || box.height() < src.height())
                f = std::min(double(box.width()) / src.width(), double(box.height()) / src.height());
            const int vw = std::max(1, int(src.width() * f)), vh = std::max(1, int(src.height() * f));
            // A smooth request shows a wait cursor, cancels the delay timer, and falls back to Qt
            // smooth scaling if the core resize fails.
            if (SmoothRequested) {
                QApplication::setOverrideCursor(Qt::WaitCursor);
                CasovacInterpolace->stop();
                // Lanczos of the core over the display memory; the view wraps the result.
                if (SmoothResize(*workers_.Recompute, *workers_.Averaging, SourcePixels(), std::uint32_t(vw),
                                 std::uint32_t(vh), SmoothPicture)) {
                    ViewBitmap = PictureOf(SmoothPicture);
                } else {
                    ViewBitmap = src.scaled(vw, vh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                }
                QApplication::restoreOverrideCursor();
                SmoothRequested = false;
                SmoothShown = true;
            } else if (RedrawMethod() == 0 || f > 0.5) {
                ViewBitmap = src.scaled(vw, vh, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            } else {
                // With f = 0.25 the step is 4: ReduceByStep shrinks by whole steps using the
                // chosen method, and fast scaling covers the rest; the step is clamped to 1 to
                // 255.
                const int step = std::clamp(int(1.0 / f), 1, 255);
                if (ReduceByStep(*workers_.Averaging, *workers_.Skipping, static_cast<nebulka::RedrawMethod>(RedrawMethod()),
                                 SourcePixels(), step, ReducedPicture) &&
                    !ReducedPicture.Empty()) {
                    ViewBitmap = PictureOf(ReducedPicture).scaled(vw, vh, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                } else {
                    ViewBitmap = src.scaled(vw, vh, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                }
            }
            RecomputeView = false;
        }
        // The area is cleared to black first, because the view can be smaller than the box.
        p.fillRect(area, Qt::black);
        p.drawImage(QPoint(0, 0), ViewBitmap);
    }
    // The redraw time in milliseconds feeds the timing line.
    RedrawMs = float(double(t.nsecsElapsed()) / 1e6);
    ShowTimingLine();
    Painting = false;
    return true;
}

void Tfrm_hlavni::pbVystupMouseDown(QMouseEvent* e) {
    // A left press starts panning; a release with no movement in between counts as a click.
    if (e->button() != Qt::LeftButton || SourceBitmap().isNull()) return;
    MouseMoved = false;
    DownPoint = e->position().toPoint();
    Panning = true;
    PanStart = DownPoint;
}

void Tfrm_hlavni::pbVystupMouseMove(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    if (Panning) {
        MouseMoved = true;
        auto* h = HlavniScrollBox->horizontalScrollBar();
        auto* v = HlavniScrollBox->verticalScrollBar();
        // Dragging 10 px right moves the scroll bar 10 back, so the picture follows the pointer;
        // the box then shifts under the pointer, which is why PanStart stays fixed.
        h->setValue(h->value() - (pt.x() - PanStart.x()));
        v->setValue(v->value() - (pt.y() - PanStart.y()));
        // Saved so that a later layout restores the panned position.
        SavedScrollX = h->value();
        SavedScrollY = v->value();
        return;  // the box moved under the pointer; the label follows on the next move
    }
    if (!mi_SouradniceVeSnimku->isChecked() || VystupniBitmapa.isNull()) return;
    // s maps box pixels to picture pixels with the same fit the paint uses: a 1000×750 box over
    // 4000×3000 gives s = 0.25, so (100, 50) maps to (400, 200); with no fit, the zoom percentage
    // is used.
    double s = 1.0;
    if (pbVystup->width() < VystupniBitmapa.width() || pbVystup->height() < VystupniBitmapa.height())
        s = std::min(double(pbVystup->width()) / VystupniBitmapa.width(),
                     double(pbVystup->height()) / VystupniBitmapa.height());
    else if (ZoomPercent != 100 && !cbSkalovani->isChecked())
        s = ZoomPercent / 100.0;
    ImageX = int(pt.x() / s);
    ImageY = int(pt.y() / s);
    // Points outside the picture leave the label as it was.
    if (ImageX < 0 || ImageY < 0 || ImageX >= VystupniBitmapa.width() || ImageY >= VystupniBitmapa.height()) return;
    lbl_Souradnice->setText(QString("  X = %1 Y = %2  ").arg(ImageX).arg(ImageY));
    lbl_Souradnice->adjustSize();
    const QRect visible = pbVystup->visibleRegion().boundingRect();
    // The label sits below and right of the pointer, and moves to the left or above once the
    // pointer passes the centre of the visible part, so it stays in view.
    int x = pt.x() + 15, y = pt.y() + 5;
    if (pt.x() > visible.center().x()) x = pt.x() - lbl_Souradnice->width() - 5;
    if (pt.y() > visible.center().y()) y = pt.y() - lbl_Souradnice->height() - 5;
    lbl_Souradnice->move(x, y);
    lbl_Souradnice->show();
}

void Tfrm_hlavni::pbVystupMouseUp(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        Panning = false;
        if (!MouseMoved) pbVystupClick();
    }
    // Focus goes back to the scroll box so that keyboard input scrolls it.
    HlavniScrollBox->setFocus();
}

void Tfrm_hlavni::pbVystupClick() {
    // A click asks for smoothing only in click mode, away from 100 %, when no smooth view is shown
    // yet, and not for SourceKind 3.
    if (mi_IntKlik->isChecked() && ZoomPercent != 100 && !SmoothShown && Image.SourceKind != 3) {
        SmoothRequested = true;
        RecomputeView = true;
        pbVystup->update();
    }
}

}  // namespace nebulka
