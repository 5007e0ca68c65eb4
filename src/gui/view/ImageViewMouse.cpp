// The main view's mouse and events: panning, the magnifier's drag, the
// coordinate label, Ctrl + wheel zoom, and what a resize tells the others.
#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "core/processing/RowOrder.h"
#include "core/view/ImageDocument.h"
#include "gui/view/ImageView.h"
#include "gui/view/SkyText.h"
#include "gui/view/pbVystup.h"

namespace nebulka {

void ImageView::MouseDown(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || shownSize_.isEmpty()) return;
    mouseMoved_ = false;
    const QPoint pt = e->position().toPoint();
    magnifierDrag_ = false;
    if (informationShown_) {
        // The magnifier follows a drag where there is nothing to pan, or with Ctrl.
        const QSize client = HlavniScrollBox->viewport()->size();
        const bool fits = pbVystup->width() <= client.width() && pbVystup->height() <= client.height();
        magnifierDrag_ = fits || (e->modifiers() & Qt::ControlModifier);
    }
    if (magnifierDrag_) {
        emit MagnifierPointer(pt);
    } else {
        panning_ = true;
        panStart_ = pt;
    }
}

void ImageView::MouseMove(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    pointer_ = pbVystup->mapTo(HlavniScrollBox->viewport(), pt);
    pointerInside_ = true;
    if (magnifierDrag_) emit MagnifierPointer(pt);
    if (panning_) {
        mouseMoved_ = true;
        auto* h = HlavniScrollBox->horizontalScrollBar();
        auto* v = HlavniScrollBox->verticalScrollBar();
        h->setValue(h->value() - (pt.x() - panStart_.x()));
        v->setValue(v->value() - (pt.y() - panStart_.y()));
        savedScrollX_ = h->value();
        savedScrollY_ = v->value();
        return;  // the box moved under the pointer; the label follows on the next move
    }
    ShowCoordinatesAt(pt);
}

void ImageView::ShowCoordinatesAt(const QPoint& pt) {
    if (!mi_SouradniceVeSnimku->isChecked() || !doc_.HasPicture()) return;
    // The full-size display picture is as large as the image.
    const int dw = int(doc_.Width()), dh = int(doc_.Height());
    double s = 1.0;
    if (pbVystup->width() < dw || pbVystup->height() < dh)
        s = std::min(double(pbVystup->width()) / dw, double(pbVystup->height()) / dh);
    else if (zoom_ != 100 && !scaleToWindow_->isChecked())
        s = zoom_ / 100.0;
    const int imageX = int(pt.x() / s), imageY = int(pt.y() / s);
    if (imageX < 0 || imageY < 0 || imageX >= dw || imageY >= dh) return;
    // Rows count from the side where the file's first row is shown.
    const auto row = ReadoutRow(std::int64_t(imageY), std::uint32_t(dh), doc_.RowsFromBottom());
    QString text = QString("  X = %1 Y = %2  ").arg(imageX).arg(row);
    // The sky position of the pixel's centre, when the header tells it.
    const QString sky = SkyPositionText(doc_, imageX + 0.5, imageY + 0.5);
    if (!sky.isEmpty()) text += "\n  " + sky + "  ";
    lbl_Souradnice->setText(text);
    lbl_Souradnice->adjustSize();
    const QRect visible = pbVystup->visibleRegion().boundingRect();
    int x = pt.x() + 15, y = pt.y() + 5;
    if (pt.x() > visible.center().x()) x = pt.x() - lbl_Souradnice->width() - 5;
    if (pt.y() > visible.center().y()) y = pt.y() - lbl_Souradnice->height() - 5;
    // Over the scroll box, whole inside it: a small picture does not cut it off.
    const QWidget* box = HlavniScrollBox->viewport();
    const QPoint at = pbVystup->mapTo(box, QPoint(x, y));
    lbl_Souradnice->move(std::clamp(at.x(), 0, std::max(0, box->width() - lbl_Souradnice->width())),
                         std::clamp(at.y(), 0, std::max(0, box->height() - lbl_Souradnice->height())));
    lbl_Souradnice->raise();
    lbl_Souradnice->show();
}

void ImageView::RefreshCoordinates() {
    if (!mi_SouradniceVeSnimku->isChecked()) return;
    lbl_Souradnice->hide();
    lbl_Souradnice->clear();  // an old position is never shown again
    if (pointerInside_) ShowCoordinatesAt(pbVystup->mapFrom(HlavniScrollBox->viewport(), pointer_));
}

void ImageView::MouseUp(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        panning_ = false;
        const bool magnifier = frameShown_ && informationShown_;
        if (magnifierDrag_) {
            magnifierDrag_ = false;
            emit MagnifierPointer(e->position().toPoint());
        }
        // A click on a reduced picture redraws it smoothly (not for SER
        // videos, nor while the click places the magnifier).
        if (!mouseMoved_ && mi_IntKlik->isChecked() && zoom_ != 100 && !smoothShown_ && !magnifier &&
            doc_.Image().SourceKind != skSer) {
            smoothRequested_ = true;
            recomputeView_ = true;
            pbVystup->update();
        }
    }
    HlavniScrollBox->setFocus();
}

bool ImageView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pbVystup) {
        switch (event->type()) {
            case QEvent::Paint:
                return Paint(static_cast<QPaintEvent*>(event)->rect());
            case QEvent::MouseButtonPress:
                MouseDown(static_cast<QMouseEvent*>(event));
                break;
            case QEvent::MouseMove:
                MouseMove(static_cast<QMouseEvent*>(event));
                break;
            case QEvent::MouseButtonRelease:
                MouseUp(static_cast<QMouseEvent*>(event));
                break;
            case QEvent::Resize:
                CanvasResized();
                EmitGeometry();
                break;
            case QEvent::Enter:
                if (mi_SouradniceVeSnimku->isChecked() && !shownSize_.isEmpty() && !lbl_Souradnice->text().isEmpty())
                    lbl_Souradnice->show();
                break;
            case QEvent::Leave:
                pointerInside_ = false;
                if (mi_SouradniceVeSnimku->isChecked()) lbl_Souradnice->hide();
                break;
            default:
                break;
        }
    } else if (watched == HlavniScrollBox->viewport() && event->type() == QEvent::Resize) {
        EmitGeometry();  // the scroll bars came or went
    } else if (watched == HlavniScrollBox->viewport() && event->type() == QEvent::Wheel) {
        auto* we = static_cast<QWheelEvent*>(event);
        if (we->modifiers() & Qt::ControlModifier) {
            if (we->angleDelta().y() != 0) {
                pointer_ = we->position().toPoint();
                pointerInside_ = pbVystup->geometry().contains(pointer_);
                ZoomByWheel(we->angleDelta().y() > 0);
            }
            return true;
        }
    } else if (watched == HlavniScrollBox && event->type() == QEvent::Resize) {
        ScrollBoxResized();
        EmitGeometry();
    } else if (watched == HlavniScrollBox && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        EmitGeometry();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace nebulka
