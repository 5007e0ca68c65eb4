#pragma once
#include <QWidget>

class QPainter;

namespace nebulka {

/// The paint box of the main view. The image view paints the picture and
/// handles the mouse (it watches the box's events); without a picture the box
/// paints black with the load error message in red.
class TPbVystup : public QWidget {
    Q_OBJECT
public:
    explicit TPbVystup(QWidget* parent = nullptr);

    /// Text painted in red on black when there is no picture to paint.
    void SetErrorText(const QString& text);
    const QString& ErrorText() const { return error_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString error_;
};

}  // namespace nebulka
