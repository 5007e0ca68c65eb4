#pragma once
#include <QDialog>

#include "core/text/TextIds.h"
#include "core/text/jazyk.h"
#include "gui/app/okno_barevna_schemata.h"
#include "gui/app/okno_oprogramu.h"
#include "gui/batch/okno_hromadne_mazani.h"
#include "gui/browse/okno_razeni.h"
#include "gui/editor/okno_editace.h"
#include "gui/editor/okno_editor.h"
#include "gui/editor/okno_nastaveni_ukladani.h"
#include "gui/processing/okno_limit.h"

namespace nebulka {

/// Windows whose contents arrive with their own features. Each exists as a
/// named, empty dialog so that the program's window set is complete.
class TShellWindow : public QDialog {
    Q_OBJECT
public:
    /// `captionIndex`: the text of the caption; -1 keeps the Czech caption
    /// "Nastavení pro ukládání" in both languages.
    TShellWindow(const char* objectName, int captionIndex, QWidget* parent);

public slots:
    void Retranslate(TLanguage language);

private:
    int captionIndex_;
};

}  // namespace nebulka

#include <atomic>

namespace nebulka {

class AppWorkers;
class Tfrm_hlavni;
class Tfrm_dialog;

/// The program's windows, one instance each, created in this order by CreateWindows.
extern Tfrm_hlavni* frm_hlavni;
extern Tfrm_limit* frm_limit;
extern Tfrm_razeni* frm_razeni;
extern Tfrm_editor* frm_editor;
extern Tfrm_editace* frm_editace;
extern Tfrm_dialog* frm_dialog;
extern Tfrm_nastaveni_ukladani* frm_nastaveni_ukladani;
extern Tfrm_barevna_schemata* frm_barevna_schemata;
extern Tfrm_oprogramu* frm_oprogramu;
extern Tfrm_HromadneMazani* frm_HromadneMazani;

void CreateWindows(AppWorkers& workers, std::atomic<bool>& closing);
void DestroyWindows();

}  // namespace nebulka
