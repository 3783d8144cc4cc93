#include "app/QuoAppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap drawApplicationIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF box(s * 0.06, s * 0.06, s * 0.88, s * 0.88);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, QColor(0x4a, 0x90, 0xe2));
    fill.setColorAt(1, QColor(0x2a, 0x62, 0xb8));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, s * 0.2, s * 0.2);
    // Three lines of a list, the first one ticked.
    QPen line(QColor(255, 255, 255, 230), s * 0.07, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(line);
    for (int i = 0; i < 3; ++i) {
        const qreal y = s * (0.32 + 0.19 * i);
        p.drawLine(QPointF(s * 0.44, y), QPointF(s * 0.78, y));
    }
    QPainterPath tick;
    tick.moveTo(s * 0.2, s * 0.31);
    tick.lineTo(s * 0.26, s * 0.37);
    tick.lineTo(s * 0.35, s * 0.25);
    p.drawPath(tick);
    p.setBrush(Qt::NoBrush);
    QPen dot(QColor(255, 255, 255, 200), s * 0.05, Qt::SolidLine, Qt::RoundCap);
    p.setPen(dot);
    p.drawPoint(QPointF(s * 0.27, s * 0.51));
    p.drawPoint(QPointF(s * 0.27, s * 0.70));
    return pixmap;
}

} // namespace

QIcon QuoAppIcon::applicationIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(drawApplicationIcon(size));
    return icon;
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
