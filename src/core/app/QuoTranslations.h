// SPDX-License-Identifier: MIT
#pragma once
// The program's texts in the person's language: Quo's own translation
// (quo_<language>.qm) and Qt's (qtbase_<language>.qm, for the texts of
// standard dialogs and buttons), for the languages of the system locale.
//
// Quo's files are looked for in <prefix>/share/quo/translations next to the
// program's bin/ folder, then in the build tree; Qt's in Qt's own
// translations folder. A language without a file stays English.

#include <QLocale>
#include <QStringList>

class QuoTranslations {
public:
    // Installs the translators into the running QCoreApplication (which
    // owns them). Returns the paths of the files loaded; empty for English
    // or when none was found.
    static QStringList install(const QLocale &locale = QLocale());

    // The folders searched for quo_*.qm, in order.
    static QStringList searchPaths();
};
