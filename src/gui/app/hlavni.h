#pragma once
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <atomic>
#include <string>
#include <vector>

#include "app/jazyk.h"
#include "browse/FileList.h"
#include "image/ImageModel.h"
#include "processing/Histograms.h"
#include "processing/Orientation.h"
#include "processing/Recompute.h"
#include "processing/Stretch.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QPainter;
class QRadioButton;
class QScrollArea;
class QSlider;
class QSplitter;
class QTableWidget;
class QTimer;
class QMouseEvent;
class QToolButton;

namespace nebulka {

class AppWorkers;
class TPbVystup;
class THistogramPanel;
class TRozsahSlider;
class TUkazatelPrubehu;

/// A picture over the bitmap's memory: nothing is copied, so it is valid only
/// while the bitmap keeps its memory.
inline QImage PictureOf(DisplayBitmap& b) {
    return QImage(b.Bytes(), int(b.Width()), int(b.Height()), qsizetype(b.BytesPerLine()), QImage::Format_RGB32);
}

class TStatusPanel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    int PreferredWidth = 100;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

/// The main window: file list on the left, the image in the middle, the
/// information column on the right, the status bar with six panels below.
class Tfrm_hlavni : public QMainWindow {
    Q_OBJECT
public:
    /// `workers` must exist before the window and outlive it; `closing` is
    /// the program-wide flag the workers read.
    Tfrm_hlavni(AppWorkers& workers, std::atomic<bool>& closing, QWidget* parent = nullptr);
    ~Tfrm_hlavni() override;

    // --- start-up and shutdown ---------------------------------------------
    void PrvotniSpusteni();
    /// The path the window opens when first shown (a file or a folder);
    /// empty: the executable's own folder.
    QString StartPath;
    /// Shutdown: refused while a file loads; otherwise stops every worker
    /// (at most 1000 ms each) and writes the settings. True when closing may go on.
    bool FormCloseQuery();
    void tl_OtevriClick();

    // --- language and settings -----------------------------------------------
    int Language = kEnglish;
    QString T(int index) const { return QString::fromUtf8(Text(Language, index)); }
    void ApplyLanguage(int index);
    void mi_ZmenajazykaClick(int tag);
    void ReadSettings();
    void WriteSettings();
    std::string SettingsPath;
    double UiScale = 1.0;

    // --- file list ----------------------------------------------------------
    void ScanFolder(const std::string& folder, const std::string& nameToSelect);
    void FillFileList(const std::string& nameToSelect);
    void ShowNoFile();
    void UpdateSortArrow();
    void tl_obnovitClick();
    void SeznamSouboruClick();

    std::string CurrentFolder;
    std::vector<TSoubor> Files;
    std::int64_t FileCount = 0;
    std::int32_t LastSelectedIndex = -1;
    bool ReloadAfterFill = false;
    bool SortAscending = true;

    // --- loading -------------------------------------------------------------
    void LoadAndShow(const std::string& fileName, std::uint32_t& width, std::uint32_t& height);
    void FreeImage(bool clearBitmaps);
    void ShowLoadError(std::uint8_t code);
    void SetStatusText(int panel, const QString& text);
    QString StatusText(int panel) const;
    void ShowTimingLine();
    // Status-bar texts in the current language.
    QString ResolutionText() const;
    QString DataKindText() const;
    QString FileCountText() const;
    QString InterpolationText() const;

    LoadedImage Image;
    std::vector<TFitHeaderLine> Header;
    bool Loading = false;   ///< LoadAndShow runs: no second load, no closing, no turning
    bool LayoutBusy = false;
    std::uint8_t LastLoadError = 0;
    bool Recomputing = false;
    bool Reading = false;   ///< a reader runs (and lets pending events run); no recompute meanwhile

    // --- stretch and recompute -------------------------------------------------
    StretchState Stretch;
    /// Range class whose units the limits are in (16-bit before the first image).
    int LimitsRangeClass = 1;
    HistogramState Hist;
    DisplayBitmap Display;                 ///< the memory behind VystupniBitmapa
    HistogramBitmap BmpHst, BmpHstPuvodni; ///< stretched and source histogram pictures
    /// Maps the samples into the display picture with the current limits,
    /// gamma and inversion, and redraws the view and the histogram.
    void Recompute();
    /// Runs a recompute soon, once, however many changes arrive before it
    /// (slider drags stay live on large frames).
    void RequestRecompute();
    void tl_AutoHistClick();
    /// The stretch mode of the checked limit-mode button.
    StretchMode SelectedStretchMode() const;
    void ShowLimits();
    void AfterLoadStretch();

    std::uint32_t Width = 0, Height = 0;
    float LoadMs = 0, ProcessMs = 0, RedrawMs = 0;
    int ZoomPercent = 100;
    int InterpolationMode = 1;

    /// The full-size display picture (32 bits per pixel, B, G, R, X in memory).
    QImage VystupniBitmapa;
    /// Half-size picture of the superpixel view (empty when it is off).
    QImage SuperpixelBitmap;
    /// What the main view paints when the zoom is not 100 %.
    QImage ViewBitmap;
    DisplayBitmap SmoothPicture;   ///< memory of the smooth view picture
    DisplayBitmap ReducedPicture;  ///< memory of the integer-step reduction of the view

    // --- main view ------------------------------------------------------------
    void cbSkalovaniChange();
    /// Checks or clears "scale to window" and lays the view out once.
    void SetScaleToWindow(bool on);
    void NastavPriblizeni(int tag);
    void ZoomByWheel(bool up);
    void HlavniScrollBoxResize();
    void SetInterpolationMode(int mode);
    void ZmenaMetodyPrekresleni();
    void CasovacInterpolaceTimer();
    /// The bitmap the view shows: the superpixel picture when that view is on.
    const QImage& SourceBitmap() const;
    /// The memory behind SourceBitmap().
    const DisplayBitmap& SourcePixels() const;
    /// Name of the list's current row ("" when none).
    std::string CurrentRowName() const;
    int RedrawMethod() const;   ///< 0 system stretch, 1 skip pixels, 2 average pixels
    void UpdateZoomCaption();
    /// Marks the view for a rebuild after the display picture changed.
    void PictureChanged();

    bool RecomputeView = true;
    bool SmoothRequested = false;
    bool SmoothShown = false;
    bool Painting = false;
    int ViewMode = 0;
    int SavedScrollX = 0, SavedScrollY = 0;
    bool Panning = false, MouseMoved = false;
    QPoint PanStart, DownPoint;
    int ImageX = 0, ImageY = 0;

    // --- widgets (named as in the window definition) -------------------------
    QWidget* pnl_horni;
    QPushButton* tl_Otevri;
    QToolButton* tl_znovu_nacti;
    QToolButton* tl_Nastaveni;
    QMenu* kont_nastaveni;
    QAction* mi_JazykCesky;
    QAction* mi_JazykAnglicky;
    QPushButton* tl_Priblizeni;
    QListWidget* SeznamSouboru;
    QRadioButton* rbNazev;
    QRadioButton* rbCas;
    QToolButton* tl_Razeni;
    THistogramPanel* pnl_histogram;
    QRadioButton* rbNepamatovat;
    QRadioButton* rbPamatovat;
    QRadioButton* rbAutomaticky;
    QPushButton* tl_AutoHist;
    QCheckBox* cbSkalovani;
    QCheckBox* cbInverze;
    TRozsahSlider* SpodniHranice;
    TRozsahSlider* HorniHranice;
    QToolButton *Arrow1, *Arrow2, *Arrow3, *Arrow4;
    QMenu* kont_limit;
    QAction* mi_Maximum;
    QAction* mi_ZadejLimit;
    QMenu* mi_Kroky;
    QAction* StepItems[10];
    bool SliderDragging = false;
    /// The step menu after a load: items above the range class's largest step
    /// are disabled, and a larger step is reduced to it.
    void EnableStepItems(int rangeClass);
    void ZmenVelikostKroku(int tag);
    void NastavLimitHistogramu(int tag);
    void ZmenaRozsahuHistogramu(bool upper);
    QPushButton* tl_Limity;
    QLabel* lbl_Spodni;
    QLabel* lbl_Horni;
    QCheckBox* cbGammaKorekce;
    QDoubleSpinBox* fseGamma;
    QWidget* pnl_ukazatel;
    TUkazatelPrubehu* Prubeh;
    QScrollArea* HlavniScrollBox;
    TPbVystup* pbVystup;
    QWidget* PanelNahledu;
    QWidget* pnl_Informace;
    QPushButton* tl_Informace;
    QWidget* pbNavigace;
    DisplayBitmap Navigator;     ///< NavigatorBitmap: the whole picture reduced into pbNavigace
    void BuildNavigator();
    void tl_InformaceClick();
    QTableWidget* vlParametry;
    QSplitter* Rozdelovac;
    QMenu* kont_priblizeni;
    QMenu* kont_vystup;
    QAction* mi_Skalovani;
    QAction* mi_IntVyp;
    QAction* mi_IntKlik;
    QAction* mi_IntAuto;
    QAction* mi_SouradniceVeSnimku;
    QMenu* MenuItem3;
    QMenu* MenuItem11;
    QAction* MenuItem13;
    QAction* MenuItem14;
    QAction* MenuItem15;
    QTimer* CasovacInterpolace;
    // --- mosaic pattern, superpixel, orientation ------------------------------
    QMenu* MenuItem10;
    QAction* BayerItems[5];          ///< mi_b_zadny, mi_b_rggb, mi_b_grbg, mi_b_gbrg, mi_b_bggr
    QAction* mi_SuperpixelCFA;
    QCheckBox* cbSuperpixel;
    QToolButton* tl_rotace_obrazu;
    QMenu* kont_rotace_obrazu;
    QAction *mi_doleva, *mi_doprava, *mi_otoc_180, *mi_horizontalne, *mi_vertikalne;
    QAction *mi_aplikuj_na_vsechny, *mi_ignoruj_otaceni_z_exifu;
    TOrientation Orientation;
    SampleBuffer RotationSpare;      ///< the other block of quarter turns
    DisplayBitmap Superpixel;        ///< memory of SuperpixelBitmap
    int SelectedBayerPattern() const;
    void SetSelectedBayerPattern(int pattern);
    RecomputeOptions MosaicOptions() const;
    void UpdateSuperpixel();
    void cbSuperpixelChange();
    void OrientStep(TOrientationStep step);
    void ApplyOrientationOnLoad(const std::string& fileName);
    QLabel* lbl_Souradnice;
    TStatusPanel* StatusPanels[6];

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void BuildView();
    void BuildOrientationControls();
    bool pbVystupPaint(QPainter& p, const QRect& area);
    void pbVystupMouseDown(QMouseEvent* e);
    void pbVystupMouseMove(QMouseEvent* e);
    void pbVystupMouseUp(QMouseEvent* e);
    void pbVystupResize();
    void pbVystupClick();
    void FormShow();
    void BuildLayout();
    void FillHeaderList();
    void ClearHeaderList();
    AppWorkers& workers_;
    std::atomic<bool>& closing_;
    bool shown_ = false;
    bool workersStopped_ = false;
    bool recomputePending_ = false;

};

}  // namespace nebulka
