#pragma once
// Saving the view as JPEG: the "Save image" submenu of the view's menu, the
// "Save corners" item and the quality submenu of the settings menu.
#include <QObject>
#include <QString>
#include <array>
#include <string>

#include "core/processing/DisplayBitmap.h"
#include "core/text/jazyk.h"
#include "core/view/JpegExport.h"

class QAction;
class QImage;
class QMenu;
class QWidget;

namespace nebulka {

struct Settings;
class ImageDocument;
class CommandRegistry;

class JpegExportMenu : public QObject {
    Q_OBJECT
public:
    explicit JpegExportMenu(QWidget* parent);

    /// "Save image" (MenuItem8) for the view's menu, "Save corners"
    /// (mi_UlozSachovnici) for the menu of the corners box and "JPG quality"
    /// (MenuItem12) for the settings menu.
    void AddCommands(CommandRegistry& registry);
    /// JpegQuality: percent of the checked quality item.
    int JpegQuality() const { return quality_; }

    /// Saves `request` at the chosen quality (hourglass meanwhile). The
    /// message for the user when it failed, else empty.
    QString Save(ExportRequest request, TLanguage language) const;
    /// mi_UlozZobrazeniDoJpg: saves a picture of the file `fileName` in
    /// `folder` (ending in "/") shown by `document`: 0 the actual view
    /// (`view`), 1 the whole image, 2 the corners and centre (`corners`, as
    /// the box shows them, without EXIF). The message for the user when it
    /// failed, else empty.
    QString SaveShown(int tag, const ImageDocument& document, const std::string& folder, const std::string& fileName,
                      const QImage& view, const DisplayBitmap& corners, TLanguage language) const;

    void ApplySettings(const Settings& s);
    void StoreSettings(Settings& s) const;
    void Retranslate(TLanguage language);

signals:
    /// mi_UlozZobrazeniDoJpg: the actual view (false) or the whole image (true).
    void SaveImageRequested(bool wholeImage);
    void SaveCornersRequested();

private:
    void ZmenaKvalityJPEG();

    QMenu* saveMenu_;  ///< MenuItem8
    QAction* mi_UlozVyrez;
    QAction* mi_UlozCelySnimek;
    QAction* mi_UlozSachovnici;
    QMenu* qualityMenu_;  ///< MenuItem12
    std::array<QAction*, 7> qualityItems_{};  ///< MenuItem16 ... MenuItem22
    int quality_ = 90;
};

/// The picture of a QImage for the core (converted to 32-bit pixels when it
/// has another format; `keep` then holds the converted copy).
PictureView PictureViewOf(const QImage& image, QImage& keep);

}  // namespace nebulka
