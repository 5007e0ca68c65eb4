#include "gui/app/hlavni.h"
#include "core/text/TextIds.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLibraryInfo>
#include <QStatusBar>
#include <QTranslator>
#include <QVBoxLayout>

#include "core/app/SettingsFile.h"
#include "core/app/StatusTexts.h"
#include "core/app/Version.h"
#include "core/app/Workers.h"
#include "core/browse/PreferredOrder.h"
#include "core/image/Extensions.h"
#include "core/platform/System.h"
#include "gui/app/ColourSchemes.h"
#include "gui/app/ColumnSplitter.h"
#include "gui/app/KeyboardCommands.h"
#include "gui/app/StatusBar.h"
#include "gui/app/TopBar.h"
#include "gui/app/WindowClosing.h"
#include "gui/app/okno_oprogramu.h"
#include "gui/batch/okno_hromadne_mazani.h"
#include "gui/browse/FileListPanel.h"
#include "gui/browse/ThumbnailStrip.h"
#include "gui/browse/okno_razeni.h"
#include "gui/common/Named.h"
#include "gui/common/UiText.h"
#include "gui/common/UkazatelPrubehu.h"
#include "gui/common/okno_dialog.h"
#include "gui/editor/okno_editor.h"
#include "gui/image/ImageController.h"
#include "gui/image/RawModePanel.h"
#include "gui/playback/FolderPlaybackBar.h"
#include "gui/playback/SerPlaybackBar.h"
#include "gui/processing/OrientationMenu.h"
#include "gui/processing/StretchPanel.h"
#include "gui/processing/okno_limit.h"
#include "gui/view/ImageView.h"
#include "gui/view/InfoPanel.h"
#include "gui/view/PlateSolver.h"
#include "gui/view/InspectionBox.h"
#include "gui/view/JpegExportMenu.h"
#include "gui/view/MedianStrip.h"
#include "gui/stars/StarsFeature.h"

namespace nebulka {

namespace {
/// The program's version, the one About and --version show.
QString VersionText() { return QStringLiteral("v" NEBULKA_VERSION); }

}  // namespace

Tfrm_hlavni::Tfrm_hlavni(AppWorkers& workers, std::atomic<bool>& closing, QWidget* parent)
    : QMainWindow(parent), workers_(workers), closing_(closing) {
    setObjectName("frm_hlavni");
    controller_ = new ImageController(workers, this);
    qtTexts_ = new QTranslator(this);
    BuildLayout();
    Wire();
    stars_ = new StarsFeature(*controller_, *files_, *info_, *rawMode_, *view_, workers.ProcessorCount, this);
    connect(this, &Tfrm_hlavni::LanguageChanged, stars_, &StarsFeature::Retranslate);
    AddQuitKey(*this);
    // The interface scale factor: how much larger than the design size text and buttons are.
    QFontMetrics fm(font());
    uiScale_ = std::max(fm.horizontalAdvance(QString::fromUtf8("Áy")) / 15.0, fm.height() / 18.0);
    uiScale_ = std::max(uiScale_, top_->ButtonHeight() / 32.0);
    median_->SetUiScale(uiScale_);
    Rozdelovac->SetUiScale(uiScale_);
}

Tfrm_hlavni::~Tfrm_hlavni() {
    if (!workersStopped_) workers_.Stop(1000);
}

void Tfrm_hlavni::BuildLayout() {
    // The pieces, and the actions each offers to the keys, bars and menus of the others.
    auto* left = Named(new QWidget(this), "pnl_levy");
    files_ = new FileListPanel(closing_, left);
    stretch_ = new StretchPanel(left);
    auto* centre = new QWidget(this);
    view_ = new ImageView(controller_->Document(), centre);
    thumbnails_ = new ThumbnailStrip(workers_, controller_->Document(), closing_, centre);
    thumbnails_->hide();
    serBar_ = new SerPlaybackBar(centre);
    info_ = new InfoPanel(controller_->Document(), this);
    inspection_ = new InspectionBox(controller_->Document(), info_);
    median_ = new MedianStrip(files_->Medians(), info_);
    top_ = new TopBar(this);
    orientation_ = new OrientationMenu(top_);
    rawMode_ = new RawModePanel(top_);
    folderBar_ = new FolderPlaybackBar(top_);
    export_ = new JpegExportMenu(this);
    schemes_ = new ColourSchemes(this);
    stretch_->AddCommands(commands_);
    orientation_->AddCommands(commands_);
    view_->AddCommands(commands_);
    files_->AddCommands(commands_);
    info_->AddCommands(commands_);
    inspection_->AddCommands(commands_);
    folderBar_->AddCommands(commands_);
    export_->AddCommands(commands_);
    schemes_->AddCommands(commands_);
    thumbnails_->AddCommands(commands_);
    const auto item = [this](MenuEntry e) { return commands_.Action(e); };

    // Left column: file list, then the stretch controls with the view's options.
    stretch_->PlaceViewOptions(item(MenuEntry::ScaleToWindow), item(MenuEntry::SuperpixelItem));
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(4, 4, 4, 4);
    lv->addWidget(files_, 1);
    lv->addWidget(stretch_);

    // Centre: the progress strip above the image view or the thumbnail grid
    // with its tool strip; the SER bar along the bottom.
    progress_ = new ProgressStrip(centre);
    auto* cv = new QVBoxLayout(centre);
    cv->setContentsMargins(0, 0, 0, 0);
    cv->setSpacing(0);
    cv->addWidget(progress_);
    cv->addWidget(view_, 1);
    cv->addWidget(thumbnails_, 1);
    cv->addWidget(serBar_);

    // Right: the information column, the median strip on top, the inspection box at the bottom.
    info_->PlaceAtBottom(item(MenuEntry::InspectionModes), inspection_);
    info_->PlaceOnTop(median_);
    inspection_->AddMosaicAction(item(MenuEntry::SaveCornersItem));

    // The view's menu: the mosaic, folder playback, the header editor,
    // moving files aside (Delete works in the whole window) and the batch
    // move, the JPEG export.
    mi_Editor = Named(new QAction(this), "mi_Editor");
    mi_Editor->setEnabled(false);
    mi_HromadneMazani = Named(new QAction(this), "mi_HromadneMazani");
    mi_HromadneMazani->setEnabled(false);
    QAction* moveAside = commands_.Action(KeyCommand::MoveToDeleted);
    addAction(moveAside);
    // Plate solving; a solution written into the header is read again.
    solver_ = new PlateSolver(*controller_, nullptr, this);
    connect(this, &Tfrm_hlavni::LanguageChanged, solver_, &PlateSolver::Retranslate);
    connect(solver_, &PlateSolver::HeaderWritten, controller_,
            [this](const QString& path, int hdu) { controller_->LoadAndShow(path.toStdString(), hdu); });
    view_->AddContextActions({item(MenuEntry::BayerMenu), item(MenuEntry::SuperpixelItem),
                              item(MenuEntry::FolderPlaybackMode), nullptr, mi_Editor, solver_->Action(), nullptr,
                              moveAside,
                              mi_HromadneMazani, commands_.Action(KeyCommand::UndoMove), nullptr,
                              item(MenuEntry::SaveImageMenu)});

    top_->Place(commands_, orientation_, rawMode_, folderBar_);
    Rozdelovac = new ColumnSplitter(this);
    Rozdelovac->SetColumns(left, centre, info_);

    auto* body = new QWidget(this);
    auto* bv = new QVBoxLayout(body);
    bv->setContentsMargins(0, 0, 0, 0);
    bv->setSpacing(0);
    bv->addWidget(top_);
    bv->addWidget(Rozdelovac, 1);
    setCentralWidget(body);
    status_ = new StatusPanels(*statusBar());
    // The window's smallest size is fixed here rather than left to the
    // layouts: the main window's layout may keep the status bar's whole width
    // as its minimum after a strip of the top bar comes or goes, and would then
    // widen a window of 800 pixels on its own. The panels shorten their texts
    // to the room there is.
    setMinimumSize(640, 480);
    aboutKey_ = Named(new QAction(this), "mi_oprogramu");
    aboutKey_->setShortcut(Qt::Key_F1);
    aboutKey_->setShortcutContext(Qt::WindowShortcut);
    addAction(aboutKey_);
    commands_.Add(KeyCommand::About, aboutKey_);
    keys_ = new KeyboardCommands(*this, commands_);
}

void Tfrm_hlavni::AttachWindows(const OtherWindows& windows) {
    stretch_->SetLimitDialog(windows.Limit);
    dialog_ = windows.Dialog;
    solver_->SetDialog(windows.Dialog);
    batch_ = windows.BatchMove;
    editor_ = windows.Editor;
    if (windows.Limit) connect(this, &Tfrm_hlavni::LanguageChanged, windows.Limit, &Tfrm_limit::Retranslate);
    if (windows.Dialog) connect(this, &Tfrm_hlavni::LanguageChanged, windows.Dialog, &Tfrm_dialog::Retranslate);
    razeni_ = windows.Order;
    if (razeni_) {
        razeni_->SetQuestionDialog(windows.Dialog);
        connect(this, &Tfrm_hlavni::LanguageChanged, razeni_, &Tfrm_razeni::Retranslate);
    }
    for (QWidget* w : windows.Followers)
        connect(this, SIGNAL(LanguageChanged(TLanguage)), w, SLOT(Retranslate(TLanguage)));
    about_ = windows.About;
    schemes_->SetEditor(windows.Schemes);
    if (editor_)
        connect(schemes_, &ColourSchemes::DrawingColoursChanged, editor_,
                [this](const DrawingColours& c) { editor_->SetColours(c.Normalni, c.Zmeny, c.Smazani); });
}

void Tfrm_hlavni::PrvotniSpusteni() {
    SetStatusText(StatusPanels::Version, VersionText());
    setWindowTitle(T(txProgramTitle));
    ReadSettings();
    preferredKeys_ = SplitPreferredKeys(LoadSortList(settingsPath_));  // LoadPreferredKeys
    info_->SetPreferredKeys(preferredKeys_);
    progress_->Start();
    top_->LoadPictures();
    // Every window exists now: the stored colour scheme over all of them.
    schemes_->ApplyStoredScheme();
}

int Tfrm_hlavni::ActiveColourScheme() const { return schemes_->AktivniSchema(); }

void Tfrm_hlavni::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void Tfrm_hlavni::FormShow() {
    std::string folder, name;
    if (startPath_.isEmpty()) {
        folder = ExecutableFolder();
    } else {
        SplitStartPath(startPath_.toStdString(), folder, name);
    }
    files_->ScanFolder(folder, name);
}

void Tfrm_hlavni::tl_InformaceClick() {
    info_->setVisible(info_->isHidden());
    // The column opens at the width it had (or was stored with), shared
    // with the image as at every change of the window's width.
    Rozdelovac->ShareWidth();
    top_->SetInformationChecked(!info_->isHidden());
    view_->SetInformationShown(!info_->isHidden());
    info_->RebuildNavigator();
    view_->Relayout();
}

void Tfrm_hlavni::OtevriEditorHlavicky() {
    if (!editor_ || files_->FileCount() == 0 || !IsFitsFile(files_->CurrentRowName())) return;
    folderBar_->Stop();
    // Saved headers (or new copies in this folder): the list and the shown
    // file are read again.
    if (editor_->OtevriEditor(files_->CurrentFolder(), files_->FileNames(), files_->CurrentRowName())) files_->Reload();
}

void Tfrm_hlavni::OnFolderOpened(int fileCount) {
    setWindowTitle(T(txProgramTitle) + " - " + QString::fromStdString(files_->CurrentFolder()));
    if (fileCount == 0) {
        ShowNoFile();
    } else {
        stretch_->SetLimitsEnabled(true);
        view_->SetScaleToWindowEnabled(true);
    }
    SetStatusText(StatusPanels::FileCount, FileCountText(files_->FileCount(), language_));
    view_->setFocus();
}

void Tfrm_hlavni::ShowNoFile() {
    stretch_->SetLimitsEnabled(false);
    view_->SetScaleToWindowEnabled(false);
    mi_Editor->setEnabled(false);
    controller_->FreeImage(true);
    view_->ShowNothing();
    SetStatusText(StatusPanels::Resolution, QString());
    SetStatusText(StatusPanels::DataKind, QString());
    SetStatusText(StatusPanels::Timing, QString());
    info_->ClearHeader();
    info_->ShowImageHdus();
    median_->ShowNothing();
    mi_HromadneMazani->setEnabled(false);
}

void Tfrm_hlavni::OnLoaded(TLoadError code) {
    const ImageDocument& doc = controller_->Document();
    stretch_->SetRangeClass(doc.RangeClassForLimits());
    mi_Editor->setEnabled(code == 0 && IsFitsFile(files_->CurrentRowName()));
    if (code == 0) {
        ShowImageStatus();
        info_->ShowHeader(doc.Header());
        stretch_->EnableStepItems(doc.Image().RangeClass);
    } else {
        SetStatusText(StatusPanels::Resolution, T(LoadErrorTextIndex(code)));
        SetStatusText(StatusPanels::DataKind, QString());
        SetStatusText(StatusPanels::Timing, QString());
        info_->ClearHeader();
    }
    info_->ShowImageHdus();
    view_->OnLoaded(code);
    if (code == 0 && doc.Image().SourceKind == skSer) serBar_->ShowVideo(doc.Image().SerFrameCount);
    else serBar_->HideVideo();
}

void Tfrm_hlavni::LockBrowsingWhilePlaying(bool playing) {
    // The pieces that would load another file, or start long work on this one.
    median_->SetButtonEnabled(!playing);
    top_->SetBrowsingEnabled(!playing);
    info_->SetOrderButtonEnabled(!playing);
    files_->SetListEnabled(!playing);
    commands_.Action(KeyCommand::MoveToDeleted)->setEnabled(!playing);
}

void Tfrm_hlavni::LockWhileFolderPlaying(bool playing) {
    // The controls that would change what the sequence shows, or load another way.
    stretch_->setEnabled(!playing);
    median_->SetButtonEnabled(!playing);
    top_->SetOpenEnabled(!playing);
    files_->SetListEnabled(!playing);
    if (!playing) progress_->setVisible(false);
}

void Tfrm_hlavni::ShowImageStatus() {
    const ImageDocument& doc = controller_->Document();
    SetStatusText(StatusPanels::Resolution, ResolutionText(doc, language_));
    SetStatusText(StatusPanels::DataKind, QString::fromStdString(DataKindText(doc.Image().DataKind, language_)));
}

bool Tfrm_hlavni::FormCloseQuery() {
    if (controller_->Loading() || view_->Busy()) return false;
    serBar_->Stop();
    folderBar_->Stop();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    thumbnails_->StopThumbnailBatch();
    closing_ = true;
    controller_->FreeImage(true);
    workers_.Stop(1000, [] { QCoreApplication::processEvents(); });
    workersStopped_ = true;
    WriteSettings();
    QApplication::restoreOverrideCursor();
    return true;
}

void Tfrm_hlavni::closeEvent(QCloseEvent* e) {
    if (workersStopped_ || FormCloseQuery()) {
        e->accept();
    } else {
        e->ignore();
    }
}

QString Tfrm_hlavni::T(int index) const { return UiText(language_, index); }

void Tfrm_hlavni::ApplyLanguage(TLanguage language) {
    language_ = language == kCzech ? kCzech : kEnglish;
    QApplication::setApplicationName(T(txProgramTitle));
    setWindowTitle(T(txProgramTitle) + " - " + QString::fromStdString(files_->CurrentFolder()));
    mi_HromadneMazani->setText(T(txBatchMove));
    mi_Editor->setText(T(txFitsHeaderEditor));
    LoadQtTranslations();
    emit LanguageChanged(language_);
    SetStatusText(StatusPanels::FileCount, FileCountText(files_->FileCount(), language_));
}

void Tfrm_hlavni::LoadQtTranslations() {
    // Qt's own dialogs (the file dialog, standard buttons) in the language of
    // the program; English needs none.
    QCoreApplication::removeTranslator(qtTexts_);
    if (language_ == kCzech &&
        qtTexts_->load("qtbase_cs", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts_);
}

void Tfrm_hlavni::mi_ZmenajazykaClick(TLanguage language) {
    ApplyLanguage(language);
    const TLoadError error = controller_->LastLoadError();
    if (LoadErrorTextIndex(error) != 0) {
        SetStatusText(StatusPanels::Resolution, T(LoadErrorTextIndex(error)));
    } else if (controller_->Document().Image().SourceKind != skNone) {
        ShowImageStatus();
        ShowTimingLine();
        if (controller_->Document().Image().SourceKind == skSer) info_->ShowHeader(controller_->Document().Header());
    }
}

void Tfrm_hlavni::SetStatusText(int panel, const QString& text) { status_->Set(panel, text, uiScale_); }

QString Tfrm_hlavni::StatusText(int panel) const { return status_->Text(panel); }

void Tfrm_hlavni::ShowTimingLine() {
    const DocumentTimings& t = controller_->Document().Timings();
    status_->ShowTimings(t.LoadMs, t.RecomputeMs, view_->RedrawMs(), language_);
}

}  // namespace nebulka
