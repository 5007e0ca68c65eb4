#pragma once
#include <QList>
#include <QMainWindow>
#include <QString>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/app/Settings.h"
#include "core/image/LoadError.h"
#include "core/text/jazyk.h"
#include "gui/app/ColumnWidths.h"
#include "gui/common/CommandRegistry.h"

class QAction;
class QTranslator;
class QWidget;

namespace nebulka {

class AppWorkers;
class ColourSchemes;
class ColumnSplitter;
class FileListPanel;
class FolderPlaybackBar;
class KeyboardCommands;
class ImageController;
class ImageView;
class InfoPanel;
class InspectionBox;
class JpegExportMenu;
class OrientationMenu;
class SerPlaybackBar;
class ProgressStrip;
class StarsFeature;
class StatusPanels;
class StretchPanel;
class MedianStrip;
class ThumbnailStrip;
class TopBar;
class Tfrm_HromadneMazani;
class Tfrm_dialog;
class PlateSolver;
class Tfrm_editor;
class Tfrm_limit;
class Tfrm_razeni;
class Tfrm_oprogramu;
class Tfrm_barevna_schemata;
class RawModePanel;
struct TUndoResult;

/// The program's other windows, handed to the main window once they exist.
struct OtherWindows {
    Tfrm_limit* Limit = nullptr;
    Tfrm_dialog* Dialog = nullptr;
    Tfrm_HromadneMazani* BatchMove = nullptr;
    Tfrm_razeni* Order = nullptr;  ///< the preferred key order
    Tfrm_editor* Editor = nullptr;
    /// Windows that only follow the language (each has a Retranslate(TLanguage) slot).
    std::vector<QWidget*> Followers;
    /// The About window, opened with F1.
    Tfrm_oprogramu* About = nullptr;
    /// The editor of the custom colour scheme.
    Tfrm_barevna_schemata* Schemes = nullptr;
};

/// The main window: the frame of the file list on the left, the image in the
/// middle, the information column on the right and the status bar with six
/// panels below. Each of these is a piece of its own; the frame lays them
/// out, keeps the status bar and the settings, and connects them.
class Tfrm_hlavni : public QMainWindow {
    Q_OBJECT
public:
    /// `workers` must exist before the window and outlive it; `closing` is
    /// the program-wide flag the workers read.
    Tfrm_hlavni(AppWorkers& workers, std::atomic<bool>& closing, QWidget* parent = nullptr);
    ~Tfrm_hlavni() override;

    /// The windows created after this one: they follow its language, and the
    /// limit dialog serves the limit menu.
    void AttachWindows(const OtherWindows& windows);
    /// The first start: settings, language, pictures.
    void PrvotniSpusteni();
    /// The path the window opens when first shown (a file or a folder);
    /// empty: the executable's own folder.
    void SetStartPath(const QString& path) { startPath_ = path; }
    /// Shutdown: refused while a file loads; otherwise stops every worker
    /// (at most 1000 ms each) and writes the settings. True when closing may go on.
    bool FormCloseQuery();

    TLanguage Language() const { return language_; }
    double UiScale() const { return uiScale_; }
    /// AktivniSchema: 0 the default colour scheme, 1 the custom one.
    int ActiveColourScheme() const;
    QString StatusText(int panel) const;

signals:
    void LanguageChanged(TLanguage language);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildLayout();
    void Wire();
    void FormShow();
    void tl_InformaceClick();
    void OtevriEditorHlavicky();
    void OnFolderOpened(int fileCount);
    void OnLoaded(TLoadError code);
    void ShowNoFile();
    void ApplyLanguage(TLanguage language);
    void mi_ZmenajazykaClick(TLanguage language);
    void ReadSettings();
    void WriteSettings();
    void LoadQtTranslations();
    void SetStatusText(int panel, const QString& text);
    void ShowTimingLine();
    void ShowImageStatus();
    void LockBrowsingWhilePlaying(bool playing);
    void LockWhileFolderPlaying(bool playing);
    QString T(int index) const;
    // Culling: the median strip and the batch move.
    void tl_medianClick();
    // The labels, the limit dialog, the magnifier and the median strip in the
    // file's own units or as held, for the image shown.
    void ShowFileUnits();
    void mi_HromadneMazaniClick();
    void TellUndoResult(const TUndoResult& result);
    // The magnifier's clicks into the coordinates file of the folder.
    void SaveCoordinates(float x, float y);
    // JPEG export: 0 the actual view, 1 the whole image, 2 the corners and centre.
    void mi_UlozZobrazeniDoJpg(int tag);

    AppWorkers& workers_;
    std::atomic<bool>& closing_;
    ImageController* controller_;
    FileListPanel* files_;
    StretchPanel* stretch_;
    OrientationMenu* orientation_;
    ImageView* view_;
    PlateSolver* solver_ = nullptr;
    InfoPanel* info_;
    InspectionBox* inspection_;
    ThumbnailStrip* thumbnails_;
    Tfrm_razeni* razeni_ = nullptr;
    std::vector<std::string> preferredKeys_;  ///< PreferredKeys
    SerPlaybackBar* serBar_;
    StatusPanels* status_;
    ProgressStrip* progress_;
    ColumnSplitter* Rozdelovac;
    TopBar* top_;
    MedianStrip* median_;
    QAction* mi_HromadneMazani;
    Tfrm_dialog* dialog_ = nullptr;
    Tfrm_HromadneMazani* batch_ = nullptr;
    QAction* mi_Editor;
    Tfrm_editor* editor_ = nullptr;
    // Camera raw: the raw-mode radio buttons; F1 opens the About window.
    RawModePanel* rawMode_;
    QAction* aboutKey_;
    Tfrm_oprogramu* about_ = nullptr;
    // The keyboard table; folder playback.
    /// The actions the keys perform, added by the pieces that own the controls.
    CommandRegistry commands_;
    KeyboardCommands* keys_;
    FolderPlaybackBar* folderBar_;
    JpegExportMenu* export_;
    ColourSchemes* schemes_;
    StarsFeature* stars_;

    QString startPath_;
    TLanguage language_ = kEnglish;
    double uiScale_ = 1.0;
    QTranslator* qtTexts_;
    std::string settingsPath_;
    /// The settings as they were read at start: keys without a control in
    /// this window (yet) are written back from here unchanged.
    Settings stored_;
    bool shown_ = false;
    bool workersStopped_ = false;
};

}  // namespace nebulka
