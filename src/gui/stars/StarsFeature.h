#pragma once
// The star figures in the window: the background measuring of the folder
// with its progress, and the shown frame's figures in the
// information column. Connects itself to the pieces it follows.
#include <QObject>

class QAction;

#include "core/text/jazyk.h"


namespace nebulka {

class FileListPanel;
class ImageController;
class ImageView;
class InfoPanel;
class RawModePanel;
class StarMeasuring;
class StarOverlay;
class StarStrip;

class StarsFeature : public QObject {
    Q_OBJECT
public:
    /// `workers` threads measure the folder in the background.
    StarsFeature(ImageController& controller, FileListPanel& files, InfoPanel& info, RawModePanel& rawMode,
                 ImageView& view, int workers, QObject* parent = nullptr);

    StarMeasuring& Measuring() const { return *measuring_; }
    StarStrip& Strip() const { return *strip_; }
    StarOverlay& Overlay() const { return *overlay_; }
    /// mi_Hvezdy: the stars drawn over the picture (a check item of the image's menu).
    QAction* ToggleAction() const { return toggle_; }

public slots:
    void Retranslate(TLanguage language);

private:
    ImageController& controller_;
    StarMeasuring* measuring_;
    StarStrip* strip_;
    StarOverlay* overlay_;
    QAction* toggle_;
};

}  // namespace nebulka
