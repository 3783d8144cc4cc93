// SPDX-License-Identifier: MIT
#include "gui/app/QuoStartWindow.h"

#include "gui/app/QuoAppIcon.h"
#include "gui/app/QuoGuiVersion.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Lays out the window's widgets and turns user actions into signals, while two setters feed it
// data. Recent paths go through setRecentFiles() into list rows that carry the full path in
// Qt::UserRole, and activating a row sends that path out again with openRecentRequested().
// setProblems() keeps its list and shows it in a label that starts hidden. The Quit button and
// closing the window both end in quitRequested(), so a receiver needs one handler for the two. The
// list widget has to exist before setRecentFiles({}) runs at the end of the constructor.
QuoStartWindow::QuoStartWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("startWindow"));
    setWindowTitle(QuoGuiVersion::applicationName());
    // Closing hides the window and leaves the object alive, so its owner can show it again and
    // pointers to it stay valid.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(14);
    auto *icon = new QLabel(this);
    icon->setPixmap(QuoAppIcon::applicationIcon().pixmap(56, 56));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(QuoGuiVersion::applicationName(), this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
    titleFont.setBold(true);
    title->setFont(titleFont);
    titles->addWidget(title);
    auto *subtitle = new QLabel(tr("Task lists in the todo.txt format"), this);
    subtitle->setForegroundRole(QPalette::PlaceholderText);
    titles->addWidget(subtitle);
    titles->addStretch(1);
    header->addLayout(titles, 1);
    layout->addLayout(header);

    m_problemLabel = new QLabel(this);
    m_problemLabel->setObjectName(QStringLiteral("startProblems"));
    m_problemLabel->setWordWrap(true);
    // Plain text shows characters such as < and & in a path or an error text as they are, instead
    // of reading them as markup.
    m_problemLabel->setTextFormat(Qt::PlainText);
    m_problemLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_problemLabel->setStyleSheet(QStringLiteral(
        "QLabel { background: #fdecea; color: #611a15; border: 1px solid #f5c6c0; border-radius: 4px; padding: 8px; }"));
    m_problemLabel->hide();
    layout->addWidget(m_problemLabel);

    m_recentTitle = new QLabel(tr("Recent files"), this);
    QFont bold = m_recentTitle->font();
    bold.setBold(true);
    m_recentTitle->setFont(bold);
    layout->addWidget(m_recentTitle);

    m_recentList = new QListWidget(this);
    m_recentList->setObjectName(QStringLiteral("recentFilesList"));
    m_recentList->setMinimumHeight(140);
    m_recentList->setAlternatingRowColors(true);
    layout->addWidget(m_recentList, 1);
    connect(m_recentList, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        emit openRecentRequested(item->data(Qt::UserRole).toString());
    });

    auto *buttons = new QHBoxLayout;
    auto *newButton = new QPushButton(tr("&New"), this);
    newButton->setObjectName(QStringLiteral("startNewButton"));
    auto *openButton = new QPushButton(tr("&Open…"), this);
    openButton->setObjectName(QStringLiteral("startOpenButton"));
    auto *quitButton = new QPushButton(tr("&Quit"), this);
    quitButton->setObjectName(QStringLiteral("startQuitButton"));
    openButton->setDefault(true);
    buttons->addWidget(newButton);
    buttons->addWidget(openButton);
    buttons->addStretch(1);
    buttons->addWidget(quitButton);
    layout->addLayout(buttons);
    connect(newButton, &QPushButton::clicked, this, &QuoStartWindow::newDocumentRequested);
    connect(openButton, &QPushButton::clicked, this, &QuoStartWindow::openDocumentRequested);
    connect(quitButton, &QPushButton::clicked, this, &QuoStartWindow::quitRequested);

    resize(480, 380);
    // An empty list puts the "No recent files" row in place until real paths are set.
    setRecentFiles({});
}

void QuoStartWindow::setRecentFiles(const QStringList &paths)
{
    m_recentList->clear();
    const QString home = QDir::homePath();
    for (const QString &path : paths) {
        const QFileInfo info(path);
        QString folder = QDir::toNativeSeparators(info.absolutePath());
        if (folder.startsWith(home))
            folder = QStringLiteral("~") + folder.mid(home.size());
        auto *item = new QListWidgetItem(QStringLiteral("%1  —  %2").arg(info.fileName(), folder), m_recentList);
        // The label is shortened for reading and cannot be turned back into a path, so the row
        // keeps the original string for the itemActivated handler.
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
    }
    if (paths.isEmpty()) {
        auto *item = new QListWidgetItem(tr("No recent files"), m_recentList);
        // Without flags the row can be neither selected nor activated, so it does not send an
        // empty path through openRecentRequested().
        item->setFlags(Qt::NoItemFlags);
    }
}

void QuoStartWindow::setProblems(const QStringList &problems)
{
    // The list is kept next to the label because problems() returns the separate entries, which
    // the joined text no longer tells apart when a message has line breaks of its own.
    m_problems = problems;
    m_problemLabel->setText(problems.join(QLatin1Char('\n')));
    m_problemLabel->setVisible(!problems.isEmpty());
}

void QuoStartWindow::closeEvent(QCloseEvent *event)
{
    // Closing the only window of the application means leaving it.
    event->accept();
    // Qt hides the window after this handler returns, so directly connected receivers run while it
    // is still visible.
    emit quitRequested();
}
