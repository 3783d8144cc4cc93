// SPDX-License-Identifier: MIT
#include "gui/app/QuoAppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The same shapes as data/icons/org.quo_editor.Quo.svg, in its 100-unit square: a rounded blue
// square holding three list lines, the first one ticked and the others marked with a dot.
QPixmap drawApplicationIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 100.0, size / 100.0);
    const QRectF box(6, 6, 88, 88);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, QColor(0x4a, 0x90, 0xe2));
    fill.setColorAt(1, QColor(0x2a, 0x62, 0xb8));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, 20, 20);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    tick.moveTo(17, 33);
    tick.lineTo(25, 41);
    tick.lineTo(37, 25);
    p.drawPath(tick);
    p.setPen(QPen(QColor(255, 255, 255, 230), 8, Qt::SolidLine, Qt::RoundCap));
    for (qreal y : {33.0, 52.0, 71.0})
        p.drawLine(QPointF(47, y), QPointF(80, y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 204));
    p.drawEllipse(QPointF(27, 52), 4.5, 4.5);
    p.drawEllipse(QPointF(27, 71), 4.5, 4.5);
    return pixmap;
}

} // namespace

QIcon QuoAppIcon::builtInApplicationIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(drawApplicationIcon(size));
    return icon;
}

QIcon QuoAppIcon::applicationIcon()
{
    // The installed icon theme's copy first (what the desktop shows for the program), the
    // drawn one when Quo runs from its build tree or the theme lacks it.
    return QIcon::fromTheme(QStringLiteral("org.quo_editor.Quo"), builtInApplicationIcon());
}

QIcon QuoAppIcon::searchIcon(const QColor &color)
{
    QIcon icon;
    for (int size : {16, 24, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal s = size;
        p.setPen(QPen(color, qMax(1.5, s * 0.1), Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(s * 0.18, s * 0.18, s * 0.46, s * 0.46));
        p.drawLine(QPointF(s * 0.58, s * 0.58), QPointF(s * 0.82, s * 0.82));
        icon.addPixmap(pixmap);
    }
    return icon;
}
