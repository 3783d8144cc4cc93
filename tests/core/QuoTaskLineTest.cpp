// SPDX-License-Identifier: MIT
// Lines held one byte per character (ASCII) and lines held in UTF-16 behave alike: the same
// fields, views, equality and hash as a task made from the text as a string, the same bytes
// when saved untouched, and edits that move a line from one form to the other and back.

#include "QuoDocumentTestSupport.h"

#include "core/document/QuoDocumentFileText.h"
#include "core/model/QuoTask.h"

#include <gtest/gtest.h>

namespace {

// Everything a task tells about its line, through the string accessors and through the views.
QStringList fieldsOf(const QuoTask &t)
{
    using F = QuoTask::TextField;
    QStringList out{t.rawText(), QString::number(int(t.isCompleted())), QString::number(int(t.priority())),
                    QString::number(int(t.dueState())), QString::number(int(t.thresholdState())),
                    QString::number(int(t.isHidden())), QString::number(int(t.isRecurring()))};
    out << t.projectsArray().join(u'|') << t.contextsArray().join(u'|');
    for (qsizetype i = 0; i < t.projectCount(); ++i)
        out << t.projectAt(i).toString();
    for (qsizetype i = 0; i < t.contextCount(); ++i)
        out << t.contextAt(i).toString();
    for (F f : {F::CompletionDate, F::FullPriority, F::Priority, F::CreationDate, F::DueDate, F::ThresholdDate,
                F::Recurrence}) {
        const std::optional<QuoTextView> v = t.textView(f);
        out << (v ? v->toString() : QStringLiteral("<none>"));
    }
    out << t.displayText(false, true, QuoDisplayColors()).text;
    return out;
}

class QuoTaskLineForms : public QuoDocumentFixture {};

TEST_F(QuoTaskLineForms, ReadLinesOfBothFormsParseSaveAndCompareAsStrings)
{
    // ASCII lines, lines with accents in words and projects, a NUL, a lone CR, a byte-order
    // mark, CR LF endings and a long ASCII line (beyond any buffer on the stack).
    const QByteArray longLine = "(B) long +p " + QByteArray(300000, 'w') + " @end due:2020-03-05";
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF"
                                        "(A) 2020-01-01 call Mom +family @phone due:2020-03-04\r\n"
                                        "x 2020-03-01 2020-02-01 caf\xC3\xA9 +r\xC3\xA9sum\xC3\xA9 @caf\xC3\xA9 rec:+1w\r\n"
                                        "nul\0byte +a @b t:2020-03-10\r\n"
                                        "\xE2\x82\xAC +euro @\xE2\x82\xAC h:1\r\n"
                                        "lone\rcr +x\r\n",
                                        175)
                             + longLine + "\r\n";
    open({});
    ASSERT_TRUE(m_doc->readFromData(bytes, nullptr));
    const QList<QuoTaskPtr> read = m_doc->taskList();
    ASSERT_EQ(read.size(), 6);
    const bool latin1[] = {true, true, true, false, true, true};
    for (qsizetype i = 0; i < read.size(); ++i) {
        const QuoTask &t = *read.at(i);
        SCOPED_TRACE(t.rawText().left(60).toStdString());
        EXPECT_EQ(t.rawLine().isLatin1(), latin1[i]);
        const QuoTask fromString(t.rawText(), t.taskId());
        EXPECT_FALSE(fromString.rawLine().isLatin1());
        EXPECT_EQ(fieldsOf(t), fieldsOf(fromString));
        EXPECT_EQ(t, fromString);
        EXPECT_EQ(qHash(t, 7), qHash(fromString, 7));
    }
    EXPECT_EQ(read.at(2)->rawText(), QString::fromUtf8("nul\0byte +a @b t:2020-03-10", 27));
    EXPECT_EQ(read.at(4)->rawText(), QStringLiteral("lone\rcr +x").remove(u'\r'));
    // Untouched, every line is written back as it was read.
    EXPECT_EQ(m_doc->dataOfType(QString()), QByteArray(bytes).replace("lone\rcr", "lonecr"));
}

TEST_F(QuoTaskLineForms, EditsMoveALineBetweenTheFormsAndBack)
{
    open({});
    ASSERT_TRUE(m_doc->readFromData("buy milk +shop @store\n", nullptr));
    QuoTask task = *m_doc->taskList().first();
    ASSERT_TRUE(task.rawLine().isLatin1());
    task.replaceText(QStringLiteral("milk"), QString::fromUtf8("cr\xC3\xA8me"));
    task.replaceText(QStringLiteral("shop"), QString::fromUtf8("\xC3\xA9picerie"));
    const QuoTask accented(QString::fromUtf8("buy cr\xC3\xA8me +\xC3\xA9picerie @store"), task.taskId());
    EXPECT_EQ(task, accented);
    EXPECT_EQ(fieldsOf(task), fieldsOf(accented));
    EXPECT_EQ(task.projectAt(0), QuoTextView(QString::fromUtf8("+\xC3\xA9picerie")));

    task.replaceText(QString::fromUtf8("cr\xC3\xA8me"), QStringLiteral("milk"));
    task.replaceText(QString::fromUtf8("\xC3\xA9picerie"), QStringLiteral("shop"));
    EXPECT_EQ(task, *m_doc->taskList().first());
    EXPECT_EQ(fieldsOf(task), fieldsOf(*m_doc->taskList().first()));
    EXPECT_EQ(qHash(task), qHash(*m_doc->taskList().first()));
}

// Views of either form compare, order and hash by their characters.
TEST(QuoTextView, FormsCompareAndHashAlike)
{
    struct Case {
        const char *latin1;
        const char16_t *utf16;
    };
    const Case cases[] = {{"", u""}, {"a", u"a"}, {"abc +x", u"abc +x"}, {"caf\xE9", u"caf\u00E9"},
                          {"nul\0", u"nul"}};
    for (const Case &c : cases) {
        const QuoTextView narrow{QLatin1StringView(c.latin1)};
        const QuoTextView wide{QStringView(c.utf16)};
        EXPECT_EQ(narrow, wide) << c.latin1;
        EXPECT_EQ(qHash(narrow, 3), qHash(wide, 3)) << c.latin1;
        EXPECT_EQ(qHash(wide, 3), qHash(QString::fromUtf16(c.utf16), 3)) << c.latin1;
        EXPECT_EQ(narrow.toString(), wide.toString());
        EXPECT_EQ(narrow.toUtf8(), wide.toString().toUtf8());
    }
    EXPECT_LT(QuoTextView(QLatin1StringView("abc")), QuoTextView(QStringView(u"abd")));
    EXPECT_LT(QuoTextView(QStringView(u"ab")), QuoTextView(QLatin1StringView("abc")));
    EXPECT_NE(QuoTextView(QLatin1StringView("abc")), QuoTextView(QStringView(u"abC")));
    EXPECT_EQ(QuoTextView::compare(QLatin1StringView("ABC"), QStringView(u"abc"), Qt::CaseInsensitive), 0);
}

// Latin-1 written as UTF-8 is what the string's own encoder gives, for every length around the
// sixteen-byte steps and with characters beyond ASCII at every place (alone, in runs, last),
// and nothing is written beyond the room of two bytes per character.
TEST(QuoTextView, Latin1WritesAsUtf8)
{
    for (qsizetype length = 0; length <= 40; ++length) {
        for (qsizetype at = -1; at < length; ++at) {
            for (const int run : {1, 2, 17}) {
                QByteArray latin1(length, 'a');
                for (qsizetype i = 0; i < length; ++i)
                    latin1[i] = char('a' + i % 26);
                for (qsizetype i = at; i >= 0 && i < std::min(length, at + run); ++i)
                    latin1[i] = char(i % 2 ? 0xE9 : 0x80 + i);
                const QByteArray want = QString::fromLatin1(latin1).toUtf8();
                QByteArray out(2 * length + 1, '#');
                char *const end = QuoTextView::writeUtf8(out.data(), QLatin1StringView(latin1));
                ASSERT_EQ(QByteArray(out.constData(), end - out.constData()), want) << length << " " << at << " " << run;
                EXPECT_EQ(out.back(), '#');   // the byte after the room of two per character
            }
        }
    }
}

} // namespace
