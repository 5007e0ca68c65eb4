#pragma once
// The stars of the shown frame drawn over the picture: a circle of the
// star's HFR at its centroid, coloured by its eccentricity (green round,
// yellow oval, red elongated), the stars left out of the figures (blends,
// hot pixels, saturated, at the edge) as small grey crosses. Laid over the
// image view's paint box, it follows its size at every zoom; the stars are
// measured on the samples as they are turned and flipped, so they sit on
// the picture in every orientation and in the superpixel view.
#include <QWidget>
#include <memory>

#include "core/stars/StarField.h"

namespace nebulka {

class ImageDocument;

class StarOverlay : public QWidget {
    Q_OBJECT
public:
    explicit StarOverlay(const ImageDocument& document, QWidget* parent = nullptr);

    /// The stars of the shown frame (null: none).
    void SetStars(std::shared_ptr<const TFrameStars> stars);
    /// The overlay is wanted ("Stars" in the image's menu).
    void SetOn(bool on);
    bool On() const { return on_; }
    /// Where a point of the samples (pixel centres at whole numbers) lies on
    /// the paint box.
    QPointF ViewPoint(double x, double y) const;
    /// View pixels per sample pixel.
    double ViewScale() const;
    const std::shared_ptr<const TFrameStars>& Stars() const { return stars_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    void FollowParent();

    const ImageDocument& doc_;
    std::shared_ptr<const TFrameStars> stars_;
    bool on_ = false;
};

}  // namespace nebulka
