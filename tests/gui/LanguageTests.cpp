// The language of the windows (at start and switched at run time) and the
// settings file as the main window reads and writes it.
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
#include <QtTest>
#include <cstdio>
#include <functional>
#include <memory>

#include "WindowSession.h"
#include "app/IniFile.h"
#include "app/SettingsFile.h"
#include "app/okno_dialog.h"
#include "processing/okno_limit.h"
#include "image/Synth.h"
#include "support/TempDir.h"
#include "view/pbVystup.h"

using namespace nebulka;

namespace {

QString Txt(int language, int index) { return QString::fromUtf8(Text(language, index)); }

/// A private home folder (optionally with a settings file) and the program's
/// windows, closed and destroyed at the end.
class Session {
public:
    explicit Session(const std::string& settingsText = std::string()) {
        qputenv("HOME", QByteArray::fromStdString(home.Path()));
        if (!settingsText.empty()) {
            home.MakeFolder(".config/nebulka");
            home.WriteFile(".config/nebulka/nastaveni.ini", settingsText);
        }
        windows = std::make_unique<test::WindowSession>(1);
    }
    Tfrm_hlavni& Window() { return windows->Window(); }
    bool Open(const std::string& path = std::string()) { return windows->Open(path); }
    bool Close() { return windows->Close(); }
    std::string SettingsFile() const { return SettingsFilePath(home.Path()); }

    test::TempDir home;
    std::unique_ptr<test::WindowSession> windows;
};

/// Captions that follow the language: what is shown and its text number.
struct Caption {
    const char* what;
    std::function<QString()> shown;
    int index;
};

std::vector<Caption> Captions(Tfrm_hlavni& w) {
    return {
        {"tl_Otevri", [&] { return w.tl_Otevri->text(); }, 9},
        {"rbPamatovat", [&] { return w.rbPamatovat->text(); }, 11},
        {"tl_AutoHist", [&] { return w.tl_AutoHist->text(); }, 13},
        {"cbInverze", [&] { return w.cbInverze->text(); }, 15},
        {"tl_Informace", [&] { return w.tl_Informace->text(); }, 17},
        {"rbCas", [&] { return w.rbCas->text(); }, 19},
        {"mi_IntAuto", [&] { return w.mi_IntAuto->text(); }, 32},
        {"MenuItem11", [&] { return w.MenuItem11->title(); }, 138},
        {"MenuItem15", [&] { return w.MenuItem15->text(); }, 57},
        {"hint of tl_znovu_nacti", [&] { return w.tl_znovu_nacti->toolTip(); }, 139},
        {"dialog tl_ANO", [] { return frm_dialog->tl_ANO->text(); }, 90},
        {"dialog tl_NE", [] { return frm_dialog->tl_NE->text(); }, 91},
        {"dialog tl_ZRUSIT", [] { return frm_dialog->tl_ZRUSIT->text(); }, 92},
        {"limit dialog", [] { return frm_limit->windowTitle(); }, 43},
        {"sort-order dialog", [] { return frm_razeni->windowTitle(); }, 60},
        {"header editor", [] { return frm_editor->windowTitle(); }, 109},
        {"batch move", [] { return frm_HromadneMazani->windowTitle(); }, 149},
    };
}

void ExpectLanguage(Tfrm_hlavni& w, int language) {
    QCOMPARE(w.Language, language);
    for (const Caption& c : Captions(w))
        QVERIFY2(c.shown() == Txt(language, c.index),
                 qPrintable(QString("%1 shows \"%2\"").arg(c.what, c.shown())));
    QVERIFY(w.windowTitle().startsWith("Nebulka - "));
    QCOMPARE(w.StatusText(4), Txt(language, 8) + Txt(language, 34));  // smooth redraw after a click
}

}  // namespace

class LanguageTests : public QObject {
    Q_OBJECT
private slots:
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
        const QByteArray oldLang = qgetenv("LANG");
        if (lang == "-") qunsetenv("LANG");
        else qputenv("LANG", lang.toUtf8());
        {
            Session s(stored.isEmpty() ? std::string() : "[nastaveni]\njazyk=" + stored.toStdString() + "\n");
            s.Window().PrvotniSpusteni();
            ExpectLanguage(s.Window(), language);
        }
        qputenv("LANG", oldLang);
    }

    void switchingChangesCaptionsAndStatusBar() {
        test::TempDir dir;
        StarFieldOptions o;
        o.Width = 640;
        o.Height = 480;
        QVERIFY(WriteStarFieldFits(dir.Path() + "a.fits", GenerateStarField(o), 640, 480, 16));
        dir.WriteFile("b.fits", "soon gone");

        Session s;
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(dir.Path() + "a.fits"));
        ExpectLanguage(w, kEnglish);
        QCOMPARE(w.StatusText(1), QString("Number of files: 2"));
        QCOMPARE(w.StatusText(2), Txt(kEnglish, 7) + QString::fromUtf8(" 640 × 480 (0.3 Mpix)"));

        w.mi_JazykCesky->trigger();
        ExpectLanguage(w, kCzech);
        QCOMPARE(w.StatusText(1), Txt(kCzech, 80) + ": 2");
        QCOMPARE(w.StatusText(2), Txt(kCzech, 7) + QString::fromUtf8(" 640 × 480 (0.3 Mpix)"));
        QVERIFY(w.StatusText(5).startsWith(Txt(kCzech, 51)));
        QVERIFY(w.windowTitle().endsWith(QString::fromStdString(dir.Path())));

        // A load error follows the language too, in the status bar and in the view.
        std::remove((dir.Path() + "b.fits").c_str());
        w.SeznamSouboru->setCurrentRow(1);
        QCOMPARE(w.LastLoadError, std::uint8_t(3));
        QCOMPARE(w.StatusText(2), Txt(kCzech, 5));
        w.mi_JazykAnglicky->trigger();
        ExpectLanguage(w, kEnglish);
        QCOMPARE(w.StatusText(2), Txt(kEnglish, 5));
        QCOMPARE(w.pbVystup->ErrorText(), Txt(kEnglish, 5));

        // The language is stored at close, not at the switch.
        w.mi_JazykCesky->trigger();
        QVERIFY(!QFile::exists(QString::fromStdString(s.SettingsFile())));
        QVERIFY(s.Close());
        QCOMPARE(LoadSettings(s.SettingsFile(), "en_US.UTF-8").language, int(kCzech));
    }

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

        QCOMPARE(w.normalGeometry(), QRect(130, 120, 1200, 700));
        QVERIFY(!w.isMaximized());
        QCOMPARE(w.Rozdelovac->sizes()[0], ScaledWidth(300, w.UiScale));
        QVERIFY(w.pnl_Informace->isVisible());
        QCOMPARE(w.pnl_Informace->width(), ScaledWidth(250, w.UiScale));
        QCOMPARE(w.fseGamma->value(), 1.5);
        QVERIFY(w.cbGammaKorekce->isChecked());
        QVERIFY(w.rbNepamatovat->isChecked());
        QVERIFY(w.cbSkalovani->isChecked());
        QVERIFY(w.cbInverze->isChecked());
        QVERIFY(w.rbCas->isChecked());
        QVERIFY(!w.SortAscending);
        QVERIFY(w.mi_IntAuto->isChecked());
        QVERIFY(w.MenuItem14->isChecked());
        QCOMPARE(w.Stretch.PercentMin, 0.5);

        // Change a few things; the rest must come back as it was.
        w.rbPamatovat->setChecked(true);
        w.fseGamma->setValue(3.0);
        w.cbInverze->setChecked(false);
        w.mi_IntVyp->trigger();
        w.Rozdelovac->setSizes({ScaledWidth(320, w.UiScale), 400, ScaledWidth(250, w.UiScale)});
        QVERIFY(s.Close());

        const Settings back = LoadSettings(s.SettingsFile(), "");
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
        QVERIFY(back.ignoreExifRotation);
        QCOMPARE(back.colourScheme, 1);
        QCOMPARE(back.schemeColours[0], 5);
        IniFile ini;
        QVERIFY(ini.Load(s.SettingsFile()));
        QCOMPARE(ini.ReadString("nastaveni", "budouci", ""), std::string("xyz"));
        QCOMPARE(ini.ReadString("okno", "monitor", ""), std::string("2"));
        QCOMPARE(ReadSortList(ini), std::string("EXPTIME;FILTER"));
    }

    void maximizedWindowKeepsItsNormalGeometry() {
        // Maximized from the start and closed so.
        {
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
            w.setGeometry(40, 30, 900, 640);
            QTest::qWait(20);
            w.showMaximized();
            QTRY_VERIFY(w.isMaximized());
            QVERIFY(s.Close());
            QCOMPARE(LoadSettings(s.SettingsFile(), "").window, (WindowPlacement{true, 30, 40, 900, 640}));
        }
    }

    void noConfigFolderYet() {
        // A fresh account: neither ~/.config nor the settings file exists.
        Session s;
        Tfrm_hlavni& w = s.Window();
        w.PrvotniSpusteni();
        QVERIFY(w.rbPamatovat->isChecked());
        QVERIFY(w.MenuItem15->isChecked());
        QVERIFY(w.mi_IntKlik->isChecked());
        QCOMPARE(w.fseGamma->value(), 2.2);
        QVERIFY(s.Close());
        QCOMPARE(LoadSettings(s.SettingsFile(), "en_US.UTF-8"), Settings{});
    }
};

QTEST_MAIN(LanguageTests)
#include "LanguageTests.moc"
