#pragma once
#include <QLabel>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "core/text/jazyk.h"

class QStatusBar;

namespace nebulka {

/// A status-bar panel: as wide as its text asks for when the window has room,
/// narrower when it has not, so the panels never push the window wider. A
/// text that does not fit is shortened: to the first of its shorter forms
/// that fits, else cut with an ellipsis, never in the middle of a word without one.
class TStatusPanel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void SetPreferredWidth(int width);
    /// The text, and shorter forms of it, longest first.
    void SetTexts(const QStringList& forms);
    /// The whole text (what text() shows may be a shorter form).
    const QString& FullText() const { return full_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void ShowFitting();
    int preferredWidth_ = 100;
    QString full_;
    QStringList forms_;
};

/// The six panels of the status bar: 0 version, 1 number of files,
/// 2 resolution or load error, 3 data kind, 4 smooth-interpolation mode,
/// 5 timing line.
class StatusPanels {
public:
    enum Panel { Version = 0, FileCount = 1, Resolution = 2, DataKind = 3, Interpolation = 4, Timing = 5 };

    explicit StatusPanels(QStatusBar& bar);
    /// Sets a panel's text; the panel asks for the text's width plus a margin of
    /// 50 × `uiScale` pixels.
    void Set(int panel, const QString& text, double uiScale);
    /// Only the text and its shorter forms, the width asked for stays (the
    /// often changing timing line, which takes the room the others leave).
    void SetTexts(int panel, const QStringList& forms);
    /// The whole text of a panel.
    QString Text(int panel) const;
    /// The timing line: reading, processing and drawing the image shown, in
    /// milliseconds, with shorter forms for a narrow window.
    void ShowTimings(double loadMs, double recomputeMs, double redrawMs, TLanguage language);

private:
    TStatusPanel* panels_[6];
};

}  // namespace nebulka

namespace nebulka {

class ImageDocument;

/// "Resolution W × H (M Mpix)" of the shown image, in `language`.
QString ResolutionText(const ImageDocument& document, TLanguage language);
/// "Number of files: N" in `language`.
QString FileCountText(std::int64_t count, TLanguage language);

}  // namespace nebulka
