#pragma once
// The list of frames a batch move is about to move, each with the figures
// that put it out of range and a tick box: nothing moves before the user
// confirms, and only the ticked frames move.
#include <QDialog>
#include <QString>
#include <vector>

#include "core/text/jazyk.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace nebulka {

/// One frame the batch move would move.
struct MoveCandidate {
    QString Name;     ///< the file's name
    QString Figures;  ///< the medians outside their ranges ("309.0 > 305.0")
};

class Tfrm_PotvrzeniPresunu : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_PotvrzeniPresunu(QWidget* parent = nullptr);

    /// The frames, every one ticked.
    void Fill(const std::vector<MoveCandidate>& frames);
    /// For each frame of Fill, in order: ticked.
    std::vector<bool> Ticked() const;
    void Retranslate(TLanguage language);

private:
    void UpdateMoveButton();

    QLabel* lbl_text;
    QTreeWidget* lv_snimky;
    QPushButton* tl_presunout;
    QPushButton* tl_nepresouvat;
    TLanguage language_ = kEnglish;
};

}  // namespace nebulka
