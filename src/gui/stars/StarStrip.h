#pragma once
// The star figures of the shown frame in the information column: star
// count, HFR and FWHM (in pixels, and in arcseconds when the file gives the
// pixel scale), eccentricity, background, noise and the score; a line says
// while they are measured or why there are none.
#include <QWidget>
#include <memory>

#include "core/stars/StarField.h"
#include "core/text/jazyk.h"

class QLabel;

namespace nebulka {

class StarStrip : public QWidget {
    Q_OBJECT
public:
    explicit StarStrip(QWidget* parent = nullptr);

    /// The shown frame's stars (null: none), and whether they are still to come.
    void ShowStars(const std::shared_ptr<const TFrameStars>& stars, bool pending);
    /// No frame is shown.
    void ShowNothing();
    /// The folder's progress: done of total (hidden when all are done).
    void ShowProgress(int done, int total);
    void Retranslate(TLanguage language);

    /// The text of one figure as the strip shows it (tests read the labels).
    static QString PixelsText(double px, double arcsec);

private:
    void Fill();

    enum { kCount, kHfr, kFwhm, kEccentricity, kBackground, kNoise, kScore, kRows };
    QLabel* title_;
    QLabel* state_;
    QLabel* progress_;
    int done_ = 0, total_ = 0;
    QLabel* keys_[kRows];
    QLabel* values_[kRows];
    std::shared_ptr<const TFrameStars> stars_;
    bool pending_ = false;
    TLanguage language_ = kEnglish;
};

}  // namespace nebulka
