// SPDX-License-Identifier: MIT
// Starts quo-cli and the editor under a German locale (LANG=de_DE.UTF-8, as a
// German desktop session sets it) and checks that they speak German: help,
// messages, the status bar's words and the natural-language date words.

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int exitCode = -1;
    QString out, err;
};

Outcome run(const QString &program, const QStringList &arguments, const QString &configHome)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(name);
    env.insert("LANG", "de_DE.UTF-8");
    env.insert("XDG_CONFIG_HOME", configHome);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

TEST(QuoTranslation, BothProgramsSpeakGermanUnderAGermanLocale)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString config = dir.filePath("config");
    const QString todo = dir.filePath("todo.txt");
    {
        QFile file(todo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("(A) Mama anrufen +Familie\nx 2020-01-01 Steuern\n");
    }

    const Outcome help = run(QUO_CLI_PATH, {"--help"}, config);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Aufruf: quo-cli")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("eine Aufgabe hinzufügen")) << help.out.toStdString();

    const Outcome unknown = run(QUO_CLI_PATH, {"--file", todo, "frobnicate"}, config);
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains("Unbekannter Befehl frobnicate")) << unknown.err.toStdString();
    EXPECT_TRUE(unknown.err.contains("Siehe 'quo-cli --help'.")) << unknown.err.toStdString();

    const Outcome commandHelp = run(QUO_CLI_PATH, {"help", "pri"}, config);
    EXPECT_EQ(commandHelp.exitCode, 0);
    EXPECT_TRUE(commandHelp.out.startsWith("Aufruf: quo-cli pri SEL LETTER\nDie Priorität setzen"))
        << commandHelp.out.toStdString();

    // Task 2 has no priority: removing it changes nothing and says so.
    const Outcome unchanged = run(QUO_CLI_PATH, {"--file", todo, "depri", "2"}, config);
    EXPECT_EQ(unchanged.exitCode, 1);
    EXPECT_TRUE(unchanged.err.contains(": Nichts zu ändern")) << unchanged.err.toStdString();

    // An archive that is the task list itself is refused input (exit 1) in German as well,
    // not taken for a file that cannot be written.
    const Outcome selfArchive = run(QUO_CLI_PATH, {"-archiveFilePath", todo, "--file", todo, "archive"}, config);
    EXPECT_EQ(selfArchive.exitCode, 1) << selfArchive.err.toStdString();
    EXPECT_TRUE(selfArchive.err.contains("ist diese Aufgabenliste selbst")) << selfArchive.err.toStdString();

    const Outcome status = run(QUO_CLI_PATH, {"--file", todo, "status"}, config);
    EXPECT_EQ(status.exitCode, 0);
    EXPECT_TRUE(status.out.contains("Sortierung: Priorität")) << status.out.toStdString();
    EXPECT_TRUE(status.out.contains("Aufgaben: 2 von 2")) << status.out.toStdString();
    EXPECT_TRUE(status.out.contains("Künftige ausblenden: Nein")) << status.out.toStdString();

    // A date word in German: "morgen" is tomorrow.
    const Outcome due = run(QUO_CLI_PATH, {"--file", todo, "due", "1", "morgen"}, config);
    EXPECT_EQ(due.exitCode, 0) << due.err.toStdString();
    QFile file(todo);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains("due:" + tomorrow));

    const Outcome editorHelp = run(QUO_GUI_PATH, {"--help"}, config);
    EXPECT_EQ(editorHelp.exitCode, 0);
    EXPECT_TRUE(editorHelp.out.startsWith("Aufruf: quo [DATEI...]")) << editorHelp.out.toStdString();
}

} // namespace
