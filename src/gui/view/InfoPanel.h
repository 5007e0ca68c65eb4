#pragma once
// The information column: the navigator picture with the frame of the
// visible part above the header cards of the shown file, and the lower box
// with its button at the bottom.
#include <QWidget>
#include <string>
#include <vector>

#include "core/image/ImageModel.h"
#include "core/processing/DisplayBitmap.h"
#include "core/text/jazyk.h"
#include "gui/view/ViewGeometry.h"

class QAction;
class QLabel;
class QPushButton;
class QToolButton;
class QTableWidget;

namespace nebulka {

class CommandRegistry;
class ImageDocument;

class InfoPanel : public QWidget {
    Q_OBJECT
public:
    InfoPanel(const ImageDocument& document, QWidget* parent = nullptr);

    /// The cards of the file, in file order (the reader keeps the values
    /// without the blanks and control characters around them).
    void ShowHeader(const std::vector<TFitHeaderLine>& header);
    void ClearHeader();
    /// The row "Image HDU n of m" with its previous and next buttons, from
    /// the document's image HDUs; shown only while the file holds more
    /// than one.
    void ShowImageHdus();
    /// The frame's scale, field, north and centre on the sky from its
    /// header's world coordinates; nothing for a frame without them. Also
    /// run by RebuildNavigator: north turns with the picture.
    void ShowSky();
    /// Puts `strip` above the navigator (the median strip).
    void PlaceOnTop(QWidget* strip);
    /// Puts `box` (the inspection box) at the bottom of the column, and
    /// beside tl_VlastniRazeni (the strip pnl_Sachovnice) the button
    /// tl_Sachovnice that opens the menu of `modes`.
    void PlaceAtBottom(QAction* modes, QWidget* box);
    /// The main view's layout and scroll position: the navigator's frame,
    /// and whether the navigator is shown at all.
    void SetViewGeometry(const ViewGeometry& g);
    /// The preferred key order (PreferredKeys); the rows are ordered by it
    /// after every ShowHeader.
    void SetPreferredKeys(const std::vector<std::string>& keys);
    /// ApplyPreferredOrder: the rows with preferred keys first, in that order.
    void ApplyPreferredOrder();
    /// The keys of the rows, in row order.
    std::vector<std::string> Keys() const;
    /// NavigatorBitmap: the whole picture reduced into the navigator box
    /// (nothing while the column is hidden).
    void RebuildNavigator();
    void Retranslate(TLanguage language);

    /// The keys' actions of the image HDU arrows.
    void AddCommands(CommandRegistry& registry);
    /// Offers tl_VlastniRazeni or not (locked while a playback runs).
    void SetOrderButtonEnabled(bool on);

signals:
    /// tl_VlastniRazeni: the preferred order is to be edited.
    void CustomOrderRequested();
    /// A double click on the cards: the header editor is wanted.
    void EditorRequested();
    /// ScrollToNavigatorPoint: the main view is to scroll to this position.
    void ScrollRequested(const QPoint& scroll);
    /// Another image HDU of the file shown is wanted (0-based HDU number).
    void ImageHduChosen(int hdu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    /// Height of the navigator in a high column.
    static constexpr int kNavigatorHeight = 200;
    void FitButtonStrip();
    void FitKeyColumn();
    void FitHeights();
    void PaintNavigator();
    void ScrollToNavigatorPoint(const QPoint& p);
    void StepImageHdu(int step);

    const ImageDocument& doc_;
    QWidget* pbNavigace;
    QTableWidget* vlParametry;
    QPushButton* tl_VlastniRazeni;
    QWidget* pnl_Sachovnice;
    QWidget* pnl_Hdu;
    QLabel* lbl_Hdu;
    QLabel* lbl_Obloha;  ///< the frame on the sky
    QToolButton* tl_HduZpet;
    QToolButton* tl_HduVpred;
    TLanguage language_ = kEnglish;
    ViewGeometry view_;
    bool navigatorDragging_ = false;  ///< NavigatorDragging
    std::vector<std::string> preferredKeys_;
    DisplayBitmap navigator_;
};

}  // namespace nebulka
