#pragma once
// The dialog of the preferred key order of the information list.
#include <QDialog>
#include <string>
#include <vector>

#include "core/text/jazyk.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace nebulka {

class Tfrm_dialog;

class Tfrm_razeni : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_razeni(QWidget* parent = nullptr);

    /// The question dialog asked when the changes would be lost.
    void SetQuestionDialog(Tfrm_dialog* dialog) { dialog_ = dialog; }
    /// Opens the dialog modally: the preferred keys are read again from the
    /// settings file at `settingsPath`, the keys of the information list are
    /// offered. On return `preferredKeys` holds the keys as stored (saved or
    /// as read at opening).
    void Edit(const std::string& settingsPath, const std::vector<std::string>& availableKeys,
              std::vector<std::string>& preferredKeys);

    bool OrderChanged() const { return orderChanged_; }

public slots:
    void Retranslate(TLanguage language);
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void tl_pridatClick();
    void tl_vlastniClick();
    void tl_odebratClick();
    void MoveSelected(int by);
    void Save();
    /// FormCloseQuery: true when the dialog may close.
    bool FormCloseQuery();

    Tfrm_dialog* dialog_ = nullptr;
    TLanguage language_ = kEnglish;
    std::string settingsPath_;
    std::vector<std::string>* keys_ = nullptr;
    bool orderChanged_ = false;
    bool saveRequested_ = false;
    QLabel* orderLabel_;  ///< Label1: over the preferred order
    QLabel* availableLabel_;  ///< Label2: over the available items
    QListWidget* lbSeznamRazeni;
    QListWidget* lbDostupne;
    QPushButton* tl_pridat;
    QPushButton* tl_vlastni;
    QPushButton* tl_odebrat;
    QPushButton* tl_nahoru;
    QPushButton* tl_dolu;
    QPushButton* tl_ulozit;
    QPushButton* tl_zavrit;
};

}  // namespace nebulka
