/*
 * Builds the JPEG menus and turns their choices into export calls: the save items only emit
 * signals, the caller then calls SaveShown to assemble an ExportRequest from the document, and
 * Save adds the quality of the checked item before exporting. The seven quality items form one
 * exclusive group, and the checked index is also what the settings store.
 */
#include "gui/view/JpegExportMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QImage>
#include <QMenu>

#include "core/app/Settings.h"
#include "core/text/TextIds.h"
#include "core/view/ImageDocument.h"
#include "gui/common/CommandRegistry.h"
#include "gui/common/Named.h"
#include "gui/common/UiText.h"

namespace nebulka {

JpegExportMenu::JpegExportMenu(QWidget* parent) : QObject(parent) {
    saveMenu_ = Named(new QMenu(parent), "MenuItem8");
    mi_UlozVyrez = Named(saveMenu_->addAction(QString()), "mi_UlozVyrez");
    mi_UlozCelySnimek = Named(saveMenu_->addAction(QString()), "mi_UlozCelySnimek");
    // Not added to any menu here; AddCommands hands it to the registry on its own.
    mi_UlozSachovnici = Named(new QAction(this), "mi_UlozSachovnici");
    connect(mi_UlozVyrez, &QAction::triggered, this, [this] { emit SaveImageRequested(false); });
    connect(mi_UlozCelySnimek, &QAction::triggered, this, [this] { emit SaveImageRequested(true); });
    connect(mi_UlozSachovnici, &QAction::triggered, this, &JpegExportMenu::SaveCornersRequested);

    qualityMenu_ = Named(new QMenu(parent), "MenuItem12");
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    // Each item's label is the percent JpegQualityOfItem gives for its index, and its object name
    // runs from MenuItem16.
    for (int i = 0; i < 7; ++i) {
        QAction* a = qualityMenu_->addAction(QString::number(JpegQualityOfItem(i)) + "%");
        a->setObjectName(QString("MenuItem%1").arg(16 + i));
        a->setCheckable(true);
        group->addAction(a);
        connect(a, &QAction::triggered, this, &JpegExportMenu::ZmenaKvalityJPEG);
        qualityItems_[std::size_t(i)] = a;
    }
    // Index 4 starts checked; quality_ keeps its initial value until an item is triggered or
    // ApplySettings runs.
    qualityItems_[4]->setChecked(true);
}

void JpegExportMenu::AddCommands(CommandRegistry& registry) {
    registry.Add(MenuEntry::SaveImageMenu, saveMenu_->menuAction());
    registry.Add(MenuEntry::SaveCornersItem, mi_UlozSachovnici);
    registry.Add(MenuEntry::JpegQualityMenu, qualityMenu_->menuAction());
}

void JpegExportMenu::ZmenaKvalityJPEG() {
    // When none of the first six items is checked, the seventh (index 6) is taken.
    int item = 6;
    for (int i = 0; i < 6; ++i)
        if (qualityItems_[std::size_t(i)]->isChecked()) {
            item = i;
            break;
        }
    quality_ = JpegQualityOfItem(item);
}

QString JpegExportMenu::Save(ExportRequest request, TLanguage language) const {
    // The request is taken by value, so the quality is set without touching the caller's copy.
    request.Quality = quality_;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ExportResult r = ExportJpeg(request);
    QApplication::restoreOverrideCursor();
    return QString::fromStdString(ExportProblemText(r, language));
}

QString JpegExportMenu::SaveShown(int tag, const ImageDocument& doc, const std::string& folder,
                                  const std::string& fileName, const QImage& view, const DisplayBitmap& corners,
                                  TLanguage language) const {
    ExportRequest rq;
    rq.Folder = folder;
    rq.FileName = fileName;
    QImage shown;
    if (tag == 0) {
        // shown holds any converted copy the view points into, and it must live until Save
        // returns.
        rq.Picture = PictureViewOf(view, shown);
    } else if (tag == 1) {
        rq.Picture = ViewOf(doc.Display());
    } else {
        rq.Picture = ViewOf(corners);
        rq.Infix = kCornersPictureInfix;
        // The corners picture gets its own file-name infix and no EXIF block.
        rq.WithExif = false;
    }
    // Header and EXIF are passed as pointers into the document, so the document must outlive the
    // export.
    rq.Header = &doc.Header();
    rq.Exif = &doc.Image().Exif;
    rq.SourceKind = std::uint8_t(doc.Image().SourceKind);
    return Save(rq, language);
}

void JpegExportMenu::ApplySettings(const Settings& s) {
    qualityItems_[std::size_t(std::clamp(s.jpegQuality, 0, 6))]->setChecked(true);
    // setChecked does not emit triggered, so the quality is recomputed here; a stored 9 is clamped
    // to item 6.
    ZmenaKvalityJPEG();
}

void JpegExportMenu::StoreSettings(Settings& s) const {
    // Same fallback as ZmenaKvalityJPEG: index 6 unless one of the first six is checked.
    s.jpegQuality = 6;
    for (int i = 0; i < 6; ++i)
        if (qualityItems_[std::size_t(i)]->isChecked()) s.jpegQuality = i;
}

void JpegExportMenu::Retranslate(TLanguage language) {
    saveMenu_->setTitle(UiText(language, txSaveImage));
    mi_UlozVyrez->setText(UiText(language, txCurrentView));
    mi_UlozCelySnimek->setText(UiText(language, txWholeImage));
    mi_UlozSachovnici->setText(UiText(language, txSaveCorners));
    qualityMenu_->setTitle(UiText(language, txJpgQuality));
}

PictureView PictureViewOf(const QImage& image, QImage& keep) {
    keep = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
               ? image
               : image.convertToFormat(QImage::Format_RGB32);
    // A failed conversion gives an empty view.
    if (keep.isNull()) return {};
    // The stride is the image's bytes per line, which may exceed width times four.
    return PictureView{keep.constBits(), std::uint32_t(keep.width()), std::uint32_t(keep.height()),
                       std::size_t(keep.bytesPerLine()), false};
}

}  // namespace nebulka
