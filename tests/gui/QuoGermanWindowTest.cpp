// SPDX-License-Identifier: MIT
#include "QuoGuiTestApp.h"

#include "core/app/QuoUserDefaults.h"
#include "gui/app/QuoAppController.h"
#include "core/app/QuoTranslations.h"
#include "core/document/QuoDocument.h"
#include "core/reminders/QuoDueReminder.h"
#include "gui/document/QuoDocumentWindow.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace QuoGuiTest;

// The window in German, with Qt's own texts in German too. Each test runs in
// a process of its own, so the translators stay in this one.
TEST(QuoGermanWindow, MenusStatusBarAndQtsOwnButtonsAreGerman)
{
    ensureApp();
    const QStringList loaded = QuoTranslations::install(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(loaded.size(), 2) << loaded.join(", ").toStdString();
    SettingsScope settings;
    QuoAppController controller(QuoUserDefaults::standard());
    QuoDocumentWindow *window = controller.newDocument();
    ASSERT_NE(window, nullptr);
    processEvents();

    EXPECT_EQ(window->menu("menuFile")->title(), "&Datei");
    EXPECT_TRUE(window->action("actionToggleCompletion")->text().startsWith("&Erledigt umschalten"));
    EXPECT_EQ(window->action("sortType4")->text(), "Fälligkeitsdatum");
    // The single keys of the table are named in German too.
    EXPECT_TRUE(window->action("actionDeleteTasks")->text().endsWith("\tRücktaste"))
        << window->action("actionDeleteTasks")->text().toStdString();
    EXPECT_TRUE(window->statusBarTextField()->text().startsWith("Filter Nr.: 0 | Sortierung: "))
        << window->statusBarTextField()->text().toStdString();
    EXPECT_EQ(window->document()->fileName(), "Unbenannt");

    // The reminder's summary with German singular and plural.
    EXPECT_EQ(QuoDueReminder::summaryText({3, 1, {}}), "3 Aufgaben heute fällig, 1 überfällig");
    EXPECT_EQ(QuoDueReminder::summaryText({1, 0, {}}), "1 Aufgabe heute fällig");
    EXPECT_EQ(QuoDueReminder::summaryText({0, 2, {}}), "2 Aufgaben überfällig");
    EXPECT_EQ(QuoDueReminder::bodyText({0, 5, {"a"}}, "todo.txt", false), "todo.txt\n• a\nund 4 weitere");

    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "Abbrechen");
    controller.closeAllWindows();
    processEvents();
}
