// The language of the windows (at start and switched at run time) and the
// settings file as the main window reads and writes it.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QToolButton>
#include <QGuiApplication>
#include <QScreen>
#include <QtTest>
#include <cstdio>
#include <functional>
#include <memory>

#include "WindowSession.h"
#include "core/app/IniFile.h"
#include "core/app/SettingsFile.h"
#include "core/image/Synth.h"
#include "core/text/TextIds.h"
#include "gui/browse/FileListPanel.h"
#include "gui/browse/ThumbnailStrip.h"
#include "gui/common/okno_dialog.h"
#include "gui/processing/okno_limit.h"
#include "gui/view/pbVystup.h"
#include "support/TempDir.h"

using namespace nebulka;

namespace {

// Looks up text number index in the given language and decodes it from UTF-8, so comparisons use
// the same QString the windows are expected to show.
QString Txt(int language, int index) { return QString::fromUtf8(Text(TLanguage(language), index)); }

/// A private home folder (optionally with a settings file) and the program's
/// windows, closed and destroyed at the end.
class Session {
public:
    // HOME is pointed at the private folder before the windows are made, so whatever they read or
    // write under the home folder lands here. The settings file is written only for non-empty
    // text: an empty argument leaves even the folder out, which noConfigFolderYet relies on.
    explicit Session(const std::string& settingsText = std::string()) {
        qputenv("HOME", QByteArray::fromStdString(home.Path()));
        if (!settingsText.empty()) {
            home.MakeFolder(".config/nebulka");
            home.WriteFile(".config/nebulka/nastaveni.ini", settingsText);
        }
        // The windows are made last, once HOME and any settings file are already in place.
        windows = std::make_unique<test::WindowSession>(1);
    }
    Tfrm_hlavni& Window() { return windows->Window(); }
    bool Open(const std::string& path = std::string()) { return windows->Open(path); }
    bool Close() { return windows->Close(); }
    // The path is derived from the private home, so tests can check whether Close wrote the file
    // and load it back.
    std::string SettingsFile() const { return SettingsFilePath(home.Path()); }

    // Declared before windows, so it is destroyed after them: members are destroyed in reverse
    // order, and the windows close before their home folder goes away.
    test::TempDir home;
    std::unique_ptr<test::WindowSession> windows;
};

/// Captions that follow the language: the object (of the main window, or of
/// another window) and the text number it shows.
struct Caption {
    // Null means the caption of the window itself rather than of a named child; only the inOthers
    // table in ExpectLanguage uses that.
    const char* name;
    // Text number handed to Txt together with the language being checked.
    int index;
};

/// What an object shows: a button's, action's or label's text, a menu's
/// title, or a window's caption.
QString Shown(const QObject& o) {
    // Buttons are tried first, then actions, then menus. QMenu is itself a QWidget, so testing it
    // before the window branch makes a menu report its title rather than its window title.
    if (auto* b = qobject_cast<const QAbstractButton*>(&o)) return b->text();
    if (auto* a = qobject_cast<const QAction*>(&o)) return a->text();
    if (auto* m = qobject_cast<const QMenu*>(&o)) return m->title();
    if (auto* w = qobject_cast<const QWidget*>(&o); w && w->isWindow()) return w->windowTitle();
    // Any other object yields an empty string, which then shows up as "" in the failure message.
    return QString();
}

// QTest macros return only from this helper on failure, so the calling test goes on after it; any
// restoring the caller does afterwards still runs.
void ExpectLanguage(Tfrm_hlavni& w, int language) {
    QCOMPARE(w.Language(), language);
    const Caption inMain[] = {{"tl_Otevri", txOpenFolder},
                              {"rbPamatovat", txRemember},
                              {"tl_AutoHist", txStretchHistogram},
                              {"cbInverze", txInvertedView},
                              {"tl_Informace", txShowFitsInformation},
                              {"rbCas", txByTime},
                              {"mi_IntAuto", txDelayed},
                              {"MenuItem11", txImageRedrawMethod},
                              {"MenuItem15", txAveragePixels}};
    // Each object is found by name in the main window, and the failure message names the object
    // and what it showed.
    for (const Caption& c : inMain) {
        const QString shown = Shown(*test::Find<QObject>(w, c.name));
        QVERIFY2(shown == Txt(language, c.index), qPrintable(QString("%1 shows \"%2\"").arg(c.name, shown)));
    }
    // Checked apart from the table because Shown reads a button's text, not its tool tip.
    QCOMPARE(test::Find<QToolButton>(w, "tl_znovu_nacti")->toolTip(), Txt(language, txReloadFolder));
    const std::pair<QWidget*, Caption> inOthers[] = {{frm_dialog, {"tl_ANO", txYes}},
                                                      {frm_dialog, {"tl_NE", txNo}},
                                                      {frm_dialog, {"tl_ZRUSIT", txCancel}},
                                                      {frm_limit, {nullptr, txHistogramLimit}},
                                                      {frm_razeni, {nullptr, txCustomizeOrder}},
                                                      {frm_editor, {nullptr, txEditor}},
                                                      {frm_HromadneMazani, {nullptr, txBatchMove}}};
    // With no child name, the window's own caption is compared, through Shown's window branch.
    for (const auto& [window, c] : inOthers) {
        const QObject& o = c.name ? *test::Find<QObject>(*window, c.name) : *window;
        const QString shown = Shown(o);
        QVERIFY2(shown == Txt(language, c.index),
                 qPrintable(QString("%1 %2 shows \"%3\"").arg(window->objectName(), c.name, shown)));
    }
    // Only the prefix is compared; the rest of the title depends on what is open, not on the
    // language.
    QVERIFY(w.windowTitle().startsWith("Nebulka - "));
    // Status field 4 is two texts joined with nothing between them.
    QCOMPARE(w.StatusText(4), Txt(language, txSmoothInterpolationLabel) + Txt(language, txModeAfterClick));  // smooth redraw after a click
}

}  // namespace

class LanguageTests : public QObject {
    Q_OBJECT
private slots:
    // An empty stored value means no settings file at all, and "-" stands for an unset LANG. The
    // last two rows show that a stored jazyk value wins over LANG in either direction.
    void languageAtStart_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("language");
        QTest::newRow("Czech environment") << "" << "cs_CZ.UTF-8" << int(kCzech);
        QTest::newRow("English environment") << "" << "en_US.UTF-8" << int(kEnglish);
        QTest::newRow("LANG unset") << "" << "-" << int(kEnglish);
        QTest::newRow("stored English wins") << "ENG" << "cs_CZ.UTF-8" << int(kEnglish);
        QTest::newRow("stored Czech wins") << "CZE" << "en_US.UTF-8" << int(kCzech);
    }
    void languageAtStart() {
        QFETCH(QString, stored);
        QFETCH(QString, lang);
        QFETCH(int, language);
        // LANG is saved and put back after the inner block, so the Session, its windows and its
        // home folder are gone before the environment returns to how it was.
        const QByteArray oldLang = qgetenv("LANG");
        if (lang == "-") qunsetenv("LANG");
        else qputenv("LANG", lang.toUtf8());
        {
            // The settings text becomes "[nastaveni]\njazyk=" followed by the stored value, e.g.
            // "[nastaveni]\njazyk=ENG\n".
            Session s(stored.isEmpty() ? std::string() : "[nastaveni]\njazyk=" + stored.toStdString() + "\n");
            s.Window().PrvotniSpusteni();
            ExpectLanguage(s.Window(), language);
        }
        qputenv("LANG", oldLang);
    }

    // a.fits is a real 640 × 480 frame, while b.fits is a plain text file that is later deleted,
    // to provoke a load error.
    void switchingChangesCaptionsAndStatusBar() {
        test::TempDir dir;
        QVERIFY(test::WriteFrame(dir.Path() + "a.fits", 640, 480));
        dir.WriteFile("b.fits", "soon gone");

        Session s;
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(dir.Path() + "a.fits"));
        ExpectLanguage(w, kEnglish);
        auto* czech = test::Find<QAction>(w, "mi_JazykCesky");
        auto* english = test::Find<QAction>(w, "mi_JazykAnglicky");
        // Both files are counted, the unreadable one included. The English line is pinned as a
        // literal, while the Czech one is built from its text number.
        QCOMPARE(w.StatusText(1), QString("Number of files: 2"));
        // 640 × 480 = 307200 pixels, shown rounded as 0.3 Mpix.
        QCOMPARE(w.StatusText(2), Txt(kEnglish, txResolution) + QString::fromUtf8(" 640 × 480 (0.3 Mpix)"));

        czech->trigger();
        ExpectLanguage(w, kCzech);
        QCOMPARE(w.StatusText(1), Txt(kCzech, txNumberOfFiles) + ": 2");
        QCOMPARE(w.StatusText(2), Txt(kCzech, txResolution) + QString::fromUtf8(" 640 × 480 (0.3 Mpix)"));
        QVERIFY(w.StatusText(5).startsWith(Txt(kCzech, txDataLoad)));
        // The folder part of the title survives the switch.
        QVERIFY(w.windowTitle().endsWith(QString::fromStdString(dir.Path())));

        // A load error follows the language too, in the status bar and in the view.
        std::remove((dir.Path() + "b.fits").c_str());
        // With b.fits already removed, choosing row 1 makes the load fail at once. The checks that
        // follow read the error without waiting.
        test::Find<QListWidget>(w, "SeznamSouboru")->setCurrentRow(1);
        QCOMPARE(s.windows->Image().LastLoadError(), std::uint8_t(3));
        QCOMPARE(w.StatusText(2), Txt(kCzech, txCannotReadFile));
        english->trigger();
        ExpectLanguage(w, kEnglish);
        QCOMPARE(w.StatusText(2), Txt(kEnglish, txCannotReadFile));
        // The view's own error text follows the switch as well, not only the status bar.
        QCOMPARE(test::Find<TPbVystup>(w, "pbVystup")->ErrorText(), Txt(kEnglish, txCannotReadFile));

        // The language is stored at close, not at the switch.
        czech->trigger();
        // After two switches no settings file exists yet, so switching alone writes nothing.
        QVERIFY(!QFile::exists(QString::fromStdString(s.SettingsFile())));
        QVERIFY(s.Close());
        // Loaded with an English LANG, the file still yields Czech, so it is the stored value that
        // is read back.
        QCOMPARE(LoadSettings(s.SettingsFile(), "en_US.UTF-8").language, int(kCzech));
    }

    // Values are read from the file into the controls, a few controls are changed, and after Close
    // every key is checked: the changed ones carry the new values and the rest come back
    // unchanged.
    void settingsGoIntoTheWindowAndBack() {
        const std::string stored =
            "[okno]\nmaximalizovano=0\nshora=120\nzleva=130\nsirka=1200\nvyska=700\nmonitor=2\n\n"
            "[nastaveni]\njazyk=ENG\nsirkapanelu=300\nukazinformace=1\nsirkainformaci=250\n"
            "gamma=1.5\ngamma_korekce=1\npamatovat=1\nskalovat=1\ninverzne=1\nrazeni=0\nvzestupne=0\n"
            "interpolace=2\nmetoda_prekresleni=1\nproMinimum=0.5\nproMaximum=99.5\n"
            "kvalita_kom=2\nbayer=3\nexif_rotace=1\nbarevne_schema=1\nb1=5\nbudouci=xyz\n\n"
            "[RAZENI]\nseznam=EXPTIME;FILTER\n";
        Session s(stored);
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open());

        // zleva=130 becomes x and shora=120 becomes y of the normal geometry.
        QCOMPARE(w.normalGeometry(), QRect(130, 120, 1200, 700));
        QVERIFY(!w.isMaximized());
        auto* splitter = test::Find<QSplitter>(w, "Rozdelovac");
        auto* column = test::Find<QWidget>(w, "pnl_Informace");
        auto* gamma = test::Find<QDoubleSpinBox>(w, "fseGamma");
        auto* inverted = test::Find<QCheckBox>(w, "cbInverze");
        // Stored widths are unscaled and multiplied by the window's UiScale when shown; saving
        // turns them back, so 320 set through ScaledWidth reads back as 320.
        QCOMPARE(splitter->sizes()[0], ScaledWidth(300, w.UiScale()));
        QVERIFY(column->isVisible());
        QCOMPARE(column->width(), ScaledWidth(250, w.UiScale()));
        QCOMPARE(gamma->value(), 1.5);
        QVERIFY(test::Find<QCheckBox>(w, "cbGammaKorekce")->isChecked());
        // pamatovat=1 selects rbNepamatovat; choosing rbPamatovat below is stored as 2.
        QVERIFY(test::Find<QRadioButton>(w, "rbNepamatovat")->isChecked());
        QVERIFY(test::Find<QCheckBox>(w, "cbSkalovani")->isChecked());
        QVERIFY(inverted->isChecked());
        // razeni=0 selects rbCas and reads back as sortByName false.
        QVERIFY(test::Find<QRadioButton>(w, "rbCas")->isChecked());
        QVERIFY(!test::Find<FileListPanel>(w, "FileListPanel")->SortAscending());
        // interpolace=2 checks mi_IntAuto; triggering mi_IntVyp below is stored as 0.
        QVERIFY(test::Find<QAction>(w, "mi_IntAuto")->isChecked());
        // metoda_prekresleni=1 checks MenuItem14 and is stored back as 1.
        QVERIFY(test::Find<QAction>(w, "MenuItem14")->isChecked());
        QCOMPARE(s.windows->Image().Stretch().PercentMin, 0.5);

        // Change a few things; the rest must come back as it was.
        test::Find<QRadioButton>(w, "rbPamatovat")->setChecked(true);
        gamma->setValue(3.0);
        inverted->setChecked(false);
        test::Find<QAction>(w, "mi_IntVyp")->trigger();
        // Only the outer panes are checked afterwards, so the middle width of 400 is left
        // unscaled.
        splitter->setSizes({ScaledWidth(320, w.UiScale()), 400, ScaledWidth(250, w.UiScale())});
        QVERIFY(s.Close());

        const Settings back = LoadSettings(s.SettingsFile(), "");
        // The window was neither moved nor maximised, so its placement returns as stored.
        QCOMPARE(back.window, (WindowPlacement{false, 120, 130, 1200, 700}));
        QCOMPARE(back.panelWidth, 320);
        QCOMPARE(back.informationWidth, 250);
        QVERIFY(back.showInformation);
        QCOMPARE(back.rememberMode, 2);
        QCOMPARE(back.gamma, 3.0);
        QVERIFY(back.gammaCorrection);
        QVERIFY(!back.inverted);
        QCOMPARE(back.interpolation, 0);
        QCOMPARE(back.redrawMethod, 1);
        QVERIFY(!back.sortByName);
        QVERIFY(!back.sortAscending);
        QCOMPARE(back.percentileMax, 99.5);
        // Keys without a control in the window yet are written back unchanged.
        QCOMPARE(back.jpegQuality, 2);
        QCOMPARE(back.bayer, 3);
        QVERIFY(back.exifRotation);
        QCOMPARE(back.colourScheme, 1);
        QCOMPARE(back.schemeColours[0], 5);
        // The raw file is read because these keys have no field in Settings. An unknown key
        // (budouci), the monitor entry and the RAZENI list must all survive the rewrite.
        IniFile ini;
        QVERIFY(ini.Load(s.SettingsFile()));
        QCOMPARE(ini.ReadString("nastaveni", "budouci", ""), std::string("xyz"));
        QCOMPARE(ini.ReadString("okno", "monitor", ""), std::string("2"));
        QCOMPARE(ReadSortList(ini), std::string("EXPTIME;FILTER"));
    }

    void maximizedWindowKeepsItsNormalGeometry() {
        // Maximized from the start and closed so.
        {
            // Maximised from the start: the stored normal placement is written back untouched,
            // with only the flag set.
            Session s("[okno]\nmaximalizovano=1\nshora=110\nzleva=100\nsirka=800\nvyska=500\n");
            Tfrm_hlavni& w = s.Window();
            QVERIFY(s.Open());
            QVERIFY(w.isMaximized());
            QVERIFY(s.Close());
            QCOMPARE(LoadSettings(s.SettingsFile(), "").window, (WindowPlacement{true, 110, 100, 800, 500}));
        }
        // Moved while normal, then maximized.
        {
            Session s("[okno]\nshora=110\nzleva=100\nsirka=800\nvyska=500\n");
            Tfrm_hlavni& w = s.Window();
            QVERIFY(s.Open());
            QVERIFY(!w.isMaximized());
            // The move happens while the window is still normal, so it becomes the normal
            // geometry; after maximising, that is what gets stored: shora 30, zleva 40, 900 × 640.
            w.setGeometry(40, 30, 900, 640);
            // The short wait lets the event loop handle the move before the window is maximised.
            QTest::qWait(20);
            w.showMaximized();
            // Maximising goes through the window system, so the check is retried until it takes
            // effect.
            QTRY_VERIFY(w.isMaximized());
            QVERIFY(s.Close());
            QCOMPARE(LoadSettings(s.SettingsFile(), "").window, (WindowPlacement{true, 30, 40, 900, 640}));
        }
    }

    void storedPlacesThatCannotBeUsedAreMended() {
        // A window stored far outside every screen comes back onto the primary one.
        {
            // 99999 lies beyond any screen. The check only asks for an overlap of at least 100 ×
            // 50 with the primary screen, not for the whole window to fit.
            Session s("[okno]\nshora=99999\nzleva=99999\nsirka=700\nvyska=500\n");
            Tfrm_hlavni& w = s.Window();
            QVERIFY(s.Open());
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            const QRect shared = screen.intersected(w.geometry());
            QVERIFY2(shared.width() >= 100 && shared.height() >= 50,
                     qPrintable(QString("window at %1,%2").arg(w.x()).arg(w.y())));
            QVERIFY(s.Close());
        }
        // An information column wider than the window leaves the image its
        // comfortable width, and the column no more than half the window.
        {
            // A 5000-wide column in an 800-wide window: the middle pane keeps at least 300 scaled
            // pixels and the column gets at most half the splitter.
            Session s("[okno]\nshora=10\nzleva=10\nsirka=800\nvyska=600\n[nastaveni]\nukazinformace=1\n"
                      "sirkainformaci=5000\n");
            Tfrm_hlavni& w = s.Window();
            QVERIFY(s.Open());
            auto* splitter = test::Find<QSplitter>(w, "Rozdelovac");
            // Retried because the splitter settles its sizes only after the window is shown.
            QTRY_VERIFY(splitter->sizes()[1] >= int(300 * w.UiScale()));
            QVERIFY(splitter->sizes()[2] <= splitter->width() / 2);
            QVERIFY(s.Close());
        }
    }

    void aNewUsersFirstFrameAndGridAreStretched() {
        // Without a settings file the limits are found automatically, so the
        // faint background of a 16-bit frame is not black (with "remember"
        // and 0 ... 65535 it was, in the view and in every thumbnail). A
        // stored mode stays.
        test::TempDir dir;
        QVERIFY(test::WriteFrame(dir.Path() + "a16.fits", 160, 120, 16, 5));
        QVERIFY(test::WriteFrame(dir.Path() + "b16.fits", 160, 120, 16, 5));
        // Mean grey level over the area; QRect's right and bottom are inclusive, so every pixel of
        // the area is summed exactly once.
        const auto meanBrightness = [](const QImage& picture, const QRect& area) {
            double sum = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) sum += qGray(picture.pixel(x, y));
            return sum / double(area.width() * area.height());
        };
        // The empty text opens without a settings file; the second run keeps a stored pamatovat=2.
        for (const char* stored : {"", "[nastaveni]\npamatovat=2\n"}) {
            Session s(stored);
            Tfrm_hlavni& w = s.Window();
            QVERIFY(s.Open(dir.Path() + "a16.fits"));
            const bool fresh = std::string(stored).empty();
            QCOMPARE(test::Find<QRadioButton>(w, "rbAutomaticky")->isChecked(), fresh);
            // A reference into the document, so values read after the picture arrives reflect the
            // loaded frame.
            const LimitState& limits = s.windows->Document().Stretch().Limits;
            QTRY_VERIFY(s.windows->Document().HasPicture());
            // With the stored mode, the limits stay at the full 16-bit upper value; that run ends
            // here.
            if (!fresh) {
                QCOMPARE(limits.Upper, 65535.0);
                QVERIFY(s.Close());
                continue;
            }
            // Automatic limits fall well below the full range, which is what lifts the faint
            // background.
            QVERIFY2(limits.Upper < 20000, qPrintable(QString::number(limits.Upper)));
            auto* view = test::Find<QWidget>(w, "pbVystup");
            const QImage shown = view->grab().toImage();
            // 30 out of 255 counts as not black.
            QVERIFY2(meanBrightness(shown, shown.rect()) > 30, "the frame is black");
            auto* strip = test::Find<ThumbnailStrip>(w, "ThumbnailStrip");
            test::Find<QPushButton>(w, "tl_Nahledy")->click();
            // Thumbnails are made in a batch that may take up to 30 s; the short wait afterwards
            // lets the canvas repaint before it is grabbed.
            QTRY_VERIFY_WITH_TIMEOUT(!strip->BatchRunning(), 30000);
            QTest::qWait(50);
            const QImage grid = strip->Canvas()->grab().toImage();
            for (int row = 0; row < 2; ++row) {
                // Each panel is shrunk by 8 pixels on every side, so its border does not count
                // toward the brightness.
                const QRect panel = strip->PanelRect(row).adjusted(8, 8, -8, -8);
                QVERIFY2(meanBrightness(grid, panel) > 30, qPrintable(QString("thumbnail %1 is black").arg(row)));
            }
            QVERIFY(s.Close());
            // A fresh start closes with the automatic choice stored as 3.
            QCOMPARE(LoadSettings(s.SettingsFile(), "").rememberMode, 3);
        }
    }

    void limitsStoredFromAWideFrameSuitTheNextStart() {
        // Closed while a float frame was shown; started on a 16-bit frame: the
        // limits are taken into its units, not clipped to 65534 and 65535.
        test::TempDir dir;
        QVERIFY(test::WriteFrame(dir.Path() + "a16.fits", 64, 48));
        // The stored limits use limit_trida=2, while the opened frame is 16-bit.
        Session s("[nastaveni]\npamatovat=2\nlimit1pozice=655350000\nlimit2pozice=393210000\nlimit_trida=2\n");
        QVERIFY(s.Open(dir.Path() + "a16.fits"));
        const LimitState& limits = s.windows->Document().Stretch().Limits;
        QCOMPARE(limits.UpperMax, 65535.0);
        // The limits come out at 10000 and 6000 in the shown frame's units, below the 65535
        // ceiling.
        QCOMPARE(limits.Upper, 10000.0);
        QCOMPARE(limits.Lower, 6000.0);
        QVERIFY(s.Close());
        const Settings back = LoadSettings(s.SettingsFile(), "");
        // Close writes them back in the class and position of the frame now shown, so the upper
        // position equals the upper limit of 10000.
        QCOMPARE(back.limitsRangeClass, 1);
        QCOMPARE(back.limit1Position, std::int64_t(10000));
    }

    void informationColumnOpensAtItsStoredWidth() {
        Session s("[okno]\nshora=10\nzleva=10\nsirka=1200\nvyska=500\n[nastaveni]\nukazinformace=0\n"
                  "sirkainformaci=300\n");
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open());
        auto* column = test::Find<QWidget>(w, "pnl_Informace");
        // ukazinformace=0 keeps the column hidden, yet the stored width of 300 is not lost.
        QVERIFY(column->isHidden());
        test::Find<QPushButton>(w, "tl_Informace")->click();
        // Retried because the width is set once the column has been laid out.
        QTRY_COMPARE(column->width(), ScaledWidth(300, w.UiScale()));
        QVERIFY(s.Close());
        QCOMPARE(LoadSettings(s.SettingsFile(), "").informationWidth, 300);
    }

    void stripsThatComeAndGoKeepTheWindowsWidth() {
        // 800 x 600 is the smallest size the window is laid out for; the
        // playback strip, the thumbnails and the information column fit in it.
        Session s("[okno]\nshora=10\nzleva=10\nsirka=800\nvyska=600\n[nastaveni]\njazyk=CZE\n");
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open());
        QCOMPARE(w.width(), 800);
        test::Find<QAction>(w, "mi_RezimPrehravani")->trigger();
        // Events are processed after each change, so the layout has reacted before the width is
        // compared.
        QCoreApplication::processEvents();
        QCOMPARE(w.width(), 800);
        // tl_Nahledy is clicked twice, so the thumbnails appear and go again, and then the
        // information column opens.
        for (const char* button : {"tl_Nahledy", "tl_Nahledy", "tl_Informace"}) {
            test::Find<QAbstractButton>(w, button)->click();
            QCoreApplication::processEvents();
            QCOMPARE(w.width(), 800);
        }
        test::Find<QAction>(w, "mi_RezimPrehravani")->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(w.width(), 800);
        QVERIFY(s.Close());
    }

    void shownFileStaysInSightWhenTheListShrinks() {
        // At 800 x 600 the list holds about five rows; the file shown must be
        // among them at the start and after the playback strip takes room.
        Session s("[okno]\nshora=10\nzleva=10\nsirka=800\nvyska=600\n[nastaveni]\njazyk=ENG\n");
        test::TempDir folder;
        // 14 files, f00 to f13; opening f11 puts the shown row well below the roughly five visible
        // rows, so the list has to scroll.
        for (int i = 0; i < 14; ++i) {
            char name[16];
            // %02d keeps the names in order when sorted as text, and "/f13.fits" with its
            // terminator fits in 16 bytes.
            std::snprintf(name, sizeof name, "/f%02d.fits", i);
            QVERIFY(test::WriteFrame(folder.Path() + name, 16, 16, 16, 2));
        }
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(folder.Path() + "/f11.fits"));
        auto* list = test::Find<QListWidget>(w, "SeznamSouboru");
        // The current row must be f11 and lie wholly inside the viewport, not merely be partly
        // visible.
        const auto inSight = [list] {
            QListWidgetItem* item = list->currentItem();
            return item && item->text() == "f11.fits" && list->viewport()->rect().contains(list->visualItemRect(item));
        };
        QTRY_VERIFY(inSight());
        test::Find<QAction>(w, "mi_RezimPrehravani")->trigger();
        QTRY_VERIFY(inSight());
        // The playback strip is switched off again before Close, so the window closes in its usual
        // layout.
        test::Find<QAction>(w, "mi_RezimPrehravani")->trigger();
        QVERIFY(s.Close());
    }

    void noConfigFolderYet() {
        // A fresh account: neither ~/.config nor the settings file exists.
        Session s;
        Tfrm_hlavni& w = s.Window();
        // No settings file and no ~/.config folder: the controls show their defaults, such as a
        // gamma of 2.2.
        w.PrvotniSpusteni();
        QVERIFY(test::Find<QRadioButton>(w, "rbAutomaticky")->isChecked());
        QVERIFY(test::Find<QAction>(w, "MenuItem15")->isChecked());
        QVERIFY(test::Find<QAction>(w, "mi_IntKlik")->isChecked());
        QCOMPARE(test::Find<QDoubleSpinBox>(w, "fseGamma")->value(), 2.2);
        QVERIFY(s.Close());
        // What Close leaves behind reads back equal to a default Settings, even when loaded with
        // an English LANG.
        QCOMPARE(LoadSettings(s.SettingsFile(), "en_US.UTF-8"), Settings{});
    }
};

// QTEST_MAIN makes the application and runs each private slot as a test, feeding the rows of a
// _data slot to the slot of the same name. The .moc include is needed because the Q_OBJECT class
// is defined in this .cpp.
QTEST_MAIN(LanguageTests)
#include "LanguageTests.moc"
