#pragma once
// The editor of the custom colour scheme, with a preview of every kind of control.
#include <QColor>
#include <QDialog>
#include <array>

#include "core/text/jazyk.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace nebulka {

class Tfrm_barevna_schemata : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_barevna_schemata(QWidget* parent = nullptr);

    /// The four colours of the buttons: background, buttons, editable objects, font.
    std::array<QColor, 4> Colours() const { return colours_; }
    void SetColours(const std::array<QColor, 4>& colours);

    /// Shows the window modally with the preview of the current colours.
    /// True when confirmed with OK; otherwise the colours are put back as
    /// they were before.
    bool EditScheme();

    /// PreviewScheme: the preview panel in these colours.
    void PreviewScheme(const std::array<QColor, 4>& colours);

public slots:
    void Retranslate(TLanguage language);

private:
    void ChooseColour(int index);
    void ZmenaBarvy();
    void ShowSwatch(int index);

    std::array<QPushButton*, 4> colourButtons_{};  ///< ColorButton1 ... ColorButton4
    QTableWidget* keyTable_ = nullptr;            ///< ValueListEditor1: the keys of the colours
    std::array<QLabel*, 4> labels_{};              ///< Label2 ... Label5
    QGroupBox* previewBox_;  ///< GroupBox1: holds the preview
    QWidget* previewPanel_;  ///< Panel1: sample controls in the chosen colours
    QPushButton* okButton_;  ///< Button2
    QPushButton* cancelButton_;  ///< Button3
    std::array<QColor, 4> colours_;
    TLanguage language_ = kEnglish;
};

}  // namespace nebulka
