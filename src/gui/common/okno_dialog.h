#pragma once
#include <QDialog>

#include "core/text/jazyk.h"

class QLabel;
class QPushButton;

namespace nebulka {

/// The picture at the left of the question and message dialog.
enum class AskIcon {
    Auto,         ///< a question for mode 1; for messages, by the caption: Error, Caution, else information
    Information,
    Warning,
    Error,
    Question,
};

/// The modal question and message dialog.
class Tfrm_dialog : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_dialog(QWidget* parent = nullptr);

    /// Mode 1: Yes (6), No (7), Cancel (2, also Escape and the close box).
    /// Any other mode: OK (1); the close box gives 2. The text is shown
    /// whole, wrapped at words (and selectable, so an error can be copied).
    int Ask(const QString& text, const QString& caption, int mode, AskIcon icon = AskIcon::Auto);
    /// A question whose Yes and No buttons say what they do (for example
    /// "Replace" and "Skip"); the results are those of mode 1.
    int AskWithAnswers(const QString& text, const QString& caption, const QString& yes, const QString& no,
                       AskIcon icon = AskIcon::Question);
    /// The button captions in `language`.
    void Retranslate(TLanguage language);

private:
    int Show(const QString& text, const QString& caption, bool question, AskIcon icon);

    TLanguage language_ = kEnglish;
    QLabel* messageLabel_;  ///< Label1: the message
    QLabel* Ikona;
    QPushButton* tl_ANO;
    QPushButton* tl_NE;
    QPushButton* tl_ZRUSIT;
    QPushButton* tl_OK;
};

}  // namespace nebulka
