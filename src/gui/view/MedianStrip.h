#pragma once
// The median strip at the top of the information column: first the button
// that computes the channel statistics of the shown file, then a small table
// of minimum, maximum and median per channel (one row for grey images, R, G
// and B for colour ones). The values live in the folder's median store, so
// the table is back whenever the file is shown again.
#include <QWidget>
#include <string>

#include "core/text/jazyk.h"
#include "core/view/FileUnits.h"

class QLabel;
class QPushButton;

namespace nebulka {

class MedianStore;

class MedianStrip : public QWidget {
    Q_OBJECT
public:
    MedianStrip(const MedianStore& store, QWidget* parent = nullptr);

    /// Offers tl_median or not (locked while a playback runs).
    void SetButtonEnabled(bool on);

    /// ZobrazPanelMedianu: shows the strip for the file `name`: its stored
    /// values, or the button when none are stored.
    void ZobrazPanelMedianu(const std::string& name);
    /// HodnotyMedianu: the stored values of `name` into the labels.
    void HodnotyMedianu(const std::string& name);
    /// The file shown (empty after ShowNothing).
    const std::string& ShownName() const { return name_; }
    /// No file: the strip is hidden.
    void ShowNothing();
    void SetUiScale(double scale) { uiScale_ = scale; }
    /// The values in the file's own units (of the image shown) or as held.
    void SetFileUnits(const FileUnits& units) { units_ = units; }
    void Retranslate(TLanguage language);

signals:
    /// tl_median was clicked for the file shown.
    void ComputeRequested();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void PlaceButton();
    void LayoutColumns();

    const MedianStore& store_;
    QLabel *lbl_Min, *lbl_Max, *lbl_Median;
    QLabel *lbl_R, *lbl_G, *lbl_B;
    QLabel *lbl_miR, *lbl_miG, *lbl_miB;
    QLabel *lbl_maR, *lbl_maG, *lbl_maB;
    QLabel *lbl_meR, *lbl_meG, *lbl_meB;
    QPushButton* tl_median;
    std::string name_;
    double uiScale_ = 1.0;
    FileUnits units_;
};

}  // namespace nebulka
