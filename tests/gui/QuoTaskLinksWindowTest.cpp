// SPDX-License-Identifier: MIT
// Links in task rows: drawn in the palette's link colour, opened by Ctrl+click or the rows'
// "Open Link" item with the desktop's handler, and never a change of the task.

#include "QuoGuiTestApp.h"

#include "TestSupport.h"
#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoArrayController.h"
#include "core/document/QuoDocument.h"
#include "gui/app/QuoAppController.h"
#include "gui/document/QuoDocumentWindow.h"
#include "gui/ui/QuoTaskTableView.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace QuoGuiTest;

namespace {

// Drives the task table of a real document window with mouse clicks, context menu requests and a
// screenshot to check how links behave. SetUp replaces the application's URL opener with one that
// records into m_opened, so nothing is launched and a test can compare exactly what would have
// been opened. Link positions are not computed from font metrics but found by probing linkAt()
// pixel by pixel along the middle of a row. Clicks and menu requests then use those same viewport
// coordinates.
class TaskLinksWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        m_settings = std::make_unique<SettingsScope>();
        // The tests address rows by number and expect rows 0, 1 and 2 to be the lines of the file
        // in their order, so the sort setting is fixed before the window opens.
        QuoUserDefaults::standard().setInteger(0, QStringLiteral("taskListSortType"));
        // The function holds a pointer to this fixture, so it must not stay installed after the
        // test; TearDown replaces it. Returning true reports the link as opened.
        QuoAppController::urlOpener() = [this](const QUrl &url) {
            m_opened << url;
            return true;
        };
        m_path = m_dir.filePath(QStringLiteral("todo.txt"));
        // Row 0 has one link with a query, row 1 an address without a scheme, and row 2 two links,
        // the last followed by a full stop that must not become part of it.
        const QByteArray bytes = "(A) read https://example.org/a?q=1 +web\nno link at www.example.org\n"
                                 "two: file:///tmp/notes.txt and https://b.example/x.\n";
        ASSERT_TRUE(QuoTestSupport::writeAll(m_path, bytes));
        auto *document = new QuoDocument(QuoUserDefaults::standard());
        QString error;
        ASSERT_TRUE(document->readFromFile(m_path, &error)) << error.toStdString();
        m_window = std::make_unique<QuoDocumentWindow>(document, nullptr);
        m_window->resize(900, 400);
        m_window->show();
        m_window->activateWindow();
        processEvents();
    }
    void TearDown() override
    {
        // The opener outlives the fixture, so the recording function is swapped for one that
        // captures nothing and still opens nothing.
        QuoAppController::urlOpener() = [](const QUrl &) { return true; };
        m_window.reset();
        processEvents();
        m_settings.reset();
    }
    QuoTaskTableView *table() const { return m_window->tableView(); }
    // The first point of `row` (in the middle of its height) where a link is drawn, from the left.
    std::optional<QPoint> linkPoint(int row, int fromX = 0) const
    {
        // visualRect() and linkAt() both work in viewport coordinates, so the points need no
        // conversion.
        const QRect rect = table()->visualRect(table()->model()->index(row, 0));
        for (int x = std::max(rect.left(), fromX); x < rect.right(); ++x) {
            const QPoint point(x, rect.center().y());
            // An empty QUrl is not valid, which is how a point without a link is told apart.
            if (table()->linkAt(point).isValid())
                return point;
        }
        return std::nullopt;
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<SettingsScope> m_settings;
    std::unique_ptr<QuoDocumentWindow> m_window;
    QList<QUrl> m_opened;
};

TEST_F(TaskLinksWindowTest, CtrlClickOpensTheLinkUnderThePointerAndAPlainClickSelects)
{
    const std::optional<QPoint> onLink = linkPoint(0);
    ASSERT_TRUE(onLink);
    EXPECT_EQ(table()->linkAt(*onLink), QUrl(QStringLiteral("https://example.org/a?q=1")));
    EXPECT_FALSE(linkPoint(1));   // no scheme, no link
    // Starts from no selection, so the empty selection after the Ctrl+click shows that opening a
    // link does not also select its row.
    table()->clearSelection();

    // Sent to the viewport, since that is the widget of an item view that receives the mouse, and
    // the point is in its coordinates.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::ControlModifier, *onLink);
    EXPECT_EQ(m_opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/a?q=1"))}));
    EXPECT_TRUE(table()->selectionModel()->selectedRows().isEmpty());

    QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, *onLink);
    // Still the one URL from the Ctrl+click: the plain click on the same point opened nothing.
    EXPECT_EQ(m_opened.size(), 1);
    EXPECT_EQ(table()->selectionModel()->selectedRows().size(), 1);

    // Ctrl+click beside a link is the usual toggle of the selection, and opens nothing.
    const QRect row1 = table()->visualRect(table()->model()->index(1, 0));
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::ControlModifier, row1.center());
    EXPECT_EQ(m_opened.size(), 1);

    // The second link of a row is its own.
    const std::optional<QPoint> first = linkPoint(2);
    ASSERT_TRUE(first);
    EXPECT_EQ(table()->linkAt(*first), QUrl(QStringLiteral("file:///tmp/notes.txt")));
    std::optional<QPoint> second;
    // Walks right from the first link until linkAt() names the other one. The expected URL ends in
    // "x", without the full stop that follows it in the text.
    for (int x = first->x(); x < table()->viewport()->width() && !second; ++x) {
        const QPoint p(x, first->y());
        if (table()->linkAt(p) == QUrl(QStringLiteral("https://b.example/x")))
            second = p;
    }
    ASSERT_TRUE(second);
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::ControlModifier, *second);
    EXPECT_EQ(m_opened.last(), QUrl(QStringLiteral("https://b.example/x")));

    // Nothing of the list changed.
    EXPECT_FALSE(m_window->document()->isDocumentEdited());
    // The file on disk is compared as well, so a silent save would be noticed even if the document
    // counts as unedited.
    EXPECT_EQ(QuoTestSupport::readAll(m_path),
              QByteArray("(A) read https://example.org/a?q=1 +web\nno link at www.example.org\n"
                         "two: file:///tmp/notes.txt and https://b.example/x.\n"));
}

TEST_F(TaskLinksWindowTest, TheRowMenuOffersOpenLinkForRowsWithALink)
{
    QMenu *menu = m_window->menu(QStringLiteral("menuTaskContext"));
    ASSERT_TRUE(menu);
    QAction *openLink = nullptr;
    for (QAction *item : menu->actions()) {
        if (item->objectName() == u"actionOpenLink")
            openLink = item;
    }
    ASSERT_TRUE(openLink);
    EXPECT_EQ(openLink->text(), QStringLiteral("Open Link"));

    // Emits the table's signal directly instead of simulating a right click. The handler has to
    // return while the menu is open, since hide() is only reached afterwards; a menu run in a
    // blocking loop would hang the test here. The item keeps the state it got for this point, so
    // it can be checked and triggered after the menu is hidden.
    auto rightClick = [&](const QPoint &point) {
        emit table()->customContextMenuRequested(point);
        processEvents();
        menu->hide();
    };
    const QRect row1 = table()->visualRect(table()->model()->index(1, 0));
    rightClick(row1.center());
    EXPECT_FALSE(openLink->isVisible());

    // Away from the link: the row's first one.
    const QRect row2 = table()->visualRect(table()->model()->index(2, 0));
    // Three pixels in from the left edge lies before the first link, as the row's text starts with
    // "two:".
    rightClick(QPoint(row2.left() + 3, row2.center().y()));
    ASSERT_TRUE(openLink->isVisible());
    openLink->trigger();
    EXPECT_EQ(m_opened.last(), QUrl(QStringLiteral("file:///tmp/notes.txt")));

    // On a link: that one.
    std::optional<QPoint> second;
    for (int x = row2.left(); x < row2.right() && !second; ++x) {
        const QPoint p(x, row2.center().y());
        if (table()->linkAt(p) == QUrl(QStringLiteral("https://b.example/x")))
            second = p;
    }
    ASSERT_TRUE(second);
    rightClick(*second);
    openLink->trigger();
    EXPECT_EQ(m_opened.last(), QUrl(QStringLiteral("https://b.example/x")));
    // One URL for each of the two triggers, so showing the menu opens nothing by itself.
    EXPECT_EQ(m_opened.size(), 2);
}

TEST_F(TaskLinksWindowTest, LinksAreDrawnInThePalettesLinkColour)
{
    // Selected rows are drawn with the selection's text colour, which could hide the link colour
    // that is counted below.
    table()->clearSelection();
    processEvents();
    // The active colour group is the right one because SetUp activated the window.
    const QColor link = table()->palette().color(QPalette::Active, QPalette::Link);
    const QImage image = table()->viewport()->grab().toImage();
    auto linkPixels = [&](int row) {
        // Cut to the image, so a row that reaches past the viewport does not lead to reads outside
        // it.
        const QRect rect = table()->visualRect(table()->model()->index(row, 0)) & image.rect();
        int count = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                count += QColor(image.pixel(x, y)) == link;
        return count;
    };
    // The comparison is exact, so blended pixels at the edges of smoothed letters do not count,
    // while a solid underline does.
    EXPECT_GT(linkPixels(0), 20);   // at least its underline
    EXPECT_EQ(linkPixels(1), 0);
}

} // namespace
