#pragma once
#include <QImage>
#include <QWidget>
#include <functional>

class QMouseEvent;
class QPainter;

namespace nebulka {

/// The paint box of the main view. The window supplies the painting and the
/// mouse handling; without a painter it paints black with the load error
/// message in red.
class TPbVystup : public QWidget {
    Q_OBJECT
public:
    explicit TPbVystup(QWidget* parent = nullptr);

    /// Text painted in red on black when the window has no picture to paint.
    void SetErrorText(const QString& text);
    const QString& ErrorText() const { return error_; }
    /// Paints black with the error text (if any).
    void PaintEmpty(QPainter& p);

    /// The window's paint routine; returns false when it had nothing to paint.
    std::function<bool(QPainter&, const QRect&)> OnPaint;
    std::function<void(QMouseEvent*)> OnMouseDown, OnMouseMove, OnMouseUp;
    std::function<void()> OnResize;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QString error_;
};

}  // namespace nebulka
