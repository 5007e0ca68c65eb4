#pragma once
// The window opened with the magnifier on, and what its read-out must show:
// shared by the tests of the information column's read-out.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "WindowSession.h"
#include "gui/common/okno_dialog.h"
#include "gui/view/InspectionBox.h"

namespace nebulka::test {

/// The text the read-out must show for the sample of pixel (x, y) of the loaded image.
inline QString ExpectedValue(const LoadedImage& image, int x, int y) {
    const std::size_t i = std::size_t(y) * image.ImageWidth + std::size_t(x);
    switch (image.DataKind) {
        case dkU16Shifted: return QString::number(image.Samples.As<std::uint16_t>()[i]);
        case dkU16: return QString::number(int(image.Samples.As<std::uint16_t>()[i]) - 32768);
        case dkF32: return QString::number(double(image.Samples.As<float>()[i]), 'f', 10);
        default: return "kind " + QString::number(image.DataKind);
    }
}

/// Clicks the OK button of the message dialog once it is shown, keeping its text.
inline void AnswerMessage(QString& text) {
    auto* t = new QTimer;
    t->setInterval(10);
    QObject::connect(t, &QTimer::timeout, [t, &text] {
        if (!frm_dialog || !frm_dialog->isVisible() || QApplication::activeModalWidget() != frm_dialog) return;
        t->stop();
        t->deleteLater();
        text = Find<QLabel>(*frm_dialog, "Label1")->text();
        Find<QPushButton>(*frm_dialog, "tl_OK")->click();
    });
    t->start();
}

/// Shows the information column (hidden at first start).
inline void ShowInformation(Tfrm_hlavni& w) {
    if (!Find<QWidget>(w, "pnl_Informace")->isVisible()) Find<QPushButton>(w, "tl_Informace")->click();
}

/// Opens `file` of `dir` in a window with the magnifier on.
struct MagnifierWindow {
    test::WindowSession s{1};
    QWidget* canvas = nullptr;
    QWidget* box = nullptr;
    InspectionBox* inspection = nullptr;

    bool Open(const std::string& path) {
        if (!s.Open(path)) return false;
        ShowInformation(s.Window());
        canvas = Find<QWidget>(s.Window(), "pbVystup");
        box = Find<QWidget>(s.Window(), "pbSachovnice");
        inspection = Find<InspectionBox>(s.Window(), "InspectionBox");
        Find<QAction>(s.Window(), "mi_ZobrazLupu")->trigger();
        // The column settles (the box takes its square size) before the pointer comes.
        QTest::qWait(50);
        return box->isVisible() && inspection->ViewMode() == InspectionBox::Magnifier;
    }
};


}  // namespace nebulka::test
