/*
 * Draws the program picture into a transparent square pixmap. The drawing works in a 48-unit grid
 * scaled to the requested size, and paints a sheet with a shaded folded corner, five grey rows and
 * a thick red check mark over them, in that order.
 */
#include "programpicture.h"

#include <QPainter>
#include <QPainterPath>

QPixmap programPicture(int size) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scaling here lets every coordinate below stay in the 48-unit grid; for size 96 each unit
    // becomes two pixels.
    painter.scale(size / 48.0, size / 48.0);

    // The sheet with a folded corner.
    QPainterPath sheet;
    sheet.moveTo(8, 3);
    sheet.lineTo(32, 3);
    sheet.lineTo(41, 12);
    sheet.lineTo(41, 45);
    sheet.lineTo(8, 45);
    sheet.closeSubpath();
    painter.setPen(QPen(QColor(0x4a, 0x5a, 0x70), 1.5));
    painter.setBrush(QColor(0xfa, 0xfb, 0xfd));
    painter.drawPath(sheet);
    painter.setBrush(QColor(0xd8, 0xdf, 0xe8));
    painter.drawPolygon(QPolygonF({QPointF(32, 3), QPointF(32, 12), QPointF(41, 12)}));

    // Rows of the bill of quantities.
    painter.setPen(QPen(QColor(0x8a, 0x98, 0xaa), 2, Qt::SolidLine, Qt::RoundCap));
    // Rows fall at 17, 22, 27, 32 and 37; the first three run to 36, the last two stop at 26.
    for (int y = 17; y <= 37; y += 5)
        painter.drawLine(QPointF(13, y), QPointF(y < 30 ? 36 : 26, y));

    // The check mark.
    painter.setPen(QPen(QColor(0xd0, 0x21, 0x21), 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF({QPointF(24, 33), QPointF(31, 40), QPointF(45, 22)}));
    return picture;
}
