#include "app/hlavni.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/Resources.h"
#include "app/Workers.h"
#include "browse/FileList.h"
#include "image/Extensions.h"
#include "image/UkazatelPrubehu.h"
#include "platform/System.h"
#include "view/HistogramPanel.h"
#include "view/LimitSteps.h"
#include "view/RozsahSlider.h"
#include "view/pbVystup.h"

namespace nebulka {

namespace {
constexpr const char* kBuildDate = "2024/04/04";

QString VersionText() {
    QString digits;
    for (const char* c = kBuildDate; *c; ++c)
        if (*c >= '0' && *c <= '9') digits += QChar(*c);
    return "v." + digits;
}

}  // namespace

/// A status-bar panel: as wide as its text asks for when the window has room,
/// narrower (text cut) when it has not, so the panels never push the window wider.
QSize TStatusPanel::sizeHint() const { return {PreferredWidth, QLabel::sizeHint().height()}; }
QSize TStatusPanel::minimumSizeHint() const { return {16, QLabel::minimumSizeHint().height()}; }

namespace {
QImage HistogramPicture(const HistogramBitmap& b) {
    return QImage(reinterpret_cast<const uchar*>(b.Pixels.data()), HistogramBitmap::Width, HistogramBitmap::Height,
                  HistogramBitmap::Width * 4, QImage::Format_RGB32);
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
    BuildLayout();
    FormCreate();
}

Tfrm_hlavni::~Tfrm_hlavni() {
    if (!workersStopped_) workers_.Stop(1000);
}

void Tfrm_hlavni::BuildLayout() {
    // Top bar.
    pnl_horni = new QWidget(this);
    pnl_horni->setObjectName("pnl_horni");
    auto* top = new QHBoxLayout(pnl_horni);
    top->setContentsMargins(4, 2, 4, 2);
    tl_Otevri = new QPushButton(pnl_horni);
    tl_Otevri->setObjectName("tl_Otevri");
    tl_znovu_nacti = new QToolButton(pnl_horni);
    tl_znovu_nacti->setObjectName("tl_znovu_nacti");
    tl_rotace_obrazu = new QToolButton(pnl_horni);
    tl_rotace_obrazu->setObjectName("tl_rotace_obrazu");
    tl_Priblizeni = new QPushButton("100 %", pnl_horni);
    tl_Priblizeni->setObjectName("tl_Priblizeni");
    tl_Nastaveni = new QToolButton(pnl_horni);
    tl_Nastaveni->setObjectName("tl_Nastaveni");
    kont_nastaveni = new QMenu(this);
    kont_nastaveni->setObjectName("kont_nastaveni");
    mi_JazykCesky = kont_nastaveni->addAction("Česky");
    mi_JazykCesky->setObjectName("mi_JazykCesky");
    mi_JazykAnglicky = kont_nastaveni->addAction("English");
    mi_JazykAnglicky->setObjectName("mi_JazykAnglicky");
    top->addWidget(tl_Otevri);
    top->addWidget(tl_znovu_nacti);
    top->addSpacing(12);
    top->addWidget(tl_Priblizeni);
    top->addWidget(tl_rotace_obrazu);
    top->addStretch(1);
    tl_Informace = new QPushButton(pnl_horni);
    tl_Informace->setObjectName("tl_Informace");
    tl_Informace->setCheckable(true);
    top->addWidget(tl_Informace);
    top->addWidget(tl_Nastaveni);

    // Left column: file list, sort order, histogram and limits.
    auto* left = new QWidget(this);
    left->setObjectName("pnl_levy");
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(4, 4, 4, 4);
    SeznamSouboru = new QListWidget(left);
    SeznamSouboru->setObjectName("SeznamSouboru");
    SeznamSouboru->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SeznamSouboru->installEventFilter(this);
    auto* sortRow = new QHBoxLayout;
    rbNazev = new QRadioButton(left);
    rbNazev->setObjectName("rbNazev");
    rbCas = new QRadioButton(left);
    rbCas->setObjectName("rbCas");
    tl_Razeni = new QToolButton(left);
    tl_Razeni->setObjectName("tl_Razeni");
    sortRow->addWidget(rbNazev);
    sortRow->addWidget(rbCas);
    sortRow->addStretch(1);
    sortRow->addWidget(tl_Razeni);
    pnl_histogram = new THistogramPanel(left);
    pnl_histogram->Stretched = [this] { return HistogramPicture(BmpHst); };
    pnl_histogram->Original = [this] { return HistogramPicture(BmpHstPuvodni); };
    pnl_histogram->Busy = [this] { return Recomputing; };
    rbNepamatovat = new QRadioButton(left);
    rbNepamatovat->setObjectName("rbNepamatovat");
    rbPamatovat = new QRadioButton(left);
    rbPamatovat->setObjectName("rbPamatovat");
    rbAutomaticky = new QRadioButton(left);
    rbAutomaticky->setObjectName("rbAutomaticky");
    tl_AutoHist = new QPushButton(left);
    tl_AutoHist->setObjectName("tl_AutoHist");
    cbSkalovani = new QCheckBox(left);
    cbSkalovani->setObjectName("cbSkalovani");
    cbInverze = new QCheckBox(left);
    cbInverze->setObjectName("cbInverze");
    cbSuperpixel = new QCheckBox("Superpixel CFA (q)", left);
    cbSuperpixel->setObjectName("cbSuperpixel");
    auto makeSlider = [left](const char* name, double max, double pos) {
        auto* s = new TRozsahSlider(left);
        s->setObjectName(name);
        s->SetRange(0, max);
        s->SetPosition(pos);
        return s;
    };
    HorniHranice = makeSlider("HorniHranice", 65535, 65535);
    SpodniHranice = makeSlider("SpodniHranice", 65534, 0);
    auto makeArrow = [left](const char* name, Qt::ArrowType dir) {
        auto* b = new QToolButton(left);
        b->setObjectName(name);
        b->setArrowType(dir);
        b->setFixedSize(20, 20);
        b->setAutoRaise(true);
        return b;
    };
    Arrow3 = makeArrow("Arrow3", Qt::LeftArrow);
    Arrow4 = makeArrow("Arrow4", Qt::RightArrow);
    Arrow2 = makeArrow("Arrow2", Qt::LeftArrow);
    Arrow1 = makeArrow("Arrow1", Qt::RightArrow);
    lbl_Spodni = new QLabel("0", left);
    lbl_Spodni->setObjectName("lbl_Spodni");
    lbl_Horni = new QLabel("65535", left);
    lbl_Horni->setObjectName("lbl_Horni");
    tl_Limity = new QPushButton("65535", left);
    cbGammaKorekce = new QCheckBox("Gamma", left);
    cbGammaKorekce->setObjectName("cbGammaKorekce");
    fseGamma = new QDoubleSpinBox(left);
    fseGamma->setObjectName("fseGamma");
    fseGamma->setRange(0.1, 9.9);
    fseGamma->setSingleStep(0.1);
    fseGamma->setDecimals(2);
    fseGamma->setValue(2.2);
    tl_Limity->setObjectName("tl_Limity");
    auto* modes = new QButtonGroup(left);
    for (auto* rb : {rbNepamatovat, rbPamatovat, rbAutomaticky}) modes->addButton(rb);
    auto* sortGroup = new QButtonGroup(left);
    sortGroup->addButton(rbNazev);
    sortGroup->addButton(rbCas);
    rbNazev->setChecked(true);
    rbAutomaticky->setChecked(true);
    lv->addWidget(SeznamSouboru, 1);
    lv->addLayout(sortRow);
    auto sliderRow = [](QToolButton* a, TRozsahSlider* s, QToolButton* b) {
        auto* row = new QHBoxLayout;
        row->setSpacing(2);
        row->addWidget(a);
        row->addWidget(s, 1);
        row->addWidget(b);
        return row;
    };
    lv->addLayout(sliderRow(Arrow3, HorniHranice, Arrow4));
    auto* upperRow = new QHBoxLayout;
    upperRow->addWidget(lbl_Horni, 1);
    upperRow->addWidget(tl_Limity);
    lv->addLayout(upperRow);
    lv->addWidget(pnl_histogram);
    lv->addLayout(sliderRow(Arrow2, SpodniHranice, Arrow1));
    lv->addWidget(lbl_Spodni);
    for (QWidget* w : std::initializer_list<QWidget*>{rbNepamatovat, rbPamatovat, rbAutomaticky, tl_AutoHist,
                                                      cbSkalovani, cbInverze, cbSuperpixel})
        lv->addWidget(w);
    auto* gammaRow = new QHBoxLayout;
    gammaRow->addWidget(cbGammaKorekce);
    gammaRow->addWidget(fseGamma);
    lv->addLayout(gammaRow);

    // Centre: the progress strip above the image view.
    auto* centre = new QWidget(this);
    auto* cv = new QVBoxLayout(centre);
    cv->setContentsMargins(0, 0, 0, 0);
    cv->setSpacing(0);
    pnl_ukazatel = BlackPanel("pnl_ukazatel", centre);
    pnl_ukazatel->setFixedHeight(7);
    Prubeh = new TUkazatelPrubehu(pnl_ukazatel);
    Prubeh->setObjectName("Prubeh");
    auto* pl = new QVBoxLayout(pnl_ukazatel);
    pl->setContentsMargins(1, 1, 1, 1);
    pl->addWidget(Prubeh);
    HlavniScrollBox = new QScrollArea(centre);
    HlavniScrollBox->setObjectName("HlavniScrollBox");
    HlavniScrollBox->setFrameShape(QFrame::NoFrame);
    HlavniScrollBox->setBackgroundRole(QPalette::Dark);
    HlavniScrollBox->setWidgetResizable(true);
    pbVystup = new TPbVystup;
    HlavniScrollBox->setWidget(pbVystup);
    PanelNahledu = BlackPanel("PanelNahledu", centre);
    PanelNahledu->hide();
    cv->addWidget(pnl_ukazatel);
    cv->addWidget(HlavniScrollBox, 1);
    cv->addWidget(PanelNahledu, 1);

    // Right: the information column.
    pnl_Informace = new QWidget(this);
    pnl_Informace->setObjectName("pnl_Informace");
    auto* iv = new QVBoxLayout(pnl_Informace);
    iv->setContentsMargins(4, 4, 4, 4);
    pbNavigace = new QWidget(pnl_Informace);
    pbNavigace->setObjectName("pbNavigace");
    pbNavigace->setFixedHeight(200);
    pbNavigace->setAttribute(Qt::WA_OpaquePaintEvent);
    pbNavigace->installEventFilter(this);
    vlParametry = new QTableWidget(0, 2, pnl_Informace);
    vlParametry->setObjectName("vlParametry");
    vlParametry->verticalHeader()->hide();
    vlParametry->horizontalHeader()->setStretchLastSection(true);
    vlParametry->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vlParametry->setSelectionBehavior(QAbstractItemView::SelectRows);
    iv->addWidget(pbNavigace);
    iv->addWidget(vlParametry, 1);

    Rozdelovac = new QSplitter(Qt::Horizontal, this);
    Rozdelovac->setObjectName("Rozdelovac");
    Rozdelovac->addWidget(left);
    Rozdelovac->addWidget(centre);
    Rozdelovac->addWidget(pnl_Informace);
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

    // Status bar with six panels: version, file count, resolution or load
    // error, data kind, interpolation mode, timing line.
    const int widths[6] = {100, 150, 250, 200, 200, 200};
    for (int i = 0; i < 6; ++i) {
        auto* panel = new TStatusPanel(this);
        panel->setObjectName(QString("StavovyRadek%1").arg(i));
        panel->PreferredWidth = widths[i];
        panel->setFrameShape(QFrame::StyledPanel);
        if (i == 5) panel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        statusBar()->addWidget(panel, i == 5 ? 1 : 0);
        StatusPanels[i] = panel;
    }

    kont_limit = new QMenu(this);
    kont_limit->setObjectName("kont_limit");
    mi_Maximum = kont_limit->addAction("Maximum");
    mi_ZadejLimit = kont_limit->addAction(QString());
    mi_Kroky = kont_limit->addMenu(QString());
    connect(mi_Maximum, &QAction::triggered, this, [this] { NastavLimitHistogramu(10); });
    connect(mi_ZadejLimit, &QAction::triggered, this, [this] { NastavLimitHistogramu(20); });
    auto* steps = new QActionGroup(this);
    for (int i = 0; i < 10; ++i) {
        StepItems[i] = mi_Kroky->addAction(QString::number(kLimitSteps[std::size_t(i)], 'f', 0));
        StepItems[i]->setCheckable(true);
        steps->addAction(StepItems[i]);
        connect(StepItems[i], &QAction::triggered, this, [this, i] { ZmenVelikostKroku(i * 10); });
    }
    StepItems[2]->setChecked(true);
    BuildView();
    BuildOrientationControls();
    connect(tl_Informace, &QPushButton::clicked, this, &Tfrm_hlavni::tl_InformaceClick);
    connect(tl_Otevri, &QPushButton::clicked, this, &Tfrm_hlavni::tl_OtevriClick);
    connect(tl_znovu_nacti, &QToolButton::clicked, this, &Tfrm_hlavni::tl_obnovitClick);
    connect(SeznamSouboru, &QListWidget::itemSelectionChanged, this, &Tfrm_hlavni::SeznamSouboruClick);
    connect(tl_Nastaveni, &QToolButton::clicked, this, [this] {
        kont_nastaveni->popup(tl_Nastaveni->mapToGlobal(QPoint(0, tl_Nastaveni->height())));
    });
    connect(mi_JazykCesky, &QAction::triggered, this, [this] { mi_ZmenajazykaClick(0); });
    connect(mi_JazykAnglicky, &QAction::triggered, this, [this] { mi_ZmenajazykaClick(1); });
}

void Tfrm_hlavni::FormCreate() {
    QFontMetrics fm(font());
    const double w = fm.horizontalAdvance(QString::fromUtf8("Áy"));
    const double h = fm.height();
    UiScale = std::max(w / 15.0, h / 18.0);
    const double buttonScale = tl_Otevri->sizeHint().height() / 32.0;
    if (buttonScale > UiScale) UiScale = buttonScale;
}

void Tfrm_hlavni::PrvotniSpusteni() {
    SetStatusText(0, VersionText());
    Image.SourceKind = 0;
    Image.PixelCount = 0;
    Image.DataKind = dkU16;
    ZoomPercent = 100;
    UpdateZoomCaption();
    setWindowTitle(T(0));

    ReadSettings();

    Prubeh->Min = 0;
    Prubeh->Max = 100;
    Prubeh->SetPosition(0);
    pnl_ukazatel->setVisible(true);

    tl_znovu_nacti->setIcon(ResourcePicture("ZNOVUNACIST"));
    tl_Nastaveni->setIcon(ResourcePicture("NASTAVENI"));
    mi_JazykCesky->setIcon(ResourcePicture("JAZ_CZ"));
    mi_JazykAnglicky->setIcon(ResourcePicture("JAZ_UK"));
    UpdateSortArrow();
    connect(tl_Razeni, &QToolButton::clicked, this, [this] {
        SortAscending = !SortAscending;
        UpdateSortArrow();
        FillFileList(CurrentRowName());
    });
    connect(HorniHranice, &TRozsahSlider::Changed, this, [this] { ZmenaRozsahuHistogramu(true); });
    connect(SpodniHranice, &TRozsahSlider::Changed, this, [this] { ZmenaRozsahuHistogramu(false); });
    for (TRozsahSlider* sl : {HorniHranice, SpodniHranice}) {
        connect(sl, &TRozsahSlider::DragStarted, this, [this] { SliderDragging = true; });
        connect(sl, &TRozsahSlider::DragEnded, this, [this] {
            SliderDragging = false;
            RecomputeView = true;
            pbVystup->update();
        });
    }
    connect(Arrow4, &QToolButton::clicked, this, [this] { HorniHranice->SetPosition(HorniHranice->Position() + HorniHranice->StepSize); });
    connect(Arrow3, &QToolButton::clicked, this, [this] { HorniHranice->SetPosition(HorniHranice->Position() - HorniHranice->StepSize); });
    connect(Arrow1, &QToolButton::clicked, this, [this] { SpodniHranice->SetPosition(SpodniHranice->Position() + SpodniHranice->StepSize); });
    connect(Arrow2, &QToolButton::clicked, this, [this] { SpodniHranice->SetPosition(SpodniHranice->Position() - SpodniHranice->StepSize); });
    connect(tl_Limity, &QPushButton::clicked, this,
            [this] { kont_limit->popup(tl_Limity->mapToGlobal(QPoint(0, tl_Limity->height()))); });
    connect(tl_AutoHist, &QPushButton::clicked, this, &Tfrm_hlavni::tl_AutoHistClick);
    connect(cbInverze, &QCheckBox::toggled, this, [this] { RequestRecompute(); });
    connect(cbGammaKorekce, &QCheckBox::toggled, this, [this] { RequestRecompute(); });
    connect(fseGamma, &QDoubleSpinBox::valueChanged, this, [this] {
        if (cbGammaKorekce->isChecked()) RequestRecompute();
    });
    connect(rbAutomaticky, &QRadioButton::toggled, this, [this](bool on) {
        if (on) tl_AutoHistClick();
    });
    connect(rbNazev, &QRadioButton::toggled, this, [this](bool on) {
        if (on) FillFileList(CurrentRowName());
    });
    connect(rbCas, &QRadioButton::toggled, this, [this](bool on) {
        if (on) FillFileList(CurrentRowName());
    });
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
    if (StartPath.isEmpty()) {
        folder = ExecutableFolder();
    } else {
        SplitStartPath(StartPath.toStdString(), folder, name);
    }
    ScanFolder(folder, name);
}

void Tfrm_hlavni::tl_OtevriClick() {
    // The open dialog's filter: FITS, RAW, SER and all supported files (selected).
    QStringList filters;
    const QStringList parts = QString::fromUtf8(OpenDialogFilter().c_str()).split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    const QString file = QFileDialog::getOpenFileName(this, T(42), QString::fromStdString(CurrentFolder),
                                                      filters.join(";;"), &filters.last(),
                                                      QFileDialog::DontUseNativeDialog);
    if (file.isEmpty()) return;
    std::string folder, name;
    SplitStartPath(file.toStdString(), folder, name);
    ScanFolder(folder, name);
}

bool Tfrm_hlavni::FormCloseQuery() {
    if (Loading || LayoutBusy) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    closing_ = true;
    FreeImage(true);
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

bool Tfrm_hlavni::eventFilter(QObject* watched, QEvent* event) {
    // The letters F, I, Q and S are the window's shortcuts, never the list's type-to-find.
    if (watched == SeznamSouboru && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key() & 0xff;
        if (key == 70 || key == 73 || key == 81 || key == 83 || key == 102 || key == 105 || key == 113 || key == 115)
            return true;
    }
    if (watched == HlavniScrollBox->viewport() && event->type() == QEvent::Wheel) {
        auto* we = static_cast<QWheelEvent*>(event);
        if (we->modifiers() & Qt::ControlModifier) {
            if (we->angleDelta().y() != 0) ZoomByWheel(we->angleDelta().y() > 0);
            return true;
        }
    }
    if (watched == HlavniScrollBox && event->type() == QEvent::Resize) HlavniScrollBoxResize();
    if (watched == pbNavigace && event->type() == QEvent::Paint) {
        QPainter p(pbNavigace);
        p.fillRect(pbNavigace->rect(), Qt::black);
        if (!Navigator.Empty() && !VystupniBitmapa.isNull()) {
            const QImage n = PictureOf(Navigator);
            p.drawImage(QPoint((pbNavigace->width() - n.width()) / 2, (pbNavigace->height() - n.height()) / 2), n);
        }
        return true;
    }
    if (watched == pbNavigace && event->type() == QEvent::Resize) BuildNavigator();
    return QMainWindow::eventFilter(watched, event);
}

void Tfrm_hlavni::SetStatusText(int panel, const QString& text) {
    if (panel < 0 || panel > 5) return;
    TStatusPanel* l = StatusPanels[panel];
    l->setText(text);
    l->PreferredWidth = l->fontMetrics().horizontalAdvance(text) + int(std::lround(50 * UiScale));
    l->updateGeometry();
}

QString Tfrm_hlavni::StatusText(int panel) const {
    return panel >= 0 && panel <= 5 ? StatusPanels[panel]->text() : QString();
}

void Tfrm_hlavni::ShowTimingLine() {
    StatusPanels[5]->setText(QString::asprintf("%s: %.2f ms  %s: %.2f ms  %s: %.2f ms", T(51).toUtf8().constData(),
                                               double(LoadMs), T(50).toUtf8().constData(), double(ProcessMs),
                                               T(58).toUtf8().constData(), double(RedrawMs)));
}

}  // namespace nebulka
