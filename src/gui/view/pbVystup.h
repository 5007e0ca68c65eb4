#pragma once
#include <QImage>
#include <QWidget>
#include <functional>

namespace nebulka {

/// The paint box of the main view. It paints what the window hands it: the
/// picture of the image, or, when there is none, black with the load error
/// message in red.
class TPbVystup : public QWidget {
    Q_OBJECT
public:
    explicit TPbVystup(QWidget* parent = nullptr);

    /// The picture to paint at (0, 0); a null image paints black.
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }
    /// Text painted in red when there is no picture (empty: nothing).
    void SetErrorText(const QString& text);
    const QString& ErrorText() const { return error_; }

    /// Called after each paint with the time it took, in milliseconds.
    std::function<void(double)> OnPainted;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage picture_;
    QString error_;
};

}  // namespace nebulka
