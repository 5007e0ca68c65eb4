/*
 * Builds the six status-bar panels and fills them with text. Each TStatusPanel holds its text in
 * several forms, longest first, and ShowFitting picks the first form that fits the label's current
 * width. This choice is made again on every resize, so a narrowing window switches to shorter
 * forms instead of growing. StatusPanels creates the panels and gives only the timing panel the
 * bar's stretch. Its Set also resizes a panel's preferred width to the new text, while SetTexts
 * keeps the width.
 */
#include "gui/app/StatusBar.h"
#include "core/text/TextIds.h"

#include <QStatusBar>
#include <cmath>

#include "core/view/ImageDocument.h"
#include "gui/common/UiText.h"

namespace nebulka {

// updateGeometry makes the status bar ask sizeHint again, which reports this width.
void TStatusPanel::SetPreferredWidth(int width) {
    preferredWidth_ = width;
    updateGeometry();
}
void TStatusPanel::SetTexts(const QStringList& forms) {
    forms_ = forms;
    // The tooltip shows the whole text only when shorter forms exist and may be on display.
    full_ = forms.isEmpty() ? QString() : forms.first();
    setToolTip(forms.size() > 1 ? full_ : QString());
    ShowFitting();
}

void TStatusPanel::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    ShowFitting();
}

void TStatusPanel::ShowFitting() {
    // The room left for text after both margins and 4 spare pixels, e.g. a 200-pixel contents rect
    // with no margin gives 196.
    const int room = contentsRect().width() - 2 * margin() - 4;
    const QFontMetrics fm = fontMetrics();
    for (const QString& form : forms_)
        if (fm.horizontalAdvance(form) <= room) {
            QLabel::setText(form);
            return;
        }
    // No form fits: the last, shortest form is cut with an ellipsis, with a negative room clamped
    // to zero; with no forms the label is emptied.
    QLabel::setText(fm.elidedText(forms_.isEmpty() ? QString() : forms_.last(), Qt::ElideRight, std::max(room, 0)));
}

QSize TStatusPanel::sizeHint() const { return {preferredWidth_, QLabel::sizeHint().height()}; }
// A 16-pixel minimum lets the bar squeeze panels rather than widen the window.
QSize TStatusPanel::minimumSizeHint() const { return {16, QLabel::minimumSizeHint().height()}; }

StatusPanels::StatusPanels(QStatusBar& bar) {
    const int widths[6] = {100, 150, 250, 200, 200, 200};
    for (int i = 0; i < 6; ++i) {
        auto* panel = new TStatusPanel(&bar);
        panel->setObjectName(QString("StavovyRadek%1").arg(i));
        panel->SetPreferredWidth(widths[i]);
        panel->setFrameShape(QFrame::StyledPanel);
        // The timing panel is right-aligned and gets stretch 1, so it takes whatever room the
        // other five leave.
        if (i == Timing) panel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        bar.addWidget(panel, i == Timing ? 1 : 0);
        panels_[i] = panel;
    }
}

void StatusPanels::Set(int panel, const QString& text, double uiScale) {
    // Panel indexes outside 0 to 5 are ignored, here and in SetTexts and Text.
    if (panel < 0 || panel > 5) return;
    TStatusPanel* l = panels_[panel];
    l->SetTexts({text});
    // The text and a small margin: with the frame and the spacing of the bar
    // every panel shows its whole text in a window of the default size.
    l->SetPreferredWidth(l->fontMetrics().horizontalAdvance(text) + int(std::lround(12 * uiScale)));
}

void StatusPanels::SetTexts(int panel, const QStringList& forms) {
    if (panel >= 0 && panel <= 5) panels_[panel]->SetTexts(forms);
}

QString StatusPanels::Text(int panel) const { return panel >= 0 && panel <= 5 ? panels_[panel]->FullText() : QString(); }

// Three forms, e.g. 12.3, 3.2 and 4.0 ms give the labelled line, then "12.3 + 3.2 + 4.0 ms", then
// "20 ms".
void StatusPanels::ShowTimings(double loadMs, double recomputeMs, double redrawMs, TLanguage language) {
    SetTexts(Timing, {QString::asprintf("%s: %.2f ms  %s: %.2f ms  %s: %.2f ms",
                                        UiText(language, txDataLoad).toUtf8().constData(), loadMs,
                                        UiText(language, txDataProcessing).toUtf8().constData(), recomputeMs,
                                        UiText(language, txRedraw).toUtf8().constData(), redrawMs),
                      QString::asprintf("%.1f + %.1f + %.1f ms", loadMs, recomputeMs, redrawMs),
                      QString::asprintf("%.0f ms", loadMs + recomputeMs + redrawMs)});
}

QString ResolutionText(const ImageDocument& document, TLanguage language) {
    // Megapixels are width times height times one millionth, e.g. 6000 × 4000 gives 24.0 Mpix.
    return QString::asprintf("%s %u × %u (%.1f Mpix)", UiText(language, txResolution).toUtf8().constData(), document.Width(),
                             document.Height(), double(document.Width()) * double(document.Height()) * 0.000001);
}

QString FileCountText(std::int64_t count, TLanguage language) {
    return QString("%1: %2").arg(UiText(language, txNumberOfFiles)).arg(count);
}

}  // namespace nebulka
