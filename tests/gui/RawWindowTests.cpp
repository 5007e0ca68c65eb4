// Camera raw files in the window: the raw-mode radio buttons, the EXIF rows
// and orientation, and the About window on F1, with and without LibRaw.
#include <QAction>
#include <QToolButton>
#include <algorithm>
#include <vector>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include "WindowSession.h"
#include "core/image/LibRawBinding.h"
#include "core/image/SynthDng.h"
#include "core/text/TextIds.h"
#include "gui/app/StatusBar.h"
#include "gui/app/okno_oprogramu.h"
#include "gui/common/UiText.h"
#include "support/TempDir.h"

using namespace nebulka;
using nebulka::test::Find;

namespace {

QString InfoValue(const QObject& window, const QString& key) {
    auto* table = Find<QTableWidget>(window, "vlParametry");
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 0) && table->item(r, 0)->text() == key) return table->item(r, 1)->text();
    return "<none>";
}

/// Opens the About window with F1 and returns its text; F1 closes it again.
QString AboutTextByF1(Tfrm_hlavni& window) {
    // The offscreen platform leaves a closed dialog the active window (the
    // program asks for the main window's activation, which it does not carry out).
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowActive(&window)) return "<main window not active>";
    QString text;
    bool closed = false;
    QTimer::singleShot(0, &window, [&] {
        auto* about = Find<Tfrm_oprogramu>(window, "frm_oprogramu");
        QTRY_VERIFY(about->isVisible());
        text = Find<QLabel>(*about, "Label5")->text();
        QTest::keyClick(about, Qt::Key_F1);
        closed = !about->isVisible();
        if (!closed) about->reject();
    });
    QTest::keyClick(&window, Qt::Key_F1);
    if (!closed) return "<stayed open>";
    return text;
}

/// The program's windows opened on a folder with one test DNG.
struct RawSession {
    test::TempDir dir;
    SynthDng file;
    test::WindowSession session{2};

    bool Open() {
        dir.WriteFile("a.dng", SynthDngBytes(file));
        return session.Open(dir.Path() + "a.dng");
    }
};

}  // namespace

class RawWindowTests : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        qputenv("HOME", QByteArray::fromStdString(home_.Path()));
        QVERIFY2(LibRawLoaded(), "LibRaw not found");
    }

    // The preview first (kind 17, EXIF rows), the developed data after a
    // switch (kind 16), the preview again after switching back.
    void rawModeSwitchReloads() {
        RawSession raw;
        QVERIFY(raw.Open());
        test::WindowSession& session = raw.session;
        const SynthDng& f = raw.file;
        Tfrm_hlavni& w = session.Window();
        auto* rbNahled = Find<QRadioButton>(w, "rbNahled");
        auto* rbSurove = Find<QRadioButton>(w, "rbSurove");
        QVERIFY(rbNahled->isChecked());
        QCOMPARE(rbNahled->text(), UiText(kEnglish, txThumbnail));
        QCOMPARE(rbSurove->text(), UiText(kEnglish, txRawData));
        QTRY_COMPARE(session.Document().Image().DataKind, int(dkRawPreview8));
        // The EXIF turn is ignored by default ("Ignore rotation from EXIF" checked).
        QVERIFY(Find<QAction>(w, "mi_ignoruj_otaceni_z_exifu")->isChecked());
        QCOMPARE(session.Document().Width(), f.PreviewWidth);
        QCOMPARE(InfoValue(w, "ExposureTime"), QString("1/250 s"));
        QCOMPARE(InfoValue(w, "Model"), QString::fromStdString(f.Model));

        rbSurove->click();
        QCOMPARE(session.Document().Image().DataKind, int(dkRawRgb16));
        QCOMPARE(session.Document().Width(), f.Width);
        QCOMPARE(session.Document().Height(), f.Height);
        QCOMPARE(InfoValue(w, "Model"), QString::fromStdString(f.Model));
        QVERIFY(session.Document().HasPicture());

        rbNahled->click();
        QCOMPARE(session.Document().Image().DataKind, int(dkRawPreview8));
        QCOMPARE(session.Document().Width(), f.PreviewWidth);
    }

    // Unchecking "Ignore rotation from EXIF" turns a preview with
    // orientation 6 to the right at once (and on every load), and is stored
    // as exif_rotace=true; checking it again turns it back at once, also
    // after a turn of the user's.
    void exifOrientationWhenNotIgnored() {
        RawSession raw;
        QVERIFY(raw.Open());
        test::WindowSession& session = raw.session;
        const SynthDng& f = raw.file;
        Tfrm_hlavni& w = session.Window();
        QTRY_COMPARE(session.Document().Width(), f.PreviewWidth);
        auto* ignore = Find<QAction>(w, "mi_ignoruj_otaceni_z_exifu");
        ignore->trigger();
        QCOMPARE(session.Document().Width(), f.PreviewHeight);
        QCOMPARE(session.Document().Height(), f.PreviewWidth);
        const std::vector<std::uint8_t> turned(session.Document().Image().Samples.Data(),
                                               session.Document().Image().Samples.Data() + f.PreviewWidth * f.PreviewHeight * 3);
        Find<QAction>(w, "mi_otoc_180")->trigger();
        ignore->trigger();
        QCOMPARE(session.Document().Width(), f.PreviewWidth);
        QCOMPARE(session.Document().Height(), f.PreviewHeight);
        ignore->trigger();
        QVERIFY(std::equal(turned.begin(), turned.end(), session.Document().Image().Samples.Data()));
        Find<QToolButton>(w, "tl_znovu_nacti")->click();
        QTRY_COMPARE(session.Document().Width(), f.PreviewHeight);
        QCOMPARE(session.Document().Height(), f.PreviewWidth);
        // Turned right: the red left half of the preview is now on top.
        const auto& img = session.Document().Image();
        const std::uint8_t* top = img.Samples.Data() + (2 * img.ImageWidth + img.ImageWidth / 2) * 3;
        const std::uint8_t* bottom = img.Samples.Data() + ((img.ImageHeight - 3) * img.ImageWidth + img.ImageWidth / 2) * 3;
        QVERIFY(top[0] > top[2] + 20);
        QVERIFY(bottom[2] > bottom[0] + 20);
        QVERIFY(session.Close());
        const std::string ini = test::ReadWholeFile(home_.Path() + ".config/nebulka/nastaveni.ini");
        QVERIFY2(ini.find("exif_rotace=") != std::string::npos, ini.c_str());
        QVERIFY(ini.find("exif_rotace=0") == std::string::npos && ini.find("exif_rotace=false") == std::string::npos);
    }

    // F1 opens the About window with the library's version; without the
    // library it says so, in both languages, and raw files report it.
    void aboutWindowAndMissingLibrary() {
        RawSession raw;
        QVERIFY(raw.Open());
        test::WindowSession& session = raw.session;
        Tfrm_hlavni& w = session.Window();
        QString text = AboutTextByF1(w);
        QVERIFY2(text.contains("LibRAW: " + QString::fromStdString(LibRaw().VersionText()) + " (ver. " +
                               QString::number(LibRaw().VersionNumber()) + ")"),
                 qPrintable(text));
        QVERIFY(text.startsWith(UiText(kEnglish, txBuildDate) + ": "));

        RebindLibRaw({"libnebulka-no-such-library.so"});
        text = AboutTextByF1(w);
        QVERIFY2(text.endsWith("LibRAW: Library LibRAW not found"), qPrintable(text));
        Find<QToolButton>(w, "tl_znovu_nacti")->click();
        QTRY_COMPARE(w.StatusText(StatusPanels::Resolution), UiText(kEnglish, txLibRawNotFound));
        QCOMPARE(session.Document().HasImage(), false);
        Find<QAction>(w, "mi_JazykCesky")->trigger();
        text = AboutTextByF1(w);
        QVERIFY2(text.endsWith("LibRAW: Nenalezena knihovna LibRAW"), qPrintable(text));
        QVERIFY(text.startsWith(QString::fromUtf8("Datum sestavení: ")));
        QCOMPARE(w.StatusText(StatusPanels::Resolution), UiText(kCzech, txLibRawNotFound));
        RebindLibRaw(LibRawSearchNames());
        QVERIFY(LibRawLoaded());
    }

private:
    test::TempDir home_;
};

QTEST_MAIN(RawWindowTests)
#include "RawWindowTests.moc"
