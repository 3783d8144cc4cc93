// SPDX-License-Identifier: MIT
#include "core/app/QuoTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

// Finds and installs the translation files for a locale. For each file name, install() tries the
// folders in turn and stops at the first that loads, so a file under share/ wins over one in the
// build tree.
QStringList QuoTranslations::searchPaths()
{
    QStringList paths;
    const QString binDir = QCoreApplication::applicationDirPath();
    if (!binDir.isEmpty())
        paths << QDir::cleanPath(binDir + QStringLiteral("/../share/quo/translations"));
#ifdef QUO_BUILD_TRANSLATIONS_DIR
    paths << QStringLiteral(QUO_BUILD_TRANSLATIONS_DIR);
#endif
    return paths;
}

QStringList QuoTranslations::install(const QLocale &locale)
{
    QStringList loaded;
    auto *app = QCoreApplication::instance();
    if (!app)
        return loaded;
    auto load = [&](const QString &name, const QStringList &folders) {
        for (const QString &folder : folders) {
            auto *translator = new QTranslator(app);
            if (translator->load(locale, name, QStringLiteral("_"), folder)) {
                QCoreApplication::installTranslator(translator);
                loaded << translator->filePath();
                return;
            }
            delete translator;
        }
    };
    // Qt asks the translator installed last first, so Quo's own file goes second and its texts
    // take precedence over Qt's.
    load(QStringLiteral("qtbase"), {QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
    load(QStringLiteral("quo"), searchPaths());
    return loaded;
}
