// SPDX-License-Identifier: MIT
#include "gui/app/QuoPalette.h"

#include <QApplication>

// Builds a dark palette role by role and installs it for the whole application when the
// environment asks for it.
QPalette QuoPalette::fusionDark()
{
    const QColor window(50, 50, 50);
    const QColor base(35, 35, 35);
    const QColor text(240, 240, 240);
    const QColor disabledText(127, 127, 127);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(42, 42, 42));
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(160, 160, 160));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    // The bevel shades derive from the window grey: value 50 becomes 75 and 60 when lightened, and
    // about 38 and 33 when darkened.
    p.setColor(QPalette::Light, window.lighter(150));
    p.setColor(QPalette::Midlight, window.lighter(120));
    p.setColor(QPalette::Mid, window.darker(130));
    p.setColor(QPalette::Dark, window.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(48, 140, 198));
    p.setColor(QPalette::HighlightedText, text);
    p.setColor(QPalette::Link, QColor(110, 170, 255));
    // setColor() without a group writes all groups, so these overrides must follow the general
    // colours or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    return p;
}

void QuoPalette::applyFromEnvironment()
{
    // The comparison ignores case, so DARK works too; an unset variable leaves the palette alone.
    if (qEnvironmentVariable("QUO_PALETTE").compare(QLatin1String("dark"), Qt::CaseInsensitive) == 0)
        QApplication::setPalette(fusionDark());
}
