#pragma once
#include <QImage>
#include <QWidget>
#include <cmath>

#include "core/processing/HistogramPlot.h"
#include "core/processing/Histograms.h"
#include "core/text/jazyk.h"
#include "core/view/FileUnits.h"

class QAction;
class QMenu;

namespace nebulka {

/// The histogram panel: the source or the stretched histogram, plotted by
/// the core over the panel's width, with an axis in the file's values (the
/// stretched one in display values), markers of the two limits and of the
/// midtones grey point, and the two labels at the top right (the one shown
/// bright, the other dim, both on a dark backing). A click switches between
/// the two histograms; the right button's menu has logarithmic counts and
/// the zoom to the limits' range.
class THistogramPanel : public QWidget {
    Q_OBJECT
public:
    explicit THistogramPanel(QWidget* parent = nullptr);

    /// The histograms to show (the document's; they must outlive the
    /// panel's use and are read at every paint). Null: nothing to show.
    void SetHistograms(const HistogramState* histograms, bool colour, int rangeClass);
    /// The limits and the grey point (limit positions; NaN: no midtones
    /// curve), the full scale of the range class, and the units of the axis.
    void SetMarkers(double lower, double upper, double grey, double full);
    void SetUnits(const FileUnits& units);
    void SetLabels(const QString& original, const QString& stretched);
    void Retranslate(TLanguage language);
    /// ShowStretchedHistogram: the stretched histogram is shown (else the source one).
    bool ShowsStretched() const { return showStretched_; }
    void SetShowStretched(bool on);
    bool Logarithmic() const { return logarithmic_; }
    bool Zoomed() const { return zoomed_; }

    /// The range of limit positions the source plot spans now.
    PlotRange ShownRange() const;
    /// The x of a limit position in the source plot.
    double XOfPosition(double position) const;
    /// Height of the plot (the axis strip lies below it).
    int PlotHeight() const;

signals:
    void Toggled();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;

private:
    void RebuildPlot();
    void DrawAxis(QPainter& p, bool night);
    void DrawMarkers(QPainter& p, bool night);
    void DrawLabels(QPainter& p, bool night);

    // The stretched histogram first: the source histogram of a faint frame is
    // a black panel with one thin line at its left edge until it is zoomed.
    bool showStretched_ = true;
    // The source histogram zoomed to the limits, where a faint frame spreads
    // out; counts on a linear scale (a logarithmic one flattens the peak).
    bool logarithmic_ = false;
    bool zoomed_ = true;
    QString originalLabel_ = "Original";
    QString stretchedLabel_ = "Stretched";
    const HistogramState* hist_ = nullptr;
    bool colour_ = false;
    int rangeClass_ = 1;
    double lower_ = 0, upper_ = 65535, grey_ = NAN, full_ = 65535;
    FileUnits units_;
    HistogramPlot plot_;
    bool plotDirty_ = true;
    QMenu* menu_;
    QAction* mi_HistLog;
    QAction* mi_HistZoom;
};

}  // namespace nebulka
