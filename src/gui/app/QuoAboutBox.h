// SPDX-License-Identifier: MIT
#pragma once
// The About box: the application icon (from the icon theme, the built-in one
// when the theme has none), name, version, what it is, and its licence. One
// Close button; window-modal on the window it belongs to.

#include <QDialog>

class QuoAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit QuoAboutBox(QWidget *parent = nullptr);

    // The icon the window and this box show: the themed "org.quo_editor.Quo",
    // else the one drawn in code.
    static QIcon applicationIcon();
};
