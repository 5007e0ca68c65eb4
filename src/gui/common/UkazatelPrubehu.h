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

/// The black strip above the image (pnl_ukazatel) with the progress bar in it (Prubeh).
class ProgressStrip : public QWidget {
    Q_OBJECT
public:
    explicit ProgressStrip(QWidget* parent = nullptr);

public slots:
    /// Shows the strip with the bar at 0.
    void Start();
    /// The bar at `percent` (0 to 100).
    void SetPosition(int percent);
    /// Progress of `done` of `total`; a total of 0 hides the strip.
    void ShowParts(int done, int total);

private:
    TUkazatelPrubehu* bar_;
};

}  // namespace nebulka
