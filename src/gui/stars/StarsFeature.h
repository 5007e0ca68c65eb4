#pragma once
// The star figures in the window: the background measuring of the folder
// with its progress, and the shown frame's figures in the
// information column. Connects itself to the pieces it follows.
#include <QObject>

#include "core/text/jazyk.h"


namespace nebulka {

class FileListPanel;
class ImageController;
class InfoPanel;
class RawModePanel;
class StarMeasuring;
class StarStrip;

class StarsFeature : public QObject {
    Q_OBJECT
public:
    /// `workers` threads measure the folder in the background.
    StarsFeature(ImageController& controller, FileListPanel& files, InfoPanel& info, RawModePanel& rawMode,
                 int workers, QObject* parent = nullptr);

    StarMeasuring& Measuring() const { return *measuring_; }
    StarStrip& Strip() const { return *strip_; }

public slots:
    void Retranslate(TLanguage language);

private:
    ImageController& controller_;
    StarMeasuring* measuring_;
    StarStrip* strip_;
};

}  // namespace nebulka
