/*
 * Draws flags, message-box icons and the logo with QPainter into new transparent images instead of
 * loading them. FlagPicture picks a stripe, cross or union drawing by language id and adds the
 * frame; ResourcePicture splits a number into icon kind, shadow and size and hands the drawing to
 * DrawIcon. The helpers paint from back to front onto the painter they are given, so the order of
 * their calls decides what stays visible. A number outside the known ranges gives a null image.
 */
#include "desktop-installer/Installer/QvPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>

namespace setup {
namespace {

constexpr int kFlagSize = 24;
// The flag covers rows 4 to 19 of the square picture, which leaves four transparent rows above and
// below it.
constexpr QRectF kFlagRect(0, 4, 24, 16);

// A flag of stripes: colours in order, horizontal or vertical, with the
// middle stripe `middleWeight` times as wide as the others (Spain: 2).
void DrawStripes(QPainter& painter, std::initializer_list<QColor> colours, Qt::Orientation orientation,
                 double middleWeight = 1.0)
{
    const int count = static_cast<int>(colours.size());
    // The shares are relative to the sum of the weights: three stripes with a middle weight of 2
    // give a total of 4, so the parts are 0.25, 0.5 and 0.25, or 4, 8 and 4 pixels of the 16-pixel
    // height.
    const double total = count - 1 + middleWeight;
    double offset = 0;
    int index = 0;
    for (const QColor& colour : colours) {
        const double weight = (index == count / 2) ? middleWeight : 1.0;
        const double part = weight / total;
        QRectF stripe = kFlagRect;
        if (orientation == Qt::Horizontal) {
            // setTop keeps the bottom edge and so changes the height; the height must therefore be
            // set after it.
            stripe.setTop(kFlagRect.top() + offset * kFlagRect.height());
            stripe.setHeight(part * kFlagRect.height());
        } else {
            stripe.setLeft(kFlagRect.left() + offset * kFlagRect.width());
            stripe.setWidth(part * kFlagRect.width());
        }
        painter.fillRect(stripe, colour);
        offset += part;
        ++index;
    }
}

// A Nordic cross: the field, then the cross left of centre.
void DrawNordicCross(QPainter& painter, const QColor& field, const QColor& cross)
{
    painter.fillRect(kFlagRect, field);
    // The upright covers x 7 to 10, left of the middle at 12; the bar covers y 10.5 to 13.5,
    // centred on the flag's height.
    painter.fillRect(QRectF(7, kFlagRect.top(), 3, kFlagRect.height()), cross);
    painter.fillRect(QRectF(0, kFlagRect.top() + 6.5, kFlagSize, 3), cross);
}

// Paints the blue field, the white and red diagonals, then the white and red upright cross. Each
// red part is narrower than the white one beneath it, which leaves the white edges; the upright
// cross comes last so that it covers the place where the diagonals meet.
void DrawUnionFlag(QPainter& painter)
{
    const QColor blue(1, 33, 105), red(200, 16, 46);
    painter.fillRect(kFlagRect, blue);
    painter.save();
    // The thick diagonal lines reach past the corners of the flag; the clip keeps them off the
    // transparent rows. The restore below takes the clip and the pen away again.
    painter.setClipRect(kFlagRect);
    painter.setPen(QPen(Qt::white, 4));
    painter.drawLine(kFlagRect.topLeft(), kFlagRect.bottomRight());
    painter.drawLine(kFlagRect.bottomLeft(), kFlagRect.topRight());
    painter.setPen(QPen(red, 1.5));
    painter.drawLine(kFlagRect.topLeft(), kFlagRect.bottomRight());
    painter.drawLine(kFlagRect.bottomLeft(), kFlagRect.topRight());
    painter.restore();
    // White is 6 wide and red 3, both centred, so a white edge of 1.5 remains on either side.
    painter.fillRect(QRectF(9, kFlagRect.top(), 6, kFlagRect.height()), Qt::white);
    painter.fillRect(QRectF(0, kFlagRect.top() + 5, kFlagSize, 6), Qt::white);
    painter.fillRect(QRectF(10.5, kFlagRect.top(), 3, kFlagRect.height()), red);
    painter.fillRect(QRectF(0, kFlagRect.top() + 6.5, kFlagSize, 3), red);
}

enum class IconKind { Confirmation, Error, Information, Warning };

struct IconRow {
    int baseNumber;
    IconKind kind;
};
constexpr std::array<IconRow, 4> kIconRows = {{
    {100, IconKind::Confirmation},
    {110, IconKind::Error},
    {120, IconKind::Information},
    {130, IconKind::Warning},
}};

// Places everything as a fraction of `size`, so one drawing serves both 16 and 32 pixels; only the
// outline pen stays 1 wide. It leaves its last pen and brush set in the painter.
void DrawIcon(QPainter& painter, IconKind kind, double size)
{
    const QRectF box(size * 0.06, size * 0.06, size * 0.88, size * 0.88);
    switch (kind) {
    case IconKind::Warning: {
        const QPolygonF triangle({QPointF(size / 2, box.top()), box.bottomRight(), box.bottomLeft()});
        painter.setPen(QPen(QColor(120, 90, 0), 1));
        painter.setBrush(QColor(255, 200, 0));
        painter.drawPolygon(triangle);
        // The exclamation mark: a bar, and a square dot below it.
        painter.fillRect(QRectF(size * 0.45, size * 0.35, size * 0.1, size * 0.3), Qt::black);
        painter.fillRect(QRectF(size * 0.45, size * 0.72, size * 0.1, size * 0.1), Qt::black);
        return;
    }
    case IconKind::Error: {
        painter.setPen(QPen(QColor(120, 0, 0), 1));
        painter.setBrush(QColor(210, 30, 30));
        painter.drawEllipse(box);
        painter.setPen(QPen(Qt::white, size * 0.1, Qt::SolidLine, Qt::RoundCap));
        const double a = size * 0.33, b = size * 0.67;
        painter.drawLine(QPointF(a, a), QPointF(b, b));
        painter.drawLine(QPointF(a, b), QPointF(b, a));
        return;
    }
    case IconKind::Information:
    // Both kinds share the blue disc; only the white sign on it differs, an "i" or a question
    // mark.
    case IconKind::Confirmation: {
        painter.setPen(QPen(QColor(0, 50, 130), 1));
        painter.setBrush(QColor(40, 110, 210));
        painter.drawEllipse(box);
        const double bar = size * 0.1;
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        if (kind == IconKind::Information) {
            painter.drawRect(QRectF(size / 2 - bar / 2, size * 0.42, bar, size * 0.34));
            painter.drawEllipse(QRectF(size / 2 - bar * 0.6, size * 0.22, bar * 1.2, bar * 1.2));
        } else {
            QPainterPath hook;
            hook.moveTo(size * 0.36, size * 0.38);
            // Angles run counter-clockwise from three o'clock, so this starts at the left (180)
            // and sweeps 270 degrees clockwise over the top and the right to the bottom of the
            // circle, at x = size / 2. The line that follows goes straight down from there.
            hook.arcTo(QRectF(size * 0.36, size * 0.22, size * 0.28, size * 0.28), 180, -270);
            hook.lineTo(size / 2, size * 0.62);
            // The hook is an open path; with the white brush still set, its inside would be filled
            // too.
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Qt::white, bar, Qt::SolidLine, Qt::FlatCap));
            painter.drawPath(hook);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawEllipse(QRectF(size / 2 - bar * 0.6, size * 0.68, bar * 1.2, bar * 1.2));
        }
        return;
    }
    }
}

} // namespace

QImage FlagPicture(int languageId)
{
    if (languageId < 1 || languageId > 8) return QImage();
    QImage image(kFlagSize, kFlagSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before anything is drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (languageId) {
    case 1: DrawUnionFlag(painter); break;
    case 2: DrawStripes(painter, {QColor(174, 28, 40), Qt::white, QColor(33, 70, 139)}, Qt::Horizontal); break;
    case 3: DrawStripes(painter, {Qt::black, QColor(221, 0, 0), QColor(255, 206, 0)}, Qt::Horizontal); break;
    case 4: DrawStripes(painter, {QColor(0, 35, 149), Qt::white, QColor(237, 41, 57)}, Qt::Vertical); break;
    case 5: DrawStripes(painter, {QColor(170, 21, 27), QColor(241, 191, 0), QColor(170, 21, 27)}, Qt::Horizontal, 2.0); break;
    case 6: DrawStripes(painter, {QColor(0, 146, 70), Qt::white, QColor(206, 43, 55)}, Qt::Vertical); break;
    case 7: DrawNordicCross(painter, QColor(200, 16, 46), Qt::white); break;
    // Only 8 gets here, because the range check above has turned away the other ids.
    default: DrawNordicCross(painter, QColor(0, 106, 167), QColor(254, 204, 0)); break;
    }
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    painter.setBrush(Qt::NoBrush);
    // Without antialiasing the one-pixel frame falls on whole pixels and stays sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // An outline drawn with a 1-wide pen takes one pixel more than the rectangle's size, hence 23
    // by 15 for a frame of 24 by 16.
    painter.drawRect(QRect(0, 4, kFlagSize - 1, 15));
    return image;
}

QImage ResourcePicture(int resourceNumber)
{
    for (const IconRow& row : kIconRows) {
        // For 113 the row with base 110 gives variant 3: bit 0 asks for the shadow, bit 1 for 32
        // pixels. The bases lie ten apart, so at most one row matches.
        const int variant = resourceNumber - row.baseNumber;
        if (variant < 0 || variant > 3) continue;
        const int size = (variant & 2) != 0 ? 32 : 16;
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if ((variant & 1) != 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 60));
            // Drawn before the icon, which then covers all but the edge at the right and below.
            // The shadow is an ellipse for every kind, the warning triangle included.
            painter.drawEllipse(QRectF(size * 0.1, size * 0.12, size * 0.88, size * 0.88));
        }
        DrawIcon(painter, row.kind, size);
        return image;
    }
    return QImage();
}

QImage LogoPicture()
{
    QImage image(kLogoSize, kLogoSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(5, 5, kLogoSize - 10, kLogoSize - 10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(16, 42, 92));
    painter.drawEllipse(disc);
    painter.setBrush(Qt::white);
    // The sails and the wave use fixed coordinates made for a 58-pixel picture, while the disc
    // follows kLogoSize; a change of that constant needs new coordinates here.
    painter.drawPolygon(QPolygonF({QPointF(30, 13), QPointF(30, 38), QPointF(16, 38)}));
    painter.drawPolygon(QPolygonF({QPointF(32, 17), QPointF(42, 38), QPointF(32, 38)}));
    QPainterPath wave(QPointF(12, 43));
    wave.cubicTo(QPointF(20, 39), QPointF(26, 47), QPointF(34, 43));
    wave.cubicTo(QPointF(40, 40), QPointF(44, 44), QPointF(47, 43));
    // The wave is a stroke only; a brush would fill the area between the curve and its chord.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(90, 170, 230), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(wave);
    return image;
}

} // namespace setup
