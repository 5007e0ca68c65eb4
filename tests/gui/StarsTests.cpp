// The star figures in the window: the folder measured in the background
// with its progress, the shown frame's figures in the information column,
// both languages.
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "WindowSession.h"
#include "core/stars/StarSurvey.h"
#include "core/stars/StarSynth.h"
#include "gui/stars/StarMeasuring.h"
#include "gui/stars/StarsFeature.h"
#include "support/TempDir.h"

using namespace nebulka;

namespace {

void WriteField(const std::string& path, int stars, double fwhm, std::uint32_t seed) {
    stars::TSynthOptions o;
    o.Width = 320;
    o.Height = 240;
    o.Stars = stars;
    o.Fwhm = fwhm;
    o.Seed = seed;
    QVERIFY(WriteStarFieldFits(path, stars::MakeStarField(o).Pixels, o.Width, o.Height, 16));
}

bool AllMeasured(const StarMeasuring& m, int files) {
    int done = 0, total = 0;
    m.Progress(done, total);
    return total == files && done == files;
}

}  // namespace

class StarsTests : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("HOME", QByteArray::fromStdString(home_.Path())); }

    void folderMeasuredAndShownFrameInTheColumn() {
        test::TempDir dir;
        WriteField(dir.Path() + "a.fits", 60, 3.0, 1);
        WriteField(dir.Path() + "b.fits", 15, 5.0, 2);
        WriteField(dir.Path() + "c.fits", 30, 4.0, 3);
        test::WindowSession s(2);
        QVERIFY(s.Open(dir.Path() + "a.fits"));
        Tfrm_hlavni& w = s.Window();
        auto* column = test::Find<QPushButton>(w, "tl_Informace");
        if (!column->isChecked()) column->click();
        StarMeasuring& m = test::Find<StarsFeature>(w, "StarsFeature")->Measuring();
        // The folder, in the list's order, while the window goes on.
        QTRY_VERIFY_WITH_TIMEOUT(AllMeasured(m, 3), 20000);
        auto* progress = test::Find<QLabel>(w, "lbl_hvezdy_prubeh");
        QTRY_VERIFY(!progress->isVisible());
        auto* list = test::Find<QListWidget>(w, "SeznamSouboru");
        std::vector<TStarFigures> alone;
        for (int row = 0; row < 3; ++row) {
            LoadedImage scratch;
            alone.push_back(MeasureFileFigures(dir.Path() + list->item(row)->text().toStdString(), false, scratch));
            const TStarFigures f = m.Figures(row);
            QVERIFY(f.Measured);
            QCOMPARE(f.Count, alone.back().Count);
            QCOMPARE(f.Hfr, alone.back().Hfr);
        }
        // The shown frame's figures, and another frame's when it is shown.
        auto* count = test::Find<QLabel>(w, "lbl_hvezdy_pocet");
        auto* hfr = test::Find<QLabel>(w, "lbl_hvezdy_hfr");
        for (int row : {0, 1, 2}) {
            list->setCurrentRow(row);
            QTRY_COMPARE_WITH_TIMEOUT(count->text(), QString::number(alone[std::size_t(row)].Count), 10000);
            QCOMPARE(hfr->text(), QString::number(alone[std::size_t(row)].Hfr, 'f', 2) + " px");
        }
        QVERIFY(count->isVisible());
        // Both languages.
        test::Find<QAction>(w, "mi_JazykCesky")->trigger();
        QCOMPARE(test::Find<QLabel>(w, "lbl_hvezdy")->text(), QString::fromUtf8("Hvězdy"));
        test::Find<QAction>(w, "mi_JazykAnglicky")->trigger();
        QCOMPARE(test::Find<QLabel>(w, "lbl_hvezdy")->text(), QString("Stars"));
    }

private:
    test::TempDir home_;
};

QTEST_MAIN(StarsTests)
#include "StarsTests.moc"
