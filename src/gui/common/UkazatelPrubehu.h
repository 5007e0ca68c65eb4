#pragma once
#include <QWidget>

namespace nebulka {

/// The thin progress bar drawn in the strip above the image.
class TUkazatelPrubehu : public QWidget {
    Q_OBJECT
public:
    explicit TUkazatelPrubehu(QWidget* parent = nullptr);

    /// Clamps v to [Min, Max]; repaints only when the filled width changes.
    void SetPosition(int v);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    int ComputeBarWidth() const;
    int Min = 0;
    int Max = 100;
    int Position = 0;
    int BarWidth = 0;   ///< width in pixels of the filled part
};

}  // namespace nebulka
