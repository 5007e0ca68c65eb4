#pragma once
// The information column: the navigator picture above the header cards of
// the shown file.
#include <QWidget>
#include <vector>

#include "image/ImageModel.h"
#include "processing/DisplayBitmap.h"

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
    /// NavigatorBitmap: the whole picture reduced into the navigator box
    /// (nothing while the column is hidden).
    void RebuildNavigator();
    void Retranslate(int language);

signals:
    /// A double click on the cards: the header editor is wanted.
    void EditorRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const ImageDocument& doc_;
    QWidget* pbNavigace;
    QTableWidget* vlParametry;
    DisplayBitmap navigator_;
};

}  // namespace nebulka
