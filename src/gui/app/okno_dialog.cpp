/*
 * A modal message box that is built once and reused. Ask fills in the text and caption, shows
 * either Yes, No and Cancel or OK alone, runs the dialog and returns the result code of the
 * pressed button. Retranslate sets the captions of Yes, No and Cancel.
 */
#include "app/okno_dialog.h"
#include "app/TextIds.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/UiText.h"

namespace nebulka {

Tfrm_dialog::Tfrm_dialog(QWidget* parent) : QDialog(parent) {
    setObjectName("frm_dialog");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    Ikona = new QLabel(this);
    Ikona->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48));
    Ikona->setAlignment(Qt::AlignTop);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    Label1->setMinimumWidth(280);
    // Each button ends exec through done with its own code, so Ask gets that code back rather than
    // Accepted or Rejected.
    auto make = [this](const char* name, const QString& text, int result) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        return b;
    };
    tl_ANO = make("tl_ANO", "Ano", 6);
    tl_NE = make("tl_NE", "Ne", 7);
    tl_ZRUSIT = make("tl_ZRUSIT", "Zrušit", 2);
    tl_OK = make("tl_OK", "OK", 1);

    auto* top = new QHBoxLayout;
    top->addWidget(Ikona);
    top->addWidget(Label1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (auto* b : {tl_ANO, tl_NE, tl_ZRUSIT, tl_OK}) buttons->addWidget(b);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top, 1);
    v->addLayout(buttons);
}

void Tfrm_dialog::Retranslate(int language) {
    tl_ANO->setText(UiText(language, txYes));
    tl_NE->setText(UiText(language, txNo));
    tl_ZRUSIT->setText(UiText(language, txCancel));
}

int Tfrm_dialog::Ask(const QString& text, const QString& caption, int mode) {
    Label1->setText(text);
    setWindowTitle(caption);
    const bool question = mode == 1;
    tl_ANO->setVisible(question);
    tl_NE->setVisible(question);
    tl_ZRUSIT->setVisible(question);
    // Only one set of buttons is visible at a time. Its first button becomes the default and takes
    // focus, so Enter picks Yes or OK.
    tl_OK->setVisible(!question);
    (question ? tl_ANO : tl_OK)->setDefault(true);
    (question ? tl_ANO : tl_OK)->setFocus();
    adjustSize();
    // The dialog is centred on the parent's frame only while the parent is shown; otherwise the
    // window system places it.
    if (parentWidget() && parentWidget()->isVisible()) {
        const QRect pr = parentWidget()->frameGeometry();
        move(pr.center() - rect().center());
    }
    // Escape and the close box reject the dialog; they count as Cancel.
    const int r = exec();
    // Example: Escape makes exec return Rejected (0), which becomes 2. OK's done(1) passes through
    // unchanged as 1.
    return r == QDialog::Rejected ? 2 : r;
}

}  // namespace nebulka
