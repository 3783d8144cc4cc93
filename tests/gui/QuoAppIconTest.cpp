// SPDX-License-Identifier: MIT
#include "QuoGuiTestApp.h"

#include "gui/app/QuoAppIcon.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Mean difference per channel (0-255) of two images of the same size, premultiplied so that
// the colour of fully transparent pixels does not count.
double meanDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar *p = x.constScanLine(row);
        const uchar *q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 4; ++i)
            sum += std::abs(int(p[i]) - int(q[i]));
    }
    return sum / (double(x.width()) * x.height() * 4);
}

QImage installedIcon(int size)
{
    return QImage(QStringLiteral(QUO_SOURCE_DIR "/data/icons/%1x%1/org.quo_editor.Quo.png").arg(size));
}

} // namespace

// The icon drawn in code stands in for the installed one, so both must show the same mark.
TEST(AppIconTest, BuiltInIconMatchesTheInstalledIcon)
{
    QuoGuiTest::ensureApp();
    const QIcon builtIn = QuoAppIcon::builtInApplicationIcon();
    for (int size : {32, 64, 128}) {
        SCOPED_TRACE(size);
        const QImage installed = installedIcon(size);
        ASSERT_EQ(installed.size(), QSize(size, size));
        const QImage drawn = builtIn.pixmap(size, size).toImage();
        ASSERT_EQ(drawn.size(), QSize(size, size));
        EXPECT_LT(meanDifference(drawn, installed), 4.0);
        // The comparison tells marks apart: the same icon shifted by a tenth differs clearly.
        const QImage shifted = installed.copy(size / 10, 0, size, size);
        EXPECT_GT(meanDifference(drawn, shifted), 8.0);
    }
}
