// SPDX-License-Identifier: MIT
#include "core/listviews/QuoTaskSorting.h"

#include "core/filters/QuoPredicate.h"
#include "core/listviews/QuoListViewEngine.h"
#include "core/listviews/QuoTaskFiltering.h"
#include "core/model/QuoTaskList.h"
#include "core/parallel/QuoParallel.h"

#include "QuoTestClock.h"
#include "TaskListGenerator.h"

#include <unicode/coll.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <functional>
#include <random>

#include <gtest/gtest.h>

namespace {

QList<QuoTaskPtr> tasksOf(const QStringList &lines)
{
    QList<QuoTaskPtr> tasks;
    for (qsizetype i = 0; i < lines.size(); ++i)
        tasks.append(std::make_shared<QuoTask>(lines[i], quint64(i)));
    return tasks;
}

// A task list with a list view's engine following it, as a window holds them.
struct ListView {
    QuoTaskList list;
    QuoListViewEngine engine;
    explicit ListView(const QList<QuoTaskPtr> &tasks = {})
    {
        QObject::connect(&list, &QuoTaskList::changed, [this](const QuoTaskListBatch &batch) { engine.apply(batch); });
        list.reset(tasks);
    }
    QList<QuoTaskPtr> arranged(const QuoPredicatePtr &filter, QuoSortType type)
    {
        engine.setPredicate(filter);
        engine.setSortType(type);
        engine.arrange(list);
        return engine.arrangedTasks();
    }
};

// What a fresh list view shows of the tasks.
QList<QuoTaskPtr> arrangedFresh(const QList<QuoTaskPtr> &tasks, const QuoPredicatePtr &filter, QuoSortType type)
{
    ListView view(tasks);
    return view.arranged(filter, type);
}

QStringList sortedLines(const QStringList &lines, qint64 type)
{
    QList<QuoTaskPtr> tasks = tasksOf(lines);
    QuoTaskSorter sorter;
    sorter.sort(tasks, QuoSortType(type));
    QStringList out;
    for (const QuoTaskPtr &t : tasks)
        out.append(t->rawText());
    return out;
}

// Each case lists the lines in the expected order; the input is that list reversed (and the ids
// follow the input), so only the keys can produce the order.
TEST(QuoTaskSorting, EachSortTypeOrdersByItsKeys)
{
    QuoTestClock clock(QDate(2026, 3, 10));
    const struct {
        const char *name;
        qint64 type;
        QStringList expected;
    } cases[] = {
        {"priority: letters, then completion, due state, due date, threshold", 1,
         {"(A) overdue due:2026-03-01", "(A) due today due:2026-03-10", "(A) later due:2026-04-01",
          "(A) later still t:2026-01-01 due:2026-05-01", "(A) no due", "(B) b", "(Z) z",
          "plain task", "x 2026-03-01 (A) done (not prioritized)"}},
        {"project: tasks with projects first, case ignored, then priority", 2,
         {"(A) +Alpha first", "(B) +alpha second", "+alpha +beta", "(A) +beta", "(A) no project"}},
        {"context: contexts first, then prioritized first", 3,
         {"(C) @home", "@home no priority", "@phone", "(A) no context"}},
        {"due date: dated first, completion no key", 4,
         {"x 2026-03-01 done due:2026-03-01", "(A) open due:2026-03-02", "open due:2026-03-02", "(A) undated"}},
        {"creation date", 5, {"2026-01-01 early", "2026-02-01 later", "no creation date"}},
        {"completion date: undated last", 6, {"x 2026-03-01 2026-01-01 a", "x 2026-03-05 b", "open c"}},
        {"threshold date: undated first", 7, {"(B) no threshold", "t:2026-01-01 early", "(A) t:2026-02-01", "t:2026-02-01"}},
        {"alphabetical: case ignored", 8, {"apple", "Banana", "cherry"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList input = c.expected;
        std::reverse(input.begin(), input.end());
        EXPECT_EQ(sortedLines(input, c.type).join(u'|').toStdString(), c.expected.join(u'|').toStdString());
    }
}

TEST(QuoTaskSorting, FileOrderTiesAndOutOfRangeTypes)
{
    const QStringList lines = {"c", "a", "b"};
    EXPECT_EQ(sortedLines(lines, 0), lines);
    EXPECT_EQ(sortedLines(lines, 12), lines);   // above 8 orders like "File"
    // Equal keys keep their input order (stable), also under "Alphabetical".
    EXPECT_EQ(sortedLines({"Same", "same", "SAME"}, 8), (QStringList{"Same", "same", "SAME"}));
    // Under "Priority", equal keys fall back to the task id.
    QList<QuoTaskPtr> tasks = {std::make_shared<QuoTask>(QStringLiteral("(A) x"), 5),
                               std::make_shared<QuoTask>(QStringLiteral("(A) x"), 2)};
    QuoTaskSorter sorter;
    sorter.sort(tasks, QuoSortType::Priority);
    EXPECT_EQ(tasks[0]->taskId(), 2u);
    // A blank task has no dates and comes first under the date sorts.
    EXPECT_EQ(sortedLines({"due:2026-01-01", ""}, 4).front(), QString());
    EXPECT_EQ(sortedLines({"2026-01-01 created", ""}, 5).front(), QString());

    EXPECT_EQ(QuoTaskSorting::sortTypeName(QuoSortType::DueDate), QStringLiteral("Due Date"));
    EXPECT_EQ(QuoTaskSorting::sortTypeName(QuoSortType(99)), QStringLiteral("File"));
    EXPECT_EQ(QuoTaskSorting::sortTypeFromText(QStringLiteral("duedate")), QuoSortType::DueDate);
    EXPECT_EQ(QuoTaskSorting::sortTypeFromText(QStringLiteral("Completion Date")), QuoSortType::CompletionDate);
    EXPECT_EQ(QuoTaskSorting::sortTypeFromText(QStringLiteral(" 8 ")), QuoSortType::Alphabetical);
    EXPECT_FALSE(QuoTaskSorting::sortTypeFromText(QStringLiteral("9")).has_value());
    EXPECT_FALSE(QuoTaskSorting::sortTypeFromText(QStringLiteral("size")).has_value());
}

TEST(QuoTaskSorting, ChangedTaskRecomputesOnlyItsOwnCollationKey)
{
    QList<QuoTaskPtr> tasks = tasksOf({"delta", "alpha", "charlie", "bravo"});
    QuoTaskSorter sorter;
    sorter.sort(tasks, QuoSortType::Alphabetical);
    EXPECT_EQ(sorter.collationKeysComputed(), 4);
    sorter.sort(tasks, QuoSortType::Alphabetical);
    EXPECT_EQ(sorter.collationKeysComputed(), 4);
    tasks[0]->setRawText(QStringLiteral("zulu"));   // "alpha" -> "zulu"
    sorter.sort(tasks, QuoSortType::Alphabetical);
    EXPECT_EQ(sorter.collationKeysComputed(), 5);
    EXPECT_EQ(tasks.back()->rawText(), QStringLiteral("zulu"));
    EXPECT_LT(sorter.compare(*tasks[0], *tasks[1], QuoSortType::Alphabetical), 0);
}

// Lines that agree on their first 30 or more characters and differ only after a non-ASCII
// character, in accents, in case, or in length: the sorter compares the start of their keys
// and asks for the whole keys only where those agree. The order must be ICU's (a stable sort
// by ICU's comparison), from several input orders, through sort() and filterAndSort().
TEST(QuoTaskSorting, AlphabeticalOrderOfLinesThatShareLongStarts)
{
    const QString start = QStringLiteral("2026-03-04 call the office about ");
    QStringList lines;
    for (const char *tail : {"café +work", "cafe +work", "Cafe +work", "caff", "", "café", "CAFÉ", "日本語", "ü",
                             "u", "s", "\tx", "cafe\u0301", "l·l", "L", "ll", "caf\u00e9s", "ß", "ss", "\U0001F600"})
        lines << start + QString::fromUtf8(tail) << start.left(20) + QString::fromUtf8(tail);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    ASSERT_TRUE(U_SUCCESS(status));
    collator->setStrength(icu::Collator::SECONDARY);
    auto icuLess = [&](const QString &a, const QString &b) {
        return collator->compare(icu::UnicodeString(reinterpret_cast<const UChar *>(a.utf16()), int32_t(a.size())),
                                 icu::UnicodeString(reinterpret_cast<const UChar *>(b.utf16()), int32_t(b.size())))
            < 0;
    };
    std::mt19937 rng(3);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        std::shuffle(lines.begin(), lines.end(), rng);
        QStringList expected = lines;
        std::stable_sort(expected.begin(), expected.end(), icuLess);
        EXPECT_EQ(sortedLines(lines, 8), expected);
        QStringList viaFilter;
        for (const QuoTaskPtr &t : arrangedFresh(tasksOf(lines), nullptr, QuoSortType::Alphabetical))
            viaFilter << t->rawText();
        EXPECT_EQ(viaFilter, expected);
    }
}

// The order of a realistic list under every type, checked pair by pair against the key lists
// written out plainly (the sorter packs them into numbers).
TEST(QuoTaskSorting, LargeListFollowsTheKeyListsUnderEveryType)
{
    QuoTestClock clock(QDate(2026, 1, 15));
    QStringList lines = QuoTaskListGenerator::lines(3000, 7);
    lines << QString() << QStringLiteral("x 2026-13-45 bad dates due:2026-02-30 t:0000-00-00")
          << QStringLiteral("(Z) 0001-01-01 ancient due:9999-12-31");
    QList<QuoTaskPtr> tasks = tasksOf(lines);
    for (qsizetype i = 0; i < tasks.size(); i += 7)   // ids that repeat, as after deletions
        tasks[i] = std::make_shared<QuoTask>(tasks[i]->rawText(), quint64(i / 3));

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    ASSERT_TRUE(U_SUCCESS(status));
    collator->setStrength(icu::Collator::SECONDARY);
    auto text = [&](const QString &a, const QString &b) {
        return int(collator->compare(icu::UnicodeString(reinterpret_cast<const UChar *>(a.utf16()), int32_t(a.size())),
                                     icu::UnicodeString(reinterpret_cast<const UChar *>(b.utf16()), int32_t(b.size()))));
    };
    using Key = std::function<int(const QuoTask &, const QuoTask &)>;
    auto asc = [](auto f) -> Key {
        return [f](const QuoTask &a, const QuoTask &b) { const auto x = f(a), y = f(b); return x < y ? -1 : (y < x ? 1 : 0); };
    };
    auto desc = [&](auto f) -> Key { const Key k = asc(f); return [k](const QuoTask &a, const QuoTask &b) { return -k(a, b); }; };
    auto date = [](std::optional<QDate> (QuoTask::*m)() const) {
        return [m](const QuoTask &t) { const std::optional<QDate> d = (t.*m)(); return d && d->isValid() ? d->toJulianDay() : qint64(-1) << 40; };
    };
    const Key prioritized = desc([](const QuoTask &t) { return t.isPrioritized(); });
    const Key priority = asc([](const QuoTask &t) { return t.priority(); });
    const Key completed = asc([](const QuoTask &t) { return t.isCompleted(); });
    const Key dueState = asc([](const QuoTask &t) { return quint64(t.dueState()); });
    const Key due = asc(date(&QuoTask::dueDate)), threshold = asc(date(&QuoTask::thresholdDate));
    const Key created = asc(date(&QuoTask::creationDate)), done = asc(date(&QuoTask::completionDate));
    const Key id = asc([](const QuoTask &t) { return t.taskId(); });
    const Key projects = [&](const QuoTask &a, const QuoTask &b) { return text(a.projects(), b.projects()); };
    const Key contexts = [&](const QuoTask &a, const QuoTask &b) { return text(a.contexts(), b.contexts()); };
    const Key raw = [&](const QuoTask &a, const QuoTask &b) { return text(a.rawText(), b.rawText()); };
    const QList<QList<Key>> keyLists = {
        {id},
        {prioritized, priority, completed, dueState, due, threshold, id},
        {desc([](const QuoTask &t) { return t.hasProjects(); }), projects, priority, completed, due, threshold, id},
        {desc([](const QuoTask &t) { return t.hasContexts(); }), contexts, prioritized, priority, completed, due, threshold, id},
        {due, prioritized, priority, threshold, id},
        {created, id},
        {done, id},
        {threshold, prioritized, priority, completed, dueState, due, id},
        {raw},
    };
    for (const QuoSortType type : QuoSortTypes::all) {
        SCOPED_TRACE(QuoSortTypes::number(type));
        const QList<QuoTaskPtr> sorted = arrangedFresh(tasks, nullptr, type);
        ASSERT_EQ(sorted.size(), tasks.size());
        QHash<const QuoTask *, qsizetype> inputPosition;
        for (qsizetype i = 0; i < tasks.size(); ++i)
            inputPosition.insert(tasks[i].get(), i);
        int failures = 0;
        for (qsizetype i = 1; i < sorted.size() && failures < 3; ++i) {
            int c = 0;
            for (const Key &k : keyLists[qsizetype(QuoSortTypes::number(type))]) {
                if ((c = k(*sorted[i - 1], *sorted[i])) != 0)
                    break;
            }
            const bool ok = c < 0 || (c == 0 && inputPosition[sorted[i - 1].get()] < inputPosition[sorted[i].get()]);
            if (!ok) {
                ++failures;
                ADD_FAILURE() << sorted[i - 1]->rawText().toStdString() << "  before  " << sorted[i]->rawText().toStdString();
            }
        }
    }
}

} // namespace

namespace {

QStringList linesOf(const QList<QuoTaskPtr> &tasks)
{
    QStringList out;
    for (const QuoTaskPtr &t : tasks)
        out.append(t ? t->rawText() + u'#' + QString::number(t->taskId()) : QStringLiteral("<null>"));
    return out;
}

} // namespace

// The results each condition keeps between calls: filters changed at random (search words
// typed, deleted and swapped, hide conditions on and off, compound and negated searches,
// conditions on other fields) with lines edited, tasks added and removed between the calls,
// against filtering and sorting the same content afresh.
TEST(QuoTaskSorting, KeptConditionResultsAfterChangingFiltersEqualAFreshFilter)
{
    QuoTestClock clock(QDate(2026, 1, 15));
    QStringList pool = QuoTaskListGenerator::lines(1200, 21);
    pool << QStringLiteral("Café über Straße +home") << QStringLiteral("CAFE\u0301 日本語 @work")
         << QStringLiteral("x 2026-01-02 caf\u00e9 done") << QStringLiteral("ca fe h:1") << QString();
    auto parsed = [](const char *text) { return QuoPredicate::parse(QString::fromUtf8(text)).predicate; };
    const QuoPredicatePtr hide = parsed("thresholdState != 3 AND isHidden == 0");
    const QuoPredicatePtr open = parsed("isCompleted == 0");
    QList<QuoPredicatePtr> searches;
    for (const char *text : {"c", "ca", "caf", "café", "cafe", "e", "e ca", "ca e", "über", "日本", "STRASSE", "+home"})
        searches.append(QuoTaskFiltering::searchPredicate(QString::fromUtf8(text)));
    quint32 seed = 4242;
    auto rnd = [&seed](quint32 n) { seed = seed * 1664525u + 1013904223u; return (seed >> 8) % n; };
    auto anySearch = [&] { return searches[qsizetype(rnd(quint32(searches.size())))]; };
    auto nextFilter = [&]() -> QuoPredicatePtr {
        switch (rnd(8)) {
        case 0: return nullptr;
        case 1: return anySearch();
        case 2: return hide;
        case 3: return QuoPredicate::anyOf({anySearch(), anySearch()});
        case 4: return QuoPredicate::allOf({open, QuoPredicate::notPredicate(anySearch())});
        case 5: return QuoPredicate::allOf({anySearch(), hide});
        default: return QuoPredicate::allOf({hide, anySearch()});
        }
    };
    ListView kept(tasksOf(pool));
    QuoTaskList &content = kept.list;
    QList<QuoTaskPtr> previous;
    for (int round = 0; round < 150; ++round) {
        const QuoPredicatePtr filter = nextFilter();
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << (filter ? filter->canonicalText().toStdString() : "none"));
        if (round % 3 == 1) {
            for (int e = 0, edits = 1 + int(rnd(4)); e < edits; ++e) {
                const qsizetype at = qsizetype(rnd(quint32(content.size())));
                const QuoTask &t = *content.at(at);
                QString line;
                switch (rnd(4)) {
                case 0: line = pool[qsizetype(rnd(quint32(pool.size())))]; break;
                case 1: line = t.rawText() + QStringLiteral(" café"); break;
                case 2: line = t.rawText() + QStringLiteral(" t:2099-01-01"); break;
                case 3: line = QStringLiteral("x ") + t.rawText(); break;
                }
                content.replace(at, std::make_shared<QuoTask>(line, t.taskId()));
            }
        }
        if (round % 17 == 8)
            content.remove(qsizetype(rnd(quint32(content.size()))), 1);
        if (round % 23 == 11)
            content.insert(qsizetype(rnd(quint32(content.size()))), {std::make_shared<QuoTask>(QStringLiteral("new cafe"), 9999)});
        previous = kept.arranged(filter, QuoSortType::Priority);
        QList<QuoTaskPtr> fresh;
        for (const QuoTaskPtr &t : content.tasks()) {
            if (!filter || filter->evaluate(*t))
                fresh.append(t);
        }
        QuoTaskSorter().sort(fresh, QuoSortType::Priority);
        ASSERT_EQ(linesOf(previous), linesOf(fresh));
    }
}

// The kept order, updated after random edits (lines changed, tasks added, removed, replaced,
// ids changed, the list reordered), against a fresh sorter on the same content, with and
// without a filter, under every type.
TEST(QuoTaskSorting, KeptOrderAfterRandomEditsEqualsAFreshSort)
{
    QuoTestClock clock(QDate(2026, 1, 15));
    const QStringList pool = QuoTaskListGenerator::lines(4000, 11);
    const QuoPredicatePtr filter =
        QuoPredicate::parse(QStringLiteral("isCompleted == 0 AND isHidden == 0")).predicate;
    ASSERT_TRUE(filter);
    quint32 seed = 12345;
    auto rnd = [&seed](quint32 n) { seed = seed * 1664525u + 1013904223u; return (seed >> 8) % n; };
    for (const QuoSortType type : QuoSortTypes::all) {
        for (const QuoPredicatePtr &f : {QuoPredicatePtr(), filter}) {
            SCOPED_TRACE(testing::Message() << "type " << QuoSortTypes::number(type) << (f ? " filtered" : ""));
            ListView kept(tasksOf(pool.mid(0, 1500)));
            QuoTaskList &content = kept.list;
            QList<QuoTaskPtr> previous = kept.arranged(f, type);
            for (int round = 0; round < 40; ++round) {
                const int edits = round % 10 == 9 ? 400 : 1 + int(rnd(6));
                // Some rounds are one batch, as one undo group is.
                const bool batched = round % 3 == 0;
                if (batched)
                    content.beginBatch();
                for (int e = 0; e < edits; ++e) {
                    const qsizetype i = qsizetype(rnd(quint32(content.size())));
                    const QuoTask &t = *content.at(i);
                    auto line = [&] { return pool[rnd(quint32(pool.size()))]; };
                    switch (rnd(7)) {
                    case 0: content.replace(i, std::make_shared<QuoTask>(line(), t.taskId())); break;
                    case 1: content.replace(i, std::make_shared<QuoTask>(QStringLiteral("x ") + t.rawText(), t.taskId())); break;
                    case 2: content.insert(i, {std::make_shared<QuoTask>(line(), rnd(2000))}); break;
                    case 3: content.remove(i, std::min<qsizetype>(1 + qsizetype(rnd(3)), content.size() - i)); break;
                    case 4: content.replace(i, std::make_shared<QuoTask>(t.rawText(), t.taskId())); break;
                    case 5: content.replace(i, std::make_shared<QuoTask>(t.rawText(), t.taskId() + 1)); break;
                    case 6: content.insert(content.size(), {std::make_shared<QuoTask>(line(), quint64(content.size()))}); break;
                    }
                }
                if (batched)
                    content.endBatch();
                if (round == 20) {
                    QList<QuoTaskPtr> reversed = content.tasks();
                    std::reverse(reversed.begin(), reversed.end());
                    content.reset(reversed);
                }
                previous = kept.arranged(f, type);
                ASSERT_EQ(linesOf(previous), linesOf(arrangedFresh(content.tasks(), f, type))) << "round " << round;
            }
            EXPECT_LT(kept.engine.itemsPlaced(), 12000) << "most rounds placed only the edited tasks";
        }
    }
}

// Every line of a list changed over and over: the keys of old lines pile up until the sorter
// moves the live ones into fresh storage, which must leave every order right (kept or
// placed afresh) under the text types.
TEST(QuoTaskSorting, OrderStaysRightWhileReplacedKeysAreReclaimed)
{
    const QStringList pool = QuoTaskListGenerator::lines(3000, 21);
    for (const QuoSortType type : {QuoSortType::Project, QuoSortType::Alphabetical}) {
        SCOPED_TRACE(QuoSortTypes::number(type));
        ListView kept(tasksOf(pool.mid(0, 2000)));
        QuoTaskList &content = kept.list;
        QList<QuoTaskPtr> previous = kept.arranged(nullptr, type);
        for (int round = 0; round < 120; ++round) {
            // Most rounds change every line (with a long common start, so keys are long);
            // some change a few, so the kept order is updated in place.
            const qsizetype changes = round % 4 == 3 ? 3 : content.size();
            content.beginBatch();
            for (qsizetype k = 0; k < changes; ++k) {
                const qsizetype i = (k * 7 + round) % content.size();
                content.replace(i, std::make_shared<QuoTask>(
                                       QStringLiteral("2026-03-04 a long common start for every line %1 ").arg(round)
                                           + pool[(i + round) % pool.size()],
                                       content.at(i)->taskId()));
            }
            content.endBatch();
            previous = kept.arranged(nullptr, type);
            if (round % 10 == 9 || round % 4 == 3) {
                ASSERT_EQ(linesOf(previous), linesOf(arrangedFresh(content.tasks(), nullptr, type))) << "round " << round;
            }
        }
    }
}

// A list just read (ids rising, no null entry) large enough to be sorted by numbers on all
// cores: the order is the list view's, and the same for 1, 2 and 7 threads.
TEST(QuoTaskSorting, NumberSortsOfAListJustReadAreTheSameOnAnyNumberOfThreads)
{
    QuoTestClock clock(QDate(2026, 1, 15));
    const QStringList lines = QuoTaskListGenerator::lines(40000, 37);
    QList<QuoTaskPtr> tasks;
    for (qsizetype i = 0; i < lines.size(); ++i)
        tasks.append(std::make_shared<QuoTask>(lines[i], quint64(i / 2)));
    for (const QuoSortType type : {QuoSortType::File, QuoSortType::Priority, QuoSortType::DueDate,
                                   QuoSortType::CreationDate, QuoSortType::CompletionDate,
                                   QuoSortType::ThresholdDate}) {
        SCOPED_TRACE(testing::Message() << "type " << int(type));
        const QStringList expected = linesOf(arrangedFresh(tasks, nullptr, type));
        for (const int threads : {1, 2, 7}) {
            QuoParallel::setThreadCount(threads);
            QList<QuoTaskPtr> sorted = tasks;
            QuoTaskSorter().sort(sorted, type);
            EXPECT_EQ(linesOf(sorted), expected) << threads << " threads";
        }
        QuoParallel::setThreadCount(0);
    }
}

// sort() on lists large enough for its radix path (ids rising with the position, some
// repeated, as after deletions) and its comparison path (ids out of order), with null entries,
// against the list view's order of the same tasks, under every type.
TEST(QuoTaskSorting, SortOfLargeListsAgreesWithTheListViewOrder)
{
    QuoTestClock clock(QDate(2026, 1, 15));
    const QStringList lines = QuoTaskListGenerator::lines(9000, 31);
    for (const bool risingIds : {true, false}) {
        QList<QuoTaskPtr> tasks;
        std::mt19937 rng(5);
        for (qsizetype i = 0; i < lines.size(); ++i)
            tasks.append(std::make_shared<QuoTask>(lines[i], risingIds ? quint64(i / 3) : quint64(rng() % 4000)));
        for (qint64 number = 0; number < 10; ++number) {
            const QuoSortType type = QuoSortType(number);
            SCOPED_TRACE(testing::Message() << "type " << number << (risingIds ? " rising ids" : " shuffled ids"));
            const QStringList expected = linesOf(arrangedFresh(tasks, nullptr, type));
            QList<QuoTaskPtr> sorted = tasks;
            sorted.insert(17, nullptr);
            QuoTaskSorter sorter;
            sorter.sort(sorted, type);
            ASSERT_EQ(sorted.size(), tasks.size() + 1);
            EXPECT_EQ(sorted.back(), nullptr);
            sorted.removeLast();
            EXPECT_EQ(linesOf(sorted), expected);
        }
    }
}

// sortPositions() orders the positions of some tasks of a list as sort() orders those tasks:
// a subset with repeated ids, under every type, on the radix path (ids rising, no null entry)
// and the comparison path (a null entry, or ids out of order), on 1, 2 and 7 threads.
TEST(QuoTaskSorting, SortedPositionsFollowTheSortOfTheTasksAtThem)
{
    QuoTestClock clock(QDate(2026, 1, 15));
    const QStringList lines = QuoTaskListGenerator::lines(60000, 41);
    for (const auto &[risingIds, withNull] : {std::pair(true, false), std::pair(true, true), std::pair(false, true)}) {
        QList<QuoTaskPtr> tasks;
        std::mt19937 rng(9);
        for (qsizetype i = 0; i < lines.size(); ++i)
            tasks.append(std::make_shared<QuoTask>(lines[i], risingIds ? quint64(i / 2) : quint64(rng() % 20000)));
        if (withNull)
            tasks[5] = nullptr;
        std::vector<quint32> subset;
        QList<QuoTaskPtr> subsetTasks;
        for (quint32 i = 0; i < quint32(tasks.size()); ++i) {
            if (i % 3 != 1) {
                subset.push_back(i);
                subsetTasks.append(tasks[i]);
            }
        }
        for (qint64 number = 0; number < 10; ++number) {
            const QuoSortType type = QuoSortType(number);
            SCOPED_TRACE(testing::Message() << "type " << number << (risingIds ? " rising ids" : " shuffled ids")
                                            << (withNull ? ", a null entry" : ""));
            QList<QuoTaskPtr> expected = subsetTasks;
            QuoTaskSorter().sort(expected, type);
            for (const int threads : {1, 2, 7}) {
                QuoParallel::setThreadCount(threads);
                std::vector<quint32> positions = subset;
                QuoTaskSorter().sortPositions(tasks.constData(), positions, type);
                ASSERT_EQ(positions.size(), subset.size());
                if (withNull) {
                    EXPECT_EQ(positions.back(), 5u) << "the null entry goes last";
                }
                bool same = true;
                for (size_t k = 0; k < positions.size() && same; ++k)
                    same = tasks[positions[k]].get() == expected[qsizetype(k)].get();
                EXPECT_TRUE(same) << threads << " threads";
            }
            QuoParallel::setThreadCount(0);
        }
    }
}
