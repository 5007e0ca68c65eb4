#pragma once
// The camera raw mode of the top bar: the developed sensor data ("Raw data")
// or the camera's embedded preview ("Thumbnail", the default).
#include <QWidget>

#include "core/text/jazyk.h"

class QRadioButton;

namespace nebulka {

class RawModePanel : public QWidget {
    Q_OBJECT
public:
    explicit RawModePanel(QWidget* parent = nullptr);

    /// True while "Thumbnail" is checked.
    bool PreviewChosen() const;
    /// Enabled for FITS and camera raw files, disabled while a SER file is shown.
    void ShowSourceKind(int sourceKind);

public slots:
    void Retranslate(TLanguage language);

signals:
    /// ZmenTypRawDat: the user switched the mode (`preview`: "Thumbnail").
    void ModeChanged(bool preview);

private:
    QRadioButton* rbSurove;
    QRadioButton* rbNahled;
};

}  // namespace nebulka
