// SPDX-License-Identifier: MIT
#pragma once
// A fixture for document tests: an application object for the event loop, settings in a
// temporary folder, a fixed "today" (Wednesday 2020-03-04), and helpers to open a task list
// from lines and to read the file back.

#include "QuoTestClock.h"

#include "core/document/QuoDocument.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

class QuoDocumentFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The QCoreApplication of the test process (made on first use).
    static void ensureApplication();
    // Runs the event loop until `condition` holds or `timeoutMs` passed; returns the condition.
    static bool waitFor(const std::function<bool()> &condition, int timeoutMs = 3000);
    // Runs the event loop for `ms` milliseconds.
    static void spin(int ms);

    QString path(const QString &name = QStringLiteral("todo.txt")) const;
    // Writes the lines, each followed by LF, to `name` and opens a new document on the file;
    // its saves run at the next turn of the event loop.
    void open(const QStringList &lines, const QString &name = QStringLiteral("todo.txt"));
    // Runs the event loop until the document has no save scheduled or under way (its changes
    // are saved, or the save failed); false after 20 s.
    bool waitForSave() const;
    // The lines of the file at `name` (split at LF, a final empty piece dropped), once the
    // document's scheduled save has run.
    QStringList fileLines(const QString &name = QStringLiteral("todo.txt")) const;
    // The same at this moment, without waiting for a scheduled save.
    QStringList fileLinesNow(const QString &name = QStringLiteral("todo.txt")) const;
    // The raw texts of the document's tasks, in list order.
    QStringList texts() const;
    QStringList shownTexts() const;
    QStringList selectedTexts() const;
    // Selects the shown tasks with these texts (each text once, first match).
    void select(const QStringList &rawTexts);
    void setSetting(const QString &key, const QVariant &value);

    QTemporaryDir m_dir;
    std::unique_ptr<QuoTestClock> m_clock;
    std::unique_ptr<QuoDocument> m_doc;
};
