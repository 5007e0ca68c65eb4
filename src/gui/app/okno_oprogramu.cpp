/*
 * Shows the About box: the title and the drawn logo side by side, a block of selectable text about
 * the program, and an OK button. InfoText builds the text. FormShow sets that text, fixes the
 * window's size and centres it; it runs on every showEvent, and again from Retranslate while the
 * window is open. Otherwise Retranslate only stores the language, which takes effect at the next
 * FormShow.
 */
#include "gui/app/okno_oprogramu.h"

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app/AboutText.h"
#include "core/app/Version.h"
#include "core/image/LibRawBinding.h"
#include "core/text/TextIds.h"
#include "core/view/Logo.h"
#include "gui/common/Named.h"
#include "gui/common/UiText.h"

namespace nebulka {

QPixmap LogoPicture(int size) {
    // The logo the core draws, the same as the installed icon.
    if (size <= 0) return QPixmap();
    // DrawLogo gives size x size pixels of four bytes each. An empty result gives a null pixmap.
    const std::vector<std::uint8_t> pixels = DrawLogo(std::uint32_t(size));
    if (pixels.empty()) return QPixmap();
    // The image wraps the vector's memory without copying it, with rows of size * 4 bytes.
    const QImage image(pixels.data(), size, size, size * 4, QImage::Format_ARGB32);  // B, G, R, A in memory
    // copy() gives the image its own pixels, because the vector is freed when this function
    // returns.
    return QPixmap::fromImage(image.copy());
}

Tfrm_oprogramu::Tfrm_oprogramu(QWidget* parent) : QDialog(parent) {
    setObjectName("frm_oprogramu");
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    titleLabel_ = Named(new QLabel("Nebulka", this), "Label1");
    QFont title("Noto Sans");
    title.setPixelSize(48);
    titleLabel_->setFont(title);
    titleLabel_->setAlignment(Qt::AlignCenter);
    logoLabel_ = Named(new QLabel(this), "Image1");
    logoLabel_->setFixedSize(100, 100);
    logoLabel_->setPixmap(LogoPicture(100));  // FormCreate: the logo
    infoLabel_ = Named(new QLabel(this), "Label5");
    infoLabel_->setAlignment(Qt::AlignCenter);
    infoLabel_->setWordWrap(false);
    infoLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    okButton_ = Named(new QPushButton("OK", this), "Button1");
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);

    auto* head = new QHBoxLayout;
    head->addStretch(1);
    head->addWidget(logoLabel_);
    head->addSpacing(12);
    head->addWidget(titleLabel_);
    head->addStretch(1);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(24, 18, 24, 14);
    v->addLayout(head);
    v->addSpacing(10);
    v->addWidget(infoLabel_, 1);
    v->addSpacing(8);
    v->addWidget(okButton_, 0, Qt::AlignHCenter);
}

void Tfrm_oprogramu::Retranslate(TLanguage language) {
    language_ = language;
    setWindowTitle("Nebulka");
    if (isVisible()) FormShow();
}

QString Tfrm_oprogramu::InfoText(TLanguage language) const {
    // A single line naming the program version, the Qt version at run time and the compiler's
    // version string.
    const std::vector<std::string> environment = {
        std::string("Nebulka " NEBULKA_VERSION ", Qt ") + qVersion() + ", GCC " + __VERSION__,
    };
    // __DATE__ is the date this file was compiled, and the shown build date comes from it. Blank
    // lines at either end of the text are trimmed.
    return QString::fromUtf8(AboutText(language, BuildDateOf(__DATE__), environment, LibRaw()).c_str()).trimmed();
}

void Tfrm_oprogramu::FormShow() {
    infoLabel_->setText(InfoText(language_));
    // Fixed size, just large enough for the text; centred on the main window.
    adjustSize();
    // The window is at least 380 pixels wide and otherwise as large as the layout needs for the
    // current text. The fixed size stops the user from resizing it.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
    if (QWidget* owner = parentWidget()) move(owner->geometry().center() - rect().center());
}

void Tfrm_oprogramu::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

void Tfrm_oprogramu::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Space:
        case Qt::Key_F1:
            // Any of the five keys accepts the dialog, so F1 both opens the window and closes it.
            accept();
            return;
        default:
            QDialog::keyPressEvent(e);
    }
}

}  // namespace nebulka
