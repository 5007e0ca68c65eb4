#pragma once
#include <QImage>
#include <QWidget>
#include <functional>

namespace nebulka {

/// The histogram panel: the source or the stretched histogram picture,
/// stretched over the panel, with the two labels at the top right (the one
/// shown in lime, the other in green). A click switches between the two.
class THistogramPanel : public QWidget {
    Q_OBJECT
public:
    explicit THistogramPanel(QWidget* parent = nullptr);

    bool ShowStretched = true;       ///< ShowStretchedHistogram
    QString OriginalLabel = "Original";
    QString StretchedLabel = "Stretched";
    /// The pictures to show; called at every paint (they wrap live memory).
    std::function<QImage()> Stretched, Original;
    /// Painting is skipped while this says so (a recompute runs).
    std::function<bool()> Busy;

signals:
    void Toggled();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
};

}  // namespace nebulka
