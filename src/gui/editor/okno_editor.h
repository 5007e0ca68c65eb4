#pragma once
// The FITS header editor: the FITS files of the folder on the left, the
// cards of the chosen one on the right. Changes stay in memory, card by card
// next to what was read, until they are saved.
#include <QColor>
#include <QDialog>
#include <string>
#include <vector>

#include "core/editor/HeaderCards.h"
#include "core/text/jazyk.h"

class QLabel;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class QTableWidget;
class QWidget;

namespace nebulka {

class TUkazatelPrubehu;
class Tfrm_dialog;
class Tfrm_editace;
class Tfrm_nastaveni_ukladani;

class Tfrm_editor : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_editor(QWidget* parent = nullptr);
    /// The edit dialog, the save options and the message dialog it uses.
    void AttachDialogs(Tfrm_editace* editace, Tfrm_nastaveni_ukladani* options, Tfrm_dialog* dialog);
    /// Background of unchanged, changed and deleted cards (the colour scheme).
    void SetColours(const QColor& normal, const QColor& changed, const QColor& deleted);

    /// Lists the FITS files among `names` of `folder`, reads their headers and
    /// shows the cards of `selected`; false when no FITS file is among them.
    bool Fill(const std::string& folder, const std::vector<std::string>& names, const std::string& selected);
    /// Fill, then the window modally; the cards are released when it closes.
    /// True when anything was saved (the folder may hold new or changed files).
    bool OtevriEditor(const std::string& folder, const std::vector<std::string>& names, const std::string& selected);

    /// UlozZmeny: writes every changed file (asking where first); true when
    /// every one was written. A failure keeps the unsaved changes.
    bool UlozZmeny();
    bool Zmeneno() const { return zmeneno_; }

public slots:
    void Retranslate(TLanguage language);

protected:
    /// Escape, the close box and tl_zavrit: closing asks about unsaved changes.
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The answers of the dialog's questions (Yes, No).
    static constexpr int kAnswerYes = 6, kAnswerNo = 7;
    bool FormCloseQuery();
    void ZobrazHlavicku(int index);
    void PaintRow(int row);
    /// Reads the cards of entry `index`; an entry that cannot be edited (no
    /// readable header, or its image in an extension) says why in the list.
    bool NactiHlavicku(int index);
    bool Editable(int index) const;
    std::string NameOf(int index) const;
    void ProvedEditaci(int mode, const QString& key, bool keyEditable, const QString& value);
    void tl_ulozClick();
    void tl_pridatClick();
    void tl_upravaClick();
    void tl_obnovit_puvodniClick();
    void mi_obnov_Click(int tag);
    void mi_pridat_Click(int tag);
    void ListBox1Click();
    void CellChanged(int row, int column);
    void ToggleDeletion();
    std::vector<int> SelectedIndexes() const;
    int CurrentIndex() const;
    std::string PathOf(int index) const;
    void Message(const QString& text, int captionId);
    void SetBusy(bool busy);

    Tfrm_editace* editace_ = nullptr;
    Tfrm_nastaveni_ukladani* options_ = nullptr;
    Tfrm_dialog* dialog_ = nullptr;
    TLanguage language_ = kEnglish;
    QColor barvaNormalni_, barvaZmeny_{255, 255, 200}, barvaSmazani_{255, 200, 200};

    QWidget* buttonPanel_;  ///< Panel1
    QPushButton* tl_uloz;
    QPushButton* tl_obnovit_puvodni;
    QPushButton* tl_pridat;
    QPushButton* tl_uprava;
    QPushButton* tl_zavrit;
    QWidget* pnl_ukazatel;
    TUkazatelPrubehu* Prubeh;
    QListWidget* fileList_;  ///< ListBox1: the files of the folder
    QTableWidget* vlParametryEditor;
    QLabel* lbl_ulozeno;  ///< what the last save wrote, and where
    QMenu* menu_obnovit;
    QAction* mi_obnov_aktualni;
    QAction* mi_obnov_vybrane;
    QAction* mi_obnov_vse;
    QMenu* menu_pridat;
    QAction* mi_pridat_aktualni;
    QAction* mi_pridat_vybrane;

    std::string folder_;
    std::vector<THlavickaSouboru> hlavicky_;  ///< Hlavicky: one per entry of fileList_
    int shown_ = -1;                          ///< the entry whose cards the grid shows
    bool zmeneno_ = false;
    bool filling_ = false;
    bool saving_ = false;
    bool saved_ = false;
    std::vector<int> skipped_;  ///< entries the last save left out (their changes stay)
};

}  // namespace nebulka
