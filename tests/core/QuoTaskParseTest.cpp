// SPDX-License-Identifier: MIT
#include "core/model/QuoTask.h"

#include "QuoTestClock.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Feeds single task lines to QuoTask and checks the fields, states and stored text that come out.
// describe() condenses a task into one string with the help of the show() overloads, so a table
// row can state a whole task. The fixture sets the clock to 2020-01-15, and the due and threshold
// states stored at parsing depend on that day, so tests that move the clock do it before the step
// whose states they check. Copies, moves, later edits and a creation date inserted at construction
// are checked too.
QString show(const std::optional<QString> &text)
{
    // Absent and empty are different results and must stay distinguishable: "2020-02-30 Task" has
    // a creation date text that is present but empty, shown as '', while "Task" has none at all.
    if (!text)
        return QStringLiteral("-");
    return text->isEmpty() ? QStringLiteral("''") : *text;
}

// A missing date shows as "-" and a date that convertDateToString() cannot turn into text as "?",
// so the two cannot be confused in a failure message.
QString show(const std::optional<QDate> &date)
{
    return date ? QuoDateUtility::convertDateToString(*date).value_or(QStringLiteral("?")) : QStringLiteral("-");
}

// Every field of a task in one line; fields at their usual values for a
// non-blank line (absent text with the sentinel date, no priority, no words,
// no due date, no threshold) are left out, so a description names exactly
// what the line holds.
std::string describe(const QuoTask &t)
{
    QStringList parts;
    if (t.isBlank())
        parts << QStringLiteral("blank");
    if (t.isCompleted())
        parts << QStringLiteral("x");
    auto dateField = [&](const char *name, const std::optional<QString> &text, const std::optional<QDate> &date,
                         const QDate &sentinel) {
        // Both conditions are needed. "Task due:9999-12-31" holds the sentinel as a real date, and
        // its text keeps it in the output. A blank task has no date at all, which is not equal to
        // the sentinel either, so it shows as ''/-.
        if (!text && date == sentinel)
            return;
        parts << QString::fromLatin1(name) + u'=' + show(text) + u'/' + show(date);
    };
    dateField("compl", t.completionDateText(), t.completionDate(), QDate(9999, 12, 31));
    // Any one getter that departs from "no priority" brings the part into the output, so getters
    // that contradict each other show up. The priority is printed as its character code: 65 for A,
    // and 126 for the '~' of a task without priority.
    if (t.fullPriorityText() || t.priorityText() || t.priority() != u'~' || t.isPrioritized())
        parts << QStringLiteral("prio=%1/%2/%3%4")
                     .arg(show(t.fullPriorityText()), show(t.priorityText()))
                     .arg(int(t.priority()))
                     .arg(t.isPrioritized() ? QString() : QStringLiteral("(not prioritized)"));
    dateField("crea", t.creationDateText(), t.creationDate(), QDate(9999, 12, 31));
    dateField("due", t.dueDateText(), t.dueDate(), QDate(9999, 12, 31));
    // The threshold sentinel lies in the far past, unlike the far future one of the other dates.
    // An impossible threshold date therefore counts as before today: "Task t:2021-02-29" gives
    // thrState=1.
    dateField("thr", t.thresholdDateText(), t.thresholdDate(), QDate(1900, 1, 1));
    // Asking both the flag and the list reveals a mismatch: a flag set without words would print a
    // bare "prj=". The contexts below work the same way.
    if (t.hasProjects() || !t.projectsArray().isEmpty())
        parts << QStringLiteral("prj=") + t.projectsArray().join(u',');
    if (t.hasContexts() || !t.contextsArray().isEmpty())
        parts << QStringLiteral("ctx=") + t.contextsArray().join(u',');
    // States are printed as numbers. With today at 2020-01-15, a due date of 2020-01-05 gives 0,
    // 2020-01-15 gives 1 and 9999-12-31 gives 2. The blank task has state 2 as well, although it
    // has no due date.
    if (t.dueState() != DueState::NoDueDate)
        parts << QStringLiteral("dueState=%1").arg(quint64(t.dueState()));
    if (t.thresholdState() != ThresholdState::NoThresholdDate)
        parts << QStringLiteral("thrState=%1").arg(quint64(t.thresholdState()));
    // A pattern on a task that does not report itself as recurring gets "(off)", so that this
    // combination cannot pass for a normal recurrence.
    if (t.isRecurring() || t.recurrencePattern())
        parts << QStringLiteral("rec=") + show(t.recurrencePattern()) + (t.isRecurring() ? QString() : QStringLiteral("(off)"));
    if (t.isHidden())
        parts << QStringLiteral("hidden");
    return parts.join(u' ').toStdString();
}

class QuoTaskParse : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so a test that moves the clock does not
    // change the day for the next one.
    QuoTestClock clock{QDate(2020, 1, 15)};
};

} // namespace

TEST_F(QuoTaskParse, FieldsOfLines)
{
    // Near misses sit next to the lines they resemble. "x 2020-01-01" has a completion date but is
    // not completed until a space follows the date. An impossible completion date keeps its text,
    // while impossible creation, due and threshold dates leave an empty one. The first due: entry
    // decides even when its date is impossible, so a valid second one is ignored. Words come out
    // sorted with duplicates kept: "+b +A +b" gives +A,+b,+b.
    struct Case {
        const char *line;
        const char *fields;
    } cases[] = {
        {"x 2020-01-01 2019-12-31 Call mom +family @phone due:2020-01-05",
         "x compl=2020-01-01/2020-01-01 crea=2019-12-31/2019-12-31 due=2020-01-05/2020-01-05 prj=+family "
         "ctx=@phone dueState=0"},
        {"(A) 2020-01-01 Task", "prio=(A) /A/65 crea=2020-01-01/2020-01-01"},
        {"(a) Task", ""},
        {"(A)Task", ""},
        {"(B)  2020-01-01 two spaces", "prio=(B) /B/66"},
        {"(B) 2020-01-01", "prio=(B) /B/66 crea=2020-01-01/2020-01-01"},
        {"x 2020-01-01", "compl=2020-01-01/2020-01-01"},
        {"x 2020-01-01 ", "x compl=2020-01-01/2020-01-01"},
        {"x 2021-02-29 Task", "compl=2021-02-29/9999-12-31"},
        {"x 2021-02-29 2020-01-01 Task", "compl=2021-02-29/9999-12-31"},
        {"x 2020-01-01 2021-02-29 Task", "x compl=2020-01-01/2020-01-01 crea=''/9999-12-31"},
        {"x 2020-01-01 (A) 2019-01-01 Task", "x compl=2020-01-01/2020-01-01"},
        {"X 2020-01-01 Task", ""},
        {"x  2020-01-01 Task", ""},
        {"Task due:2021-02-29", "due=''/9999-12-31"},
        {"Task t:2021-02-29", "thr=''/1900-01-01 thrState=1"},
        {"Task due:2020-01-05x", ""},
        {"Taskdue:2020-01-05", ""},
        {"Task due:2020-01-05 due:2020-02-01", "due=2020-01-05/2020-01-05 dueState=0"},
        {"Task due:2021-02-29 due:2020-02-01", "due=''/9999-12-31"},
        {"Task due:9999-12-31", "due=9999-12-31/9999-12-31 dueState=2"},
        {"Task due:0001-01-01 t:0001-01-02", "due=0001-01-01/0001-01-01 thr=0001-01-02/0001-01-02 dueState=0 thrState=1"},
        {"due:2020-01-15 t:2020-01-16", "due=2020-01-15/2020-01-15 thr=2020-01-16/2020-01-16 dueState=1 thrState=3"},
        {"+b +A +b", "prj=+A,+b,+b"},
        {"a+b c", ""},
        {"+", ""},
        {"+ @", ""},
        {"@ctx +proj\t@tab", "prj=+proj\t@tab ctx=@ctx"},
        {"Call +Über +über +apple @b @B", "prj=+apple,+Über,+über ctx=@B,@b"},
        // Three words, four, and many more than that (kept apart from the task itself).
        {"+c +b +a", "prj=+a,+b,+c"},
        {"+c @z +b +a", "prj=+a,+b,+c ctx=@z"},
        {"@i +h @g +f @e +d @c +b @a +j +k +l @m",
         "prj=+b,+d,+f,+h,+j,+k,+l ctx=@a,@c,@e,@g,@i,@m"},
        {"foo (B) 2020-01-01 bar", "crea=2020-01-01/2020-01-01"},
        {"foo(B) 2020-01-01 bar", "crea=2020-01-01/2020-01-01"},
        {"2020-01-01", "crea=2020-01-01/2020-01-01"},
        {"2020-02-30 Task", "crea=''/9999-12-31"},
        {"rec:+2w", "rec=+2w"},
        {"rec:2dx", "rec=2d"},
        {"Do rec:12B and rec:1d", "rec=12B"},
        {"rec:2", ""},
        {"REC:2d", ""},
        {"xrec:2d", ""},
        {"h:1", "hidden"},
        {"Task h:1 more", "hidden"},
        {"h:10", ""},
        {"h:1x", ""},
        {"   ", ""},
        // Arabic-Indic digits have the date form but are no real date.
        {"Task due:\xd9\xa2\xd9\xa0\xd9\xa2\xd9\xa0-\xd9\xa0\xd9\xa1-\xd9\xa0\xd9\xa1", "due=''/9999-12-31"},
        {"x \xd9\xa2\xd9\xa0\xd9\xa2\xd9\xa0-\xd9\xa0\xd9\xa1-\xd9\xa0\xd9\xa1 Task",
         "compl=\xd9\xa2\xd9\xa0\xd9\xa2\xd9\xa0-\xd9\xa0\xd9\xa1-\xd9\xa0\xd9\xa1/9999-12-31"},
        {"", "blank compl=''/- prio=-/''/126(not prioritized) crea=''/- due=''/- thr=''/- dueState=2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const QuoTask task(QString::fromUtf8(c.line), 7);
        EXPECT_EQ(describe(task), c.fields);
        EXPECT_EQ(task.projects(), task.projectsArray().join(QStringLiteral(", ")));
        EXPECT_EQ(task.contexts(), task.contextsArray().join(QStringLiteral(", ")));
        EXPECT_EQ(task.rawText(), QString::fromUtf8(c.line));
        // This has to be an ASSERT, since the loop below uses the count to index the array and a
        // count that is too high would read past its end.
        ASSERT_EQ(task.projectCount(), task.projectsArray().size());
        for (qsizetype i = 0; i < task.projectCount(); ++i)
            EXPECT_EQ(task.projectAt(i), task.projectsArray().at(i));
        ASSERT_EQ(task.contextCount(), task.contextsArray().size());
        for (qsizetype i = 0; i < task.contextCount(); ++i)
            EXPECT_EQ(task.contextAt(i), task.contextsArray().at(i));
        // The views of the texts say what the texts say, absent where they are.
        using F = QuoTask::TextField;
        // Pairs each text getter with its field number, so the loop can hold the views against the
        // copies one field at a time.
        const std::pair<F, std::optional<QString>> texts[] = {
            {F::CompletionDate, task.completionDateText()}, {F::FullPriority, task.fullPriorityText()},
            {F::Priority, task.priorityText()},             {F::CreationDate, task.creationDateText()},
            {F::DueDate, task.dueDateText()},               {F::ThresholdDate, task.thresholdDateText()},
            {F::Recurrence, task.recurrencePattern()},
        };
        for (const auto &[field, text] : texts) {
            const std::optional<QuoTextView> view = task.textView(field);
            // Stops the test on a mismatch, because the comparison below dereferences the text
            // whenever there is a view. The field number in the message tells which pair failed.
            ASSERT_EQ(view.has_value(), text.has_value()) << int(field);
            if (view)
                EXPECT_EQ(view->toString(), *text) << int(field);
        }
        // The ICU patterns give the same fields as the fast scanner.
        EXPECT_EQ(describe(QuoTask::parsedWithPatterns(QString::fromUtf8(c.line), 7)), c.fields);
    }
}

// Lines around and beyond 65,535 units, where the texts and words can no longer be held in
// 16-bit offsets, with the fields on both sides of that mark, and with few and many words: the
// fields are the same as those of a short line, and survive a move and a copy.
TEST_F(QuoTaskParse, FieldsOfLongLines)
{
    const QString head = QStringLiteral("x 2020-01-02 2020-01-01 ");
    const QString tail = QStringLiteral(" +p2 @c due:2020-01-20 t:2020-01-10 rec:+1w +p1 h:1");
    // The states follow from the fixture's day, 2020-01-15: the due date of 2020-01-20 is still
    // ahead (2) and the threshold of 2020-01-10 has passed (1).
    const std::string fields = "x compl=2020-01-02/2020-01-02 crea=2020-01-01/2020-01-01 due=2020-01-20/2020-01-20 "
                               "thr=2020-01-10/2020-01-10 prj=+p1,+p2 ctx=@c dueState=2 thrState=1 rec=+1w hidden";
    const std::string manyFields = "x compl=2020-01-02/2020-01-02 crea=2020-01-01/2020-01-01 due=2020-01-20/2020-01-20 "
                                   "thr=2020-01-10/2020-01-10 prj=+a,+b,+p1,+p2 ctx=@c,@d dueState=2 thrState=1 "
                                   "rec=+1w hidden";
    for (const qsizetype length : {qsizetype(100), qsizetype(65533), qsizetype(65534), qsizetype(65535),
                                   qsizetype(65536), qsizetype(200000)}) {
        for (const bool many : {false, true}) {
            SCOPED_TRACE(testing::Message() << length << " units, " << (many ? "many words" : "few words"));
            const QString end = many ? tail + QStringLiteral(" +b @d +a") : tail;
            // The filler is one long word that adds no field and pushes the tail's fields towards
            // or past the mark. The head has 24 units and the tail 51, so a length of 100 takes 25
            // letters, or 16 with the 9 units of extra words.
            const QString line = head + QString(length - head.size() - end.size(), u'w') + end;
            ASSERT_EQ(line.size(), length);
            const std::string want = many ? manyFields : fields;
            QuoTask task(line, 3);
            EXPECT_EQ(describe(task), want);
            EXPECT_EQ(task.dueDateText(), QStringLiteral("2020-01-20"));
            // Contexts are sorted, so the last one is @d when the extra words are there, and
            // reading it goes through the highest valid index.
            EXPECT_EQ(task.contextAt(task.contextCount() - 1).toString(), many ? QStringLiteral("@d") : QStringLiteral("@c"));
            const QuoTask copy(task);
            EXPECT_EQ(describe(copy), want);
            QuoTask moved(std::move(task));
            EXPECT_EQ(describe(moved), want);
            // The moved-from task is read on purpose: it must be blank and without words, not keep
            // counts that refer to storage it gave away.
            EXPECT_TRUE(task.isBlank());
            EXPECT_EQ(task.projectCount(), 0);
            // A long line edited short, and back.
            moved.setRawText(QStringLiteral("short +p"));
            // Nothing of the long line may remain, neither its dates nor its flags, although the
            // same object held them a moment ago.
            EXPECT_EQ(describe(moved), "prj=+p");
            moved.setRawText(line);
            EXPECT_EQ(describe(moved), want);
        }
    }
}

TEST_F(QuoTaskParse, LineBreaksAreRemovedAndDecideNothing)
{
    // The constructor deletes breaks without putting a space in their place, so "bar" and "+baz"
    // grow together and the plus sign no longer starts a word.
    const QuoTask task(QStringLiteral("foo\nbar\r\n+baz"));
    EXPECT_EQ(task.rawText(), QStringLiteral("foobar+baz"));
    EXPECT_FALSE(task.isBlank());
    EXPECT_FALSE(task.hasProjects());   // "+baz" is no longer a word of its own

    // Typed text: a break inside becomes one space, at the ends it goes.
    QuoTask typed;
    // setRawText() treats breaks differently from the constructor: "\r\n" between words gives a
    // single space, not two, and the run of three breaks at the end leaves nothing behind.
    typed.setRawText(QStringLiteral("\nfoo\nbar\r\n+baz\r\r\n"));
    EXPECT_EQ(typed.rawText(), QStringLiteral("foo bar +baz"));
    EXPECT_EQ(typed.projectsArray(), QStringList{"+baz"});   // words stay apart
    QuoTask edited(QStringLiteral("eat apples"));
    edited.appendText(QStringLiteral("and\rpears"));
    EXPECT_EQ(edited.rawText(), QStringLiteral("eat apples and pears"));
    // The break at the end of the added text is dropped before the joining space goes in, so there
    // is one space after "@shop".
    edited.prependText(QStringLiteral("@shop\n"));
    EXPECT_EQ(edited.rawText(), QStringLiteral("@shop eat apples and pears"));
    EXPECT_TRUE(QuoTask(QString()).isBlank());
    // A text of line breaks only stores the empty line and parses like it, so its copy agrees.
    for (const char *breaks : {"\r", "\n", "\r\n\r"}) {
        SCOPED_TRACE(breaks);
        const QuoTask only(QString::fromLatin1(breaks));
        EXPECT_TRUE(only.isBlank());
        // Copying parses the stored text again. If the original had been judged by its text before
        // the breaks were removed, it would count as a line with content and have no due date
        // state, while its copy would be blank with state 2.
        EXPECT_EQ(only.dueState(), QuoTask(only).dueState());
        EXPECT_EQ(only.isBlank(), QuoTask(only).isBlank());
    }
}

TEST_F(QuoTaskParse, StatesAgainstToday)
{
    struct Case {
        const char *line;
        DueState due;
        ThresholdState threshold;
    } cases[] = {
        {"a due:2020-01-14 t:2020-01-14", DueState::Overdue, ThresholdState::BeforeToday},
        {"a due:2020-01-15 t:2020-01-15", DueState::DueToday, ThresholdState::IsToday},
        {"a due:2020-01-16 t:2020-01-16", DueState::NotDue, ThresholdState::AfterToday},
        {"a", DueState::NoDueDate, ThresholdState::NoThresholdDate},
        {"a due:2021-02-29 t:2021-02-29", DueState::NoDueDate, ThresholdState::BeforeToday},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const QuoTask task(QString::fromLatin1(c.line));
        EXPECT_EQ(task.dueState(), c.due);
        EXPECT_EQ(task.thresholdState(), c.threshold);
        // Against a day given for a reading pass the states follow that day, not the clock;
        // every other field is as parsed with the clock.
        clock.set(QDate(2031, 6, 1));
        // The clock stands in 2031 while this task is built. If the constructor asked the clock,
        // "due:2020-01-16" would come out as overdue and not as not yet due.
        const QuoTask onDay(QString::fromLatin1(c.line), 7, QuoTask::StatesOn{QDate(2020, 1, 15)});
        // The clock must be back before the next statement, which parses the same line with it for
        // comparison, and before the next case.
        clock.set(QDate(2020, 1, 15));
        EXPECT_EQ(describe(onDay), describe(QuoTask(QString::fromLatin1(c.line), 7)));
        EXPECT_EQ(onDay.taskId(), 7u);
    }
}

TEST_F(QuoTaskParse, SameTextKeepsTheStatesADifferentTextRecomputes)
{
    QuoTask task(QStringLiteral("Pay due:2020-01-15 t:2020-01-15"));
    ASSERT_EQ(task.dueState(), DueState::DueToday);
    clock.set(QDate(2020, 1, 16));
    // The text equals the stored one, so the states found on the 15th stay, even though the clock
    // already shows the 16th.
    task.setRawText(QStringLiteral("Pay due:2020-01-15 t:2020-01-15"));
    EXPECT_EQ(task.dueState(), DueState::DueToday);
    EXPECT_EQ(task.thresholdState(), ThresholdState::IsToday);
    // getDueState() and getThresholdState() work from the current day, whereas dueState() and
    // thresholdState() return what was stored at the last parsing.
    EXPECT_EQ(task.getDueState(), DueState::Overdue);
    EXPECT_EQ(task.getThresholdState(), ThresholdState::BeforeToday);
    // A copy is parsed afresh.
    EXPECT_EQ(QuoTask(task).dueState(), DueState::Overdue);
    // One trailing space is enough to make the text different, so the line is parsed again and its
    // states follow the 16th.
    task.setRawText(QStringLiteral("Pay due:2020-01-15 t:2020-01-15 "));
    EXPECT_EQ(task.dueState(), DueState::Overdue);
    EXPECT_EQ(task.thresholdState(), ThresholdState::BeforeToday);
    // Setting a different line drops every field of the old one.
    task.setRawText(QStringLiteral("(B) Call +mom"));
    EXPECT_EQ(describe(task), "prio=(B) /B/66 prj=+mom");
    task.setRawText(QString());
    EXPECT_TRUE(task.isBlank());
    EXPECT_FALSE(task.hasProjects());
}

TEST_F(QuoTaskParse, EqualityCopyAndHash)
{
    const QuoTask a(QStringLiteral("Call mom"), 1);
    const QuoTask b(QStringLiteral("Call mom"), 2);
    const QuoTask c(QStringLiteral("Call Mom"), 1);
    const QuoTask copy(a);
    // Id and text both count for equality: b differs from a in its id, and c in the case of one
    // letter.
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_TRUE(a == copy);
    EXPECT_EQ(qHash(a), qHash(copy));
    EXPECT_EQ(copy.taskId(), 1u);
    QuoTask assigned;
    assigned = b;
    EXPECT_TRUE(assigned == b);
    QSet<QuoTask> set{a, b, copy};
    // The copy is equal to a and has the same hash, so the set keeps one of the two, plus b.
    EXPECT_EQ(set.size(), 2);

    // A move keeps the fields and leaves a blank task.
    QuoTask source(QStringLiteral("x 2020-01-01 Done +p"), 5);
    const QuoTask moved(std::move(source));
    EXPECT_TRUE(moved.isCompleted());
    EXPECT_EQ(moved.projectsArray(), QStringList{QStringLiteral("+p")});
    EXPECT_EQ(moved.taskId(), 5u);
    EXPECT_TRUE(source.isBlank());
    EXPECT_FALSE(source.isCompleted());
    source.setRawText(QStringLiteral("again"));
    EXPECT_EQ(source.rawText(), QStringLiteral("again"));

    // Words beyond those the task holds itself go along with a move, and a copy has its own.
    const QStringList words{"+a", "+b", "+c", "+d", "+e", "+f"};
    QuoTask many(words.join(u' ') + QStringLiteral(" @x"), 6);
    // Taken before the move, so the checks below show that the copy does not depend on words the
    // original hands over.
    const QuoTask manyCopy(many);
    QuoTask manyMoved;
    manyMoved = std::move(many);
    EXPECT_EQ(manyMoved.projectsArray(), words);
    EXPECT_EQ(manyMoved.contextsArray(), QStringList{"@x"});
    EXPECT_EQ(manyCopy.projectsArray(), words);
    EXPECT_EQ(many.projectCount(), 0);
    EXPECT_EQ(many.contextCount(), 0);
}

TEST_F(QuoTaskParse, PrependedCreationDate)
{
    const QDate date(2020, 3, 1);
    // The date goes behind a leading priority, otherwise to the very front, even of an empty line.
    // A line that already has a creation date stays as it is, also when that date stands in the
    // middle as in "foo (B) 2020-01-01 bar". So does a line starting with "x" and a date, even an
    // impossible one, but "x Task" gets the date in front.
    struct Case {
        const char *line;
        const char *result;
    } cases[] = {
        {"Task", "2020-03-01 Task"},
        {"(A) Task", "(A) 2020-03-01 Task"},
        {"(A) ", "(A) 2020-03-01 "},
        {"", "2020-03-01 "},
        {"2020-01-01 Task", "2020-01-01 Task"},
        {"(A) 2020-01-01 Task", "(A) 2020-01-01 Task"},
        {"foo (B) 2020-01-01 bar", "foo (B) 2020-01-01 bar"},
        {"x 2020-02-01 Task", "x 2020-02-01 Task"},
        {"x 2020-02-01 2020-01-01 Task", "x 2020-02-01 2020-01-01 Task"},
        {"x 2021-02-29 Task", "x 2021-02-29 Task"},
        {"x Task", "2020-03-01 x Task"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const QuoTask task(QString::fromLatin1(c.line), 3, date);
        EXPECT_EQ(task.rawText(), QString::fromLatin1(c.result));
        EXPECT_EQ(task.taskId(), 3u);
    }
    EXPECT_EQ(QuoTask(QStringLiteral("Task"), 0, std::nullopt).rawText(), QStringLiteral("Task"));
    const QuoTask prepended(QStringLiteral("Task"), 0, date);
    // The inserted date must also reach the parsed field, not just the text.
    EXPECT_EQ(prepended.creationDate(), date);
}
