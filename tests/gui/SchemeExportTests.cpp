// Colour schemes over every window, the scheme editor's Cancel and OK, and
// saving the view as JPEG from the view's menu.
#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <functional>

#include "WindowSession.h"
#include "gui/app/ColourSchemes.h"
#include "gui/browse/ThumbnailStrip.h"
#include "gui/common/okno_dialog.h"
#include "support/TempDir.h"

using namespace nebulka;
using test::Find;
using test::WhenShown;

namespace {

// The custom scheme's four colours as these tests expect them in a fresh home. Buttons and inputs
// share one value, so a check by membership in this set cannot tell those two roles apart.
const QColor kBackground(30, 0, 0), kButtons(90, 0, 0), kInputs(90, 0, 0), kFont(200, 160, 0);

// Only parentless top-level widgets count as windows. A dialog with a parent also appears among
// its parent's children, so the walk from the parent reaches it and it is not visited twice.
QList<QWidget*> AllWindows() {
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->parentWidget()) windows << w;
    return windows;
}

/// Every widget of every window with the name path it is reached by, and
/// whether it lies inside one of the four areas that draw themselves.
void EachWidget(const std::function<void(QWidget*, const QString&, bool)>& visit) {
    // Builds the path from object names, or class names for unnamed widgets, e.g.
    // "/frm_hlavni/pnl_Informace/QLabel". The inside flag is sticky: once a widget that keeps its
    // own colours is met, every descendant is reported as inside too.
    std::function<void(QWidget*, QString, bool)> walk = [&](QWidget* w, QString path, bool inside) {
        path += "/" + (w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName());
        inside = inside || KeepsOwnColours(w);
        visit(w, path, inside);
        for (QObject* o : w->children())
            if (o->isWidgetType()) walk(static_cast<QWidget*>(o), path, inside);
    };
    for (QWidget* w : AllWindows()) walk(w, QString(), false);
}

/// The colours that tell one look from another: background and text of every widget.
QMap<QString, QPair<QRgb, QRgb>> Looks() {
    QMap<QString, QPair<QRgb, QRgb>> looks;
    int n = 0;
    EachWidget([&](QWidget* w, const QString& path, bool) {
        const QPalette& p = w->palette();
        // Paths repeat for unnamed siblings of one class, so a running counter makes each key
        // unique. Before and after maps line up only if the walk visits the same widgets in the
        // same order both times.
        looks.insert(path + "#" + QString::number(n++),
                     {p.color(w->backgroundRole()).rgb(), p.color(w->foregroundRole()).rgb()});
    });
    return looks;
}

bool WriteSettingsFile(const std::string& home, const std::string& text) {
    std::filesystem::create_directories(home + ".config/nebulka");
    std::ofstream f(home + ".config/nebulka/nastaveni.ini");
    f << text;
    // False when the file could not be opened or the write failed.
    return bool(f);
}

// Reads the size from the file's header; gives an invalid QSize when the file is missing or
// unreadable.
QSize PictureSize(const std::string& path) { return QImageReader(QString::fromStdString(path)).size(); }

}  // namespace

class SchemeExportTests : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test, so each gets an empty home and no settings written by an earlier
    // test are read. Replacing the pointer removes the previous folder.
    void init() {
        home_ = std::make_unique<test::TempDir>();
        qputenv("HOME", QByteArray::fromStdString(home_->Path()));
    }

    void customSchemeReachesEveryWidgetButTheFourThatDrawThemselves() {
        test::TempDir dir;
        QVERIFY(test::WriteFrame(dir.Path() + "M42.fits", 400, 300));
        test::WindowSession s(2);
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(dir.Path() + "M42.fits"));
        // Taken before the switch so the viewport can be shown unchanged afterwards.
        const QColor viewBlack = Find<QScrollArea>(w, "HlavniScrollBox")->viewport()->palette().color(QPalette::Window);
        const QMap<QString, QPair<QRgb, QRgb>> before = Looks();

        Find<QAction>(w, "mi_VlastniBarevneSchema")->trigger();
        QCOMPARE(w.ActiveColourScheme(), 1);
        const QList<QRgb> custom = {kBackground.rgb(), kButtons.rgb(), kInputs.rgb(), kFont.rgb()};
        int checked = 0;
        EachWidget([&](QWidget* x, const QString& path, bool inside) {
            // Widgets inside the self-drawing areas are skipped, but their scroll bars must still
            // take the scheme. The coordinate label is skipped because it keeps black with its own
            // text colour.
            if ((inside && !qobject_cast<QScrollBar*>(x)) || x->objectName() == "lbl_Souradnice") return;
            const QPalette& p = x->palette();
            QVERIFY2(custom.contains(p.color(QPalette::Active, x->backgroundRole()).rgb()),
                     qPrintable(path + " background " + p.color(QPalette::Active, x->backgroundRole()).name()));
            QVERIFY2(custom.contains(p.color(QPalette::Active, x->foregroundRole()).rgb()), qPrintable(path + " text"));
            ++checked;
        });
        // Guards against a walk that checks almost nothing, e.g. if nearly every widget were
        // marked inside.
        QVERIFY(checked > 200);
        // Each kind its colour.
        QCOMPARE(w.palette().color(QPalette::Window), kBackground);
        QPushButton* open = Find<QPushButton>(w, "tl_Otevri");
        QCOMPARE(open->palette().color(QPalette::Button), kButtons);
        QCOMPARE(open->palette().color(QPalette::ButtonText), kFont);
        auto* gamma = w.findChild<QDoubleSpinBox*>();
        QVERIFY(gamma);
        QCOMPARE(gamma->palette().color(QPalette::Base), kInputs);
        // The spin box arrows use the Button role, which here carries the background colour, not
        // the buttons' colour.
        QCOMPARE(gamma->palette().color(QPalette::Button), kBackground);  // the arrows
        // The image area and the coordinate label keep their own colours.
        QCOMPARE(Find<QScrollArea>(w, "HlavniScrollBox")->viewport()->palette().color(QPalette::Window), viewBlack);
        // The coordinate label stays on black; its text is red at night.
        QCOMPARE(Find<QLabel>(w, "lbl_Souradnice")->palette().color(QPalette::WindowText), QColor(230, 0, 0));

        // The default scheme gives every widget its colours back.
        Find<QAction>(w, "mi_VychoziBarevneSchema")->trigger();
        QCOMPARE(w.ActiveColourScheme(), 0);
        const QMap<QString, QPair<QRgb, QRgb>> after = Looks();
        // Every widget must get back exactly the background and text colours it had before the
        // custom scheme.
        for (auto it = before.begin(); it != before.end(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
    }

    void cancelInTheEditorPutsBackTheSchemeThatWasActive() {
        test::TempDir dir;
        QVERIFY(test::WriteFrame(dir.Path() + "M42.fits", 200, 150));
        test::WindowSession s(2);
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(dir.Path() + "M42.fits"));
        QPushButton* open = Find<QPushButton>(w, "tl_Otevri");
        const QColor desktopButton = open->palette().color(QPalette::Button);
        // Index 1 (green 80) is the buttons' colour, the one the preview and the stored b2 value
        // are checked against.
        const std::array<QColor, 4> tried = {QColor(0, 40, 0), QColor(0, 80, 0), QColor(0, 0, 99), QColor(250, 250, 250)};

        // Cancel is tried once with the default scheme active and once with the custom one; each
        // time the active scheme and the window's colours must be as before.
        for (int active : {0, 1}) {
            Find<QAction>(w, active ? "mi_VlastniBarevneSchema" : "mi_VychoziBarevneSchema")->trigger();
            bool previewed = false;
            // Set up before the edit item is triggered; the checks after the trigger read what the
            // callback recorded.
            WhenShown(frm_barevna_schemata, [&] {
                // Colours tried in the editor show in its preview only.
                frm_barevna_schemata->SetColours(tried);
                previewed = Find<QWidget>(*frm_barevna_schemata, "Button1")->palette().color(QPalette::Button) ==
                            tried[1];
                // Button3 is the button whose effect the checks below treat as Cancel: nothing
                // tried stays.
                Find<QPushButton>(*frm_barevna_schemata, "Button3")->click();
            });
            Find<QAction>(w, "mi_Upravit_vlastni")->trigger();
            QVERIFY(previewed);
            QCOMPARE(w.ActiveColourScheme(), active);
            // The editor's own colours are back to the stored ones, not the tried ones.
            QCOMPARE(frm_barevna_schemata->Colours()[1], kButtons);
            QCOMPARE(open->palette().color(QPalette::Button), active ? kButtons : desktopButton);
        }

        // OK while the default scheme is active switches to the edited custom scheme.
        Find<QAction>(w, "mi_VychoziBarevneSchema")->trigger();
        WhenShown(frm_barevna_schemata, [&] {
            frm_barevna_schemata->SetColours(tried);
            // Button2 acts as OK here: the tried colours become the custom scheme and it turns
            // active.
            Find<QPushButton>(*frm_barevna_schemata, "Button2")->click();
        });
        Find<QAction>(w, "mi_Upravit_vlastni")->trigger();
        QCOMPARE(w.ActiveColourScheme(), 1);
        QCOMPARE(open->palette().color(QPalette::Button), tried[1]);
        QVERIFY(s.Close());
        const std::string ini = test::ReadWholeFile(home_->Path() + ".config/nebulka/nastaveni.ini");
        QVERIFY2(ini.find("barevne_schema=1") != std::string::npos, ini.c_str());
        // 20480 is 80 × 256, green in the second byte; red and blue are zero, so byte order does
        // not matter here.
        QVERIFY2(ini.find("b2=20480") != std::string::npos, ini.c_str());  // RGB 0, 80, 0
    }

    void nightSchemeShowsEveryPixelRedOrBlack() {
        test::TempDir dir;
        QVERIFY(test::WriteFrame(dir.Path() + "M42.fits", 400, 300));
        QVERIFY(test::WriteFrame(dir.Path() + "M43.fits", 400, 300));
        test::WindowSession s(2);
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(dir.Path() + "M42.fits"));
        // A larger window leaves room for the info panel, histogram and magnifier to be visible in
        // the grab.
        w.resize(1000, 650);
        Find<QPushButton>(w, "tl_AutoHist")->click();
        // The button toggles the panel, so it is clicked only when the panel is hidden.
        if (Find<QWidget>(w, "pnl_Informace")->isHidden()) Find<QPushButton>(w, "tl_Informace")->click();
        Find<QAction>(w, "mi_ZobrazLupu")->trigger();
        Find<QAction>(w, "mi_VlastniBarevneSchema")->trigger();
        // Lets the repaint after the scheme switch finish before the window is grabbed.
        QTest::qWait(50);
        // The whole window: no pixel with more green or blue than red (no
        // tolerance needed); the pictures (image, histogram, magnifier):
        // red alone, and not black (the stars are there).
        auto check = [&](const QStringList& pictures) {
            const QImage shot = w.grab().toImage();
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QRgb p = shot.pixel(x, y);
                    if (qGreen(p) > qRed(p) || qBlue(p) > qRed(p)) {
                        // Names the widget under a failing pixel in the message, to show which
                        // part ignored the scheme.
                        QWidget* under = w.childAt(x, y);
                        QFAIL(qPrintable(QString("pixel %1,%2 is %3 over %4").arg(x).arg(y)
                                             .arg(QColor(p).name(), under ? under->objectName() + "/" + under->metaObject()->className() : "?")));
                    }
                }
            for (const QString& name : pictures) {
                auto* picture = Find<QWidget>(w, qPrintable(name));
                QVERIFY2(picture->isVisible(), qPrintable(name));
                // The widget's rectangle in window coordinates, so it can index the grab of the
                // whole window.
                const QRect r(picture->mapTo(&w, QPoint(0, 0)), picture->size());
                int bright = 0;
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x) {
                        const QRgb p = shot.pixel(x, y);
                        QVERIFY2(qGreen(p) == 0 && qBlue(p) == 0,
                                 qPrintable(QString("%1 at %2,%3: %4").arg(name).arg(x).arg(y).arg(QColor(p).name())));
                        // A pixel counts as bright above red 100; a picture drawn all black fails,
                        // so the stars must be visible.
                        bright += qRed(p) > 100;
                    }
                QVERIFY2(bright > 0, qPrintable(name));
            }
        };
        check({"pbVystup", "pnl_histogram", "pbSachovnice"});
        // The selected row of the file list and the thumbnails.
        Find<QPushButton>(w, "tl_Nahledy")->click();
        auto* strip = Find<ThumbnailStrip>(w, "ThumbnailStrip");
        // Thumbnails are made in a background batch; up to 30 s is allowed before the strip is
        // checked.
        QTRY_VERIFY_WITH_TIMEOUT(!strip->BatchRunning(), 30000);
        QTest::qWait(50);
        check({"PanelNahledu"});
        // A second click hides the thumbnails again.
        Find<QPushButton>(w, "tl_Nahledy")->click();

        // The default scheme shows the picture in grey again.
        Find<QAction>(w, "mi_VychoziBarevneSchema")->trigger();
        const QImage day = w.grab().toImage();
        auto* view = Find<QWidget>(w, "pbVystup");
        const QRect r(view->mapTo(&w, QPoint(0, 0)), view->size());
        int grey = 0;
        // Every second pixel is sampled. Green above 100 cannot occur under the night scheme,
        // where the pictures have no green at all.
        for (int y = r.top(); y <= r.bottom(); y += 2)
            for (int x = r.left(); x <= r.right(); x += 2) grey += qGreen(day.pixel(x, y)) > 100;
        QVERIFY(grey > 0);
        QVERIFY(s.Close());
    }

    void storedSchemeFiveStartsWithTheDefaultScheme() {
        // Scheme 5 is not a valid choice; the window falls back to the default scheme, yet still
        // reads b1=100 as the first custom colour, red 100.
        QVERIFY(WriteSettingsFile(home_->Path(), "[nastaveni]\nbarevne_schema=5\nb1=100\n"));
        test::TempDir dir;
        QVERIFY(test::WriteFrame(dir.Path() + "M42.fits", 200, 150));
        test::WindowSession s(2);
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(dir.Path() + "M42.fits"));
        QCOMPARE(w.ActiveColourScheme(), 0);
        QCOMPARE(frm_barevna_schemata->Colours()[0], QColor(100, 0, 0));
        QVERIFY(Find<QPushButton>(w, "tl_Otevri")->palette().color(QPalette::Button) != kButtons);
        QVERIFY(s.Close());
        const std::string ini = test::ReadWholeFile(home_->Path() + ".config/nebulka/nastaveni.ini");
        // The fallback is written back on close, so the invalid value does not survive.
        QVERIFY2(ini.find("barevne_schema=0") != std::string::npos, ini.c_str());
    }

    void savedPicturesOfTheViewTheWholeImageAndTheCorners() {
        test::TempDir dir;
        QVERIFY(test::WriteFrame(dir.Path() + "M42.light.fits", 1600, 1200));
        test::WindowSession s(2);
        Tfrm_hlavni& w = s.Window();
        // Sized before the image opens, so the 1600 × 1200 frame cannot fit at 100 %.
        w.resize(800, 600);
        QVERIFY(s.Open(dir.Path() + "M42.light.fits"));
        // The window is smaller than the image: at 100 % the view shows a part of it.
        Find<QAction>(w, "mi_UlozVyrez")->trigger();
        // The saved name drops everything from the first dot of "M42.light.fits" and numbers the
        // saves: _1 here, _2 for the next.
        const QSize part = PictureSize(dir.Path() + "M42_1.jpg");
        QVERIFY(part.isValid());
        // The saved part is the viewport's size, clamped to the image's where the viewport is
        // larger.
        QCOMPARE(part, Find<QScrollArea>(w, "HlavniScrollBox")->viewport()->size().boundedTo(QSize(1600, 1200)));
        QVERIFY(part.width() < 1600 && part.height() < 1200);
        Find<QAction>(w, "mi_UlozCelySnimek")->trigger();
        QCOMPARE(PictureSize(dir.Path() + "M42_2.jpg"), QSize(1600, 1200));
        // The corners as the mosaic box shows them.
        Find<QAction>(w, "mi_ZobrazSachovnici")->trigger();
        // Lets the mosaic box be shown and sized before its picture is saved.
        QCoreApplication::processEvents();
        Find<QAction>(w, "mi_UlozSachovnici")->trigger();
        QCOMPARE(PictureSize(dir.Path() + "M42_sachovnice_1.jpg"), Find<QWidget>(w, "pbSachovnice")->size());

        // The quality item is stored by its index.
        Find<QAction>(w, "MenuItem22")->trigger();
        QVERIFY(s.Close());
        const std::string ini = test::ReadWholeFile(home_->Path() + ".config/nebulka/nastaveni.ini");
        QVERIFY2(ini.find("kvalita_kom=6") != std::string::npos, ini.c_str());
    }

    void aFailedSaveSaysWhyInTheProgramsLanguageAndLeavesNoFile() {
        test::TempDir dir;
        const std::string folder = dir.MakeFolder("night") + "/";
        QVERIFY(test::WriteFrame(folder + "M42.fits", 200, 150));
        test::WindowSession s(2);
        Tfrm_hlavni& w = s.Window();
        QVERIFY(s.Open(folder + "M42.fits"));
        // The folder is gone (a card pulled out) while the image is still shown.
        std::filesystem::remove_all(folder);
        QString message;
        // The error dialog is modal; the callback reads its text and closes it so the trigger
        // below can return.
        WhenShown(frm_dialog, [&message] {
            message = Find<QLabel>(*frm_dialog, "Label1")->text();
            Find<QPushButton>(*frm_dialog, "tl_OK")->click();
        });
        Find<QAction>(w, "mi_UlozCelySnimek")->trigger();
        // The message gives the program's own text followed by the system's reason in parentheses.
        QCOMPARE(message, QString("Cannot create a file in the destination folder (The file does not exist)"));
        // The failed save leaves no file behind and does not create the folder again.
        QVERIFY(!std::filesystem::exists(folder));
    }

private:
    // Held by pointer so init can replace it with a new temporary home for every test.
    std::unique_ptr<test::TempDir> home_;
};

QTEST_MAIN(SchemeExportTests)
#include "SchemeExportTests.moc"
