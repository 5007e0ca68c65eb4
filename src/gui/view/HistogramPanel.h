#pragma once
#include <QImage>
#include <QWidget>

namespace nebulka {

/// The histogram panel: the source or the stretched histogram picture,
/// stretched over the panel, with the two labels at the top right (the one
/// shown in lime, the other in green). A click switches between the two.
class THistogramPanel : public QWidget {
    Q_OBJECT
public:
    explicit THistogramPanel(QWidget* parent = nullptr);

    /// The pictures to show. They may wrap memory that changes later (the
    /// histogram bitmaps of the image); the panel paints what they hold then.
    void SetPictures(const QImage& stretched, const QImage& original);
    void SetLabels(const QString& original, const QString& stretched);
    /// ShowStretchedHistogram: the stretched picture is shown (else the source one).
    bool ShowsStretched() const { return showStretched_; }
    void SetShowStretched(bool on);

signals:
    void Toggled();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    // The stretched histogram first: the source histogram of a faint frame is
    // a black panel with one thin line at its left edge.
    bool showStretched_ = true;
    QString originalLabel_ = "Original";
    QString stretchedLabel_ = "Stretched";
    QImage stretched_, original_;
};

}  // namespace nebulka
