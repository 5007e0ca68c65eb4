#pragma once
// The window's top bar (pnl_horni): opening and reloading the folder, the
// switches of the pieces between, the information column's button and the
// settings menu with the languages.
#include <QWidget>

#include "core/text/jazyk.h"

class QAction;
class QMenu;
class QPushButton;
class QToolButton;

namespace nebulka {

class CommandRegistry;

class TopBar : public QWidget {
    Q_OBJECT
public:
    explicit TopBar(QWidget* parent = nullptr);

    /// Lays the bar out with the pieces' own bars (created on this bar) and
    /// the buttons and menu items the pieces offer in `commands`; adds the
    /// bar's own keys (reload, information) there.
    void Place(CommandRegistry& commands, QWidget* orientation, QWidget* rawMode, QWidget* folderBar);
    /// The height the buttons want, for the interface scale.
    int ButtonHeight() const;
    /// The pictures of the buttons and of the language items.
    void LoadPictures();
    void SetInformationChecked(bool on);
    /// Opening the folder (the button only, or with reloading it and
    /// switching to the thumbnails), for playback that must not be disturbed.
    void SetOpenEnabled(bool on);
    void SetBrowsingEnabled(bool on);

public slots:
    void Retranslate(TLanguage language);

signals:
    void OpenFolderRequested();
    void ReloadRequested();
    void InformationClicked();
    void LanguageChosen(TLanguage language);

private:
    QPushButton* tl_Otevri = nullptr;
    QToolButton* tl_znovu_nacti = nullptr;
    QPushButton* tl_Informace = nullptr;
    QToolButton* tl_Nastaveni = nullptr;
    QAction* thumbnailsSwitch_ = nullptr;
    QMenu* kont_nastaveni = nullptr;
    QAction* mi_JazykCesky = nullptr;
    QAction* mi_JazykAnglicky = nullptr;
};

}  // namespace nebulka
