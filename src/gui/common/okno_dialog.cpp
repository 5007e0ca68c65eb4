/*
 * One modal dialog shows both messages and questions. Show picks the icon and sizes the wrapped
 * message label to its text and to the screen. It then shows either Yes, No and Cancel, or OK
 * alone, centres itself on the parent's window and runs exec(). Ask and AskWithAnswers set the Yes
 * and No captions before calling Show. AskWithAnswers puts back the captions of the language last
 * given to Retranslate afterwards.
 */
#include "gui/common/okno_dialog.h"
#include "core/text/TextIds.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/common/UiText.h"

namespace nebulka {

Tfrm_dialog::Tfrm_dialog(QWidget* parent) : QDialog(parent) {
    setObjectName("frm_dialog");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    Ikona = new QLabel(this);
    Ikona->setObjectName("Ikona");
    Ikona->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    messageLabel_ = new QLabel(this);
    messageLabel_->setObjectName("Label1");
    messageLabel_->setWordWrap(true);
    // Plain text, so angle brackets or ampersands in paths and error texts show as typed.
    messageLabel_->setTextFormat(Qt::PlainText);
    messageLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    messageLabel_->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    auto make = [this](const char* name, const QString& text, int result) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Each button ends the dialog with its own code, 6 Yes, 7 No, 2 Cancel and 1 OK, and
        // exec() returns that code.
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        return b;
    };
    tl_ANO = make("tl_ANO", "Ano", 6);
    tl_NE = make("tl_NE", "Ne", 7);
    tl_ZRUSIT = make("tl_ZRUSIT", "Zrušit", 2);
    tl_OK = make("tl_OK", "OK", 1);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(Ikona, 0, Qt::AlignTop);
    top->addWidget(messageLabel_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (auto* b : {tl_ANO, tl_NE, tl_ZRUSIT, tl_OK}) buttons->addWidget(b);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(14, 14, 14, 12);
    v->setSpacing(14);
    v->addLayout(top, 1);
    v->addLayout(buttons);
    // The dialog takes the size its text needs, every time.
    v->setSizeConstraint(QLayout::SetFixedSize);
}

// The OK button keeps its fixed caption; only the three question buttons follow the language.
void Tfrm_dialog::Retranslate(TLanguage language) {
    language_ = language;
    tl_ANO->setText(UiText(language, txYes));
    tl_NE->setText(UiText(language, txNo));
    tl_ZRUSIT->setText(UiText(language, txCancel));
}

int Tfrm_dialog::Ask(const QString& text, const QString& caption, int mode, AskIcon icon) {
    // The Yes and No captions are set again on each call, so a question always shows the current
    // language's captions.
    tl_ANO->setText(UiText(language_, txYes));
    tl_NE->setText(UiText(language_, txNo));
    return Show(text, caption, mode == 1, icon);
}

int Tfrm_dialog::AskWithAnswers(const QString& text, const QString& caption, const QString& yes, const QString& no,
                                AskIcon icon) {
    tl_ANO->setText(yes);
    tl_NE->setText(no);
    // The custom captions hold for this one run only, and the language's captions come back as
    // soon as the dialog closes.
    const int r = Show(text, caption, true, icon);
    tl_ANO->setText(UiText(language_, txYes));
    tl_NE->setText(UiText(language_, txNo));
    return r;
}

int Tfrm_dialog::Show(const QString& text, const QString& caption, bool question, AskIcon icon) {
    if (icon == AskIcon::Auto) {
        // Messages say by their caption what they are.
        auto is = [&caption](int id) { return caption == UiText(kCzech, id) || caption == UiText(kEnglish, id); };
        icon = question ? AskIcon::Question
               : is(txError)   ? AskIcon::Error
               : is(txCaution) ? AskIcon::Warning
                               : AskIcon::Information;
    }
    const QStyle::StandardPixmap picture = icon == AskIcon::Error     ? QStyle::SP_MessageBoxCritical
                                           : icon == AskIcon::Warning  ? QStyle::SP_MessageBoxWarning
                                           : icon == AskIcon::Question ? QStyle::SP_MessageBoxQuestion
                                                                       : QStyle::SP_MessageBoxInformation;
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    Ikona->setPixmap(style()->standardIcon(picture, nullptr, this).pixmap(side, side));
    Ikona->setProperty("icon", int(icon));

    // The text's width: its longest line, within a third of the screen (and at
    // least 280 pixels); long words such as paths may break after a slash.
    const QRect screen = (parentWidget() ? parentWidget()->screen() : QApplication::primaryScreen())->availableGeometry();
    const QFontMetrics fm(messageLabel_->font());
    // The width limit is the smaller of a third of the screen and 70 average characters, but never
    // below 280; for example, a 1920-pixel screen and 7-pixel characters give min(640, 490) = 490.
    const int widest = std::max(280, std::min(screen.width() / 3, fm.averageCharWidth() * 70));
    QString shown = text;
    int longest = 0;
    for (const QString& line : text.split('\n')) {
        longest = std::max(longest, fm.horizontalAdvance(line));
        for (const QString& word : line.split(' '))
            if (fm.horizontalAdvance(word) > widest) shown.replace(word, QString(word).replace('/', QStringLiteral("/\u200B")));
    }
    // The 4 pixels of slack keep the longest line from wrapping; for example, a 150-pixel line
    // gives 280, and a 600-pixel line with a limit of 490 gives 490.
    const int width = std::clamp(longest + 4, 280, widest);
    messageLabel_->setText(shown);
    messageLabel_->setFixedWidth(width);
    // The height for that width lets every wrapped line show, and the label is never lower than
    // the icon.
    messageLabel_->setMinimumHeight(std::max(side, messageLabel_->heightForWidth(width)));
    setWindowTitle(caption);
    tl_ANO->setVisible(question);
    tl_NE->setVisible(question);
    tl_ZRUSIT->setVisible(question);
    tl_OK->setVisible(!question);
    (question ? tl_ANO : tl_OK)->setDefault(true);
    (question ? tl_ANO : tl_OK)->setFocus();
    adjustSize();
    if (parentWidget() && parentWidget()->isVisible()) {
        const QRect pr = parentWidget()->window()->frameGeometry();
        // The dialog's centre goes to the centre of the parent's top-level frame; a hidden parent
        // leaves the window system's placement.
        move(pr.center() - rect().center());
    }
    // Escape and the close box reject the dialog; they count as Cancel.
    const int r = exec();
    // Rejected is 0, so mapping it to 2 makes Escape and the close box read as Cancel, also for an
    // OK-only message.
    return r == QDialog::Rejected ? 2 : r;
}

}  // namespace nebulka
