#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

namespace nebulka {

/// The modal question and message dialog.
class Tfrm_dialog : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_dialog(QWidget* parent = nullptr);

    /// Mode 1: Yes (6), No (7), Cancel (2, also Escape and the close box).
    /// Any other mode: OK (1); the close box gives 2.
    int Ask(const QString& text, const QString& caption, int mode);
    /// The button captions in `language`.
    void Retranslate(int language);

private:
    QLabel* Label1;
    QLabel* Ikona;
    QPushButton* tl_ANO;
    QPushButton* tl_NE;
    QPushButton* tl_ZRUSIT;
    QPushButton* tl_OK;
};

}  // namespace nebulka
