#include "app/QuoTodoFileTypes.h"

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
