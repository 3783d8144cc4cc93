// SPDX-License-Identifier: MIT
#include "core/app/QuoTodoFileTypes.h"

#include <QCoreApplication>
#include <QFileInfo>

QStringList QuoTodoFileTypes::allowedExtensions()
{
    return {QStringLiteral("txt"), QStringLiteral("TXT"), QStringLiteral("todo"),
            QStringLiteral("TODO")};
}

bool QuoTodoFileTypes::isAllowedFileName(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    if (name.isEmpty())
        return false;
    // The extension is what follows the last dot; a leading dot alone (".todo")
    // marks a hidden file named "todo", which has no extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return true;
    const QString extension = name.mid(dot + 1);
    // Extensions compare exactly: "Txt" is neither of the allowed spellings.
    return allowedExtensions().contains(extension);
}

QString QuoTodoFileTypes::filterDescription()
{
    return QCoreApplication::translate("QuoTodoFileTypes", "Task lists (.txt, .todo or no extension)");
}

QString QuoTodoFileTypes::problemWithChosenPath(const QString &path)
{
    const QFileInfo info(path);
    if (!isAllowedFileName(path))
        return QCoreApplication::translate("QuoTodoFileTypes",
                                           "%1 is not a task list name. Choose a name ending in .txt or "
                                           ".todo, or one without an extension.")
            .arg(info.fileName());
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        return QCoreApplication::translate("QuoTodoFileTypes",
                                           "The folder %1 does not exist. Choose a file in an existing folder.")
            .arg(folder.absoluteFilePath());
    return QString();
}
