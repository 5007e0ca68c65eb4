#pragma once
#include <QWidget>

namespace nebulka {

/// A horizontal slider with a double-valued scale (limits up to 2^32 - 1 and
/// more), a 30 x 20 knob and no ticks. Changed() is emitted for every change
/// of the position, also when it is set by code. Keys: Page Up and Right move
/// by +StepSize(), Page Down and Left by -StepSize(); every other key is swallowed.
class TRozsahSlider : public QWidget {
    Q_OBJECT
public:
    explicit TRozsahSlider(QWidget* parent = nullptr);

    double Minimum() const { return min_; }
    double Maximum() const { return max_; }
    double Position() const { return pos_; }
    /// The step of the keys and of the arrow buttons beside the slider.
    double StepSize() const { return step_; }
    void SetStepSize(double step) { step_ = step; }

    /// Sets the scale; a position outside it moves to the nearer end.
    void SetRange(double minimum, double maximum);
    void SetMaximum(double maximum) { SetRange(min_, maximum); }
    /// Sets the position (held within the scale, whole numbers).
    void SetPosition(double position);

signals:
    void Changed();
    void DragStarted();
    void DragEnded();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    QSize sizeHint() const override { return {208, 20}; }

private:
    QRect KnobRect() const;
    double PositionAt(int x) const;
    double min_ = 0, max_ = 255, pos_ = 0;
    double step_ = 10;
    bool dragging_ = false;
    int grabOffset_ = 0;
};

}  // namespace nebulka
