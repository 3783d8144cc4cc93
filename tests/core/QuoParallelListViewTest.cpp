// SPDX-License-Identifier: MIT
// The list views give the same answers on one thread and on many: which tasks pass, in which
// order, and what is counted, for the generated list and for random lines of the task-line
// grammar, with 1, 2 and 7 threads (7 cuts the work at other places than 2).

#include "core/document/QuoArrayController.h"
#include "core/document/QuoDocument.h"
#include "core/listviews/QuoCountsStage.h"
#include "core/listviews/QuoFilterStage.h"
#include "core/listviews/QuoListViewEngine.h"
#include "core/listviews/QuoTaskFiltering.h"
#include "core/listviews/QuoTaskSorting.h"
#include "core/model/QuoTaskList.h"
#include "core/parallel/QuoParallel.h"

#include "QuoTaskLineGrammar.h"
#include "QuoTestClock.h"
#include "TaskListGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

namespace {

constexpr int kThreadCounts[] = {1, 2, 7};

// Restores the default thread count however the test ends.
struct Threads {
    explicit Threads(int n) { QuoParallel::setThreadCount(n); }
    ~Threads() { QuoParallel::setThreadCount(0); }
};

// The whole list arranged by a fresh list view sorting by the type, counting nothing.
QList<QuoTaskPtr> arrangedByAFreshView(const QList<QuoTaskPtr> &tasks, QuoSortType type)
{
    QuoTaskList list;
    list.reset(tasks);
    QuoListViewEngine engine;
    engine.setCounting(false);
    engine.setSortType(type);
    engine.arrange(list);
    return engine.arrangedTasks();
}

// Enough tasks that every stage cuts its work into several ranges.
QStringList corpusLines()
{
    QStringList lines = QuoTaskListGenerator::lines(45000, 7);
    std::mt19937_64 rng(15);
    for (int i = 0; i < 30000; ++i) {
        QString line = QuoTaskLineGrammar::randomLine(rng);
        if (!line.trimmed().isEmpty())
            lines.append(line);
    }
    // Lines that agree on their first characters, so that sorting compares whole keys.
    for (int i = 0; i < 3000; ++i)
        lines.append(QStringLiteral("(B) 2026-01-02 a long line that begins the same way as many others, "
                                    "caf\u00e9 number %1 +Proj%2 @ctx%3")
                         .arg(i % 97)
                         .arg(i % 13)
                         .arg(i % 5));
    return lines;
}

// Everything a count says, in one comparable value.
std::map<QString, qint64> countsOf(const QuoTasklistMetadata &m)
{
    std::map<QString, qint64> out{
        {QStringLiteral("all"), m.allTaskCount()},          {QStringLiteral("completed"), m.completedTaskCount()},
        {QStringLiteral("incomplete"), m.incompleteTaskCount()}, {QStringLiteral("dueToday"), m.dueTodayTaskCount()},
        {QStringLiteral("overdue"), m.overdueTaskCount()},  {QStringLiteral("notDue"), m.notDueTaskCount()},
        {QStringLiteral("noDueDate"), m.noDueDateTaskCount()}, {QStringLiteral("hidden"), m.hiddenCount()},
        {QStringLiteral("projects"), m.projectsCount()},    {QStringLiteral("contexts"), m.contextsCount()},
        {QStringLiteral("priorities"), m.prioritiesCount()},
    };
    for (auto it = m.projectTaskCounts().cbegin(); it != m.projectTaskCounts().cend(); ++it)
        out[QStringLiteral("+") + it.key()] = it.value();
    for (auto it = m.contextTaskCounts().cbegin(); it != m.contextTaskCounts().cend(); ++it)
        out[QStringLiteral("@") + it.key()] = it.value();
    for (auto it = m.priorityTaskCounts().cbegin(); it != m.priorityTaskCounts().cend(); ++it)
        out[QStringLiteral("(") + it.key()] = it.value();
    return out;
}

struct Arrangement {
    std::vector<const QuoTask *> rows;
    std::map<QString, qint64> all, shown;
    bool operator==(const Arrangement &) const = default;
};

// What one view shows after each search text typed into it (and deleted again), under one
// sort type: a view that keeps what earlier texts showed, as a window's does.
std::vector<Arrangement> searchSession(const QList<QuoTaskPtr> &tasks, QuoSortType type)
{
    QuoTaskList list;
    list.reset(tasks);
    QuoListViewEngine engine;
    QObject::connect(&list, &QuoTaskList::changed, [&engine](const QuoTaskListBatch &batch) { engine.apply(batch); });
    engine.setSortType(type);
    const QuoPredicatePtr hide = QuoPredicate::parse(QStringLiteral("thresholdState != 3 AND isHidden == 0")).predicate;
    std::vector<Arrangement> out;
    for (const QString &text : {QString(), QStringLiteral("c"), QStringLiteral("ca"), QStringLiteral("caf"),
                                QStringLiteral("caf\u00e9"), QStringLiteral("caf"), QStringLiteral("c"),
                                QStringLiteral("+proj @ctx"), QStringLiteral("\u00e9"), QString()}) {
        const QuoPredicatePtr search = QuoTaskFiltering::searchPredicate(text);
        engine.setPredicate(search ? QuoPredicate::allOf({hide, search}) : hide);
        engine.arrange(list);
        Arrangement a;
        for (const QuoTaskPtr &t : engine.arrangedTasks())
            a.rows.push_back(t.get());
        a.all = countsOf(engine.allMetadata());
        a.shown = countsOf(engine.shownMetadata());
        out.push_back(std::move(a));
    }
    // Then an edit: the one line changed is folded again and the rest stay as kept.
    engine.setPredicate(QuoPredicate::allOf({hide, QuoTaskFiltering::searchPredicate(QStringLiteral("caf"))}));
    engine.arrange(list);
    list.replace(list.size() / 3, std::make_shared<QuoTask>(QStringLiteral("(A) a CAFÉ now +edited"), 999999));
    engine.arrange(list);
    Arrangement a;
    for (const QuoTaskPtr &t : engine.arrangedTasks())
        a.rows.push_back(t->taskId() == 999999 ? nullptr : t.get());
    a.all = countsOf(engine.allMetadata());
    a.shown = countsOf(engine.shownMetadata());
    out.push_back(std::move(a));
    return out;
}

class QuoParallelListView : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_tasks = new QList<QuoTaskPtr>(QuoDocument::tasksFromLines(corpusLines())); }
    static void TearDownTestSuite()
    {
        delete s_tasks;
        s_tasks = nullptr;
    }
    static QList<QuoTaskPtr> *s_tasks;
};

QList<QuoTaskPtr> *QuoParallelListView::s_tasks = nullptr;

// Filter, counts and order together, every search text of a session, with 1, 2 and 7
// threads; and what is shown is what the predicate says of each task, in the order a sort of
// the list on its own gives.
TEST_F(QuoParallelListView, SearchSessionsAreTheSameOnAnyNumberOfThreads)
{
    QuoTestClock clock(QDate(2026, 1, 15));
    for (const QuoSortType type : {QuoSortType::Priority, QuoSortType::Project, QuoSortType::Alphabetical}) {
        SCOPED_TRACE(QuoTaskSorting::sortTypeName(type).toStdString());
        std::vector<Arrangement> first;
        for (const int threads : kThreadCounts) {
            SCOPED_TRACE(threads);
            const Threads use(threads);
            const std::vector<Arrangement> session = searchSession(*s_tasks, type);
            if (first.empty()) {
                first = session;
                continue;
            }
            ASSERT_EQ(session.size(), first.size());
            for (size_t k = 0; k < session.size(); ++k) {
                SCOPED_TRACE(k);
                EXPECT_TRUE(session[k].rows == first[k].rows) << "rows differ";
                EXPECT_EQ(session[k].all, first[k].all);
                EXPECT_EQ(session[k].shown, first[k].shown);
            }
        }
        // The fourth text ("café"): the tasks the predicate holds for, sorted as a list is.
        const QuoPredicatePtr expected = QuoPredicate::allOf(
            {QuoPredicate::parse(QStringLiteral("thresholdState != 3 AND isHidden == 0")).predicate,
             QuoTaskFiltering::searchPredicate(QStringLiteral("caf\u00e9"))});
        QList<QuoTaskPtr> passing;
        for (const QuoTaskPtr &t : std::as_const(*s_tasks)) {
            if (expected->evaluate(*t))
                passing.append(t);
        }
        {
            const Threads one(1);
            QuoTaskSorter().sort(passing, type);
        }
        std::vector<const QuoTask *> rows;
        for (const QuoTaskPtr &t : std::as_const(passing))
            rows.push_back(t.get());
        EXPECT_GT(rows.size(), 100u);
        EXPECT_TRUE(first[4].rows == rows) << "rows are not the passing tasks in sort order";
    }
}

// A sort of the whole list (collation keys made afresh by each sorter) gives the same order
// on any number of threads, ties kept in list order, for every sort type; so does the order
// a list view keeps.
TEST_F(QuoParallelListView, SortsAreTheSameOnAnyNumberOfThreads)
{
    QuoTestClock clock(QDate(2026, 1, 15));
    // Tasks that tie on every key, far apart in the list, must keep their order.
    QList<QuoTaskPtr> tasks = *s_tasks;
    for (int i = 0; i < 4; ++i)
        tasks.insert(tasks.size() * i / 4, std::make_shared<QuoTask>(QStringLiteral("(C) tie +same @same"), 900000 + i));
    for (const QuoSortType type : QuoSortTypes::all) {
        SCOPED_TRACE(QuoTaskSorting::sortTypeName(type).toStdString());
        std::vector<const QuoTask *> first;
        for (const int threads : kThreadCounts) {
            SCOPED_TRACE(threads);
            const Threads use(threads);
            QList<QuoTaskPtr> sorted = tasks;
            QuoTaskSorter().sort(sorted, type);
            std::vector<const QuoTask *> order;
            for (const QuoTaskPtr &t : std::as_const(sorted))
                order.push_back(t.get());
            std::vector<const QuoTask *> viewOrder;
            for (const QuoTaskPtr &t : arrangedByAFreshView(tasks, type))
                viewOrder.push_back(t.get());
            EXPECT_TRUE(viewOrder == order) << "the view's order is not the sorter's";
            if (first.empty())
                first = order;
            else
                EXPECT_TRUE(order == first) << "order differs from the one on one thread";
        }
        std::vector<qint64> ties;
        for (const QuoTask *t : first) {
            if (t->taskId() >= 900000)
                ties.push_back(qint64(t->taskId()));
        }
        EXPECT_TRUE(std::is_sorted(ties.begin(), ties.end()));
        EXPECT_EQ(ties.size(), 4u);
    }
}

// Lines made to tie: long shared starts that differ only past the key bytes a sort item holds,
// lines equal but for case (equal keys), accents and case against each other, blank lines,
// characters outside the prefix tables early in a line, shared and case-variant projects and
// contexts, repeated task ids. Sorted whole and through a list view, on 1, 2 and 7 threads,
// every type gives the order of a plain stable sort by the sorter's own comparison.
TEST_F(QuoParallelListView, TiesAndSharedStartsSortAsTheComparisonOrdersThem)
{
    QuoTestClock clock(QDate(2026, 1, 15));
    std::mt19937_64 rng(42);
    const QString starts[] = {
        QStringLiteral("(B) 2026-01-02 the same long start of a line shared by many tasks "),
        QStringLiteral("x 2026-01-03 2025-12-30 another long start that many lines share "),
        QStringLiteral("2026-01-04 "),
        QString(),
    };
    const QString words[] = {QStringLiteral("cafe"), QStringLiteral("caf\u00e9"), QStringLiteral("Caf\u00e9"),
                             QStringLiteral("CAFE"), QStringLiteral("call"), QStringLiteral("Call"),
                             QStringLiteral("\u65e5\u672c"), QStringLiteral("z\u00f3\u0142w"), QStringLiteral("+Home"),
                             QStringLiteral("+home"), QStringLiteral("@Phone"), QStringLiteral("@phone"),
                             QStringLiteral("due:2026-01-20"), QStringLiteral("t:2026-01-10"), QStringLiteral("a")};
    QStringList lines;
    QList<QuoTaskPtr> tasks;
    for (int i = 0; i < 40000; ++i) {
        QString line = starts[rng() % std::size(starts)];
        const int count = int(rng() % 4);
        for (int w = 0; w < count; ++w)
            line += (w ? QStringLiteral(" ") : QString()) + words[rng() % std::size(words)];
        if (rng() % 50 == 0)
            line.clear();   // a blank line
        lines.append(line);
        tasks.append(std::make_shared<QuoTask>(line, quint64(rng() % 30000)));
    }
    // The same lines as a read makes them: the characters of all lines in one allocation (one
    // byte per character where they are Latin-1, in UTF-16 in another), and some task objects
    // at two places of the list.
    const QString utf16 = lines.join(QString());
    const QByteArray latin1 = utf16.toLatin1();
    QList<QuoTaskLine> pieces;
    qsizetype at = 0;
    for (const QString &line : std::as_const(lines)) {
        const bool isLatin1 = std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x100; });
        pieces.append(isLatin1 ? QuoTaskLine::sharingLatin1(latin1, latin1.constData() + at, line.size())
                               : QuoTaskLine::sharingUtf16(utf16, reinterpret_cast<const char16_t *>(utf16.utf16()) + at,
                                                          line.size()));
        at += line.size();
    }
    QList<QuoTaskPtr> read = QuoDocument::tasksFromLines(pieces);
    for (int i = 0; i < 200; ++i)
        read.insert(qsizetype(rng() % quint64(read.size())), read.at(qsizetype(rng() % quint64(read.size()))));
    auto comparisonOrder = [](QList<QuoTaskPtr> expected, QuoSortType type) {
        QuoTaskSorter reference;
        std::stable_sort(expected.begin(), expected.end(), [&](const QuoTaskPtr &a, const QuoTaskPtr &b) {
            return reference.compare(*a, *b, type) < 0;
        });
        return expected;
    };
    for (const QuoSortType type : QuoSortTypes::all) {
        SCOPED_TRACE(QuoTaskSorting::sortTypeName(type).toStdString());
        const QList<QuoTaskPtr> expected = comparisonOrder(tasks, type);
        const QList<QuoTaskPtr> expectedRead = comparisonOrder(read, type);
        for (const int threads : kThreadCounts) {
            SCOPED_TRACE(threads);
            const Threads use(threads);
            QList<QuoTaskPtr> sorted = tasks;
            QuoTaskSorter().sort(sorted, type);
            EXPECT_TRUE(sorted == expected) << "the sort is not the comparison's order";
            EXPECT_TRUE(arrangedByAFreshView(tasks, type) == expected) << "the view's order is not the comparison's";

            // Sorted again by the same sorter after a tenth of the lines changed (in their task
            // objects and by new ones): the keys kept and the keys made again give that order too.
            QuoTaskSorter sorter;
            QList<QuoTaskPtr> again = read;
            sorter.sort(again, type);
            EXPECT_TRUE(again == expectedRead) << "the sort of the lines as read is not the comparison's order";
            QList<QuoTaskPtr> changed;
            std::mt19937_64 edits(7);
            for (const QuoTaskPtr &t : std::as_const(read)) {
                const quint64 e = edits() % 20;
                if (e == 0)
                    changed.append(std::make_shared<QuoTask>(t->rawText() + QStringLiteral(" caf\u00e9"), t->taskId()));
                else if (e == 1)
                    changed.append(std::make_shared<QuoTask>(words[edits() % std::size(words)], t->taskId()));
                else
                    changed.append(t);
            }
            QList<QuoTaskPtr> resorted = changed;
            sorter.sort(resorted, type);
            EXPECT_TRUE(resorted == comparisonOrder(changed, type)) << "the re-sort is not the comparison's order";
        }
    }
}

// A search field typed into and deleted from at random, with now and then a task edited, a
// task added or one removed: after every step the kept view (whose filter starts from what
// earlier texts showed, whose counts follow the slots that changed, and whose rows hand their
// task pointers on) and the list view of a document both show what a fresh view shows for the
// same text, task object for task object, and count the same; on 1, 2 and 7 threads.
// A view keeps the lines folded for search one after another in one block and searches them
// again for each later word: a word counts only where it lies within one line, never where
// the end of one line and the start of the next spell it. Each line is checked against the
// predicate on the task itself, on 1, 2 and 7 threads (the list is long enough to be cut
// into ranges).
TEST_F(QuoParallelListView, KeptFoldedLinesFindAWordWithinALineOnly)
{
    const QStringList fixture = {
        QStringLiteral("caf\u00e9 first line"),        // the word at the very start of a stretch
        QStringLiteral("ends with ca"),                // "ca" + "fé" of the next line: no match
        QStringLiteral("f\u00e9 starts this one"),
        QStringLiteral("caf\u00e9"),                   // a line of exactly the word
        QStringLiteral("CAFE"),                        // case folded
        QStringLiteral("Caf\u00c9 crème"),             // a mark folded away
        QStringLiteral("ca"),                          // lines shorter than the word, which
        QStringLiteral("f"),                           // spell it together
        QStringLiteral("e"),
        QStringLiteral("\u65e5\u672c\u8a9e caf\u00e9"),  // wide units among the bytes
        QStringLiteral("\u65e5\u672c\u8a9e only"),
        QStringLiteral("no word here caf"),
        QStringLiteral("e at the start"),
        QStringLiteral("xcafex inside a word"),
        QStringLiteral("cafcafe repeated start"),
        QStringLiteral("last line caf\u00e9"),         // the word at the very end of a stretch
    };
    QStringList lines;
    for (int i = 0; i < 2500; ++i)
        lines += fixture;
    const QList<QuoTaskPtr> tasks = QuoDocument::tasksFromLines(lines);
    for (const int threads : kThreadCounts) {
        SCOPED_TRACE(threads);
        const Threads use(threads);
        QuoTaskList list;
        list.reset(tasks);
        QuoListViewEngine engine;
        // Every line folded and kept in list order by a first search, then narrowed and
        // widened letter by letter: the later words search the kept lines.
        for (const QString &text : {QStringLiteral("zq"), QStringLiteral("c"), QStringLiteral("ca"),
                                    QStringLiteral("caf"), QStringLiteral("caf\u00e9"), QStringLiteral("f\u00e9"),
                                    QStringLiteral("cafe"), QStringLiteral("e"), QStringLiteral("af\u00e9 c")}) {
            SCOPED_TRACE(text.toStdString());
            const QuoPredicatePtr predicate = QuoTaskFiltering::searchPredicate(text);
            engine.setPredicate(predicate);
            engine.arrange(list);
            std::vector<quint32> expected;
            for (qsizetype i = 0; i < list.size(); ++i) {
                if (predicate->evaluate(*list.at(i)))
                    expected.push_back(quint32(i));
            }
            std::vector<quint32> shown = engine.arrangedSlots();
            std::sort(shown.begin(), shown.end());
            ASSERT_TRUE(shown == expected) << shown.size() << " shown, " << expected.size() << " expected";
            if (text == QStringLiteral("caf\u00e9")) {
                EXPECT_EQ(expected.size(), size_t(2500 * 8));
            }
        }
    }
}

// The shown counts follow the filter from keystroke to keystroke (counting what changed, or
// afresh, as what the filter tells of its passes suggests), also across filter updates the
// counts never saw (a keystroke; an edit after one): after each they equal a fresh count of
// the tasks the predicate holds for, on 1, 2 and 7 threads.
TEST_F(QuoParallelListView, ShownCountsFollowTheFilterThroughKeystrokes)
{
    QuoTestClock clock(QDate(2026, 1, 15));
    const QuoPredicatePtr hide = QuoPredicate::parse(QStringLiteral("thresholdState != 3 AND isHidden == 0")).predicate;
    const QString texts[] = {QString(),          QStringLiteral("c"),   QStringLiteral("ca"), QStringLiteral("caf"),
                             QStringLiteral("ca"), QString(),            QStringLiteral("zzq"), QString(),
                             QStringLiteral("c"),  QStringLiteral("caf\u00e9")};
    for (const int threads : kThreadCounts) {
        SCOPED_TRACE(threads);
        const Threads use(threads);
        QuoTaskList list;
        list.reset(*s_tasks);
        QuoFilterStage filter;
        QuoCountsStage counts;
        QObject::connect(&list, &QuoTaskList::changed, [&](const QuoTaskListBatch &batch) {
            filter.apply(batch);
            counts.apply(batch);
        });
        for (size_t k = 0; k < std::size(texts); ++k) {
            SCOPED_TRACE(texts[k].toStdString());
            const QuoPredicatePtr search = QuoTaskFiltering::searchPredicate(texts[k]);
            const QuoPredicatePtr predicate = search ? QuoPredicate::allOf({hide, search}) : hide;
            filter.setPredicate(predicate);
            filter.update(list);
            if (k == 6)
                continue;   // the counts never see these passes
            if (k == 8) {
                list.replace(list.size() / 2, std::make_shared<QuoTask>(QStringLiteral("(A) cafe edited +edited"), 990000));
                filter.update(list);
            }
            counts.update(list, filter.passes(), filter.lastFlips());
            QList<QuoTaskPtr> shown;
            for (const QuoTaskPtr &t : list.tasks()) {
                if (predicate->evaluate(*t))
                    shown.append(t);
            }
            QuoTasklistMetadata fresh;
            fresh.updateMetadataFromTaskArray(shown);
            ASSERT_EQ(countsOf(counts.shown()), countsOf(fresh));
        }
    }
}

TEST_F(QuoParallelListView, RandomTypingShowsWhatAFreshFilterShows)
{
    QuoTestClock clock(QDate(2026, 1, 15));
    const QuoPredicatePtr hide = QuoPredicate::parse(QStringLiteral("thresholdState != 3 AND isHidden == 0")).predicate;
    auto predicateFor = [&hide](const QString &text) {
        const QuoPredicatePtr search = QuoTaskFiltering::searchPredicate(text);
        return search ? QuoPredicate::allOf({hide, search}) : hide;
    };
    auto rowsOf = [](const QList<QuoTaskPtr> &tasks) {
        std::vector<const QuoTask *> rows;
        for (const QuoTaskPtr &t : tasks)
            rows.push_back(t.get());
        return rows;
    };
    // Letters common and rare in the corpus, a letter with a mark, and a space (two words).
    const QString letters = QStringLiteral("caf\u00e9eE +o@x 1");
    const QList<QuoTaskPtr> tasks = s_tasks->mid(0, 24000);
    for (const int threads : kThreadCounts) {
        SCOPED_TRACE(threads);
        const Threads use(threads);
        std::mt19937 rng(1500 + threads);
        QuoTaskList list;
        list.reset(tasks);
        QuoListViewEngine kept;
        QObject::connect(&list, &QuoTaskList::changed, [&kept](const QuoTaskListBatch &batch) { kept.apply(batch); });
        kept.setSortType(QuoSortType::Priority);
        QuoArrayController controller;
        controller.setTaskList(&list);
        controller.setSortType(QuoSortType::Priority);
        QString text;
        for (int step = 0; step < 60; ++step) {
            const unsigned action = rng() % 16;
            if (action < 8 && text.size() < 6) {
                text += letters[qsizetype(rng() % unsigned(letters.size()))];
            } else if (action < 13 && !text.isEmpty()) {
                text.chop(1);
            } else if (action == 13) {
                const qsizetype at = qsizetype(rng() % unsigned(list.size()));
                list.replace(at, std::make_shared<QuoTask>(QStringLiteral("(A) caf\u00e9 edited %1 +o").arg(step), 800000 + step));
            } else if (action == 14) {
                list.insert(qsizetype(rng() % unsigned(list.size())),
                            {std::make_shared<QuoTask>(QStringLiteral("new cafe %1 @x").arg(step), 700000 + step)});
            } else {
                list.remove(qsizetype(rng() % unsigned(list.size())), 1);
            }
            SCOPED_TRACE(step);
            SCOPED_TRACE(text.toStdString());
            const QuoPredicatePtr predicate = predicateFor(text);
            kept.setPredicate(predicate);
            kept.arrange(list);
            controller.setFilterPredicate(predicate);
            QuoListViewEngine fresh;
            fresh.setSortType(QuoSortType::Priority);
            fresh.setPredicate(predicate);
            fresh.arrange(list);
            const std::vector<const QuoTask *> expected = rowsOf(fresh.arrangedTasks());
            ASSERT_TRUE(rowsOf(kept.arrangedTasks()) == expected) << "the kept view shows other rows";
            ASSERT_TRUE(rowsOf(controller.arrangedObjects()) == expected) << "the document's view shows other rows";
            ASSERT_EQ(countsOf(kept.shownMetadata()), countsOf(fresh.shownMetadata()));
            ASSERT_EQ(countsOf(kept.allMetadata()), countsOf(fresh.allMetadata()));
            ASSERT_EQ(countsOf(*controller.arrangedObjectsMetadata()), countsOf(fresh.shownMetadata()));
        }
    }
}

} // namespace
