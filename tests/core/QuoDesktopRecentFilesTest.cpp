// SPDX-License-Identifier: MIT
#include "core/app/QuoDesktopRecentFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// Exercises the recording of an opened file in the desktop's shared XBEL list of recently used
// files. Each test works on a file inside a temporary directory: addFile creates or changes it,
// and the result is checked by parsing it again or by comparing raw bytes. The parser matches
// elements by namespace URI, using these two constants, because the prefix is up to whichever
// program wrote the file. Since other programs share the list, the tests also check that their
// entries survive.
const QString kBookmarkNs = "http://www.freedesktop.org/standards/desktop-bookmarks";
const QString kMimeNs = "http://www.freedesktop.org/standards/shared-mime-info";

// What a reader of the file sees of one bookmark.
struct Bookmark {
    // Times stay as text so that the checks can see their exact form, such as three or six decimal
    // places.
    QString href, added, modified, mimeType;
    QMap<QString, QPair<QString, QString>> applications;   // name -> (exec, count)
};

// Makes one pass over the XML and returns the bookmarks keyed by href. The mime type and
// application elements are nested inside a bookmark and do not repeat its href, so the last one
// seen is remembered and their values go to that record.
QMap<QString, Bookmark> readBookmarks(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&file);
    QMap<QString, Bookmark> out;
    QString current;
    while (!reader.atEnd()) {
        // End tags, text and the like carry nothing needed here. The loop also stops at a syntax
        // error, since atEnd is true then as well, which is why hasError is checked after it.
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = reader.attributes();
        // The bookmark element itself has no namespace, unlike the elements below it.
        if (reader.name() == u"bookmark" && reader.namespaceUri().isEmpty()) {
            current = a.value("href").toString();
            out[current] = {current, a.value("added").toString(), a.value("modified").toString(), {}, {}};
        } else if (reader.namespaceUri() == kMimeNs && reader.name() == u"mime-type") {
            out[current].mimeType = a.value("type").toString();
        } else if (reader.namespaceUri() == kBookmarkNs && reader.name() == u"application") {
            out[current].applications[a.value("name").toString()] = {a.value("exec").toString(),
                                                                      a.value("count").toString()};
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return out;
}

// Only path and time vary between the tests; the application name and command stay fixed, so
// repeated entries count as the same application.
QuoDesktopRecentFiles::Entry entry(const QString &path, const QDateTime &time)
{
    return {path, "text/x-todo-txt", "Quo", "'quo %u'", time};
}

class QuoDesktopRecentFilesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The "share" directory does not exist at first. A test that needs an existing file has to
    // create the directory itself, and the first test relies on addFile to do it.
    QString xbel() const { return dir.filePath("share/recently-used.xbel"); }
    // Given in UTC, so the expected texts with a Z at the end do not depend on the time zone of
    // the machine.
    const QDateTime t1 = QDateTime(QDate(2026, 12, 20), QTime(10, 0), Qt::UTC);
    const QDateTime t2 = QDateTime(QDate(2026, 12, 21), QTime(9, 30), Qt::UTC);
};

TEST_F(QuoDesktopRecentFilesTest, CreatesTheFileWithBookmarkMimeTypeAndApplication)
{
    const QString todo = dir.filePath("my todo.txt");
    // An empty string means success; otherwise the return value is the error message.
    ASSERT_EQ(QuoDesktopRecentFiles::addFile(xbel(), entry(todo, t1)), QString());
    const auto bookmarks = readBookmarks(xbel());
    ASSERT_EQ(bookmarks.size(), 1);
    const Bookmark &b = bookmarks.first();
    // The href is a percent-encoded file URL, so the space in the name has to appear as %20.
    EXPECT_EQ(b.href, QUrl::fromLocalFile(todo).toString(QUrl::FullyEncoded));
    EXPECT_TRUE(b.href.endsWith("my%20todo.txt"));
    EXPECT_EQ(b.added, "2026-12-20T10:00:00.000Z");
    EXPECT_EQ(b.mimeType, "text/x-todo-txt");
    EXPECT_EQ(b.applications.value("Quo"), qMakePair(QString("'quo %u'"), QString("1")));

    // Used again: the same bookmark, later, counted twice.
    ASSERT_EQ(QuoDesktopRecentFiles::addFile(xbel(), entry(todo, t2)), QString());
    const auto again = readBookmarks(xbel());
    ASSERT_EQ(again.size(), 1);
    // The second use leaves the time of adding alone and moves only the modified time to t2, while
    // the application's count goes from 1 to 2.
    EXPECT_EQ(again.first().added, "2026-12-20T10:00:00.000Z");
    EXPECT_EQ(again.first().modified, "2026-12-21T09:30:00.000Z");
    EXPECT_EQ(again.first().applications.value("Quo").second, "2");
}

TEST_F(QuoDesktopRecentFilesTest, MergesIntoAFileOthersWroteWithoutLosingAnything)
{
    // As GLib writes it, with one prefix renamed as another writer might.
    const QByteArray glib = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bm="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info"
>
  <bookmark href="file:///home/u/photo.png" added="2026-01-01T08:00:00.000000Z" modified="2026-01-01T08:00:00.000000Z" visited="2026-01-01T08:00:00.000000Z">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="image/png"/>
        <bm:groups><bm:group>Graphics</bm:group></bm:groups>
        <bm:applications>
          <bm:application name="Image Viewer" exec="&apos;eog %u&apos;" modified="2026-01-01T08:00:00.000000Z" count="3"/>
        </bm:applications>
      </metadata>
    </info>
  </bookmark>
  <bookmark href="file:///home/u/todo.txt" added="2026-02-02T08:00:00.000000Z" modified="2026-02-02T08:00:00.000000Z" visited="2026-02-02T08:00:00.000000Z">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="text/plain"/>
        <bm:applications>
          <bm:application name="gedit" exec="&apos;gedit %u&apos;" modified="2026-02-02T08:00:00.000000Z" count="5"/>
        </bm:applications>
      </metadata>
    </info>
  </bookmark>
</xbel>
)";
    // QFile does not create missing directories, so opening the file for writing would fail
    // without this.
    QDir().mkpath(dir.filePath("share"));
    QFile file(xbel());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(glib);
    // Closing flushes the buffered bytes, so that addFile finds the complete document on disk.
    file.close();

    // This href is already in the file and must be updated in place, while done.txt is new. Two
    // bookmarks plus one new one make the three expected below.
    ASSERT_EQ(QuoDesktopRecentFiles::addFile(xbel(), entry("/home/u/todo.txt", t1)), QString());
    ASSERT_EQ(QuoDesktopRecentFiles::addFile(xbel(), entry("/home/u/done.txt", t1)), QString());
    const auto bookmarks = readBookmarks(xbel());
    ASSERT_EQ(bookmarks.size(), 3);

    // An entry for a different file keeps its times, type and count exactly as they were.
    const Bookmark photo = bookmarks.value("file:///home/u/photo.png");
    EXPECT_EQ(photo.modified, "2026-01-01T08:00:00.000000Z");
    EXPECT_EQ(photo.mimeType, "image/png");
    EXPECT_EQ(photo.applications.value("Image Viewer"), qMakePair(QString("'eog %u'"), QString("3")));

    const Bookmark todo = bookmarks.value("file:///home/u/todo.txt");
    // The old time keeps its six decimals because it is not rewritten; the modified time is new
    // and has three.
    EXPECT_EQ(todo.added, "2026-02-02T08:00:00.000000Z");
    EXPECT_EQ(todo.modified, "2026-12-20T10:00:00.000Z");
    // The new mime type replaces text/plain, but applications are added side by side: gedit keeps
    // its count of 5 and Quo starts at 1.
    EXPECT_EQ(todo.mimeType, "text/x-todo-txt");
    EXPECT_EQ(todo.applications.value("gedit").second, "5");
    EXPECT_EQ(todo.applications.value("Quo").second, "1");

    EXPECT_EQ(bookmarks.value("file:///home/u/done.txt").applications.size(), 1);

    // Elements we know nothing about stay, and the file's own prefix is used.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.contains("<bm:group>Graphics</bm:group>"));
    EXPECT_TRUE(written.contains("<bm:application name=\"Quo\""));
    // The namespace is already bound to bm in this file, so a second declaration under another
    // prefix must not appear.
    EXPECT_FALSE(written.contains("xmlns:bookmark="));
}

TEST_F(QuoDesktopRecentFilesTest, DamagedFileIsLeftAsItWasAndReported)
{
    QDir().mkpath(dir.filePath("share"));
    // The first text breaks off with open elements and is not well-formed; the second is
    // well-formed but has the wrong root element. Both have to be refused.
    for (const QByteArray &bad : {QByteArray("<xbel version=\"1.0\"><bookmark href=\"x\">"),
                                  QByteArray("<html><body/></html>")}) {
        SCOPED_TRACE(bad.toStdString());
        QFile file(xbel());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bad);
        file.close();
        const QString error = QuoDesktopRecentFiles::addFile(xbel(), entry("/home/u/todo.txt", t1));
        // The message has to name the file, so that the user can tell which one is damaged.
        EXPECT_TRUE(error.contains("recently-used.xbel")) << error.toStdString();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Compared byte for byte, because even a rewrite with the same meaning would count as a
        // change.
        EXPECT_EQ(file.readAll(), bad);
        file.close();
    }
}

TEST_F(QuoDesktopRecentFilesTest, DefaultPathFollowsXdgDataHome)
{
    // The environment belongs to the whole process, so the old value is put back at the end for
    // later tests. The checks in between use EXPECT, which lets the test run on to that point
    // after a failure.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    EXPECT_EQ(QuoDesktopRecentFiles::defaultFilePath(), dir.path() + "/recently-used.xbel");
    qunsetenv("XDG_DATA_HOME");
    // With the variable unset, the path falls back to .local/share under the home directory.
    EXPECT_EQ(QuoDesktopRecentFiles::defaultFilePath(), QDir::homePath() + "/.local/share/recently-used.xbel");
    // A null array means the variable was not set before, and it then stays unset; an empty but
    // set value is restored.
    if (!saved.isNull())
        qputenv("XDG_DATA_HOME", saved);
}

} // namespace
