// SPDX-License-Identifier: MIT
// The highlighted words a row is coloured with must be exactly those the word patterns
// (QuoTaskPatterns) find, layered in the same order: compared character by character on
// tricky lines, on random lines from the grammar's pieces and on the generated task list.

#include "core/model/QuoDisplayText.h"
#include "core/model/QuoRegex.h"
#include "core/model/QuoTaskPatterns.h"

#include "QuoTaskLineGrammar.h"
#include "TaskListGenerator.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// One letter per character: the kind that shows there ('.' for none), later kinds over earlier.
std::string layersByPatterns(const QString &text)
{
    // One place per UTF-16 code unit, so match offsets index the string directly and an emoji
    // takes two places. Empty text gives an empty string on both sides.
    std::string out(size_t(text.size()), '.');
    auto paint = [&](const QuoRegex &re, char kind) {
        for (const QuoTextSpan &r : re.allMatchRanges(text))
            std::fill(out.begin() + r.start, out.begin() + r.start + r.length, kind);
    };
    // The order of these calls is part of what is compared: where two patterns cover the same
    // character, the later letter replaces the earlier. It has to stay in step with the kinds in
    // layersBySpans().
    paint(QuoTaskPatterns::project(), 'p');
    paint(QuoTaskPatterns::context(), 'c');
    paint(QuoTaskPatterns::tag(), 'g');
    // The leading and the spaced pattern share one letter, since both stand for the same kind of
    // span. The threshold pair below works the same way.
    paint(QuoTaskPatterns::leadingDueTag(), 'd');
    paint(QuoTaskPatterns::spacedDueTag(), 'd');
    paint(QuoTaskPatterns::leadingThresholdTag(), 't');
    paint(QuoTaskPatterns::spacedThresholdTag(), 't');
    paint(QuoTaskPatterns::creationDate(), 'r');
    return out;
}

std::string layersBySpans(const QString &text)
{
    // Indexed by int(s.kind), so the letters must follow the order of the enum's values and match
    // those painted in layersByPatterns(). A new kind needs its letter here as well.
    static const char kinds[] = {'p', 'c', 'g', 'd', 't', 'r'};
    std::string out(size_t(text.size()), '.');
    // Lies below kind 0, so the first span passes whatever its kind.
    int previousKind = -1;
    for (const QuoHighlightSpan &s : quoHighlightSpans(text)) {
        // Spans of one kind may follow each other, but a lower kind may not come after a higher
        // one. The painted string alone would miss a wrong order between spans that do not
        // overlap.
        EXPECT_GE(int(s.kind), previousKind) << "kinds out of layer order in " << text.toStdString();
        previousKind = int(s.kind);
        // An empty span paints nothing and would leave the two strings equal, so it has to be
        // caught here.
        EXPECT_GT(s.length, 0);
        EXPECT_LE(s.start + s.length, text.size());
        std::fill(out.begin() + s.start, out.begin() + s.start + s.length, kinds[int(s.kind)]);
    }
    return out;
}

// Counts the lines where the two differ (each reported), so a loop can stop early.
int differences(const QStringList &lines)
{
    int failures = 0;
    for (const QString &line : lines) {
        const std::string expected = layersByPatterns(line);
        const std::string actual = layersBySpans(line);
        if (expected != actual) {
            ADD_FAILURE() << "line \"" << line.toStdString() << "\"\n  patterns " << expected
                          << "\n  spans    " << actual;
            // The count is raised before the test, so the loop ends at the eleventh differing
            // line. A rule broken everywhere then prints 11 reports, not 20000.
            if (++failures > 10)
                break;
        }
    }
    return failures;
}

} // namespace

TEST(QuoHighlightSpansDifferential, TrickyLines)
{
    // No expected result is written down: each line only has to give the same letters both ways.
    // Many entries differ from a neighbour by one character, such as a date followed by a space, a
    // digit or a letter, to probe where a match may end.
    const QStringList lines = {
        QString(),
        QStringLiteral("+a"),
        QStringLiteral("+"),
        QStringLiteral("+ @ + @"),
        QStringLiteral("@home"),
        QStringLiteral("buy milk +shop"),
        QStringLiteral("+a+b @c@d +a+b"),
        QStringLiteral("mail me@example.com or x+y@z.org"),
        QStringLiteral("a@b +x @y a+b"),
        QStringLiteral("  +double  @spaced  "),
        QStringLiteral("tab\t+notproject \t@ctx\tx:y"),
        QStringLiteral("due:2020-01-05"),
        QStringLiteral("due:2020-01-05 call"),
        QStringLiteral("due:2020-01-051 call"),
        QStringLiteral("call due:2020-01-05"),
        QStringLiteral("call due:2020-01-05x"),
        QStringLiteral("call due:2020-01-05 due:2020-02-05 t:2020-01-01"),
        QStringLiteral("call xdue:2020-01-05 due:2020-1-05 due:20200-01-05"),
        QStringLiteral("t:2020-01-05 t:2020-01-06"),
        QStringLiteral("call t:2020-01-05\n"),
        QStringLiteral("call due:2020-01-05\r"),
        QStringLiteral("2020-01-05 created"),
        QStringLiteral("2020-01-05"),
        QStringLiteral("2020-01-05x created"),
        QStringLiteral("(A) 2020-01-05 call"),
        QStringLiteral("(a) 2020-01-05 call"),
        QStringLiteral("call (B) 2020-01-05 mid-line (C) 2020-02-03"),
        QStringLiteral("(A)  2020-01-05 two spaces"),
        QStringLiteral("x 2020-01-05 2020-01-01 done +p @c due:2020-01-09"),
        QStringLiteral("key:value k: :v a:b:c ::: a::b http://example.com/x?y=1"),
        QStringLiteral("+proj:x @ctx:y due:bad t:"),
        QStringLiteral("rep:+1w rec:2d pri:A"),
        QString::fromUtf8("caf\xC3\xA9 +caf\xC3\xA9 @\xC3\xBC" "ber cl\xC3\xA9:v\xC3\xA4lue"),
        QString::fromUtf8("+\xF0\x9F\x98\x80 smile:\xF0\x9F\x98\x80 \xF0\x9F\x98\x80:x"),
        QString::fromUtf8("nbsp\xC2\xA0" "a:b \xC2\xA0" "c:d e:f\xC2\xA0g"),
        QString::fromUtf8("ctl a:\x01" "b c\x7f:d e:f"),
        QString::fromUtf8("due:\xD9\xA2\xD9\xA0\xD9\xA2\xD9\xA0-\xD9\xA0\xD9\xA1-\xD9\xA0\xD9\xA5 arabic digits"),
        QString::fromUtf8("due:\xF0\x9D\x9F\x90\xF0\x9D\x9F\x8E\xF0\x9D\x9F\x90\xF0\x9D\x9F\x8E-01-05 wide digits"),
        QString::fromUtf8("\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x90-01-05 fullwidth"),
        QStringLiteral("+a +a +a @b @b due:2020-01-05 due:2020-01-05"),
        QString(QChar(0xD800)) + QStringLiteral(":x a:") + QChar(0xDC00) + QStringLiteral(" +") + QChar(0xD83D),
        QString(QChar(0x0378)) + QStringLiteral(":x a") + QChar(0x0378) + QStringLiteral(":b"),
    };
    // The grammar's pieces are added so that each is also tried as a whole line, not only inside a
    // random one.
    EXPECT_EQ(differences(lines + QuoTaskLineGrammar::pieces()), 0);
}

TEST(QuoHighlightSpansDifferential, RandomGrammarLines)
{
    // The fixed seed makes the engine give the same numbers on every run, so a failing line can be
    // met again.
    std::mt19937_64 rng(20261221);
    QStringList lines;
    for (int i = 0; i < 20000; ++i)
        lines.append(QuoTaskLineGrammar::randomLine(rng));
    EXPECT_EQ(differences(lines), 0);
}

TEST(QuoHighlightSpansDifferential, GeneratedTaskList)
{
    // A result of 0 also means that the whole list was compared, as the loop in differences()
    // stops early only after failures.
    EXPECT_EQ(differences(QuoTaskListGenerator::lines(20000, 20261221)), 0);
}
