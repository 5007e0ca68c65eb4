/*
 * Draws the program's pictures with QPainter on a transparent square canvas of the requested size,
 * choosing the shapes by comparing the name against a fixed list. All coordinates are fractions of
 * the size, so every size gives the same picture. ResourcePicture draws the day picture and, when
 * the file-level night flag is set, recolours it through NightPixmap. The flag is read on each
 * call, so pictures fetched earlier keep their colours. An unknown name yields a null pixmap.
 */
#include "gui/common/Resources.h"

#include "gui/common/NightView.h"

#include <QPainter>
#include <QPainterPath>

namespace nebulka {

namespace {
QPixmap Canvas(int size) {
    QPixmap pm(size, size);
    // The canvas is transparent so untouched areas stay see-through. NightPixmap's recolouring
    // relies on this to keep only the shape.
    pm.fill(Qt::transparent);
    return pm;
}

void Arrow(QPainter& p, int s, bool down) {
    QPolygonF tri;
    const double m = s * 0.5;
    // The downward triangle has its base at 0.35 and its apex at 0.8 of the size; the upward one
    // mirrors it, with the base at 0.65 and the apex at 0.2.
    if (down) tri << QPointF(s * 0.2, s * 0.35) << QPointF(s * 0.8, s * 0.35) << QPointF(m, s * 0.8);
    else tri << QPointF(s * 0.2, s * 0.65) << QPointF(s * 0.8, s * 0.65) << QPointF(m, s * 0.2);
    p.setBrush(QColor(40, 110, 200));
    p.setPen(Qt::NoPen);
    p.drawPolygon(tri);
}
/// A playback triangle between x0 and x1 (fractions of the size), pointing right or left.
void PlayTriangle(QPainter& p, int s, double x0, double x1, bool right) {
    QPolygonF tri;
    // Pointing right, the base is at x0 and the apex at x1 on the middle line; pointing left swaps
    // them. The triangle uses whatever pen and brush the caller has set.
    if (right) tri << QPointF(s * x0, s * 0.22) << QPointF(s * x1, s * 0.5) << QPointF(s * x0, s * 0.78);
    else tri << QPointF(s * x1, s * 0.22) << QPointF(s * x0, s * 0.5) << QPointF(s * x1, s * 0.78);
    p.drawPolygon(tri);
}

/// The glyphs of the playback bars: play, pause, first, last, one back, one
/// forward and the direction arrow. False for any other name.
bool PlaybackGlyph(QPainter& p, const QString& name, int s) {
    // The pen and brush are set once for every glyph below; only the repeat glyph changes them.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 110, 200));
    // Draws a vertical bar 0.12 of the size wide at x, the same height as the triangles.
    const auto bar = [&](double x) { p.drawRect(QRectF(s * x, s * 0.22, s * 0.12, s * 0.56)); };
    if (name == "PRE_SPUST") {
        PlayTriangle(p, s, 0.28, 0.8, true);
    } else if (name == "PRE_PAUZA") {
        bar(0.28);
        bar(0.6);
    } else if (name == "PRE_VPRED") {
        // Two overlapping triangles with a bar on the right; the next branch mirrors this with the
        // bar on the left.
        PlayTriangle(p, s, 0.12, 0.45, true);
        PlayTriangle(p, s, 0.42, 0.75, true);
        bar(0.76);
    } else if (name == "PRE_ZPET") {
        bar(0.12);
        PlayTriangle(p, s, 0.25, 0.58, false);
        PlayTriangle(p, s, 0.55, 0.88, false);
    } else if (name == "PRE_VPRED_JEDEN") {
        PlayTriangle(p, s, 0.25, 0.65, true);
        bar(0.66);
    } else if (name == "PRE_ZPET_JEDEN") {
        bar(0.22);
        PlayTriangle(p, s, 0.35, 0.75, false);
    } else if (name == "PRE_SMER") {
        // An arrow pointing right; turned by 180 degrees it points left.
        p.drawRect(QRectF(s * 0.12, s * 0.44, s * 0.5, s * 0.12));
        PlayTriangle(p, s, 0.58, 0.9, true);
    } else if (name == "PRE_JEDNOU" || name == "PRE_OPAKUJ") {
        // Repeat: a loop with an arrow head, in colour when it is on and
        // grey when the sequence plays once.
        const QColor colour = name == "PRE_OPAKUJ" ? QColor(40, 110, 200) : QColor(150, 150, 150);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colour, s * 0.11, Qt::SolidLine, Qt::FlatCap));
        // Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 100 degrees and sweeping 300 leaves a 60 degree gap near the top, where the
        // head is drawn.
        p.drawArc(QRectF(s * 0.18, s * 0.22, s * 0.64, s * 0.56), 100 * 16, 300 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        QPolygonF head;
        head << QPointF(s * 0.36, s * 0.08) << QPointF(s * 0.58, s * 0.22) << QPointF(s * 0.36, s * 0.36);
        p.drawPolygon(head);
    } else {
        return false;
    }
    return true;
}
}  // namespace

namespace {
// Shared by every picture: SetNightPictures sets it and each ResourcePicture call reads it.
bool nightPictures = false;
// Declared here so ResourcePicture can call it before its definition below.
QPixmap DayPicture(const QString& name, int s);
}  // namespace

void SetNightPictures(bool night) { nightPictures = night; }

QPixmap ResourcePicture(const QString& name, int s) {
    QPixmap pm = DayPicture(name, s);
    // A null day picture passes through NightPixmap unchanged.
    return nightPictures ? NightPixmap(pm) : pm;
}

namespace {
QPixmap DayPicture(const QString& name, int s) {
    QPixmap pm = Canvas(s);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(50, 50, 50);
    if (name == "ZNOVUNACIST" || name == "OBNOVIT") {
        p.setPen(QPen(QColor(30, 140, 60), s * 0.12));
        // The arc starts at 60 degrees and sweeps 280 counter-clockwise, leaving an 80 degree gap
        // at the top right where the head is drawn.
        p.drawArc(QRectF(s * 0.18, s * 0.18, s * 0.64, s * 0.64), 60 * 16, 280 * 16);
        QPolygonF head;
        head << QPointF(s * 0.62, s * 0.05) << QPointF(s * 0.85, s * 0.22) << QPointF(s * 0.58, s * 0.34);
        p.setBrush(QColor(30, 140, 60));
        p.setPen(Qt::NoPen);
        p.drawPolygon(head);
    } else if (name == "SIPKA_DOLU" || name == "SIPKA_NAHORU") {
        Arrow(p, s, name == "SIPKA_DOLU");
    } else if (name == "PRIDAT" || name == "ODEBRAT") {
        // A green plus or a red minus.
        const bool add = name == "PRIDAT";
        // Uses round caps and a pen 0.16 of the size wide; the plus adds the vertical stroke.
        p.setPen(QPen(add ? QColor(30, 140, 60) : QColor(200, 40, 40), s * 0.16, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.2, s * 0.5), QPointF(s * 0.8, s * 0.5));
        if (add) p.drawLine(QPointF(s * 0.5, s * 0.2), QPointF(s * 0.5, s * 0.8));
    } else if (name == "VLASTNI") {
        // A pencil.
        p.save();
        // The pencil is drawn about the centre, turned by 45 degrees. save and restore keep this
        // transform from affecting later drawing.
        p.translate(s * 0.5, s * 0.5);
        p.rotate(45);
        p.setPen(QPen(ink, s * 0.04));
        p.setBrush(QColor(230, 180, 0));
        p.drawRect(QRectF(-s * 0.1, -s * 0.38, s * 0.2, s * 0.56));
        QPolygonF tip;
        tip << QPointF(-s * 0.1, s * 0.18) << QPointF(s * 0.1, s * 0.18) << QPointF(0, s * 0.4);
        p.setBrush(QColor(240, 220, 180));
        p.drawPolygon(tip);
        p.restore();
    } else if (name == "ULOZIT") {
        // A floppy disk.
        p.setPen(QPen(ink, s * 0.05));
        p.setBrush(QColor(40, 110, 200));
        p.drawRoundedRect(QRectF(s * 0.15, s * 0.15, s * 0.7, s * 0.7), s * 0.06, s * 0.06);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.28, s * 0.5, s * 0.44, s * 0.3));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(s * 0.32, s * 0.15, s * 0.32, s * 0.2));
    } else if (name == "NASTAVENI") {
        p.setPen(QPen(ink, s * 0.1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(s * 0.3, s * 0.3, s * 0.4, s * 0.4));
        // Draws eight spokes, one every 45 degrees, each running from radius 0.22 to 0.42 around
        // the centre.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(s * 0.5, s * 0.5);
            p.rotate(i * 45.0);
            p.drawLine(QPointF(0, s * 0.22), QPointF(0, s * 0.42));
            p.restore();
        }
    } else if (name == "ROTLEVA" || name == "ROTPRAVA" || name == "ROT180") {
        // A curved arrow: a quarter (or half) turn to the left or right.
        // The arrow head sits at the start of the arc and points along it.
        const bool left = name == "ROTPRAVA";
        const int span = name == "ROT180" ? 180 : 270;
        p.setPen(QPen(QColor(40, 110, 200), s * 0.12, Qt::SolidLine, Qt::RoundCap));
        // When left is true the arc starts at 0 degrees and sweeps counter-clockwise; otherwise it
        // starts at 180 and sweeps clockwise. ROT180 draws a half circle and the other names three
        // quarters.
        p.drawArc(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6), (left ? 0 : 180) * 16, (left ? span : -span) * 16);
        QPolygonF head;
        // The head sits at the arc's start, 0.8 or 0.2 across, pointing down.
        const double x = left ? s * 0.8 : s * 0.2;
        head << QPointF(x - s * 0.14, s * 0.45) << QPointF(x + s * 0.14, s * 0.45) << QPointF(x, s * 0.68);
        p.setBrush(QColor(40, 110, 200));
        p.setPen(Qt::NoPen);
        p.drawPolygon(head);
    } else if (name == "PREVRAT_HORIZONTALNE" || name == "PREVRAT_VERTIKALNE") {
        // Two mirrored triangles about a dashed axis.
        const bool horizontal = name == "PREVRAT_HORIZONTALNE";
        p.save();
        if (!horizontal) {
            // For the vertical variant the whole drawing is turned 90 degrees about the centre, so
            // one set of coordinates serves both variants.
            p.translate(s / 2.0, s / 2.0);
            p.rotate(90);
            p.translate(-s / 2.0, -s / 2.0);
        }
        p.setPen(QPen(ink, s * 0.05, Qt::DashLine));
        p.drawLine(QPointF(s * 0.5, s * 0.08), QPointF(s * 0.5, s * 0.92));
        p.setPen(Qt::NoPen);
        QPolygonF a, b;
        a << QPointF(s * 0.42, s * 0.2) << QPointF(s * 0.42, s * 0.8) << QPointF(s * 0.1, s * 0.8);
        b << QPointF(s * 0.58, s * 0.2) << QPointF(s * 0.58, s * 0.8) << QPointF(s * 0.9, s * 0.8);
        p.setBrush(QColor(40, 110, 200));
        p.drawPolygon(a);
        p.setBrush(QColor(180, 180, 180));
        p.drawPolygon(b);
        p.restore();
    } else if (name == "SKRYJ") {
        p.setPen(QPen(QColor(200, 40, 40), s * 0.12, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.25, s * 0.25), QPointF(s * 0.75, s * 0.75));
        p.drawLine(QPointF(s * 0.75, s * 0.25), QPointF(s * 0.25, s * 0.75));
    } else if (name == "HODINY") {
        // Two triangles meeting at the centre, traced as one closed path.
        QPainterPath path;
        path.moveTo(s * 0.25, s * 0.1);
        path.lineTo(s * 0.75, s * 0.1);
        path.lineTo(s * 0.5, s * 0.5);
        path.lineTo(s * 0.75, s * 0.9);
        path.lineTo(s * 0.25, s * 0.9);
        path.lineTo(s * 0.5, s * 0.5);
        path.closeSubpath();
        p.setPen(QPen(ink, s * 0.06));
        p.setBrush(QColor(230, 180, 0));
        p.drawPath(path);
    } else if (name == "JAZ_CZ") {
        // A white band above a red one, each 0.3 of the size high, with a blue triangle reaching
        // from the left edge to the centre.
        p.fillRect(QRectF(0, s * 0.2, s, s * 0.3), Qt::white);
        p.fillRect(QRectF(0, s * 0.5, s, s * 0.3), QColor(215, 20, 26));
        QPolygonF tri;
        tri << QPointF(0, s * 0.2) << QPointF(s * 0.5, s * 0.5) << QPointF(0, s * 0.8);
        p.setBrush(QColor(17, 69, 126));
        p.setPen(Qt::NoPen);
        p.drawPolygon(tri);
    } else if (name == "JAZ_UK") {
        p.fillRect(QRectF(0, s * 0.2, s, s * 0.6), QColor(1, 33, 105));
        // A wide white cross with a narrower red cross drawn over it on the blue field.
        p.setPen(QPen(Qt::white, s * 0.12));
        p.drawLine(QPointF(0, s * 0.5), QPointF(s, s * 0.5));
        p.drawLine(QPointF(s * 0.5, s * 0.2), QPointF(s * 0.5, s * 0.8));
        p.setPen(QPen(QColor(200, 16, 46), s * 0.06));
        p.drawLine(QPointF(0, s * 0.5), QPointF(s, s * 0.5));
        p.drawLine(QPointF(s * 0.5, s * 0.2), QPointF(s * 0.5, s * 0.8));
    } else if (!PlaybackGlyph(p, name, s)) {
        // The painter is ended before the pixmap is dropped and an empty one is returned.
        p.end();
        return {};
    }
    p.end();
    return pm;
}
}  // namespace

}  // namespace nebulka
