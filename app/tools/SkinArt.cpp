// Draws the pictures of the program's skin: backgrounds, the program icon,
// caption-button glyphs, the "no device" picture, the device selector icons,
// the power item pictures and the device page pictures. Run by hand:
//   brommelivantos-skinart skin packaging/icons
// The results are kept with the skin, so a build needs no drawing step.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Accent colour shared across the pictures: the glow of the main background, the unplugged cable,
// the selected device card, the wireless arcs and the set-key mark.
const QColor kAccent(0x3D, 0xA5, 0xFF);
// Default line colour of the caption glyphs. It also fills the dots of the skin glyph, the
// unselected device glyphs, the battery and the phone outlines.
const QColor kGlyph(0xC9, 0xCE, 0xD6);

// Creates the parent folder first, so a nested path such as common/caption/ can be written into an
// empty tree. Qt picks the image format from the .png suffix. It prints one "wrote" or "FAILED"
// line per file and returns the result, which main folds into its exit code.
bool Save(const QImage& img, const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    const bool ok = img.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// Every picture starts here. A new QImage's pixels are not initialised, so the fill to transparent
// is what keeps unpainted areas see-through in the saved PNG. Premultiplied ARGB is the format
// QPainter draws into fastest.
QImage Canvas(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// A dark surface with a soft glow of one colour.
QImage Background(QColor top, QColor bottom, QColor glow, QPointF glowAt) {
    // Backgrounds are always 1000 x 640. The linear gradient runs straight down over the full
    // height, from top to bottom colour.
    QImage img = Canvas(1000, 640);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 640);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(img.rect(), g);
    // The glow is a second fill over the whole image. It has radius 520 around glowAt, starts at
    // alpha 70 and fades to 0. Because glow is taken by value, setting its alpha leaves the
    // caller's colour alone. For example, at {900, 40} the light sits in the top-right corner.
    QRadialGradient r(glowAt, 520);
    glow.setAlpha(70);
    r.setColorAt(0, glow);
    glow.setAlpha(0);
    r.setColorAt(1, glow);
    p.fillRect(img.rect(), r);
    return img;
}

QImage Logo(int size) {
    QImage img = Canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 64.0;
    QLinearGradient g(0, 0, size, size);
    g.setColorAt(0, QColor(0x5C, 0xB8, 0xFF));
    g.setColorAt(1, QColor(0x1F, 0x6F, 0xD1));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(2 * s, 2 * s, 60 * s, 60 * s), 14 * s, 14 * s);
    // A mouse outline with its wheel: the devices the program configures.
    p.setPen(QPen(Qt::white, 4 * s, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The corner radius is half the 22-unit width, so the top and bottom of the mouse are full
    // semicircles.
    p.drawRoundedRect(QRectF(21 * s, 13 * s, 22 * s, 38 * s), 11 * s, 11 * s);
    // The wheel is a short vertical stroke on the centre line, x = 32, below the top of the body.
    p.drawLine(QPointF(32 * s, 19 * s), QPointF(32 * s, 26 * s));
    return img;
}

using Glyph = std::function<void(QPainter&)>;

// A 48-pixel glyph drawn on a 24-unit grid, light lines on transparent.
QImage GlyphImage(const Glyph& draw, QColor colour = kGlyph) {
    // The pen is set before draw runs, so each caption glyph function only adds shapes. With scale
    // 2, a 1.6-unit pen is 3.2 px wide and the 24-unit grid fills the 48 px canvas.
    QImage img = Canvas(48, 48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    draw(p);
    return img;
}

// The caption glyphs share the box from 7 to 17 units, centred on 12 in the 24-unit grid, so they
// line up when shown side by side.
void Close(QPainter& p) {
    p.drawLine(QPointF(7, 7), QPointF(17, 17));
    p.drawLine(QPointF(17, 7), QPointF(7, 17));
}
void Minimise(QPainter& p) {
    // Sits at y = 12.5 rather than 12, half a unit below centre.
    p.drawLine(QPointF(7, 12.5), QPointF(17, 12.5));
}
void Maximise(QPainter& p) {
    p.drawRect(QRectF(7, 7, 10, 10));
}
void RestoreGlyph(QPainter& p) {
    // The front window of the restore glyph is an 8 x 8 square.
    p.drawRect(QRectF(7, 9, 8, 8));
    // The back window shows only its top and right edges, offset 2 units up and right, so it does
    // not cross the front square.
    p.drawPolyline(QPolygonF({QPointF(9, 7), QPointF(17, 7), QPointF(17, 15)}));
}
// A closed palette outline of four cubic segments that starts and ends at (12, 5).
void Skin(QPainter& p) {
    QPainterPath path;
    path.moveTo(12, 5);
    path.cubicTo(20, 5, 20.5, 12, 19, 14);
    path.cubicTo(17, 17, 14, 15, 13.5, 17.5);
    path.cubicTo(13, 20, 11, 19.5, 9.5, 19);
    path.cubicTo(4, 17, 4, 5, 12, 5);
    p.drawPath(path);
    // The brush is switched on after the outline so that only the three paint dots are filled.
    // Each dot has radius 1 plus the pen's stroke around it.
    p.setBrush(QColor(kGlyph));
    for (QPointF pt : {QPointF(9, 10), QPointF(12.5, 8.5), QPointF(16, 10.5)})
        p.drawEllipse(pt, 1, 1);
}
// A gear: a hub ring of radius 3 and eight teeth 45° apart, each running from radius 6 out to 8.5.
void Settings(QPainter& p) {
    p.drawEllipse(QPointF(12, 12), 3, 3);
    for (int i = 0; i < 8; ++i) {
        // Save, translate and rotate for each tooth, so every rotation turns about (12, 12) and
        // the rotations do not accumulate. Restore puts the painter back for the next tooth and
        // for the outer ring.
        p.save();
        p.translate(12, 12);
        p.rotate(i * 45);
        p.drawLine(QPointF(0, -6), QPointF(0, -8.5));
        p.restore();
    }
    // The outer ring of radius 6 is drawn last, so the teeth start exactly on it.
    p.drawEllipse(QPointF(12, 12), 6, 6);
}
void GameMode(QPainter& p) {
    // The 4.5 corner radius is half the 9-unit height, so the pad's ends are round.
    p.drawRoundedRect(QRectF(4, 8, 16, 9), 4.5, 4.5);
    p.drawLine(QPointF(8, 10.5), QPointF(8, 14.5));
    p.drawLine(QPointF(6, 12.5), QPointF(10, 12.5));
    // With the round cap, drawPoint leaves a dot as wide as the 1.6-unit pen: two face buttons
    // opposite the cross.
    p.drawPoint(QPointF(15, 11.5));
    p.drawPoint(QPointF(17, 13.5));
}
void Cloud(QPainter& p) {
    QPainterPath path;
    path.moveTo(7, 17);
    path.cubicTo(3, 17, 3, 11.5, 7, 11.5);
    path.cubicTo(7.5, 6.5, 14.5, 5.5, 16, 10);
    path.cubicTo(21, 9.5, 21.5, 17, 17, 17);
    // closeSubpath joins (17, 17) back to (7, 17), giving the cloud a flat base.
    path.closeSubpath();
    p.drawPath(path);
}
void Eye(QPainter& p) {
    QPainterPath path;
    path.moveTo(3.5, 12);
    // Two quadratic curves mirrored about y = 12, with control points 9 units above and below,
    // form the lid outline. The pupil has radius 2.6.
    path.quadTo(12, 3, 20.5, 12);
    path.quadTo(12, 21, 3.5, 12);
    p.drawPath(path);
    p.drawEllipse(QPointF(12, 12), 2.6, 2.6);
}
void Previous(QPainter& p) {
    // Previous and next are the same chevron flipped: this one points up, the next one down.
    p.drawPolyline(QPolygonF({QPointF(8, 14), QPointF(12, 10), QPointF(16, 14)}));
}
void Next(QPainter& p) {
    p.drawPolyline(QPolygonF({QPointF(8, 10), QPointF(12, 14), QPointF(16, 10)}));
}
void Plus(QPainter& p) {
    p.drawLine(QPointF(12, 7), QPointF(12, 17));
    p.drawLine(QPointF(7, 12), QPointF(17, 12));
}

QImage NoDevice() {
    // Unscaled, 320 x 200 px: a keyboard on the left and a mouse on the right, both in muted grey.
    QImage img = Canvas(320, 200);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x5A, 0x62, 0x70), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0x22, 0x26, 0x2E));
    // A keyboard ...
    p.drawRoundedRect(QRectF(20, 70, 190, 90), 14, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3A, 0x40, 0x4D));
    // Three rows of eight keys, 24 caps in all, at a pitch of 20.5 across and 19 down. The last
    // column starts at 38 + 7 × 20.5 = 181.5 and ends at 195.5, inside the body's right edge at
    // 210.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 8; ++col)
            p.drawRoundedRect(QRectF(38 + col * 20.5, 88 + row * 19, 14, 12), 3, 3);
    // ... and a mouse, its cable a dashed accent line that ends unplugged.
    p.setPen(QPen(QColor(0x5A, 0x62, 0x70), 4));
    p.setBrush(QColor(0x22, 0x26, 0x2E));
    // Corners of 28 are half the 56 width, so the mouse's ends are semicircles. The line below is
    // its button split.
    p.drawRoundedRect(QRectF(240, 80, 56, 90), 28, 28);
    p.drawLine(QPointF(268, 92), QPointF(268, 110));
    // The cable leaves the top of the mouse at (268, 80) and curves up-left to a loose end at
    // (190, 24). The dashed accent stroke stands out from the grey devices.
    QPen cable(kAccent, 4, Qt::DashLine, Qt::RoundCap);
    p.setPen(cable);
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(268, 80);
    path.cubicTo(268, 40, 200, 50, 190, 24);
    p.drawPath(path);
    return img;
}

// ---- device selector icons -------------------------------------------------

const QColor kMuted(0x7F, 0x88, 0x98);
// Border of an unselected device card.
const QColor kCardEdge(0x2A, 0x2F, 0x39);
// Green used for the sync mark, the plug and the charging ring under the phone.
const QColor kSync(0x36, 0xD6, 0x9C);

// Device glyphs on a 40-unit grid, lines in the pen's colour.
void KeyboardGlyph(QPainter& p) {
    // A 34 x 18 keyboard body. The key dots form two rows of six at a pitch of 4.8, from x = 8 to
    // 32, and the line below is the space bar.
    p.drawRoundedRect(QRectF(3, 11, 34, 18), 3, 3);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 6; ++col)
            p.drawPoint(QPointF(8 + col * 4.8, 16 + row * 4));
    p.drawLine(QPointF(12, 24.5), QPointF(28, 24.5));
}
void MouseGlyph(QPainter& p) {
    // The mouse body is 16 x 30 with radius 8 (half the width), so it is round at both ends. The
    // line at y = 15 splits off the buttons.
    p.drawRoundedRect(QRectF(12, 5, 16, 30), 8, 8);
    p.drawLine(QPointF(12.5, 15), QPointF(27.5, 15));
    p.drawLine(QPointF(20, 5.5), QPointF(20, 15));
    p.drawLine(QPointF(20, 9), QPointF(20, 11.5));
}
void HardPadGlyph(QPainter& p) {
    // A hard pad: a nearly square-cornered slab with a line along its lower edge. The small
    // rounded tile is the same one the soft pad draws at the same place.
    p.drawRoundedRect(QRectF(3, 9, 34, 22), 2, 2);
    p.drawLine(QPointF(7, 26), QPointF(33, 26));
    p.drawRoundedRect(QRectF(24, 13, 7, 10), 3.5, 3.5);
}
void SoftPadGlyph(QPainter& p) {
    // The soft pad's outline: square on the top and right, with a curved lower-left corner drawn
    // by a cubic.
    QPainterPath path;
    path.moveTo(6, 9);
    path.lineTo(37, 9);
    path.lineTo(37, 31);
    path.lineTo(12, 31);
    path.cubicTo(6, 31, 3, 28, 3, 23);
    path.lineTo(3, 12);
    path.cubicTo(3, 10, 4, 9, 6, 9);
    p.drawPath(path);
    // The rolled-up corner of a cloth pad.
    p.drawArc(QRectF(3, 23, 10, 8), 180 * 16, 90 * 16);
    p.drawRoundedRect(QRectF(24, 13, 7, 10), 3.5, 3.5);
}
void HeadsetGlyph(QPainter& p) {
    // Spanning 0° to 180° traces the upper half of a circle of radius 13 around (20, 18). The
    // band's ends at (7, 18) and (33, 18) fall on the tops of the cups.
    p.drawArc(QRectF(7, 5, 26, 26), 0, 180 * 16);
    p.drawRoundedRect(QRectF(4, 18, 8, 14), 3, 3);
    p.drawRoundedRect(QRectF(28, 18, 8, 14), 3, 3);
    QPainterPath mic;
    // The microphone curve starts at the bottom of the left cup, (8, 32).
    mic.moveTo(8, 32);
    mic.cubicTo(8, 37, 14, 37, 18, 36);
    p.drawPath(mic);
}
void HubGlyph(QPainter& p) {
    p.drawRoundedRect(QRectF(5, 12, 30, 16), 4, 4);
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(10 + i * 8, 17.5, 4, 5));
    p.drawLine(QPointF(20, 12), QPointF(20, 5));
}
void UnknownGlyph(QPainter& p) {
    // A question mark in a rounded square: a hook of two cubic segments, then the dot at (20, 28).
    p.drawRoundedRect(QRectF(6, 6, 28, 28), 6, 6);
    QPainterPath q;
    q.moveTo(15.5, 16);
    q.cubicTo(15.5, 10.5, 24.5, 10.5, 24.5, 16);
    q.cubicTo(24.5, 19.5, 20, 19.5, 20, 23.5);
    p.drawPath(q);
    p.drawPoint(QPointF(20, 28));
}

// base is the file-name stem that DevicePictures extends with four suffixes. draw is a plain
// function on the 40-unit grid.
struct DeviceIcon {
    const char* base;
    void (*draw)(QPainter&);
};
// The order of this table sets the order in which the device card files are written.
const DeviceIcon kDeviceIcons[] = {
    {"kb_device", KeyboardGlyph},     {"ms_device", MouseGlyph},   {"hard_mp_device", HardPadGlyph},
    {"soft_mp_device", SoftPadGlyph}, {"hd_device", HeadsetGlyph}, {"hub_device", HubGlyph},
    {"unknow_device", UnknownGlyph},
};

// Two arrows chasing each other round a circle: synchronised lighting.
void SyncMark(QPainter& p, QPointF c, qreal r, QColor colour) {
    // save and restore hand the caller's pen and brush back unchanged.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x15, 0x18, 0x1D));
    // A dark disc 4 units wider than the arcs cuts the mark out of whatever lies beneath it, so it
    // stays readable on a card.
    p.drawEllipse(c, r + 4, r + 4);
    p.setPen(QPen(colour, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // The two arcs of 120° each start at 30° and 210°, leaving 60° gaps, and end at 150° and 330°,
    // where the arrowheads go.
    p.drawArc(box, 30 * 16, 120 * 16);
    p.drawArc(box, 210 * 16, 120 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (int end : {150, 330}) {
        // Screen y grows downward, hence the minus before the sine. For example, with c = (47,
        // 11), r = 5.5 and end 330°, the tip is at about (51.76, 13.75).
        const qreal a = end * M_PI / 180.0;
        QPointF tip(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
        QPointF tangent(std::sin(a), std::cos(a));  // direction of travel (counter-clockwise)
        QPointF normal(std::cos(a), -std::sin(a));
        // The normal is the radial direction at the tip, so the triangle's base spans 3.5 units to
        // each side across the stroke. Its apex lies 4.5 units along the tangent.
        p.drawPolygon(QPolygonF({tip + tangent * 4.5, tip - normal * 3.5, tip + normal * 3.5}));
    }
    p.restore();
}

// The face of a selector item, 196 x 56 design units drawn at twice the size:
// a card with the device glyph at the left; the name is a text over the right.
QImage DeviceCard(void (*glyph)(QPainter&), bool selected, bool synchro) {
    // The 392 x 112 px canvas holds 196 x 56 design units. The card is inset by 1 so its 1.5-unit
    // selected border is not clipped at the image edge.
    QImage img = Canvas(392, 112);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    const QRectF card(1, 1, 194, 54);
    // A selected card gets a see-through accent tint at alpha 40. An unselected card gets a dark
    // fill at alpha 230 that lets a little of the background through.
    QColor fill = selected ? QColor(0x3D, 0xA5, 0xFF, 40) : QColor(0x1E, 0x21, 0x27, 230);
    p.setPen(QPen(selected ? kAccent : kCardEdge, selected ? 1.5 : 1));
    p.setBrush(fill);
    p.drawRoundedRect(card, 10, 10);
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        // Accent bar on the left edge, 28 units tall, from y = 14 to 42, centred on the card's
        // 56-unit height.
        p.drawRoundedRect(QRectF(1, 14, 3.5, 28), 1.75, 1.75);
    }
    // Glyph tile.
    p.setPen(Qt::NoPen);
    p.setBrush(selected ? QColor(0x3D, 0xA5, 0xFF, 56) : QColor(0x2B, 0x30, 0x3B));
    // The tile is 40 x 40, the size of the device glyph grid. Translating by its corner, (10, 8),
    // maps glyph coordinates straight onto the tile.
    p.drawRoundedRect(QRectF(10, 8, 40, 40), 9, 9);
    p.save();
    p.translate(10, 8);
    p.setPen(QPen(selected ? kAccent : kGlyph, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    glyph(p);
    // Restoring here drops the translation, so SyncMark below is placed in card coordinates.
    p.restore();
    // (47, 11) is near the tile's top-right corner, which spans x 10 to 50 and y 8 to 48. With a
    // disc radius of 5.5 + 4 = 9.5, the mark overlaps the corner.
    if (synchro) SyncMark(p, QPointF(47, 11), 5.5, kSync);
    return img;
}

// ---- power item pictures ---------------------------------------------------

// A 24-unit glyph drawn at twice the size.
QImage PowerGlyph(const Glyph& draw) {
    QImage img = Canvas(48, 48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    // Unlike GlyphImage, no pen is set first. Each power glyph chooses its own pen, colour and
    // brush.
    draw(p);
    return img;
}

void Plug(QPainter& p) {  // on external power, battery full
    p.setPen(QPen(kSync, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(9, 4), QPointF(9, 8));
    p.drawLine(QPointF(15, 4), QPointF(15, 8));
    p.drawRoundedRect(QRectF(6, 8, 12, 7), 2, 2);
    p.drawLine(QPointF(12, 15), QPointF(12, 20));
}
void Bolt(QPainter& p) {  // charging
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xC8, 0x3D));
    // A filled lightning bolt of six points, drawn with no outline.
    p.drawPolygon(QPolygonF({QPointF(13.5, 2.5), QPointF(5.5, 13.5), QPointF(11, 13.5),
                             QPointF(9.5, 21.5), QPointF(18.5, 9.5), QPointF(12.8, 9.5)}));
}
void Battery(QPainter& p) {  // on battery
    p.setPen(QPen(kGlyph, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Battery body 15 x 9, a terminal nub at x = 19.5, and a fill block 7 units wide inside.
    p.drawRoundedRect(QRectF(4, 7.5, 15, 9), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    p.drawRoundedRect(QRectF(19.5, 10, 2, 4), 0.8, 0.8);
    p.drawRoundedRect(QRectF(6, 9.5, 7, 5), 1, 1);
}
void Wireless(QPainter& p) {  // talking through the receiver
    p.setPen(QPen(kAccent, 1.9, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        // Radii 4, 8 and 12 around (12, 18). Each arc spans 50° to 130°, centred on straight up,
        // so the largest reaches y = 6.
        const qreal r = 4 + i * 4;
        p.drawArc(QRectF(12 - r, 18 - r, 2 * r, 2 * r), 50 * 16, 80 * 16);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(12, 18), 1.8, 1.8);
}

// None selects a dashed muted outline with a red strike and no charging ring. The other three
// kinds differ only in a small mark on the phone.
enum class PhoneKind { Notch, PunchHole, Plain, None };

// A phone lying on the pad, 80 x 24 units at twice the size: the phone at the
// left, the rest of the picture left free for the label's text.
QImage PhonePicture(PhoneKind kind) {
    // 160 x 48 px, or 80 x 24 units. The phone fills x 7 to 18, and the rest of the width stays
    // transparent.
    QImage img = Canvas(160, 48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    const bool none = kind == PhoneKind::None;
    QPen pen(none ? kMuted : kGlyph, 1.5, none ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap,
             Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The phone body is 11 x 20 units, centred on (12.5, 12). The marks below and the charging
    // ring are placed around that centre.
    p.drawRoundedRect(QRectF(7, 2, 11, 20), 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kGlyph);
    // Kind marks: a notch bar at the top edge, a punch hole just below it, or a home bar near the
    // bottom. Only one condition can match.
    if (kind == PhoneKind::Notch) p.drawRoundedRect(QRectF(10.5, 2.5, 4, 1.6), 0.8, 0.8);
    if (kind == PhoneKind::PunchHole) p.drawEllipse(QPointF(12.5, 4.6), 0.9, 0.9);
    if (kind == PhoneKind::Plain) p.drawRoundedRect(QRectF(11, 19, 3, 1.2), 0.6, 0.6);
    if (none) {
        p.setPen(QPen(QColor(0xD9, 0x43, 0x4E), 1.6, Qt::SolidLine, Qt::RoundCap));
        // The strike runs from the lower left to the upper right across the dashed phone.
        p.drawLine(QPointF(5, 21), QPointF(20, 3));
    }
    if (!none) {  // the charging ring of the pad under the phone
        p.setPen(QPen(kSync, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(12.5, 12), 3, 3);
    }
    return img;
}

// ---- device page pictures --------------------------------------------------

// The device picture panels are 700 x 240 design units; pictures are drawn at
// twice the size so they stay sharp at high DPI.
constexpr int kPanelW = 700, kPanelH = 240;

QImage Panel(const std::function<void(QPainter&)>& draw) {
    // Same pattern as the glyphs: a canvas at twice the design size, scaled by 2, so draw works in
    // 700 x 240 units.
    QImage img = Canvas(kPanelW * 2, kPanelH * 2);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    draw(p);
    return img;
}

void KeyboardBody(QPainter& p) {
    // The body leaves 7 units at each side (7 + 686 = 693) and 10 at top and bottom.
    const QRectF body(7, 10, 686, 220);
    QLinearGradient g(0, body.top(), 0, body.bottom());
    g.setColorAt(0, QColor(0x2A, 0x2E, 0x37));
    g.setColorAt(1, QColor(0x17, 0x1A, 0x20));
    p.setPen(QPen(QColor(0x3A, 0x40, 0x4D), 1.2));
    p.setBrush(g);
    p.drawRoundedRect(body, 16, 16);
    // The deck the keys sit in.
    p.setPen(QPen(QColor(0x0E, 0x10, 0x14), 1));
    p.setBrush(QColor(0x11, 0x13, 0x18));
    p.drawRoundedRect(QRectF(26, 28, 648, 182), 8, 8);
    // The light bar's channel around the deck.
    p.setPen(QPen(QColor(0x33, 0x39, 0x45), 1));
    p.setBrush(Qt::NoBrush);
    // The light bar channel is drawn last, with no fill. It runs between the body edge at 7 and
    // the deck at 26, at 12 to 688.
    p.drawRoundedRect(QRectF(12, 14, 676, 212), 12, 12);
}

void PadBody(QPainter& p) {
    // The pad is centred across the panel, from 70 to 630. A black shadow at alpha 90, shifted 4
    // units down, is drawn first so the pad covers all of it except its lower rim.
    const QRectF pad(70, 14, 560, 212);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawRoundedRect(pad.translated(0, 4), 18, 18);
    QLinearGradient g(pad.topLeft(), pad.bottomRight());
    g.setColorAt(0, QColor(0x24, 0x28, 0x31));
    g.setColorAt(1, QColor(0x16, 0x19, 0x1F));
    p.setPen(QPen(QColor(0x3A, 0x40, 0x4D), 1.2));
    p.setBrush(g);
    p.drawRoundedRect(pad, 18, 18);
    // The stitched edge that carries the lights, and a fine surface weave.
    p.setPen(QPen(QColor(0x40, 0x47, 0x55), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(pad.adjusted(9, 9, -9, -9), 11, 11);
    p.setPen(QPen(QColor(255, 255, 255, 8), 1));
    // The weave is vertical lines every 6 units from x = 94 while x < 606: 86 faint lines at alpha
    // 8, from y = 36 to 204.
    for (qreal x = pad.left() + 24; x < pad.right() - 24; x += 6)
        p.drawLine(QPointF(x, pad.top() + 22), QPointF(x, pad.bottom() - 22));
    // The cable hub in the top-right corner.
    p.setPen(QPen(QColor(0x3A, 0x40, 0x4D), 1));
    p.setBrush(QColor(0x2B, 0x30, 0x3B));
    // The hub runs from pad.right() - 64 = 566 to 614 and starts 6 units above the pad, so it
    // overhangs the top edge.
    p.drawRoundedRect(QRectF(pad.right() - 64, pad.top() - 6, 48, 18), 6, 6);
}

void HeadsetBody(QPainter& p) {
    const QColor shell(0x26, 0x2A, 0x33), edge(0x3A, 0x40, 0x4D);
    // Headband.
    p.setPen(QPen(edge, 26, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The arc spans 20° to 160° of an ellipse centred on (350, 150). Its ends, near x = 500 and
    // 200 at y ≈ 105, fall inside the cups, which are drawn afterwards and cover them.
    p.drawArc(QRectF(190, 20, 320, 260), 20 * 16, 140 * 16);
    p.setPen(QPen(shell, 22, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(190, 20, 320, 260), 20 * 16, 140 * 16);
    // Ear cups with their cushions and rings.
    for (qreal cx : {220.0, 480.0}) {
        const QPointF c(cx, 150);
        p.setPen(QPen(edge, 1.2));
        // The gradient's centre is shifted up and left by (10, 14) from the cup centre, so each
        // cup is lighter toward its upper left.
        QRadialGradient g(c - QPointF(10, 14), 80);
        g.setColorAt(0, QColor(0x32, 0x37, 0x42));
        g.setColorAt(1, QColor(0x18, 0x1B, 0x21));
        p.setBrush(g);
        p.drawEllipse(c, 66, 76);
        p.setBrush(QColor(0x12, 0x14, 0x19));
        p.drawEllipse(c, 34, 40);
        p.setPen(QPen(QColor(0x44, 0x4B, 0x59), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 50, 58);
    }
    // Microphone boom from the left cup.
    QPainterPath boom;
    // The boom leaves the lower left of the left cup and ends at the capsule drawn at (284, 225).
    boom.moveTo(180, 208);
    boom.cubicTo(150, 236, 230, 236, 280, 226);
    p.setPen(QPen(edge, 7, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(boom);
    p.setPen(Qt::NoPen);
    p.setBrush(shell);
    p.drawEllipse(QPointF(284, 225), 8, 7);
}

// Key cap, its hover and marks, and the light shapes of the device pictures.
// Caps and marks are 40 x 40 and stretched with fixed 8-pixel corners.
QImage KeyCap(bool hot) {
    // 40 x 40 px, unscaled. The outer rounded square is the cap. The inner outline, at alpha 40
    // when hot and 22 otherwise, is the top face's highlight.
    QImage img = Canvas(40, 40);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 40);
    g.setColorAt(0, hot ? QColor(0x3C, 0x43, 0x51) : QColor(0x30, 0x35, 0x40));
    g.setColorAt(1, hot ? QColor(0x2C, 0x32, 0x3D) : QColor(0x22, 0x26, 0x2E));
    p.setPen(QPen(QColor(0x12, 0x14, 0x18), 1.5));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1.5, 1.5, 37, 37), 6, 6);
    p.setPen(QPen(QColor(255, 255, 255, hot ? 40 : 22), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(4, 3.5, 32, 30), 4.5, 4.5);
    return img;
}

QImage KeyMark(QColor colour, Qt::PenStyle style) {
    QImage img = Canvas(40, 40);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2, style, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Uses the same 37 x 37 rectangle and 6-unit corners as KeyCap, so the mark lines up as an
    // outline over a cap.
    p.drawRoundedRect(QRectF(1.5, 1.5, 37, 37), 6, 6);
    return img;
}

// A soft white ring along the cap's edge: tinted by the light colour, it
// shows as backlight around the key while the legend stays readable.
QImage KeyGlow() {
    // A 56 px canvas holding seven concentric rings. Each is inset 1.6 more than the last, and
    // alpha falls by 32 per ring, from 230 to 38. With a 2-unit pen and a 1.6 step the rings
    // overlap, so the glow reads as one fade inward.
    QImage img = Canvas(56, 56);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 7; ++i) {
        p.setPen(QPen(QColor(255, 255, 255, 230 - i * 32), 2));
        p.drawRoundedRect(QRectF(2 + i * 1.6, 2 + i * 1.6, 52 - i * 3.2, 52 - i * 3.2), 10, 10);
    }
    return img;
}

// A light segment of a light bar or a cup ring: a bright core, soft edges.
QImage LightShape(bool round) {
    QImage img = Canvas(64, 64);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Full white at the centre, alpha 220 at 45% of the radius (dot) or 60% (bar), then fading to
    // 0 at radius 32. The bar shape's corners beyond that radius end up transparent.
    QRadialGradient g(QPointF(32, 32), 32);
    g.setColorAt(0, QColor(255, 255, 255, 255));
    g.setColorAt(round ? 0.45 : 0.6, QColor(255, 255, 255, 220));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    if (round)
        p.drawEllipse(QRectF(0, 0, 64, 64));
    else
        p.drawRoundedRect(QRectF(0, 0, 64, 64), 24, 24);
    return img;
}

// The unlit light under its glow: a bar slot or a round lens.
QImage LightSlot(bool round) {
    // The same 56 px size as KeyGlow, so a slot and its glow can share one placement.
    QImage img = Canvas(56, 56);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x0E, 0x10, 0x14), 2));
    p.setBrush(QColor(0x3A, 0x40, 0x4D));
    if (round)
        p.drawEllipse(QRectF(2, 2, 52, 52));
    else
        p.drawRoundedRect(QRectF(2, 2, 52, 52), 12, 12);
    return img;
}

// file is relative to the skin folder. make defers the drawing until main asks for the image, so
// each picture is painted only when saved.
struct Picture {
    std::string file;
    std::function<QImage()> make;
};

// Every picture of the device selector, the power item and the device pages.
std::vector<Picture> DevicePictures() {
    std::vector<Picture> out;
    for (const DeviceIcon& icon : kDeviceIcons) {
        const std::string base = std::string("common/device_ico/") + icon.base;
        // The function pointer is copied into a local that the lambdas capture by value, so each
        // entry keeps its own glyph.
        auto draw = icon.draw;
        // Four variants per device, for selected and synchro. For example, the keyboard yields
        // common/device_ico/kb_device_normal.png through kb_device_synchro_selected.png.
        out.push_back({base + "_normal.png", [draw] { return DeviceCard(draw, false, false); }});
        out.push_back({base + "_selected.png", [draw] { return DeviceCard(draw, true, false); }});
        out.push_back(
            {base + "_synchro_normal.png", [draw] { return DeviceCard(draw, false, true); }});
        out.push_back(
            {base + "_synchro_selected.png", [draw] { return DeviceCard(draw, true, true); }});
    }
    const std::pair<const char*, void (*)(QPainter&)> power[] = {
        {"power/powered.png", Plug},
        {"power/powering.png", Bolt},
        {"power/power.png", Battery},
        {"power/wireless.png", Wireless},
    };
    for (const auto& [file, draw] : power) {
        // The binding is copied into a plain local, which the lambda captures by value.
        auto d = draw;
        out.push_back({file, [d] { return PowerGlyph(d); }});
    }
    const std::pair<const char*, PhoneKind> phones[] = {
        {"power/Phone_type_iphone.png", PhoneKind::Notch},
        {"power/Phone_type_samsung.png", PhoneKind::PunchHole},
        {"power/Phone_type_other.png", PhoneKind::Plain},
        {"power/Phone_type_no_device.png", PhoneKind::None},
    };
    for (const auto& [file, kind] : phones) {
        PhoneKind k = kind;
        out.push_back({file, [k] { return PhonePicture(k); }});
    }
    out.push_back({"common/device_ico/page_keyboard.png", [] { return Panel(KeyboardBody); }});
    out.push_back({"common/device_ico/page_mousepad.png", [] { return Panel(PadBody); }});
    out.push_back({"common/device_ico/page_headset.png", [] { return Panel(HeadsetBody); }});
    out.push_back({"common/device_ico/key_cap.png", [] { return KeyCap(false); }});
    out.push_back({"common/device_ico/key_cap_hot.png", [] { return KeyCap(true); }});
    out.push_back(
        {"common/device_ico/key_set.png", [] { return KeyMark(kAccent, Qt::SolidLine); }});
    out.push_back({"common/device_ico/key_unset.png",
                   [] { return KeyMark(QColor(0xE6, 0xE8, 0xEB), Qt::DashLine); }});
    // KeyGlow takes no arguments, so it is stored as the maker directly.
    out.push_back({"common/device_ico/key_glow.png", KeyGlow});
    out.push_back({"common/device_ico/light_bar.png", [] { return LightShape(false); }});
    out.push_back({"common/device_ico/light_dot.png", [] { return LightShape(true); }});
    out.push_back({"common/device_ico/light_slot.png", [] { return LightSlot(false); }});
    out.push_back({"common/device_ico/light_slot_round.png", [] { return LightSlot(true); }});
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // The application object is created before any image is painted.
    QGuiApplication app(argc, argv);
    // Fewer than two folders prints the usage and exits with 2, apart from the 1 that means at
    // least one file failed.
    if (argc < 3) {
        std::fprintf(stderr, "usage: brommelivantos-skinart SKIN_FOLDER ICON_FOLDER\n");
        return 2;
    }
    // The trailing slash lets every relative file name be appended directly.
    const QString skin = QString::fromLocal8Bit(argv[1]) + "/";
    // With &=, every Save still runs after a failure. ok ends false if any write failed.
    bool ok = true;
    ok &= Save(Background(QColor(0x1B, 0x1E, 0x25), QColor(0x13, 0x15, 0x1A), kAccent, {900, 40}),
               skin + "common/background.png");
    struct Bg {
        const char* file;
        QColor top, bottom, glow;
        QPointF at;
    };
    // The glow points are in the 1000 x 640 pixel space, for example {500, 0} on the top edge at
    // its centre.
    const Bg backgrounds[] = {
        {"common/skin/bg_ocean.png",
         QColor(0x14, 0x1C, 0x26),
         QColor(0x0E, 0x12, 0x18),
         QColor(0x2F, 0x8F, 0xE8),
         {150, 600}},
        {"common/skin/bg_teal.png",
         QColor(0x15, 0x20, 0x22),
         QColor(0x0F, 0x14, 0x15),
         QColor(0x2C, 0xC4, 0xB0),
         {850, 560}},
        {"common/skin/bg_violet.png",
         QColor(0x1D, 0x19, 0x27),
         QColor(0x12, 0x10, 0x18),
         QColor(0x8E, 0x6B, 0xF0),
         {500, 0}},
        {"common/skin/bg_ember.png",
         QColor(0x24, 0x1B, 0x18),
         QColor(0x15, 0x11, 0x10),
         QColor(0xF0, 0x84, 0x4A),
         {960, 620}},
    };
    for (const Bg& b : backgrounds)
        ok &= Save(Background(b.top, b.bottom, b.glow, b.at), skin + b.file);
    ok &= Save(Logo(64), skin + "common/logo.png");
    // The program's icon in the sizes the package installs, each drawn at its size.
    for (int size : {48, 128, 256})
        ok &= Save(Logo(size), QString::fromLocal8Bit(argv[2]) +
                                   QString("/%1x%1/brommelivantos.png").arg(size));
    struct Named {
        const char* file;
        void (*draw)(QPainter&);
    };
    const Named glyphs[] = {
        {"common/caption/close.png", Close},       {"common/caption/min.png", Minimise},
        {"common/caption/max.png", Maximise},      {"common/caption/restore.png", RestoreGlyph},
        {"common/caption/skin.png", Skin},         {"common/caption/set.png", Settings},
        {"common/caption/gamemode.png", GameMode}, {"common/caption/cloud.png", Cloud},
        {"common/caption/smarteyes.png", Eye},     {"common/device_prev.png", Previous},
        {"common/device_next.png", Next},          {"common/skin/custom.png", Plus},
    };
    // The caption glyphs all take the default kGlyph colour.
    for (const Named& g : glyphs)
        ok &= Save(GlyphImage(g.draw), skin + g.file);
    ok &= Save(NoDevice(), skin + "common/nodevice.png");
    // The device pictures are created one by one from the list, with paths relative to the skin
    // folder under common/device_ico/ and power/.
    for (const Picture& pic : DevicePictures())
        ok &= Save(pic.make(), skin + QString::fromStdString(pic.file));
    // 0 only when every file was written.
    return ok ? 0 : 1;
}
