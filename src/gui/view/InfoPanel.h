#pragma once
// The information column: the navigator picture above the header cards of
// the shown file.
#include <QWidget>
#include <string>
#include <vector>

#include "image/ImageModel.h"
#include "processing/DisplayBitmap.h"

class QPushButton;
class QTableWidget;

namespace nebulka {

class ImageDocument;

class InfoPanel : public QWidget {
    Q_OBJECT
public:
    InfoPanel(const ImageDocument& document, QWidget* parent = nullptr);

    /// The cards of the file, in file order (the reader keeps the values
    /// without the blanks and control characters around them).
    void ShowHeader(const std::vector<TFitHeaderLine>& header);
    void ClearHeader();
    /// Puts `strip` above the navigator (the median strip).
    void PlaceOnTop(QWidget* strip);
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
    void Retranslate(int language);

signals:
    /// tl_VlastniRazeni: the preferred order is to be edited.
    void CustomOrderRequested();
    /// A double click on the cards: the header editor is wanted.
    void EditorRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const ImageDocument& doc_;
    QWidget* pbNavigace;
    QTableWidget* vlParametry;
    QPushButton* tl_VlastniRazeni;
    std::vector<std::string> preferredKeys_;
    DisplayBitmap navigator_;
};

}  // namespace nebulka
