#include "app/hlavni.h"
#include "app/TextIds.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLibraryInfo>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>
#include <cmath>

#include "app/Named.h"
#include "app/Resources.h"
#include "app/StatusBar.h"
#include "app/StatusTexts.h"
#include "app/UiText.h"
#include "app/WindowClosing.h"
#include "app/Workers.h"
#include "app/okno_dialog.h"
#include "app/okno_oprogramu.h"
#include "browse/FileList.h"
#include "browse/FileListPanel.h"
#include "image/Extensions.h"
#include "image/ImageController.h"
#include "image/RawModePanel.h"
#include "image/UkazatelPrubehu.h"
#include "platform/System.h"
#include "processing/OrientationMenu.h"
#include "processing/StretchPanel.h"
#include "processing/okno_limit.h"
#include "view/ImageView.h"
#include "view/InfoPanel.h"

namespace nebulka {

namespace {
constexpr const char* kBuildDate = "2024/04/04";

QString VersionText() {
    QString digits;
    for (const char* c = kBuildDate; *c; ++c)
        if (*c >= '0' && *c <= '9') digits += QChar(*c);
    return "v." + digits;
}

QWidget* BlackPanel(const char* name, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::black);
    w->setPalette(pal);
    return w;
}

}  // namespace

Tfrm_hlavni::Tfrm_hlavni(AppWorkers& workers, std::atomic<bool>& closing, QWidget* parent)
    : QMainWindow(parent), workers_(workers), closing_(closing) {
    setObjectName("frm_hlavni");
    controller_ = new ImageController(workers, this);
    qtTexts_ = new QTranslator(this);
    BuildLayout();
    Wire();
    AddQuitKey(*this);
    // The interface scale factor: how much larger than the design size text and buttons are.
    QFontMetrics fm(font());
    uiScale_ = std::max(fm.horizontalAdvance(QString::fromUtf8("Áy")) / 15.0, fm.height() / 18.0);
    uiScale_ = std::max(uiScale_, tl_Otevri->sizeHint().height() / 32.0);
}

Tfrm_hlavni::~Tfrm_hlavni() {
    if (!workersStopped_) workers_.Stop(1000);
}

void Tfrm_hlavni::BuildLayout() {
    // Left column: file list, then the stretch controls.
    auto* left = Named(new QWidget(this), "pnl_levy");
    files_ = new FileListPanel(closing_, left);
    stretch_ = new StretchPanel(left);
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(4, 4, 4, 4);
    lv->addWidget(files_, 1);
    lv->addWidget(stretch_);

    // Centre: the progress strip above the image view.
    auto* centre = new QWidget(this);
    view_ = new ImageView(controller_->Document(), centre);
    orientation_ = new OrientationMenu(this);
    stretch_->PlaceViewOptions(view_->ScaleToWindowBox(), orientation_->SuperpixelBox());
    view_->ContextMenu()->addMenu(orientation_->BayerMenu());
    view_->ContextMenu()->addAction(orientation_->SuperpixelItem());
    pnl_ukazatel = BlackPanel("pnl_ukazatel", centre);
    pnl_ukazatel->setFixedHeight(7);
    Prubeh = Named(new TUkazatelPrubehu(pnl_ukazatel), "Prubeh");
    auto* pl = new QVBoxLayout(pnl_ukazatel);
    pl->setContentsMargins(1, 1, 1, 1);
    pl->addWidget(Prubeh);
    QWidget* PanelNahledu = BlackPanel("PanelNahledu", centre);
    PanelNahledu->hide();
    auto* cv = new QVBoxLayout(centre);
    cv->setContentsMargins(0, 0, 0, 0);
    cv->setSpacing(0);
    cv->addWidget(pnl_ukazatel);
    cv->addWidget(view_->ScrollBox(), 1);
    cv->addWidget(PanelNahledu, 1);

    // Right: the information column.
    info_ = new InfoPanel(controller_->Document(), this);

    // Top bar.
    auto* pnl_horni = Named(new QWidget(this), "pnl_horni");
    tl_Otevri = Named(new QPushButton(pnl_horni), "tl_Otevri");
    tl_znovu_nacti = Named(new QToolButton(pnl_horni), "tl_znovu_nacti");
    tl_Nastaveni = Named(new QToolButton(pnl_horni), "tl_Nastaveni");
    tl_Informace = Named(new QPushButton(pnl_horni), "tl_Informace");
    tl_Informace->setCheckable(true);
    kont_nastaveni = Named(new QMenu(this), "kont_nastaveni");
    mi_JazykCesky = Named(kont_nastaveni->addAction("Česky"), "mi_JazykCesky");
    mi_JazykAnglicky = Named(kont_nastaveni->addAction("English"), "mi_JazykAnglicky");
    kont_nastaveni->addSeparator();
    kont_nastaveni->addMenu(view_->RedrawMethodMenu());
    auto* top = new QHBoxLayout(pnl_horni);
    top->setContentsMargins(4, 2, 4, 2);
    top->addWidget(tl_Otevri);
    top->addWidget(tl_znovu_nacti);
    top->addSpacing(12);
    top->addWidget(view_->ZoomButton());
    top->addWidget(orientation_->RotateButton());
    rawMode_ = new RawModePanel(pnl_horni);
    top->addSpacing(12);
    top->addWidget(rawMode_);
    top->addStretch(1);
    top->addWidget(tl_Informace);
    top->addWidget(tl_Nastaveni);

    Rozdelovac = Named(new QSplitter(Qt::Horizontal, this), "Rozdelovac");
    Rozdelovac->addWidget(left);
    Rozdelovac->addWidget(centre);
    Rozdelovac->addWidget(info_);
    Rozdelovac->setStretchFactor(0, 0);
    Rozdelovac->setStretchFactor(1, 1);
    Rozdelovac->setStretchFactor(2, 0);
    Rozdelovac->setSizes({230, 700, 280});

    auto* body = new QWidget(this);
    auto* bv = new QVBoxLayout(body);
    bv->setContentsMargins(0, 0, 0, 0);
    bv->setSpacing(0);
    bv->addWidget(pnl_horni);
    bv->addWidget(Rozdelovac, 1);
    setCentralWidget(body);
    status_ = new StatusPanels(*statusBar());
    aboutKey_ = Named(new QAction(this), "mi_oprogramu");
    aboutKey_->setShortcut(Qt::Key_F1);
    aboutKey_->setShortcutContext(Qt::WindowShortcut);
    addAction(aboutKey_);
}

void Tfrm_hlavni::Wire() {
    ImageController* c = controller_;
    // The shell's own buttons and menu.
    connect(tl_Otevri, &QPushButton::clicked, this, &Tfrm_hlavni::tl_OtevriClick);
    connect(tl_znovu_nacti, &QToolButton::clicked, files_, &FileListPanel::Reload);
    connect(tl_Informace, &QPushButton::clicked, this, &Tfrm_hlavni::tl_InformaceClick);
    connect(tl_Nastaveni, &QToolButton::clicked, this, [this] {
        kont_nastaveni->popup(tl_Nastaveni->mapToGlobal(QPoint(0, tl_Nastaveni->height())));
    });
    connect(mi_JazykCesky, &QAction::triggered, this, [this] { mi_ZmenajazykaClick(0); });
    connect(mi_JazykAnglicky, &QAction::triggered, this, [this] { mi_ZmenajazykaClick(1); });

    // File list -> loading.
    connect(files_, &FileListPanel::FolderOpened, this, &Tfrm_hlavni::OnFolderOpened);
    connect(files_, &FileListPanel::FileChosen, c, [c](const QString& path) { c->LoadAndShow(path.toStdString()); });

    // Loading -> progress strip, status bar, information column, view.
    connect(c, &ImageController::LoadStarted, this, [this] {
        Prubeh->SetPosition(0);
        pnl_ukazatel->setVisible(true);
    });
    connect(c, &ImageController::LoadProgress, Prubeh, &TUkazatelPrubehu::SetPosition);
    connect(c, &ImageController::Loaded, this, &Tfrm_hlavni::OnLoaded);
    connect(c, &ImageController::LoadFinished, this, [this, c] {
        orientation_->SetBayerMenuEnabled(!IsColourKind(c->Document().Image().DataKind));
        pnl_ukazatel->setVisible(false);
    });
    connect(c, &ImageController::SizeChanged, this,
            [this] { SetStatusText(StatusPanels::Resolution, ResolutionText(controller_->Document(), language_)); });
    connect(c, &ImageController::PictureChanged, this, [this, c] {
        stretch_->ShowLimits(c->Document().Stretch().Limits);
        stretch_->ShowHistograms(c->Document().StretchedHistogram(), c->Document().OriginalHistogram());
        info_->RebuildNavigator();
        view_->ShowPicture();
        ShowTimingLine();
    });
    connect(c, &ImageController::LimitsChanged, this, [this, c] {
        stretch_->ShowLimits(c->Document().Stretch().Limits);
        view_->LimitsMoved();
    });

    // Stretch controls -> the image.
    connect(stretch_, &StretchPanel::UpperMoved, c, &ImageController::SetUpperLimit);
    connect(stretch_, &StretchPanel::LowerMoved, c, &ImageController::SetLowerLimit);
    connect(stretch_, &StretchPanel::FullScaleChosen, c, &ImageController::SetLimitToFullScale);
    connect(stretch_, &StretchPanel::CustomLimitChosen, c, &ImageController::SetCustomLimit);
    connect(stretch_, &StretchPanel::AutoStretchRequested, c, &ImageController::AutoStretch);
    connect(stretch_, &StretchPanel::ModeChanged, c, &ImageController::SetStretchMode);
    connect(stretch_, &StretchPanel::OptionsChanged, c, &ImageController::SetStretchOptions);
    connect(stretch_, &StretchPanel::PercentilesChanged, c, &ImageController::SetPercentiles);
    connect(stretch_, &StretchPanel::DraggingChanged, view_, &ImageView::SetSliderDragging);

    // Orientation and mosaic -> the image.
    connect(orientation_, &OrientationMenu::StepChosen, c, &ImageController::Orient);
    connect(orientation_, &OrientationMenu::MosaicChanged, c, &ImageController::SetMosaic);
    connect(orientation_, &OrientationMenu::OnLoadChanged, c, &ImageController::SetOrientationOnLoad);

    // Camera raw mode -> the image; the About window on F1.
    connect(rawMode_, &RawModePanel::ModeChanged, c, &ImageController::SetRawPreview);
    connect(c, &ImageController::LoadFinished, this, [this, c] { rawMode_->ShowSourceKind(c->Document().Image().SourceKind); });
    connect(aboutKey_, &QAction::triggered, this, [this] {
        if (!about_) return;
        about_->exec();
        activateWindow();  // the keys go to the main window again, with or without a window manager
    });
    connect(this, &Tfrm_hlavni::LanguageChanged, rawMode_, &RawModePanel::Retranslate);

    // View -> status bar.
    connect(view_, &ImageView::InterpolationModeChanged, this,
            [this] { SetStatusText(StatusPanels::Interpolation, view_->InterpolationText()); });
    connect(view_, &ImageView::Redrawn, this, &Tfrm_hlavni::ShowTimingLine);

    // Every piece translates itself.
    connect(this, &Tfrm_hlavni::LanguageChanged, files_, &FileListPanel::Retranslate);
    connect(this, &Tfrm_hlavni::LanguageChanged, stretch_, &StretchPanel::Retranslate);
    connect(this, &Tfrm_hlavni::LanguageChanged, orientation_, &OrientationMenu::Retranslate);
    connect(this, &Tfrm_hlavni::LanguageChanged, view_, &ImageView::Retranslate);
    connect(this, &Tfrm_hlavni::LanguageChanged, info_, &InfoPanel::Retranslate);
}

void Tfrm_hlavni::AttachWindows(const OtherWindows& windows) {
    stretch_->SetLimitDialog(windows.Limit);
    if (windows.Limit) connect(this, &Tfrm_hlavni::LanguageChanged, windows.Limit, &Tfrm_limit::Retranslate);
    if (windows.Dialog) connect(this, &Tfrm_hlavni::LanguageChanged, windows.Dialog, &Tfrm_dialog::Retranslate);
    for (QWidget* w : windows.Followers)
        connect(this, SIGNAL(LanguageChanged(int)), w, SLOT(Retranslate(int)));
    about_ = windows.About;
}

void Tfrm_hlavni::PrvotniSpusteni() {
    SetStatusText(StatusPanels::Version, VersionText());
    setWindowTitle(T(txProgramTitle));
    ReadSettings();
    Prubeh->SetPosition(0);
    pnl_ukazatel->setVisible(true);
    tl_znovu_nacti->setIcon(ResourcePicture("ZNOVUNACIST"));
    tl_Nastaveni->setIcon(ResourcePicture("NASTAVENI"));
    mi_JazykCesky->setIcon(ResourcePicture("JAZ_CZ"));
    mi_JazykAnglicky->setIcon(ResourcePicture("JAZ_UK"));
}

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

void Tfrm_hlavni::tl_OtevriClick() {
    // The open dialog's filter: FITS, RAW, SER and all supported files (selected).
    QStringList filters;
    const QStringList parts = QString::fromUtf8(OpenDialogFilter(T(txSupportedFiles).toStdString()).c_str()).split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    const QString file =
        QFileDialog::getOpenFileName(this, T(txSelectDirectory), QString::fromStdString(files_->CurrentFolder()), filters.join(";;"),
                                     &filters.last(), QFileDialog::DontUseNativeDialog);
    if (file.isEmpty()) return;
    std::string folder, name;
    SplitStartPath(file.toStdString(), folder, name);
    files_->ScanFolder(folder, name);
}

void Tfrm_hlavni::tl_InformaceClick() {
    if (!info_->isHidden() && info_->width() > 0) informationWidth_ = info_->width();
    info_->setVisible(info_->isHidden());
    if (!info_->isHidden()) {
        // The column opens at the width it had (or was stored with), taken
        // from the image area, which keeps at least half the room.
        QList<int> sizes = Rozdelovac->sizes();
        if (sizes.size() == 3) {
            const int room = sizes[1] + sizes[2];
            const int wanted = std::min(informationWidth_, room / 2);
            sizes[1] = std::max(1, room - wanted);
            sizes[2] = wanted;
            Rozdelovac->setSizes(sizes);
        }
    }
    tl_Informace->setChecked(!info_->isHidden());
    info_->RebuildNavigator();
    view_->Relayout();
}

void Tfrm_hlavni::OnFolderOpened(int fileCount) {
    setWindowTitle(T(txProgramTitle) + " - " + QString::fromStdString(files_->CurrentFolder()));
    if (fileCount == 0) {
        ShowNoFile();
    } else {
        stretch_->SetLimitsEnabled(true);
        view_->ScaleToWindowBox()->setEnabled(true);
    }
    SetStatusText(StatusPanels::FileCount, FileCountText(files_->FileCount(), language_));
    view_->ScrollBox()->setFocus();
}

void Tfrm_hlavni::ShowNoFile() {
    stretch_->SetLimitsEnabled(false);
    view_->ScaleToWindowBox()->setEnabled(false);
    controller_->FreeImage(true);
    view_->ShowNothing();
    SetStatusText(StatusPanels::Resolution, QString());
    SetStatusText(StatusPanels::DataKind, QString());
    SetStatusText(StatusPanels::Timing, QString());
    info_->ClearHeader();
}

void Tfrm_hlavni::OnLoaded(std::uint8_t code) {
    const ImageDocument& doc = controller_->Document();
    stretch_->SetRangeClass(doc.RangeClassForLimits());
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
    view_->OnLoaded(code);
}

void Tfrm_hlavni::ShowImageStatus() {
    const ImageDocument& doc = controller_->Document();
    SetStatusText(StatusPanels::Resolution, ResolutionText(doc, language_));
    SetStatusText(StatusPanels::DataKind, QString::fromStdString(DataKindText(doc.Image().DataKind, language_)));
}

bool Tfrm_hlavni::FormCloseQuery() {
    if (controller_->Loading() || view_->Busy()) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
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

void Tfrm_hlavni::ApplyLanguage(int language) {
    language_ = language == kCzech ? kCzech : kEnglish;
    QApplication::setApplicationName(T(txProgramTitle));
    setWindowTitle(T(txProgramTitle) + " - " + QString::fromStdString(files_->CurrentFolder()));
    tl_Otevri->setText(T(txOpenFolder));
    tl_Informace->setText(T(txShowFitsInformation));
    tl_znovu_nacti->setToolTip(T(txReloadFolder));
    tl_Nastaveni->setToolTip(T(txSettings));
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

void Tfrm_hlavni::mi_ZmenajazykaClick(int tag) {
    ApplyLanguage(tag == 1 ? kEnglish : kCzech);
    const std::uint8_t error = controller_->LastLoadError();
    if (LoadErrorTextIndex(error) != 0) {
        SetStatusText(StatusPanels::Resolution, T(LoadErrorTextIndex(error)));
    } else if (controller_->Document().Image().SourceKind != skNone) {
        ShowImageStatus();
        ShowTimingLine();
    }
}

void Tfrm_hlavni::SetStatusText(int panel, const QString& text) { status_->Set(panel, text, uiScale_); }

QString Tfrm_hlavni::StatusText(int panel) const { return status_->Text(panel); }

void Tfrm_hlavni::ShowTimingLine() {
    const DocumentTimings& t = controller_->Document().Timings();
    const double redraw = view_->RedrawMs();
    // The whole line, then shorter forms for a narrow window.
    status_->SetTexts(StatusPanels::Timing,
                      {QString::asprintf("%s: %.2f ms  %s: %.2f ms  %s: %.2f ms", T(txDataLoad).toUtf8().constData(),
                                         t.LoadMs, T(txDataProcessing).toUtf8().constData(), t.RecomputeMs,
                                         T(txRedraw).toUtf8().constData(), redraw),
                       QString::asprintf("%.1f + %.1f + %.1f ms", t.LoadMs, t.RecomputeMs, redraw),
                       QString::asprintf("%.0f ms", t.LoadMs + t.RecomputeMs + redraw)});
}

}  // namespace nebulka
