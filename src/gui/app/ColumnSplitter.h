#pragma once
// The splitter of the main window's three columns: the left column, the
// image and the information column. It shares its width among them by the
// widths the user gave the side columns (ShareColumns) whenever its width
// changes; a drag of a handle gives a side column the width it keeps.
#include <QList>
#include <QSplitter>

#include "gui/app/ColumnWidths.h"

namespace nebulka {

class ColumnSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit ColumnSplitter(QWidget* parent = nullptr);

    /// The columns, left to right.
    void SetColumns(QWidget* left, QWidget* image, QWidget* information);
    void SetUiScale(double scale) { uiScale_ = scale; }
    /// The widths the side columns are to have, in pixels; widths below the
    /// comfortable ones (a column squeezed in a small window and stored so)
    /// are raised to them. ShareWidth lays them out.
    void SetWantedWidths(int leftPixels, int informationPixels);
    /// Lays the columns out for the splitter's width from the widths the
    /// user gave them.
    void ShareWidth();
    /// Widths set on the splitter since the last ShareWidth (by hand)
    /// become the columns' own.
    void TakeUserWidths();
    int LeftWidth() const { return leftWidth_; }
    /// The width the information column has, or opens with when hidden.
    int InformationWidth() const { return informationWidth_; }
    /// The stored widths of the side columns (in units of the interface
    /// scale), laid out in the window now.
    void ApplyStoredWidths(int leftUnits, int informationUnits);
    /// The widths the user gave the side columns, in units of the interface
    /// scale, also where a small window squeezes them now.
    void StoreWidths(int& leftUnits, int& informationUnits);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    /// The comfortable widths of the columns at the interface scale.
    ColumnLimits Limits() const;

    QWidget* left_ = nullptr;
    QWidget* information_ = nullptr;
    double uiScale_ = 1.0;
    int leftWidth_ = 275;
    int informationWidth_ = 330;
    QList<int> sharedSizes_;  ///< the sizes after the last ShareWidth
};

}  // namespace nebulka
