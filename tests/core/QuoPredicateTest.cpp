// SPDX-License-Identifier: MIT
#include "core/filters/QuoPredicate.h"
#include "core/filters/QuoTextSearch.h"
#include "core/model/QuoTask.h"

#include "QuoTestClock.h"
#include "TaskListGenerator.h"

#include <gtest/gtest.h>

namespace {

using Op = QuoPredicateOperator;
using C = QuoPredicateConstant;

// Whether `p` finds its word in `line` folded once and kept, the same with and without the
// set of units the line has; the two disagreeing counts as a failure of the call.
::testing::AssertionResult foldedResultIs(const QuoPredicate &p, const QString &line, int options, bool expected)
{
    // The word to look for comes from the predicate itself. One that has no raw text search ends
    // here as a failure, so the pointer is not followed when null.
    const QuoTextSearch *search = p.rawTextSearch();
    if (!search)
        return ::testing::AssertionFailure() << "no search word";
    // Both buffers are filled by foldForSearch and then only pointed at by the two FoldedText
    // values, so they have to stay alive and unchanged until the last isInFolded call.
    QByteArray bytes;
    quint64 units[2];
    const bool wide = QuoTextSearch::foldForSearch(line, options, bytes, units);
    // The size counts characters as stored, not bytes: a wide text holds two bytes for each unit,
    // so 10 bytes give a size of 5, while a narrow text of 10 bytes gives 10. Passing the byte
    // count for a wide text would let the search read past its end.
    const QuoTextSearch::FoldedText folded{bytes.constData(), wide ? bytes.size() / 2 : bytes.size(), wide};
    // The same text and size as above, plus the pointer to the unit set. Only that last member
    // differs, so a different answer must come from the use of the set.
    const QuoTextSearch::FoldedText withUnits{folded.data, folded.size, wide, units};
    // Three routes have to give the expected answer: folding inside the search, the kept folded
    // text, and the kept text with its unit set. Comparing each with `expected`, and not just with
    // one another, also catches all three being wrong in the same way.
    if (search->isIn(line) == expected && search->isInFolded(folded) == expected
        && search->isInFolded(withUnits) == expected)
        return ::testing::AssertionSuccess();
    // The callers use the result as a plain condition and write their own message with the word
    // and the line, which is why this text carries neither.
    return ::testing::AssertionFailure() << "folded search disagrees";
}

// Parses text that should be valid and fills its %d places from `args`. A failed parse is recorded
// with EXPECT, since the ASSERT macros need a function returning void, and the predicate is still
// returned; callers that run over tables therefore assert the pointer before using it.
QuoPredicatePtr parsed(const QString &text, const QList<qint64> &args = {})
{
    const QuoPredicateParseResult r = QuoPredicate::parse(text, args);
    EXPECT_TRUE(r.ok()) << text.toStdString() << ": " << r.error.toStdString();
    return r.predicate;
}

// Checks two things: parsing the canonical text gives an equal tree, and writing that tree gives
// the same text again. The parse gets no arguments, so each constant must stand in the text
// itself. ASSERT leaves only this helper, so the caller's loop goes on with the next predicate
// after a failure.
void expectRoundTrip(const QuoPredicatePtr &p)
{
    const QString text = p->canonicalText();
    SCOPED_TRACE(text.toStdString());
    const QuoPredicateParseResult r = QuoPredicate::parse(text);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(r.predicate->isEqual(*p));
    EXPECT_EQ(r.predicate->canonicalText(), text);
}

// Every comparison the rule rows and the preset store can build survives text form and back.
TEST(QuoPredicate, CanonicalTextRoundTripsEveryRuleRowAndSystemPredicate)
{
    QList<QuoPredicatePtr> all;
    const int cd = QuoPredicate::CaseInsensitive | QuoPredicate::DiacriticInsensitive;
    for (const char *key : {"rawText", "projects", "contexts", "priorityText"}) {
        for (const Op op : {Op::Contains, Op::BeginsWith, Op::EndsWith, Op::EqualTo, Op::NotEqualTo, Op::In}) {
            // Besides a plain word, the values cover the empty string and one with quotes, a
            // backslash, an accented letter and a newline, which the writer has to escape and the
            // parser has to restore for the round trip to hold.
            for (const QString &value : {QStringLiteral("home"), QString(), QStringLiteral("say \"hi\" \\ café\n")}) {
                all.append(QuoPredicate::comparison(QLatin1String(key), op, C::text(value), cd));
                all.append(QuoPredicate::comparison(QLatin1String(key), op, C::text(value), 0));
            }
        }
        all.append(QuoPredicate::notPredicate(
            QuoPredicate::comparison(QLatin1String(key), Op::Contains, C::text(QStringLiteral("x")), cd)));
    }
    // Date fields get the ordering operators as well as equality. The constant is a QDate, whose
    // text form is a CAST of a quoted date, so this also exercises the reading of CAST.
    for (const char *key : {"dueDate", "thresholdDate", "creationDate", "completionDate"}) {
        for (const Op op : {Op::EqualTo, Op::NotEqualTo, Op::LessThan, Op::LessThanOrEqualTo, Op::GreaterThan,
                            Op::GreaterThanOrEqualTo})
            all.append(QuoPredicate::comparison(QLatin1String(key), op, C::date(QDate(2026, 3, 5))));
    }
    for (const char *key : {"dueState", "thresholdState"}) {
        for (const Op op : {Op::EqualTo, Op::NotEqualTo}) {
            for (qint64 n = 0; n <= 3; ++n)
                all.append(QuoPredicate::comparison(QLatin1String(key), op, C::integer(n)));
        }
    }
    // TRUE, FALSE and the number 0 are separate constants with separate text forms: "isHidden ==
    // 0" is written back with 0, not with FALSE. Both spellings of the negative case therefore
    // need their own round trip.
    for (const char *key : {"isHidden", "completed"}) {
        all.append(QuoPredicate::comparison(QLatin1String(key), Op::EqualTo, C::flag(true)));
        all.append(QuoPredicate::comparison(QLatin1String(key), Op::EqualTo, C::flag(false)));
        all.append(QuoPredicate::comparison(QLatin1String(key), Op::EqualTo, C::integer(0)));
    }
    all.append(QuoPredicate::comparison(QStringLiteral("rawText"), Op::Like, C::text(QStringLiteral("*a?c*")), 1));
    all.append(QuoPredicate::comparison(QStringLiteral("rawText"), Op::Matches, C::text(QStringLiteral(".*\\d+.*")), 2));
    // A negative number checks that the sign is read as part of the constant.
    all.append(QuoPredicate::comparison(QStringLiteral("taskId"), Op::GreaterThan, C::integer(-12)));

    // Compound shapes: empty, one child, nested, not over compounds.
    const QuoPredicatePtr a = all[0], b = all[1], c = all[2];
    // The parts come from the start of the list: a is rawText CONTAINS[cd] "home", b the same
    // without options, c the [cd] search for the empty string. Groups inside groups of the same
    // kind matter most here: allOf({allOf({a, b}), c}) and allOf({a, b, c}) give the same results
    // but are different trees, and the text has to keep what tells them apart, also for groups
    // with one child or none.
    const QList<QuoPredicatePtr> compounds = {
        QuoPredicate::allOf({}), QuoPredicate::anyOf({}), QuoPredicate::allOf({a}), QuoPredicate::anyOf({b}),
        QuoPredicate::allOf({a, b, c}), QuoPredicate::anyOf({a, QuoPredicate::allOf({b, c})}),
        QuoPredicate::allOf({QuoPredicate::allOf({a, b}), c}), QuoPredicate::allOf({QuoPredicate::allOf({}), a}),
        QuoPredicate::allOf({QuoPredicate::allOf({QuoPredicate::allOf({a})})}),
        QuoPredicate::notPredicate(QuoPredicate::anyOf({a, b})), QuoPredicate::notPredicate(QuoPredicate::notPredicate(a)),
        QuoPredicate::notPredicate(QuoPredicate::allOf({})),
        QuoPredicate::allOf({QuoPredicate::allOf({QuoPredicate::allOf({}), QuoPredicate::allOf({b})}), c}),
    };
    all.append(compounds);
    for (const QuoPredicatePtr &p : all)
        expectRoundTrip(p);
}

TEST(QuoPredicate, ParsesTheSystemsOwnTextsAndAcceptedVariants)
{
    // Each row pairs an accepted spelling with the one form that is written back. Keywords may be
    // in any case, [DC] becomes [cd], = becomes ==, <> becomes !=, && becomes AND, and a quoted
    // date beside a date field becomes a CAST. An AND inside an OR gains parentheses. A number in
    // a CAST counts seconds from the start of 2001, so -86400, one day earlier, is written as
    // 2000-12-31.
    const struct {
        const char *input;
        QList<qint64> args;
        const char *canonical;
    } cases[] = {
        {"rawText contains ''", {}, "rawText CONTAINS \"\""},
        {"thresholdState != %d", {3}, "thresholdState != 3"},
        {"isHidden == 0", {}, "isHidden == 0"},
        {"not rawText contains[cd] 'home'", {}, "NOT rawText CONTAINS[cd] \"home\""},
        {"rawText in[DC] \"home\"", {}, "rawText IN[cd] \"home\""},
        {"completed = yes && isHidden <> false", {}, "completed == TRUE AND isHidden != FALSE"},
        {"dueDate =< '2026-03-05' || dueDate => CAST(\"2026-04-01\", \"NSDate\")", {},
         "dueDate <= CAST(\"2026-03-05\", \"NSDate\") OR dueDate >= CAST(\"2026-04-01\", \"NSDate\")"},
        {"a", {}, nullptr},
        {"  truepredicate  ", {}, "TRUEPREDICATE"},
        {"!(dueState == 1 or dueState == 0) and priorityText beginswith 'A'", {},
         "NOT (dueState == 1 OR dueState == 0) AND priorityText BEGINSWITH \"A\""},
        {"dueState == 1 AND dueState == 2 OR isHidden == 1", {},
         "(dueState == 1 AND dueState == 2) OR isHidden == 1"},
        {"creationDate > CAST(-86400, \"NSDate\")", {}, "creationDate > CAST(\"2000-12-31\", \"NSDate\")"},
    };
    for (const auto &c : cases) {
        if (!c.canonical)
            continue;
        SCOPED_TRACE(c.input);
        const QuoPredicatePtr p = parsed(QString::fromUtf8(c.input), c.args);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->canonicalText(), QString::fromUtf8(c.canonical));
    }
    // The canonical text alone would not show how the parts are stored, so the tree is looked at
    // directly: the argument 3 must have become an integer constant, with nothing left of the
    // placeholder.
    const QuoPredicatePtr p = parsed(QStringLiteral("thresholdState != %d"), {3});
    EXPECT_EQ(p->kind(), QuoPredicate::Kind::Comparison);
    EXPECT_EQ(p->key(), QuoTaskKey::ThresholdState);
    EXPECT_EQ(p->operatorType(), Op::NotEqualTo);
    EXPECT_EQ(p->constant(), C::integer(3));
    // The spelling "completed" resolves to the key IsCompleted, while keyPath keeps the name as it
    // was typed. That is what lets the canonical text repeat the user's spelling although both
    // names read the same property.
    EXPECT_EQ(parsed(QStringLiteral("completed == 1"))->key(), QuoTaskKey::IsCompleted);
    EXPECT_EQ(parsed(QStringLiteral("completed == 1"))->keyPath(), QStringLiteral("completed"));
}

TEST(QuoPredicate, ParseErrorsNameThePosition)
{
    // Positions count from 0 and point at the start of the offending part, or at the length of the
    // text when something is missing at the end. In "rawText CONTAINS 'open" the opening quote is
    // at 17, and that is reported, not the end; "dueState == 1 AND" is 17 characters long, so the
    // missing condition is at 17.
    const struct {
        const char *input;
        qsizetype position;
        const char *fragment;
    } cases[] = {
        {"", 0, "end of the text"},
        {"rawText", 7, "operator"},
        {"rawText CONTAINS", 16, "value"},
        {"rawText CONTAINS 'open", 17, "unterminated"},
        {"noSuchField == 1", 0, "unknown field"},
        {"dueState == 1 AND", 17, "end of the text"},
        {"(dueState == 1", 14, ")"},
        {"dueState == 1)", 13, "unexpected"},
        {"thresholdState != %d", 18, "%d"},
        {"dueDate < '2026-02-30'", 10, "no date"},
        {"rawText CONTAINS[x] 'a'", 16, "option"},
        {"dueState == 1.5", 12, "whole numbers"},
        {"dueState # 1", 9, "operator"},
        {"AND dueState == 1", 4, "condition"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        // No arguments are passed, which is what makes the %d row an error: the placeholder has
        // nothing to take its value from.
        const QuoPredicateParseResult r = QuoPredicate::parse(QString::fromUtf8(c.input));
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.errorPosition, c.position) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.fragment))) << r.error.toStdString();
        // The message is meant for people and counts from 1, while errorPosition counts from 0:
        // position 18 must appear as "character 19".
        EXPECT_TRUE(r.error.contains(QStringLiteral("character %1").arg(c.position + 1))) << r.error.toStdString();
    }
}

TEST(QuoPredicate, DeepNestingIsAnErrorNotACrash)
{
    // A hundred levels of parentheses and NOT parse; far more is refused with a message
    // instead of exhausting the stack.
    const QString ok = QString("(").repeated(50) + QString("NOT ").repeated(49) + "dueState == 1"
        + QString(")").repeated(50);
    // The text has 50 parentheses and 49 NOTs, 99 levels together, which stays just within the
    // limit of 100.
    EXPECT_TRUE(QuoPredicate::parse(ok).ok()) << QuoPredicate::parse(ok).error.toStdString();
    // The last text, with 101 parentheses, is the first depth over the limit and pins the
    // boundary; the two with 100000 levels show that the depth is checked while descending, for
    // parentheses and for NOT alike.
    for (const QString &deep : {QString("(").repeated(100000) + "dueState == 1" + QString(")").repeated(100000),
                                QString("NOT ").repeated(100000) + "dueState == 1",
                                QString("(").repeated(101) + "dueState == 1" + QString(")").repeated(101)}) {
        const QuoPredicateParseResult r = QuoPredicate::parse(deep);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.error.contains("nested more than 100 levels")) << r.error.toStdString();
    }
}

TEST(QuoPredicate, EvaluatesEveryKindOfComparisonAgainstTasks)
{
    // Sets the day the state rows count from. With 2026-03-10 as today, a task due on 2026-03-09
    // has dueState 0 and one due on 2026-03-10 has 1. The clock has to exist before the tasks are
    // evaluated, and changing its date means changing those rows too.
    QuoTestClock clock(QDate(2026, 3, 10));
    // Rules worth knowing before adding rows: an empty word matches nothing, not even an empty
    // line. IN asks whether the line is inside the constant, the reverse of CONTAINS. MATCHES must
    // cover the whole line, so \d{3} fails on "room 101" and .*\d{3}.* succeeds; a broken pattern
    // gives false. A constant of the wrong type is unequal, so dueState == "1" is false and != is
    // true. State 3 is no due date for dueState, but a date still to come for thresholdState,
    // where a task without one passes != 3.
    const struct {
        const char *predicate;
        const char *task;
        bool expected;
    } cases[] = {
        {"rawText CONTAINS \"\"", "anything", false},
        {"rawText CONTAINS \"\"", "", false},
        {"rawText CONTAINS[cd] \"cafe\"", "meet at the Café +town", true},
        {"rawText CONTAINS[c] \"cafe\"", "meet at the Café", false},
        {"rawText CONTAINS[d] \"cafe\"", "meet at the CAFÉ", false},
        {"rawText CONTAINS[d] \"CAFE\"", "meet at the CAFÉ", true},
        {"rawText CONTAINS[cd] \"CAFÉ\"", "cafe e\u0301 decomposed", true},
        {"rawText CONTAINS[cd] \"straße\"", "STRASSE", true},
        {"rawText CONTAINS \"Home\"", "go home", false},
        // Positions around the eight-character blocks of the vectorised search.
        {"rawText CONTAINS[cd] \"END\"", "a fairly long line that stops at the end", true},
        {"rawText CONTAINS[cd] \"a fai\"", "a fairly long line that stops at the end", true},
        {"rawText CONTAINS[c] \"ds\"", "abcdefgh ijklmnop qrstuvwx yzabcdefds", true},
        {"rawText CONTAINS[c] \"x\"", "abcdefghijklmnopqrstuvwX", true},
        {"rawText CONTAINS[c] \"longer than the line\"", "short", false},
        {"rawText CONTAINS[cd] \"DUE:2026-03\"", "pay the rent +home @desk due:2026-03-10", true},
        {"rawText CONTAINS[cd] \"@[\"", "pay the rent +home @desk due:2026-03-10 @{", false},
        {"rawText CONTAINS[c] \"mom\"", "call MoM  and dad and mum and mo m", true},
        {"rawText CONTAINS[c] \"mom dad\"", "call mom  dad and mom and dad", false},
        {"rawText CONTAINS[c] \"HOME\"", "go home", true},
        {"NOT rawText CONTAINS[cd] \"home\"", "go HOME", false},
        {"rawText BEGINSWITH[c] \"(a)\"", "(A) call mom", true},
        {"rawText ENDSWITH[cd] \"MOM\"", "(A) call mom", true},
        {"rawText ENDSWITH \"\"", "(A) call mom", false},
        {"rawText IN[c] \"PLEASE CALL MOM TODAY\"", "call mom", true},
        {"rawText == \"call mom\"", "call mom", true},
        {"rawText ==[c] \"CALL MOM\"", "call mom", true},
        {"rawText != \"call mom\"", "call dad", true},
        {"rawText LIKE[c] \"call*m?m\"", "Call my mum", true},
        {"rawText LIKE \"call*\"", "recall", false},
        {"rawText MATCHES \".*\\\\d{3}.*\"", "room 101", true},
        {"rawText MATCHES \"\\\\d{3}\"", "room 101", false},
        {"rawText MATCHES \"(\"", "room 101", false},
        {"rawText < \"b\"", "apple", true},
        {"projects CONTAINS[cd] \"+work\"", "do it +Work +home", true},
        {"contexts == \"@phone\"", "call @phone", true},
        {"priorityText == \"A\"", "(A) top", true},
        {"priorityText != \"A\"", "no priority", true},
        {"priorityText == \"A\"", "no priority", false},
        {"dueDate == CAST(\"2026-03-10\", \"NSDate\")", "pay due:2026-03-10", true},
        {"dueDate < '2026-03-10'", "pay due:2026-03-09", true},
        {"dueDate <= '2026-03-10'", "pay due:2026-03-11", false},
        {"dueDate > '2026-03-10'", "pay", true},   // no due date reads as 9999-12-31
        {"thresholdDate >= '2026-03-10'", "pay", false},   // no threshold date reads as 1900-01-01
        {"completionDate != '2026-03-01'", "x 2026-03-01 done", false},
        {"creationDate == '2026-01-02'", "(B) 2026-01-02 thing", true},
        {"dueState == 1", "pay due:2026-03-10", true},
        {"dueState == 0", "pay due:2026-03-09", true},
        {"dueState == 3", "pay", true},
        {"thresholdState != %d", "later t:2026-03-11", false},
        {"thresholdState != %d", "today t:2026-03-10", true},
        {"thresholdState != %d", "none", true},
        {"isHidden == 0", "secret h:1", false},
        {"isHidden == FALSE", "plain", true},
        {"completed == 1", "x 2026-03-01 done", true},
        {"completed == TRUE", "open task", false},
        {"isCompleted == 1", "x 2026-03-02 done", true},
        {"dueState == \"1\"", "pay due:2026-03-10", false},
        {"dueState != \"1\"", "pay due:2026-03-10", true},
        {"rawText == 1", "1", false},
        {"priority < 70", "(C) c", true},
        {"taskId == 0", "first", true},
        {"TRUEPREDICATE", "x", true},
        {"FALSEPREDICATE", "x", false},
        {"AND (rawText CONTAINS 'a')", "a", true},
        {"OR (rawText CONTAINS 'a')", "b", false},
        {"dueState == 1 OR isHidden == 1", "h:1", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.predicate) + " on " + c.task);
        // The argument 3 goes to every row though only the %d rows take it; a predicate without a
        // placeholder has to accept the spare one.
        const QuoPredicatePtr p = parsed(QString::fromUtf8(c.predicate), {3});
        ASSERT_TRUE(p);
        const QuoTask task(QString::fromUtf8(c.task), 0);
        EXPECT_EQ(p->evaluate(task), c.expected);
        // The folded-text cache must give the same answer on a second evaluation.
        EXPECT_EQ(p->evaluate(task), c.expected);
    }
}

// The fast paths (ASCII, the per-character fold table) must agree with folding the whole
// line and the whole constant through ICU.
TEST(QuoPredicate, FastTextMatchingAgreesWithWholeTextFolding)
{
    // The added lines hold what simple per-character folding gets wrong: ß, which becomes two
    // letters, accents written as separate characters, the two small sigmas, Hangul given as
    // parts, characters outside the 16-bit range, and a ligature that the words "caffe" and "affe"
    // have to match into. The null string at the end covers an empty line.
    QStringList lines = QuoTaskListGenerator::lines(400, 3);
    lines << QStringLiteral("Ärger über Straße STRASSE straße") << QStringLiteral("cafe\u0301 caf\u00e9 CAFÉ")
          << QStringLiteral("İstanbul ıi ΣΊΣΥΦΟΣ ς σ") << QStringLiteral("한국어 \u1100\u1161 e\u0301\u0323 ǅ")
          << QStringLiteral("emoji \U0001F600 mixed 日本語 żółw")
          << QStringLiteral("c\u0301a\u0301f\u0301e\u0301 and far from it: strasse") << QStringLiteral("Stra\u00DFe ca\uFB00e")
          << QStringLiteral("\u00E9cafe e\u0301") << QString();
    // Some words are a lone accent, a single letter or empty, so that matches starting or ending
    // in the middle of what was one character in the line are tried as well.
    const QStringList needles = {"e", "CAFE", "café", "ss", "ß", "STRASSE", "über", "uber", "i", "İ", "σ", "ς",
                                 "\u0301", "e\u0301", "가", "\U0001F600", "+HOME", "@café", "due:2026", "日本", "ǆ", "caffe", "affe", "ecafe", "eee", ""};
    for (const int options : {1, 2, 3}) {
        for (const QString &needle : needles) {
            const QuoPredicatePtr p = QuoPredicate::comparison(QStringLiteral("rawText"), Op::Contains, C::text(needle), options);
            // The reference answer: both sides are folded whole and compared with a plain
            // substring search, slow but without any shortcut.
            const QString foldedNeedle = QuoPredicate::foldText(needle, options);
            for (const QString &line : lines) {
                // The word may be empty, or become so when folded. QString::contains finds an
                // empty string everywhere, while a search for an empty word has to find nothing,
                // so that case is ruled out first.
                const bool expected = !foldedNeedle.isEmpty() && QuoPredicate::foldText(line, options).contains(foldedNeedle);
                // The same from the line alone, and from the line folded once and kept.
                if (p->evaluate(QuoTask(line, 0)) != expected || p->evaluateRawText(line) != expected
                    || !foldedResultIs(*p, line, options, expected)) {
                    // The first mismatch ends the test; one cause would otherwise repeat over
                    // hundreds of lines.
                    ADD_FAILURE() << "options " << options << " needle " << needle.toStdString() << " line " << line.toStdString();
                    return;
                }
            }
        }
    }
}

// Folded lines are searched 16 bytes (or 8 units) at a time, the last places in a window
// that overlaps the ones before: a word at every place of lines of every length up to three
// windows, and a near miss, are found (or not) as in the text.
TEST(QuoPredicate, FoldedSearchFindsWordsAtEveryPlace)
{
    // The word with 日 puts a character into the line that does not fit in a byte, which brings in
    // the search over 16-bit units; the other words stay in ASCII. No word contains x, the filler,
    // so the filler cannot produce a match by itself.
    for (const QString &word : {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc"), QStringLiteral("abcdefgh"), QStringLiteral("日b")}) {
        const QuoPredicatePtr p = QuoPredicate::comparison(QStringLiteral("rawText"), Op::Contains, C::text(word), 3);
        // Three windows of 16 make 48, and 50 goes just beyond. In a line of 17, the word "a" at
        // place 16 lies past the first 16 bytes, so only the overlapping last window can find it.
        for (qsizetype length = 0; length <= 50; ++length) {
            // The near miss at -1 is held to the same bound as the real places: a word of 8 needs
            // a length of at least 7 for it.
            for (qsizetype at = -1; at + word.size() <= length; ++at) {
                // at -1: no word, but its start without its end at the last place.
                QString line(length, u'x');
                // The word replaces as many characters as it has, so the line keeps its length.
                if (at >= 0)
                    line.replace(at, word.size(), word);
                else if (length > 0)
                    line[length - 1] = word[0];
                // A word of one letter is complete with its start alone, so for it the near miss
                // is a real match, except in the empty line, where nothing was placed.
                const bool expected = at >= 0 || (word.size() == 1 && length > 0);
                if (!foldedResultIs(*p, line, 3, expected)) {
                    ADD_FAILURE() << "word " << word.toStdString() << " line " << line.toStdString();
                    return;
                }
            }
        }
    }
}

// An ASCII word found in the line as it is counts as found without folding the line: that
// must hold next to every character, also one that folds to ASCII, to nothing, or composes.
TEST(QuoPredicate, AsciiWordsMatchNextToEveryCharacterAsInTheFoldedLine)
{
    // The tested character stands between "Ab" and "Cd". "ab" ends right before it and "cd" starts
    // right after it, while "bc" can only be found when the character folds to nothing.
    const QStringList needles = {QStringLiteral("ab"), QStringLiteral("cd"), QStringLiteral("bc")};
    for (const int options : {1, 3}) {
        QList<QuoPredicatePtr> predicates;
        // Built once for each option and kept at the same index as its word, since the loop below
        // uses them for well over a hundred thousand characters.
        for (const QString &needle : needles)
            predicates.append(QuoPredicate::comparison(QStringLiteral("rawText"), Op::Contains, C::text(needle), options));
        for (char32_t c = 0x80; c < 0x20000; ++c) {
            // The values from D800 up to DFFF are surrogates, halves of a UTF-16 pair and no
            // characters in themselves.
            if (c >= 0xD800 && c < 0xE000)
                continue;
            // Characters above U+FFFF take two units in a QString, so the line is five units long
            // for most of the range's first half and six beyond it.
            const QString line = QStringLiteral("Ab") + QString::fromUcs4(&c, 1) + QStringLiteral("Cd");
            const QString folded = QuoPredicate::foldText(line, options);
            for (qsizetype i = 0; i < needles.size(); ++i) {
                // The words are lower-case ASCII and already in folded form, so only the line has
                // to be folded for the reference.
                if (predicates[i]->evaluate(QuoTask(line, 0)) != folded.contains(needles[i])) {
                    ADD_FAILURE() << "options " << options << " needle " << needles[i].toStdString() << " U+"
                                  << std::hex << quint32(c);
                    return;
                }
            }
        }
    }
}

// implies() lets a filter run only over the tasks an earlier one showed: a wrong "true" hides
// tasks, so the cases where the implication does not hold matter as much as those where it does.
TEST(QuoPredicate, ImpliesOnlyWhatTheTreesShow)
{
    // For CONTAINS on the same field with the same options, a longer word implies a word inside
    // it: lines with "café" also have "caf". Different options break that: "CÁFE" has "cafe" under
    // [cd] but not "caf" under [c]. NOT turns the direction round: "cab" lacks "caf" yet has "ca".
    // The search for an empty word matches nothing, so a search that can match does not imply it.
    // With AND, each condition on the right needs support from the left.
    const struct {
        const char *a, *b;
        bool implies;
    } cases[] = {
        {"rawText CONTAINS[cd] 'café'", "rawText CONTAINS[cd] 'caf'", true},
        {"rawText CONTAINS[cd] 'CAF'", "rawText CONTAINS[cd] 'ca'", true},
        {"rawText CONTAINS[cd] 'cafe'", "rawText CONTAINS[cd] 'CAFÉ'", true},
        {"rawText CONTAINS[cd] 'caf'", "rawText CONTAINS[cd] 'café'", false},
        {"rawText CONTAINS[cd] 'cb'", "rawText CONTAINS[cd] 'ca'", false},
        {"rawText CONTAINS[cd] 'cafe'", "rawText CONTAINS[c] 'caf'", false},
        {"rawText CONTAINS 'Caf'", "rawText CONTAINS 'caf'", false},
        {"rawText CONTAINS[cd] 'caf'", "rawText CONTAINS[cd] ''", false},
        {"rawText CONTAINS[cd] '+home'", "projects CONTAINS[cd] 'home'", false},
        {"rawText ENDSWITH[cd] 'caf'", "rawText BEGINSWITH[cd] 'ca'", false},
        {"isHidden == 0 AND rawText CONTAINS[cd] 'ca'", "isHidden == 0", true},
        {"(thresholdState != 3 AND isHidden == 0) AND (rawText CONTAINS[cd] 'ca' AND rawText CONTAINS[cd] 'e')",
         "(thresholdState != 3 AND isHidden == 0) AND (rawText CONTAINS[cd] 'c')", true},
        {"(thresholdState != 3 AND isHidden == 0) AND (rawText CONTAINS[cd] 'c')",
         "(thresholdState != 3 AND isHidden == 0) AND (rawText CONTAINS[cd] 'ca' AND rawText CONTAINS[cd] 'e')", false},
        {"isHidden == 0", "isHidden == 0 AND rawText CONTAINS[cd] 'ca'", false},
        {"isHidden == 0 OR rawText CONTAINS[cd] 'caf'", "isHidden == 0 OR rawText CONTAINS[cd] 'cafe'", false},
        {"NOT rawText CONTAINS[cd] 'caf'", "NOT rawText CONTAINS[cd] 'ca'", false},
        {"isHidden == 0 OR dueState == 1", "isHidden == 0 OR dueState == 1", true},
        {"dueState == 1", "TRUEPREDICATE", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " => " + c.b);
        const QuoPredicatePtr a = parsed(QString::fromUtf8(c.a)), b = parsed(QString::fromUtf8(c.b));
        ASSERT_TRUE(a && b);
        // Asked in one direction only; rows that matter both ways stand in the table twice with
        // the sides swapped.
        EXPECT_EQ(a->implies(*b), c.implies);
    }
}

TEST(QuoPredicate, ChangedTaskTextIsFoldedAfreshAndCompoundsCombine)
{
    // The word has an accent and the lines differ in case, so the answers depend on folded text.
    // The task is evaluated before each change, which gives it folded text to keep; setRawText
    // must drop that, or "Ärger" would still count as a match. The second change goes back to a
    // match to show that a kept "false" does not survive either.
    const QuoPredicatePtr p = parsed(QStringLiteral("rawText CONTAINS[cd] 'élan'"));
    QuoTask task(QStringLiteral("ÉLAN vital"), 1);
    EXPECT_TRUE(p->evaluate(task));
    task.setRawText(QStringLiteral("Ärger"));
    EXPECT_FALSE(p->evaluate(task));
    task.setRawText(QStringLiteral("plein d'élan"));
    EXPECT_TRUE(p->evaluate(task));

    const QuoTask t(QStringLiteral("a"), 0);
    // An empty allOf has no child that fails and is true; an empty anyOf has no child that holds
    // and is false. They serve as constants for the compounds below, where the deciding child
    // comes second, so stopping after the first would give the wrong answer.
    const QuoPredicatePtr yes = QuoPredicate::allOf({}), no = QuoPredicate::anyOf({});
    EXPECT_TRUE(yes->evaluate(t));
    EXPECT_FALSE(no->evaluate(t));
    EXPECT_FALSE(QuoPredicate::allOf({yes, no})->evaluate(t));
    EXPECT_TRUE(QuoPredicate::anyOf({no, yes})->evaluate(t));
    EXPECT_TRUE(QuoPredicate::notPredicate(no)->evaluate(t));
    // The parser refuses an unknown field, but a predicate built directly can still carry one; it
    // evaluates to false.
    EXPECT_FALSE(QuoPredicate::comparison(QStringLiteral("bogus"), Op::EqualTo, C::integer(0))->evaluate(t));
}

} // namespace
