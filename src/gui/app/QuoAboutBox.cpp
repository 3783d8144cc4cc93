// SPDX-License-Identifier: MIT
#include "gui/app/QuoAboutBox.h"

#include "gui/app/QuoAppIcon.h"
#include "gui/app/QuoGuiVersion.h"
#include "gui/app/QuoSingleInstance.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the About dialog once, in the constructor, from labels and nested layouts; nothing in it
// is refreshed afterwards. The icon lookup is static, so other code can get the same icon without
// making a dialog, and the constructor takes its own picture from it.
QIcon QuoAboutBox::applicationIcon()
{
    return QIcon::fromTheme(QuoSingleInstance::serviceName(), QuoAppIcon::applicationIcon());
}

QuoAboutBox::QuoAboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(tr("About %1").arg(QuoGuiVersion::applicationName()));

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    icon->setPixmap(applicationIcon().pixmap(96, 96));
    icon->setAlignment(Qt::AlignTop);
    icon->setAccessibleName(tr("%1 icon").arg(QuoGuiVersion::applicationName()));

    auto *name = new QLabel(QuoGuiVersion::applicationName(), this);
    name->setObjectName(QStringLiteral("aboutName"));
    QFont big = name->font();
    // Relative to the inherited font, so the heading follows the desktop's text size: 10 pt
    // becomes 18 pt.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    name->setFont(big);

    auto *version = new QLabel(tr("Version %1").arg(QuoGuiVersion::applicationVersion()), this);
    version->setObjectName(QStringLiteral("aboutVersion"));
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *what = new QLabel(tr("A desktop editor for task lists in the todo.txt format."), this);
    what->setObjectName(QStringLiteral("aboutDescription"));
    what->setWordWrap(true);

    auto *licence = new QLabel(tr("Free software under the MIT licence."), this);
    licence->setObjectName(QStringLiteral("aboutLicence"));
    licence->setWordWrap(true);

    auto *text = new QVBoxLayout;
    text->setSpacing(6);
    text->addWidget(name);
    text->addWidget(version);
    text->addSpacing(6);
    text->addWidget(what);
    text->addWidget(licence);
    // Takes the spare height, so the labels stay together at the top, level with the top-aligned
    // icon.
    text->addStretch(1);

    auto *body = new QHBoxLayout;
    body->setSpacing(18);
    body->addWidget(icon);
    // Stretch 1 gives extra width to the text; the icon's column has stretch 0 and does not grow
    // with it.
    body->addLayout(text, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // A Close button has the reject role, so pressing it emits rejected(), not accepted().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 14);
    layout->addLayout(body);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}
