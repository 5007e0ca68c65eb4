/*
 * Shows, in a square box under the information column, either a mosaic composed from the
 * document's display picture or a twice-enlarged part of it around a point of the main view, with
 * a read-out of the sample under the pointer. All drawing goes through an event filter on the
 * inner widget pbSachovnice, which also routes its resize, mouse and context-menu events; the same
 * filter watches this widget and its parent for resizes to keep the box square. MoveMagnifier
 * turns a main-view point and the stored ViewGeometry into MagnifierRects, and EmitFrame reports
 * the selection rectangle and whether the magnifier is on. ReadOut fills the value strings that
 * the next Paint draws and then empties.
 */
#include "gui/view/InspectionBox.h"

#include <QAction>
#include "gui/common/NightView.h"
#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <cmath>

#include "core/app/Settings.h"
#include "core/processing/RowOrder.h"
#include "core/text/TextIds.h"
#include "core/view/ImageDocument.h"
#include "gui/common/CommandRegistry.h"
#include "gui/common/Named.h"
#include "gui/common/UiText.h"
#include "gui/view/PictureOf.h"
#include "gui/view/SkyText.h"

namespace nebulka {

InspectionBox::InspectionBox(const ImageDocument& document, QWidget* parent) : QWidget(parent), doc_(document) {
    setObjectName("InspectionBox");
    // The box sits at the left of a strip as wide as the column and as high
    // as the box: square and even-sized, whatever the column's width.
    setFixedHeight(238);
    setMinimumWidth(30);
    hide();
    // Filtering its own events lets a Resize of the box, like one of the column, rerun KeepSquare
    // from eventFilter.
    installEventFilter(this);
    if (parent) parent->installEventFilter(this);  // the column's height limits the box
    pbSachovnice = Named(new QWidget(this), "pbSachovnice");
    // The paint handler fills the whole rectangle with black first, so Qt need not clear the
    // background before it.
    pbSachovnice->setAttribute(Qt::WA_OpaquePaintEvent);
    // Tracking delivers MouseMove without a pressed button, so the read-out follows the bare
    // pointer.
    pbSachovnice->setMouseTracking(true);
    pbSachovnice->setGeometry(0, 0, 238, 238);
    pbSachovnice->installEventFilter(this);

    // The modes' menu; the column's button tl_Sachovnice opens it.
    kont_zobraz = Named(new QMenu(this), "kont_zobraz");
    mi_ZobrazSachovnici = Named(kont_zobraz->addAction(QString()), "mi_ZobrazSachovnici");
    mi_ZobrazLupu = Named(kont_zobraz->addAction(QString()), "mi_ZobrazLupu");
    mi_Skryj = Named(kont_zobraz->addAction(QString()), "mi_Skryj");
    connect(mi_ZobrazSachovnici, &QAction::triggered, this, [this] { SetViewMode(Mosaic); });
    connect(mi_ZobrazLupu, &QAction::triggered, this, [this] { SetViewMode(Magnifier); });
    connect(mi_Skryj, &QAction::triggered, this, [this] { SetViewMode(Hidden); });

    kont_lupa = Named(new QMenu(this), "kont_lupa");
    mi_UlozSouradniceDoSouboru = Named(kont_lupa->addAction(QString()), "mi_UlozSouradniceDoSouboru");
    // Checking this item arms the left click in the magnifier to emit SaveCoordinatesRequested.
    mi_UlozSouradniceDoSouboru->setCheckable(true);
    // Filled only through AddMosaicAction; while it is empty, a right click on the mosaic opens
    // nothing.
    kont_sachovnice = Named(new QMenu(this), "kont_sachovnice");
}

void InspectionBox::AddCommands(CommandRegistry& registry) {
    registry.Add(MenuEntry::InspectionModes, kont_zobraz->menuAction());
}

void InspectionBox::AddMosaicAction(QAction* action) {
    // A null action is ignored.
    if (action) kont_sachovnice->addAction(action);
}

void InspectionBox::SetViewMode(int mode) {
    // Out-of-range values, such as a stored setting, are pulled into 0 to 2: 5 becomes Magnifier
    // and -1 becomes Hidden.
    viewMode_ = std::clamp(mode, 0, 2);
    if (viewMode_ == Hidden) {
        hide();
    } else {
        pbSachovnice->setCursor(viewMode_ == Magnifier ? Qt::CrossCursor : Qt::ArrowCursor);
        show();
        // Brings the box and pbSachovnice to the current square side before the repaint is
        // requested.
        KeepSquare();
        pbSachovnice->update();
    }
    // Emitted in every mode, so hiding the box also tells the receiver that the frame is no longer
    // shown.
    EmitFrame();
}

// The selection's corners are sent as stored, and the flag is true only in Magnifier mode.
void InspectionBox::EmitFrame() { emit FrameChanged(QRect(QPoint(rects_.Selection.Left, rects_.Selection.Top),
                                                         QPoint(rects_.Selection.Right, rects_.Selection.Bottom)),
                                                   viewMode_ == Magnifier); }

void InspectionBox::MoveMagnifier(const QPoint& p) {
    // The geometry carries the box's current size and the view's scale, superpixel and shown size;
    // the free function MoveMagnifier derives the new rectangles from it, the point and the
    // previous rectangles.
    MagnifierGeometry g;
    g.BoxWidth = pbSachovnice->width();
    g.BoxHeight = pbSachovnice->height();
    g.ViewScale = geometry_.Scale;
    g.Superpixel = geometry_.Superpixel;
    g.ShownWidth = geometry_.Shown.width();
    g.ShownHeight = geometry_.Shown.height();
    rects_ = nebulka::MoveMagnifier(g, p.x(), p.y(), rects_);
    // Kept so that a resize or a new view geometry can place the magnifier again at the same
    // point.
    magnifierPoint_ = p;
    // In Mosaic mode the rectangles still follow the point, but the box needs no repaint.
    if (viewMode_ == Magnifier) pbSachovnice->update();
    EmitFrame();
}

void InspectionBox::SetViewGeometry(const ViewGeometry& g) {
    // Only a change of scale, superpixel or shown rectangle recomputes the magnifier; other fields
    // are stored without recomputing.
    const bool moved = g.Scale != geometry_.Scale || g.Superpixel != geometry_.Superpixel || g.Shown != geometry_.Shown;
    geometry_ = g;
    if (viewMode_ == Magnifier && moved) MoveMagnifier(magnifierPoint_);
}

void InspectionBox::PictureChanged() {
    // Without a picture the last read-out is invalidated, so a click cannot save coordinates of a
    // picture that is gone.
    if (!doc_.HasPicture()) readoutValid_ = false;
    if (viewMode_ != Hidden) pbSachovnice->update();
}

void InspectionBox::SetLoadError(TLoadError code) {
    loadError_ = code;
    // Zero keeps the rectangles and the read-out; any other code resets both, and Paint then shows
    // the file-error text while there is no picture.
    if (code != 0) {
        // After a failed load: the rectangles start again.
        rects_ = MagnifierRects{};
        readoutValid_ = false;
    }
    if (viewMode_ != Hidden) pbSachovnice->update();
}

bool InspectionBox::ComposedMosaic(DisplayBitmap& output) const {
    // Composed afresh at the box's current size, so the saved picture matches what the box shows.
    if (!doc_.HasPicture() || isHidden()) return false;
    return ComposeMosaic(doc_.Display(), pbSachovnice->width(), pbSachovnice->height(), output);
}

void InspectionBox::KeepSquare() {
    // Square, even-sized, and never more than a third of the column high, so
    // that the header cards above keep their room in a low window.
    int side = width();
    // The cap is 8/25 of the column height: a 600-pixel column gives 192.
    if (QWidget* column = parentWidget()) side = std::min(side, column->height() * 8 / 25);
    // Clearing the low bit makes the side even (301 becomes 300), and 30 is the floor, matching
    // the minimum width.
    side = std::max(30, side & ~1);
    // Setting only on a change avoids repeating a resize that would come back through eventFilter.
    if (height() != side) setFixedHeight(side);
    if (pbSachovnice->size() != QSize(side, side)) pbSachovnice->setGeometry(0, 0, side, side);
}

void InspectionBox::Paint() {
    QPainter p(pbSachovnice);
    const int W = pbSachovnice->width(), H = pbSachovnice->height();
    // The black fill lies under everything, since the widget is marked opaque, and forms the
    // magnifier's border.
    p.fillRect(pbSachovnice->rect(), Qt::black);
    const bool night = IsNight(pbSachovnice);
    if (!doc_.HasPicture()) {
        p.setPen(SchemeColour(Qt::white, night));
        p.drawText(pbSachovnice->rect(), Qt::AlignCenter,
                   UiText(language_, loadError_ != 0 ? txFileError : txNoFileOpened));
        return;
    }
    if (viewMode_ == Mosaic) {
        // picture_ is reused as the composing buffer; if composing fails, only the black fill
        // remains.
        if (ComposeMosaic(doc_.Display(), W, H, picture_)) p.drawImage(QPoint(0, 0), PictureOf(picture_));
        if (night) KeepRedOnly(p, pbSachovnice->rect());
        return;
    }
    // The magnifier: the part of the display picture, each pixel as 2 x 2, inside a one-pixel black border.
    if (CopyPart(doc_.Display(), rects_.Magnifier, picture_)) {
        const QImage part = PictureOf(picture_);
        p.drawImage(QRect(1, 1, part.width() * 2, part.height() * 2), part);
        if (night) KeepRedOnly(p, pbSachovnice->rect());
    }
    // An empty value means no read-out since the last paint, so the picture is shown without
    // labels.
    if (magnifierValue_.isEmpty()) return;
    const QString a = " " + UiText(language_, txValue) + ": " + magnifierValue_ + " ";
    // Any comma becomes a dot, so the coordinates show a decimal point whatever the number
    // formatting.
    QString b = QString::asprintf("  X = %.1f Y = %.1f  ", double(imageX_), double(ReadoutY())).replace(',', '.');
    // The sky position a part a line ("RA ...", "Dec ...", the frame): the box is narrow.
    if (!magnifierSky_.isEmpty()) b += "\n  " + QString(magnifierSky_).replace("  ", "  \n  ") + "  ";
    const QFontMetrics fm(p.font());
    const QSize sa = fm.boundingRect(QRect(), Qt::AlignLeft, a).size();
    const QSize sb = fm.boundingRect(QRect(), Qt::AlignLeft, b).size();
    const int mx = magnifierMouse_.x(), my = magnifierMouse_.y();
    // Beside the pointer, on the side with more room, and whole inside the box.
    const auto inside = [](int v, int size, int room) { return std::clamp(v, 0, std::max(0, room - size)); };
    // Example: box 238 wide, pointer at x 200 (right half), label 100 wide: 200 - 100 - 10 = 90,
    // within 0 to 138, so the label sits left of the pointer.
    const int ax = inside(mx > W / 2 ? mx - sa.width() - 10 : mx + 10, sa.width(), W);
    // The two labels are stacked, so the vertical placement uses their combined height, and label
    // b goes directly below a.
    const int ay = inside(my > H / 2 ? my - sa.height() - sb.height() - 10 : my + 10, sa.height() + sb.height(), H);
    const int bx = inside(mx > W / 2 ? mx - sb.width() - 10 : mx + 10, sb.width(), W);
    p.setPen(SchemeColour(Qt::white, night));
    p.fillRect(QRect(QPoint(ax, ay), sa), Qt::black);
    p.drawText(QRect(QPoint(ax, ay), sa), Qt::AlignLeft, a);
    p.fillRect(QRect(QPoint(bx, ay + sa.height()), sb), Qt::black);
    p.drawText(QRect(QPoint(bx, ay + sa.height()), sb), Qt::AlignLeft, b);
    // Emptied after drawing, so a repaint without a new pointer move draws the magnified part
    // without the labels.
    magnifierValue_.clear();
}

float InspectionBox::ReadoutY() const {
    // Rows count from the side where the file's first row is shown.
    return ReadoutRow(imageY_, doc_.Height(), doc_.RowsFromBottom());
}

void InspectionBox::ReadOut(const QPoint& p) {
    if (viewMode_ != Magnifier || !doc_.HasPicture()) return;
    // MagnifierImagePoint converts the box position to display-picture coordinates through the
    // magnifier rectangle; the fractional values serve the coordinates and the sky position, their
    // floors pick the pixel.
    MagnifierImagePoint(rects_.Magnifier, p.x(), p.y(), imageX_, imageY_);
    const double column = std::floor(double(imageX_)), row = std::floor(double(imageY_));
    std::string text;
    // Only a pixel of the picture (and of the samples it was made from) is read.
    const bool sameSize = doc_.Display().Width() == doc_.Width() && doc_.Display().Height() == doc_.Height();
    // readoutValid_ also gates the click that emits SaveCoordinatesRequested.
    readoutValid_ = sameSize && SampleReadout(doc_.Image(), std::int64_t(column), std::int64_t(row), text, fileUnits_);
    magnifierValue_ = readoutValid_ ? QString::fromStdString(text) : QString();
    magnifierSky_ = readoutValid_ ? SkyPositionText(doc_, double(imageX_), double(imageY_)) : QString();
    // Both strings are also published as dynamic properties of pbSachovnice.
    pbSachovnice->setProperty("sky", magnifierSky_);
    pbSachovnice->setProperty("readout", magnifierValue_);
    magnifierMouse_ = p;
    pbSachovnice->update();
}

bool InspectionBox::eventFilter(QObject* watched, QEvent* event) {
    // Resizes of the box or of the column reshape the box before any other handling.
    if ((watched == this || watched == parentWidget()) && event->type() == QEvent::Resize) KeepSquare();
    if (watched != pbSachovnice) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::Paint:
            Paint();
            // Returning true stops the inner widget's own paint; Paint draws everything.
            return true;
        case QEvent::Resize:
            // A new box size changes the magnifier rectangles, so they are recomputed at the
            // stored point.
            if (viewMode_ == Magnifier) MoveMagnifier(magnifierPoint_);
            break;
        case QEvent::MouseMove:
            ReadOut(static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        case QEvent::MouseButtonPress:
            pressPoint_ = static_cast<QMouseEvent*>(event)->position().toPoint();
            break;
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            // pbSachovniceClick: a press and release of the left button on the box.
            if (e->button() == Qt::LeftButton && pbSachovnice->rect().contains(e->position().toPoint()) &&
                viewMode_ == Magnifier && mi_UlozSouradniceDoSouboru->isChecked() && doc_.HasPicture() &&
                readoutValid_)
                emit SaveCoordinatesRequested(imageX_, ReadoutY());
            break;
        }
        case QEvent::ContextMenu: {
            // Magnifier gets kont_lupa, Mosaic kont_sachovnice, and Hidden no menu.
            QMenu* menu = viewMode_ == Magnifier ? kont_lupa : viewMode_ == Mosaic ? kont_sachovnice : nullptr;
            if (menu && !menu->isEmpty()) menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            // The event is consumed even when no menu opens.
            return true;
        }
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

// Goes through SetViewMode, so a stored mode is clamped, shown and reported as a frame change.
void InspectionBox::ApplySettings(const Settings& s) { SetViewMode(s.viewMode); }

void InspectionBox::StoreSettings(Settings& s) const { s.viewMode = viewMode_; }

void InspectionBox::Retranslate(TLanguage language) {
    language_ = language;
    kont_zobraz->setTitle(UiText(language, txShowMenu));
    mi_ZobrazSachovnici->setText(UiText(language, txCornersAndMiddle));
    mi_ZobrazLupu->setText(UiText(language, txLoupe));
    mi_Skryj->setText(UiText(language, txHide));
    mi_UlozSouradniceDoSouboru->setText(UiText(language, txSaveCoordinatesToFile));
    // Repaints so the no-file or error text and the value label switch language.
    pbSachovnice->update();
}

}  // namespace nebulka
