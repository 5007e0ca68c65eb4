/*
 * A panel of labels shows the shown frame's star figures and the folder's measuring progress.
 * ShowStars and ShowNothing store the stars and the pending flag, then call Fill, which sets the
 * state line and the seven values. ShowProgress shows the progress line only while files remain.
 * Retranslate rewrites every caption, then runs ShowProgress and Fill again, so the stored counts,
 * stars and pending state appear in the new language.
 */
#include "gui/stars/StarStrip.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "core/text/TextIds.h"
#include "gui/common/Named.h"
#include "gui/common/UiText.h"

namespace nebulka {

namespace {

QString Number(double v, int decimals) { return QString::number(v, 'f', decimals); }

// Background and noise: whole numbers for large values, a few digits for small ones.
QString Level(double v) {
    const double a = std::fabs(v);
    // Decimals by size: 2500 gives 2500, 42.37 gives 42.4, 0.5 gives 0.500 and 0.01234 gives
    // 0.012340.
    return Number(v, a >= 1000 ? 0 : a >= 10 ? 1 : a >= 0.1 ? 3 : 6);
}

}  // namespace

StarStrip::StarStrip(QWidget* parent) : QWidget(parent) {
    setObjectName("pnl_hvezdy");
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 4, 6, 4);
    v->setSpacing(2);
    auto* head = new QHBoxLayout;
    title_ = Named(new QLabel(this), "lbl_hvezdy");
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    state_ = Named(new QLabel(this), "lbl_hvezdy_stav");
    head->addWidget(title_);
    head->addWidget(state_, 1);
    v->addLayout(head);
    // The folder's progress on a line of its own, while the folder is measured.
    progress_ = Named(new QLabel(this), "lbl_hvezdy_prubeh");
    progress_->hide();
    v->addWidget(progress_);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(0);
    static const char* const kNames[kRows] = {"lbl_hvezdy_pocet", "lbl_hvezdy_hfr",   "lbl_hvezdy_fwhm", "lbl_hvezdy_exc",
                                              "lbl_hvezdy_pozadi", "lbl_hvezdy_sum", "lbl_hvezdy_skore"};
    // Two pairs of columns: count, HFR, FWHM and eccentricity on the left,
    // background, noise and score on the right.
    for (int i = 0; i < kRows; ++i) {
        keys_[i] = new QLabel(this);
        values_[i] = Named(new QLabel(this), kNames[i]);
        values_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Items 0 to 3 fill grid rows 0 to 3 in columns 0 and 1. Items 4 to 6 start again at row 0
        // in columns 2 and 3, so i = 5 lands in row 1.
        const int row = i < 4 ? i : i - 4, col = i < 4 ? 0 : 2;
        grid->addWidget(keys_[i], row, col);
        grid->addWidget(values_[i], row, col + 1);
    }
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 2);
    v->addLayout(grid);
    // Captions come from the stored language_ and the values are emptied, and the strip starts
    // hidden.
    Retranslate(language_);
    ShowNothing();
}

QString StarStrip::PixelsText(double px, double arcsec) {
    QString t = Number(px, 2) + " px";
    // Seconds of arc are added only when positive: 2.5 and 3.1 give "2.50 px  3.10″", while 0 or
    // less leaves the pixels alone.
    if (arcsec > 0) t += QString::fromUtf8("  %1″").arg(Number(arcsec, 2));
    return t;
}

void StarStrip::ShowStars(const std::shared_ptr<const TFrameStars>& stars, bool pending) {
    stars_ = stars;
    pending_ = pending;
    Fill();
    show();
}

void StarStrip::ShowNothing() {
    stars_.reset();
    pending_ = false;
    Fill();
    hide();
}

void StarStrip::ShowProgress(int done, int total) {
    done_ = done;
    total_ = total;
    // Hidden when there is nothing to measure (total 0) or everything is done. The text is set
    // either way, so it is current when the line appears.
    progress_->setVisible(total > 0 && done < total);
    progress_->setText(UiText(language_, txStarsProgress).arg(done).arg(total));
}

void StarStrip::Fill() {
    const TFrameStars* f = stars_.get();
    // Figures are shown only for a valid frame that is neither crowded nor short of memory.
    const bool figures = f && f->Valid && !f->Crowded && !f->NoMemory;
    // The pending flag is checked first, so the measuring text shows whatever stars are held.
    if (pending_) state_->setText(UiText(language_, txMeasuringStars));
    else if (f && f->Crowded) state_->setText(UiText(language_, txStarsCrowded));
    else if (f && !figures) state_->setText(UiText(language_, txStarsNotMeasured));
    else state_->clear();
    // When figures follow, the values are emptied so none keeps text from an earlier frame. With
    // no figures, every value reads a dash.
    for (QLabel* l : values_) l->setText(figures ? QString() : QStringLiteral("–"));
    if (!figures) return;
    values_[kCount]->setText(QString::number(f->Count));
    // With no stars counted, the star-based values stay dashes while background and noise are
    // still shown.
    const bool some = f->Count > 0;
    values_[kHfr]->setText(some ? PixelsText(f->Hfr, f->HfrArcsec) : QStringLiteral("–"));
    values_[kFwhm]->setText(some ? PixelsText(f->Fwhm, f->FwhmArcsec) : QStringLiteral("–"));
    values_[kEccentricity]->setText(some ? Number(f->Eccentricity, 2) : QStringLiteral("–"));
    values_[kBackground]->setText(Level(f->Background));
    values_[kNoise]->setText(Level(f->Noise));
    // Scores of 100 and above lose their decimals: 152.7 gives 153, while 12.3 gives 12.30.
    values_[kScore]->setText(some ? Number(f->Score, f->Score >= 100 ? 0 : 2) : QStringLiteral("–"));
}

void StarStrip::Retranslate(TLanguage language) {
    language_ = language;
    title_->setText(UiText(language, txStars));
    keys_[kCount]->setText(UiText(language, txStarCount));
    // HFR and FWHM stay the same in every language.
    keys_[kHfr]->setText("HFR");
    keys_[kFwhm]->setText("FWHM");
    keys_[kEccentricity]->setText(UiText(language, txEccentricity));
    keys_[kBackground]->setText(UiText(language, txSkyBackground));
    keys_[kNoise]->setText(UiText(language, txNoise));
    keys_[kScore]->setText(UiText(language, txScore));
    ShowProgress(done_, total_);
    Fill();
}

}  // namespace nebulka
