// SPDX-License-Identifier: MIT
#include "core/filters/QuoPredicate.h"
#include "core/filters/QuoTextSearch.h"
#include "core/model/QuoRegex.h"

#include "core/model/QuoTask.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QTimeZone>

#include <unicode/regex.h>

#include <algorithm>
#include <optional>

// Turns filter text into a tree of comparisons joined by AND, OR and NOT, evaluates the tree
// against a task, and writes it back as text. parse() runs the Parser, which works down from OR to
// single comparisons and builds nodes through the same factories that other callers use. Each
// factory fills a Private, from which the constructor derives the field key, the prepared search
// text and the regular expression once. evaluateWith() walks the tree for evaluate() and
// evaluateRawText() alike; text leaves go to compareText(), numbers and dates to compareOrdered().
struct QuoPredicate::Private {
    Kind kind;
    QString keyPath;
    QuoPredicateOperator op = QuoPredicateOperator::EqualTo;
    QuoPredicateConstant constant;
    int options = 0;
    QList<QuoPredicatePtr> children;
};

namespace {

enum class FieldType { Text, Number, Date, None };

struct KeyName {
    const char *name;
    QuoTaskKey key;
};

// Names are matched exactly, letter case included. Two names may share a key, as isCompleted and
// completed do: they read the same field but stay different key paths in canonicalText() and
// isEqual().
const KeyName kKeyNames[] = {
    {"rawText", QuoTaskKey::RawText},
    {"taskId", QuoTaskKey::TaskId},
    {"isBlank", QuoTaskKey::IsBlank},
    {"isCompleted", QuoTaskKey::IsCompleted},
    {"completed", QuoTaskKey::IsCompleted},
    {"completionDate", QuoTaskKey::CompletionDate},
    {"completionDateText", QuoTaskKey::CompletionDateText},
    {"isPrioritized", QuoTaskKey::IsPrioritized},
    {"fullPriorityText", QuoTaskKey::FullPriorityText},
    {"priorityText", QuoTaskKey::PriorityText},
    {"priority", QuoTaskKey::Priority},
    {"creationDate", QuoTaskKey::CreationDate},
    {"creationDateText", QuoTaskKey::CreationDateText},
    {"dueDate", QuoTaskKey::DueDate},
    {"dueDateText", QuoTaskKey::DueDateText},
    {"thresholdDate", QuoTaskKey::ThresholdDate},
    {"thresholdDateText", QuoTaskKey::ThresholdDateText},
    {"projects", QuoTaskKey::Projects},
    {"contexts", QuoTaskKey::Contexts},
    {"hasProjects", QuoTaskKey::HasProjects},
    {"hasContexts", QuoTaskKey::HasContexts},
    {"dueState", QuoTaskKey::DueState},
    {"thresholdState", QuoTaskKey::ThresholdState},
    {"isRecurring", QuoTaskKey::IsRecurring},
    {"recurrencePattern", QuoTaskKey::RecurrencePattern},
    {"isHidden", QuoTaskKey::IsHidden},
};

// Decides which branch of evaluateComparison() handles a field and whether parseComparison() turns
// a quoted constant into a date. The switch has no default, so a compiler that checks enum
// switches can point out a key that was added without a type.
FieldType fieldType(QuoTaskKey key)
{
    switch (key) {
    case QuoTaskKey::RawText:
    case QuoTaskKey::CompletionDateText:
    case QuoTaskKey::FullPriorityText:
    case QuoTaskKey::PriorityText:
    case QuoTaskKey::CreationDateText:
    case QuoTaskKey::DueDateText:
    case QuoTaskKey::ThresholdDateText:
    case QuoTaskKey::Projects:
    case QuoTaskKey::Contexts:
    case QuoTaskKey::RecurrencePattern:
        return FieldType::Text;
    case QuoTaskKey::TaskId:
    case QuoTaskKey::IsBlank:
    case QuoTaskKey::IsCompleted:
    case QuoTaskKey::IsPrioritized:
    case QuoTaskKey::Priority:
    case QuoTaskKey::HasProjects:
    case QuoTaskKey::HasContexts:
    case QuoTaskKey::DueState:
    case QuoTaskKey::ThresholdState:
    case QuoTaskKey::IsRecurring:
    case QuoTaskKey::IsHidden:
        return FieldType::Number;
    case QuoTaskKey::CompletionDate:
    case QuoTaskKey::CreationDate:
    case QuoTaskKey::DueDate:
    case QuoTaskKey::ThresholdDate:
        return FieldType::Date;
    case QuoTaskKey::Unknown:
        break;
    }
    return FieldType::None;
}

// Widens each number-like field to qint64 so that one comparison serves them all. Flags become 0
// or 1 and so compare directly with TRUE, which flag() stores as 1. A key that fieldType() calls
// Number needs a case here, or it would read as 0.
qint64 numberField(const QuoTask &t, QuoTaskKey key)
{
    switch (key) {
    case QuoTaskKey::TaskId: return qint64(t.taskId());
    case QuoTaskKey::IsBlank: return t.isBlank();
    case QuoTaskKey::IsCompleted: return t.isCompleted();
    case QuoTaskKey::IsPrioritized: return t.isPrioritized();
    case QuoTaskKey::Priority: return t.priority();
    case QuoTaskKey::HasProjects: return t.hasProjects();
    case QuoTaskKey::HasContexts: return t.hasContexts();
    case QuoTaskKey::DueState: return qint64(t.dueState());
    case QuoTaskKey::ThresholdState: return qint64(t.thresholdState());
    case QuoTaskKey::IsRecurring: return t.isRecurring();
    case QuoTaskKey::IsHidden: return t.isHidden();
    default: return 0;
    }
}

// An empty result means there is no date to compare, and evaluateComparison() then lets only !=
// succeed.
std::optional<QDate> dateField(const QuoTask &t, QuoTaskKey key)
{
    switch (key) {
    case QuoTaskKey::CompletionDate: return t.completionDate();
    case QuoTaskKey::CreationDate: return t.creationDate();
    case QuoTaskKey::DueDate: return t.dueDate();
    case QuoTaskKey::ThresholdDate: return t.thresholdDate();
    default: return std::nullopt;
    }
}

// An empty optional stands for a missing text and differs from an empty QString: the missing one
// satisfies only !=, while the empty one goes through compareText() like other values.
std::optional<QString> textField(const QuoTask &t, QuoTaskKey key)
{
    switch (key) {
    case QuoTaskKey::RawText: return t.rawText();
    case QuoTaskKey::CompletionDateText: return t.completionDateText();
    case QuoTaskKey::FullPriorityText: return t.fullPriorityText();
    case QuoTaskKey::PriorityText: return t.priorityText();
    case QuoTaskKey::CreationDateText: return t.creationDateText();
    case QuoTaskKey::DueDateText: return t.dueDateText();
    case QuoTaskKey::ThresholdDateText: return t.thresholdDateText();
    case QuoTaskKey::Projects: return t.projects();
    case QuoTaskKey::Contexts: return t.contexts();
    case QuoTaskKey::RecurrencePattern: return t.recurrencePattern();
    default: return std::nullopt;
    }
}

// The pattern must cover the whole text; * stands for a run of characters, even none, and ? for
// exactly one UTF-16 unit. With the text "abcc" and the pattern "a*c", the star first takes
// nothing, then "b"; the c at index 2 now matches but leaves text over, so the star grows to "bc"
// and the last c ends both.
bool likeMatch(QStringView text, QStringView pattern)
{
    // Iterative wildcard match with backtracking to the last '*'.
    qsizetype t = 0, p = 0, star = -1, mark = 0;
    while (t < text.size()) {
        // The test against * keeps a star in the pattern from being used up as a plain character
        // when the text holds a * too; it has to reach the wildcard branch below.
        if (p < pattern.size() && (pattern[p] == u'?' || (pattern[p] != u'*' && pattern[p] == text[t]))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            mark = t;
        } else if (star >= 0) {
            // On a mismatch the last star takes one more character and the pattern after it is
            // tried again. Earlier stars need no retry, because the last one can absorb whatever a
            // longer earlier run would have taken.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // Stars left at the end match the empty rest. Another leftover pattern character means the
    // text was too short.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// The text operators, such as CONTAINS or LIKE, fall to the default, so they do not hold on a
// number or date field. compareText() uses this too, passing the result of a string comparison as
// a and 0 as b.
template <typename T>
bool compareOrdered(QuoPredicateOperator op, const T &a, const T &b)
{
    switch (op) {
    case QuoPredicateOperator::LessThan: return a < b;
    case QuoPredicateOperator::LessThanOrEqualTo: return a <= b;
    case QuoPredicateOperator::GreaterThan: return a > b;
    case QuoPredicateOperator::GreaterThanOrEqualTo: return a >= b;
    case QuoPredicateOperator::EqualTo: return a == b;
    case QuoPredicateOperator::NotEqualTo: return a != b;
    default: return false;
    }
}

// Gives one spelling per operator although the parser accepts several: = is written back as ==,
// and =< as <=.
QString operatorText(QuoPredicateOperator op)
{
    switch (op) {
    case QuoPredicateOperator::LessThan: return QStringLiteral("<");
    case QuoPredicateOperator::LessThanOrEqualTo: return QStringLiteral("<=");
    case QuoPredicateOperator::GreaterThan: return QStringLiteral(">");
    case QuoPredicateOperator::GreaterThanOrEqualTo: return QStringLiteral(">=");
    case QuoPredicateOperator::EqualTo: return QStringLiteral("==");
    case QuoPredicateOperator::NotEqualTo: return QStringLiteral("!=");
    case QuoPredicateOperator::Matches: return QStringLiteral("MATCHES");
    case QuoPredicateOperator::Like: return QStringLiteral("LIKE");
    case QuoPredicateOperator::BeginsWith: return QStringLiteral("BEGINSWITH");
    case QuoPredicateOperator::EndsWith: return QStringLiteral("ENDSWITH");
    case QuoPredicateOperator::In: return QStringLiteral("IN");
    case QuoPredicateOperator::Contains: return QStringLiteral("CONTAINS");
    }
    return QStringLiteral("==");
}

bool isCompound(const QuoPredicate &p)
{
    return p.kind() == QuoPredicate::Kind::AllOf || p.kind() == QuoPredicate::Kind::AnyOf;
}

// AllOf and AnyOf children get parentheses even where precedence would not need them, so the
// grouping survives being parsed again: a AND (b AND c) keeps its inner node instead of becoming
// one list of three.
QString childText(const QuoPredicate &child)
{
    const QString text = child.canonicalText();
    return isCompound(child) ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

// ---- Parser ----

enum class Tok { End, Ident, String, Number, Arg, Op, LParen, RParen, Comma, Options, Error };

struct Token {
    Tok type = Tok::End;
    QString text;      // identifier, string value, operator text, option letters
    qint64 number = 0;
    // Index of the token's first character in the text, from which error positions are taken.
    qsizetype pos = 0;
};

// A recursive descent parser with one token of lookahead. Each parse method starts with m_tok on
// its first token and, on success, leaves it on the token after its part. A null or empty result
// means that fail() has already recorded the reason, so callers only need to return.
class Parser {
public:
    Parser(const QString &text, const QList<qint64> &args) : m_text(text), m_args(args) {}

    QuoPredicateParseResult run()
    {
        // Loads the first token, which the parse methods expect to find in m_tok.
        next();
        QuoPredicatePtr p = parseOr();
        // A complete predicate followed by more text, as in "priority == 1 2", is an error and not
        // a shorter filter.
        if (p && m_tok.type != Tok::End)
            fail(QStringLiteral("unexpected \"%1\"").arg(tokenDescription()));
        QuoPredicateParseResult r;
        if (!m_error.isEmpty()) {
            // The message counts characters from 1, while errorPosition stays a 0-based index into
            // the text.
            r.error = QCoreApplication::translate("QuoPredicate", "%1 at character %2").arg(m_error).arg(m_errorPos + 1);
            r.errorPosition = m_errorPos;
            return r;
        }
        r.predicate = p;
        return r;
    }

private:
    QString tokenDescription() const
    {
        if (m_tok.type == Tok::End)
            return QCoreApplication::translate("QuoPredicate", "end of text");
        // m_pos already stands just past the current token, so the difference is the token's
        // length, with the quotes of a text constant included.
        return m_text.mid(m_tok.pos, qMax<qsizetype>(1, m_pos - m_tok.pos));
    }

    QuoPredicatePtr fail(const QString &message, qsizetype pos = -1)
    {
        // Only the first error is kept, so a later failure while the callers unwind cannot replace
        // the original reason. Without a position the start of the current token is used; a caller
        // that has already moved past the bad token must pass the position itself.
        if (m_error.isEmpty()) {
            m_error = message;
            m_errorPos = pos >= 0 ? pos : m_tok.pos;
        }
        return nullptr;
    }

    // To next() a keyword is a plain identifier. It is recognised here, and ignoring case, whereas
    // field names must match exactly.
    bool isWord(const char *word) const
    {
        return m_tok.type == Tok::Ident && m_tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    // Reads one token at m_pos into m_tok and moves m_pos past it. Bad input does not call fail()
    // here: it becomes an Error token that carries its message, which parsePrimary() and
    // parseConstant() pass on when they meet it.
    void next()
    {
        const QString &s = m_text;
        while (m_pos < s.size() && s[m_pos].isSpace())
            ++m_pos;
        // A fresh Token has the type End, and that is what remains when the text is used up,
        // however often next() is called again.
        m_tok = Token();
        m_tok.pos = m_pos;
        if (m_pos >= s.size())
            return;
        const QChar c = s[m_pos];
        if (c.isLetter() || c == u'_' || c == u'$') {
            qsizetype e = m_pos + 1;
            // A dot may continue a name, so a dotted path is one token. A $ is accepted only as
            // the first character.
            while (e < s.size() && (s[e].isLetterOrNumber() || s[e] == u'_' || s[e] == u'.'))
                ++e;
            m_tok.type = Tok::Ident;
            m_tok.text = s.mid(m_pos, e - m_pos);
            m_pos = e;
            return;
        }
        // A minus sign belongs to the number only when a digit follows directly; elsewhere it ends
        // up as an unexpected character.
        if (c.isDigit() || (c == u'-' && m_pos + 1 < s.size() && s[m_pos + 1].isDigit())) {
            qsizetype e = m_pos + 1;
            while (e < s.size() && s[e].isDigit())
                ++e;
            // Refuses "1.5" and "12abc" as a whole instead of splitting them into a number and a
            // second token.
            if (e < s.size() && (s[e] == u'.' || s[e].isLetter())) {
                m_tok.type = Tok::Error;
                m_tok.text = QCoreApplication::translate("QuoPredicate", "only whole numbers are allowed");
                m_pos = e;
                return;
            }
            bool ok = false;
            m_tok.number = s.mid(m_pos, e - m_pos).toLongLong(&ok);
            m_tok.type = ok ? Tok::Number : Tok::Error;
            // toLongLong() fails outside the qint64 range, for example on 9223372036854775808,
            // which is one above the largest value.
            if (!ok)
                m_tok.text = QCoreApplication::translate("QuoPredicate", "number out of range");
            m_pos = e;
            return;
        }
        if (c == u'"' || c == u'\'') {
            QString value;
            qsizetype i = m_pos + 1;
            // The constant ends at the same kind of quote that opened it, so the other kind can
            // stand inside without an escape.
            for (; i < s.size() && s[i] != c; ++i) {
                // A backslash before n, t or r gives the control character; before another
                // character it gives that character itself, which covers escaped quotes and
                // backslashes. Moving i forward here keeps an escaped quote from ending the
                // constant.
                if (s[i] == u'\\' && i + 1 < s.size()) {
                    const QChar e = s[++i];
                    switch (e.unicode()) {
                    case u'n': value += QLatin1Char('\n'); break;
                    case u't': value += QLatin1Char('\t'); break;
                    case u'r': value += QLatin1Char('\r'); break;
                    default: value += e;
                    }
                } else {
                    value += s[i];
                }
            }
            if (i >= s.size()) {
                m_tok.type = Tok::Error;
                m_tok.text = QCoreApplication::translate("QuoPredicate", "unterminated text constant");
                m_pos = s.size();
                return;
            }
            m_tok.type = Tok::String;
            m_tok.text = value;
            m_pos = i + 1;
            return;
        }
        if (c == u'%') {
            // The token holds no value. parseConstant() takes the next argument from m_args when
            // it meets it.
            if (m_pos + 1 < s.size() && (s[m_pos + 1] == u'd' || s[m_pos + 1] == u'i')) {
                m_tok.type = Tok::Arg;
                m_pos += 2;
                return;
            }
            m_tok.type = Tok::Error;
            m_tok.text = QCoreApplication::translate("QuoPredicate", "unsupported format argument");
            m_pos += 1;
            return;
        }
        if (c == u'(') { m_tok.type = Tok::LParen; ++m_pos; return; }
        if (c == u')') { m_tok.type = Tok::RParen; ++m_pos; return; }
        if (c == u',') { m_tok.type = Tok::Comma; ++m_pos; return; }
        if (c == u'[') {
            // Everything up to the next ] is taken unchecked as option letters; parseComparison()
            // rejects the unknown ones.
            const qsizetype close = s.indexOf(QLatin1Char(']'), m_pos);
            if (close < 0) {
                m_tok.type = Tok::Error;
                m_tok.text = QCoreApplication::translate("QuoPredicate", "unterminated option bracket");
                m_pos = s.size();
                return;
            }
            m_tok.type = Tok::Options;
            m_tok.text = s.mid(m_pos + 1, close - m_pos - 1);
            m_pos = close + 1;
            return;
        }
        // Two-character operators come before the single characters they begin with. With < ahead
        // of <=, the text "<=" would be read as < followed by a stray =.
        static const char *const ops[] = {"==", "!=", "<>", "<=", "=<", ">=", "=>", "&&", "||",
                                          "<", ">", "=", "!"};
        for (const char *op : ops) {
            const QLatin1String o(op);
            if (QStringView(s).sliced(m_pos).startsWith(o)) {
                m_tok.type = Tok::Op;
                m_tok.text = o;
                m_pos += o.size();
                return;
            }
        }
        m_tok.type = Tok::Error;
        m_tok.text = QCoreApplication::translate("QuoPredicate", "unexpected character \"%1\"").arg(c);
        ++m_pos;
    }

    bool isAnd() const { return isWord("AND") || (m_tok.type == Tok::Op && m_tok.text == u"&&"); }
    bool isOr() const { return isWord("OR") || (m_tok.type == Tok::Op && m_tok.text == u"||"); }
    bool isNot() const { return isWord("NOT") || (m_tok.type == Tok::Op && m_tok.text == u"!"); }

    // OR binds loosest: a OR b AND c becomes a OR (b AND c), since parseAnd() takes its whole run
    // first. A chain gives one flat node, so a OR b OR c has three children, and a single operand
    // is returned without a node around it.
    QuoPredicatePtr parseOr()
    {
        QList<QuoPredicatePtr> parts;
        QuoPredicatePtr first = parseAnd();
        if (!first)
            return nullptr;
        parts.append(first);
        while (isOr()) {
            next();
            QuoPredicatePtr p = parseAnd();
            if (!p)
                return nullptr;
            parts.append(p);
        }
        return parts.size() == 1 ? first : QuoPredicate::anyOf(parts);
    }

    // Works as parseOr() does, one step tighter. NOT binds tighter still, because parseUnary()
    // applies it to the next operand only: NOT a AND b means (NOT a) AND b.
    QuoPredicatePtr parseAnd()
    {
        QList<QuoPredicatePtr> parts;
        QuoPredicatePtr first = parseUnary();
        if (!first)
            return nullptr;
        parts.append(first);
        while (isAnd()) {
            next();
            QuoPredicatePtr p = parseUnary();
            if (!p)
                return nullptr;
            parts.append(p);
        }
        return parts.size() == 1 ? first : QuoPredicate::allOf(parts);
    }

    QuoPredicatePtr parseUnary()
    {
        // Every NOT and every pair of parentheses is one more level of recursion, here
        // and in each walk of the finished tree; a depth no filter needs stops a text
        // such as ten thousand "(" with an error before the stack runs out.
        if (m_depth >= kMaximumNesting)
            return fail(QCoreApplication::translate("QuoPredicate", "the filter is nested more than %1 levels deep")
                            .arg(kMaximumNesting));
        // With a limit of 100, a comparison inside 99 pairs of parentheses still parses, since it
        // is the hundredth call itself; one more pair fails.
        ++m_depth;
        QuoPredicatePtr result;
        if (isNot()) {
            next();
            QuoPredicatePtr child = parseUnary();
            result = child ? QuoPredicate::notPredicate(child) : nullptr;
        } else {
            result = parsePrimary();
        }
        // Reached after failure and success alike, so m_depth counts only the calls that enclose
        // the current one. Without it, a long flat chain of conditions would run into the nesting
        // limit.
        --m_depth;
        return result;
    }

    // The inner predicate is returned as it is. Parentheses leave no node of their own, only their
    // effect on the shape of the tree.
    QuoPredicatePtr parseGroup()
    {
        // At "(": a parenthesised predicate.
        next();
        QuoPredicatePtr inner = parseOr();
        if (!inner)
            return nullptr;
        if (m_tok.type != Tok::RParen)
            return fail(QStringLiteral("expected \")\""));
        next();
        return inner;
    }

    QuoPredicatePtr parsePrimary()
    {
        if (m_tok.type == Tok::Error)
            return fail(m_tok.text);
        if (m_tok.type == Tok::LParen)
            return parseGroup();
        if (isWord("TRUEPREDICATE")) {
            next();
            // An AllOf without children evaluates to true and an AnyOf without children to false,
            // so the two constant predicates need no kind of their own.
            return QuoPredicate::allOf({});
        }
        if (isWord("FALSEPREDICATE")) {
            next();
            return QuoPredicate::anyOf({});
        }
        if (isAnd() || isOr()) {
            // "AND (x)" / "OR (x)": a compound node with exactly one child.
            const bool all = isAnd();
            next();
            // The parenthesis is required, so an operator that merely lacks its left side, as in
            // "AND priority == 1", is refused. canonicalText() writes one-child compounds in this
            // prefix form.
            if (m_tok.type != Tok::LParen)
                return fail(QStringLiteral("expected a condition"));
            QuoPredicatePtr child = parseGroup();
            if (!child)
                return nullptr;
            return all ? QuoPredicate::allOf({child}) : QuoPredicate::anyOf({child});
        }
        return parseComparison();
    }

    // Reads a field name, an operator, optional letters in brackets and a constant, in this order.
    // The field's type matters only at the end, for dates; a constant that does not suit the field
    // still parses, and evaluateComparison() deals with the mismatch.
    QuoPredicatePtr parseComparison()
    {
        // Reserved words are caught before the field lookup, so a condition that starts with
        // CONTAINS is reported as lacking a field name and not as naming an unknown field.
        if (m_tok.type != Tok::Ident || isReserved(m_tok.text))
            return fail(m_tok.type == Tok::End ? QCoreApplication::translate("QuoPredicate", "expected a condition, found the end of the text")
                                               : QCoreApplication::translate("QuoPredicate", "expected a field name"));
        const QString keyPath = m_tok.text;
        const qsizetype keyPos = m_tok.pos;
        const QuoTaskKey key = QuoPredicate::keyForPath(keyPath);
        if (key == QuoTaskKey::Unknown)
            return fail(QCoreApplication::translate("QuoPredicate", "unknown field \"%1\"").arg(keyPath), keyPos);
        next();

        std::optional<QuoPredicateOperator> op;
        if (m_tok.type == Tok::Op) {
            const QString &o = m_tok.text;
            if (o == u"==" || o == u"=") op = QuoPredicateOperator::EqualTo;
            else if (o == u"!=" || o == u"<>") op = QuoPredicateOperator::NotEqualTo;
            else if (o == u"<") op = QuoPredicateOperator::LessThan;
            else if (o == u"<=" || o == u"=<") op = QuoPredicateOperator::LessThanOrEqualTo;
            else if (o == u">") op = QuoPredicateOperator::GreaterThan;
            else if (o == u">=" || o == u"=>") op = QuoPredicateOperator::GreaterThanOrEqualTo;
        } else if (m_tok.type == Tok::Ident) {
            if (isWord("CONTAINS")) op = QuoPredicateOperator::Contains;
            else if (isWord("IN")) op = QuoPredicateOperator::In;
            else if (isWord("BEGINSWITH")) op = QuoPredicateOperator::BeginsWith;
            else if (isWord("ENDSWITH")) op = QuoPredicateOperator::EndsWith;
            else if (isWord("LIKE")) op = QuoPredicateOperator::Like;
            else if (isWord("MATCHES")) op = QuoPredicateOperator::Matches;
        }
        // Also reached with &&, || and !, which are Op tokens but compare nothing.
        if (!op)
            return fail(QCoreApplication::translate("QuoPredicate", "expected an operator after \"%1\"").arg(keyPath));
        next();

        int options = 0;
        // Options are accepted after each operator. Letters may repeat and mix case: [cd], [DC]
        // and [ccd] give the same bits.
        if (m_tok.type == Tok::Options) {
            for (const QChar c : std::as_const(m_tok.text)) {
                if (c == u'c' || c == u'C')
                    options |= QuoPredicate::CaseInsensitive;
                else if (c == u'd' || c == u'D')
                    options |= QuoPredicate::DiacriticInsensitive;
                else
                    return fail(QCoreApplication::translate("QuoPredicate", "unknown option \"%1\"").arg(c));
            }
            next();
        }

        // Kept now because parseConstant() moves on to the following token, and a bad date should
        // be reported at the constant.
        const qsizetype constPos = m_tok.pos;
        std::optional<QuoPredicateConstant> constant = parseConstant();
        if (!constant)
            return nullptr;
        // A quoted date on a date field becomes a Date constant, so dueDate < "2024-05-01" gives
        // the same predicate as its CAST form. On a text field such as dueDateText the same
        // constant stays text.
        if (fieldType(key) == FieldType::Date && constant->kind() == QuoPredicateConstant::Kind::Text) {
            const QDate d = QDate::fromString(constant->textValue(), QStringLiteral("yyyy-MM-dd"));
            if (!d.isValid())
                return fail(QCoreApplication::translate("QuoPredicate", "\"%1\" is no date of the form yyyy-MM-dd").arg(constant->textValue()), constPos);
            constant = QuoPredicateConstant::date(d);
        }
        return QuoPredicate::comparison(keyPath, *op, *constant, options);
    }

    // Values are copied out of m_tok before next() overwrites it. A word other than TRUE, YES,
    // FALSE, NO or CAST is not a value, so text has to be quoted.
    std::optional<QuoPredicateConstant> parseConstant()
    {
        switch (m_tok.type) {
        case Tok::String: {
            const QString v = m_tok.text;
            next();
            return QuoPredicateConstant::text(v);
        }
        case Tok::Number: {
            const qint64 v = m_tok.number;
            next();
            return QuoPredicateConstant::integer(v);
        }
        case Tok::Arg: {
            // Arguments are used up in the order in which their placeholders appear, one for each
            // %d or %i.
            if (m_argIndex >= m_args.size()) {
                fail(QCoreApplication::translate("QuoPredicate", "no value given for %d"));
                return std::nullopt;
            }
            const qint64 v = m_args[m_argIndex++];
            next();
            return QuoPredicateConstant::integer(v);
        }
        case Tok::Error:
            fail(m_tok.text);
            return std::nullopt;
        case Tok::Ident:
            if (isWord("TRUE") || isWord("YES")) {
                next();
                return QuoPredicateConstant::flag(true);
            }
            if (isWord("FALSE") || isWord("NO")) {
                next();
                return QuoPredicateConstant::flag(false);
            }
            if (isWord("CAST"))
                return parseCast();
            break;
        default:
            break;
        }
        fail(m_tok.type == Tok::End ? QCoreApplication::translate("QuoPredicate", "expected a value, found the end of the text")
                                    : QStringLiteral("expected a value"));
        return std::nullopt;
    }

    // Accepts CAST(value, "NSDate"), where the value is a date text or a number of seconds and the
    // type name must match exactly. Each token is checked before the next one is read, so a syntax
    // error points at the first token that does not fit.
    std::optional<QuoPredicateConstant> parseCast()
    {
        next();
        if (m_tok.type != Tok::LParen) {
            fail(QStringLiteral("expected \"(\" after CAST"));
            return std::nullopt;
        }
        next();
        // A copy, because m_tok changes with each next() and the value is turned into a date only
        // after the closing parenthesis.
        const Token value = m_tok;
        if (value.type != Tok::String && value.type != Tok::Number) {
            fail(QCoreApplication::translate("QuoPredicate", "expected a date text or a number"));
            return std::nullopt;
        }
        next();
        if (m_tok.type != Tok::Comma) {
            fail(QStringLiteral("expected \",\""));
            return std::nullopt;
        }
        next();
        if (m_tok.type != Tok::String || m_tok.text != u"NSDate") {
            fail(QStringLiteral("expected \"NSDate\""));
            return std::nullopt;
        }
        next();
        if (m_tok.type != Tok::RParen) {
            fail(QStringLiteral("expected \")\""));
            return std::nullopt;
        }
        next();
        QDate date;
        if (value.type == Tok::String) {
            date = QDate::fromString(value.text, QStringLiteral("yyyy-MM-dd"));
        } else {
            // Seconds since 2001-01-01 00:00:00 UTC, as dates are written by other tools.
            const QDateTime ref(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
            // The moment becomes a local calendar day, so the result depends on the time zone:
            // 86400 is 2001-01-02 00:00 UTC, which is 2 January in UTC but still 1 January in
            // zones west of it.
            date = ref.addSecs(value.number).toLocalTime().date();
        }
        if (!date.isValid()) {
            fail(QCoreApplication::translate("QuoPredicate", "\"%1\" is no date of the form yyyy-MM-dd").arg(value.text), value.pos);
            return std::nullopt;
        }
        return QuoPredicateConstant::date(date);
    }

    // A name added to kKeyNames must differ from these words in more than letter case, or
    // parseComparison() would refuse it as a field.
    static bool isReserved(const QString &word)
    {
        static const char *const words[] = {"AND", "OR", "NOT", "CONTAINS", "IN", "BEGINSWITH", "ENDSWITH",
                                            "LIKE", "MATCHES", "TRUEPREDICATE", "FALSEPREDICATE", "TRUE",
                                            "FALSE", "YES", "NO", "CAST"};
        for (const char *w : words) {
            if (word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }

    // References and not copies, so the text and the arguments must outlive the parser. parse()
    // creates and runs it within one expression, which keeps temporaries alive long enough.
    const QString &m_text;
    const QList<qint64> &m_args;
    qsizetype m_argIndex = 0;
    qsizetype m_pos = 0;
    Token m_tok;
    // Empty means no failure so far; run() judges success by this alone.
    QString m_error;
    qsizetype m_errorPos = -1;
    static constexpr int kMaximumNesting = 100;
    int m_depth = 0;   // parseUnary() calls under way
};

} // namespace

// ---- QuoPredicateConstant ----

QuoPredicateConstant QuoPredicateConstant::text(const QString &text)
{
    QuoPredicateConstant c;
    c.m_kind = Kind::Text;
    c.m_text = text;
    return c;
}

QuoPredicateConstant QuoPredicateConstant::integer(qint64 value)
{
    QuoPredicateConstant c;
    c.m_kind = Kind::Integer;
    c.m_number = value;
    return c;
}

// Shares m_number with integer(), but the separate kind lets canonicalText() write TRUE where an
// integer constant would be written as 1.
QuoPredicateConstant QuoPredicateConstant::flag(bool value)
{
    QuoPredicateConstant c;
    c.m_kind = Kind::Flag;
    c.m_number = value ? 1 : 0;
    return c;
}

QuoPredicateConstant QuoPredicateConstant::date(const QDate &date)
{
    QuoPredicateConstant c;
    c.m_kind = Kind::Date;
    c.m_date = date;
    return c;
}

QString QuoPredicateConstant::canonicalText() const
{
    switch (m_kind) {
    case Kind::Text: {
        QString out = QStringLiteral("\"");
        // Escapes the characters that next() decodes, so the text survives being parsed again. The
        // backslash has to be among them, or a backslash followed by n in the value would come
        // back as a line break.
        for (const QChar ch : m_text) {
            switch (ch.unicode()) {
            case u'"': out += QLatin1String("\\\""); break;
            case u'\\': out += QLatin1String("\\\\"); break;
            case u'\n': out += QLatin1String("\\n"); break;
            case u'\t': out += QLatin1String("\\t"); break;
            case u'\r': out += QLatin1String("\\r"); break;
            default: out += ch;
            }
        }
        out += QLatin1Char('"');
        return out;
    }
    case Kind::Integer:
        return QString::number(m_number);
    case Kind::Flag:
        return m_number ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Kind::Date:
        // A date is written as CAST even when it came in as plain quoted text, because the
        // constant does not know the type of the field it is compared with.
        return QStringLiteral("CAST(\"%1\", \"NSDate\")").arg(m_date.toString(QStringLiteral("yyyy-MM-dd")));
    }
    return QString();
}

// ---- QuoPredicate ----

static_assert(int(QuoPredicate::CaseInsensitive) == int(QuoTextSearch::CaseInsensitive)
              && int(QuoPredicate::DiacriticInsensitive) == int(QuoTextSearch::DiacriticInsensitive));

// m_key is looked up from m_keyPath because d.keyPath has been moved from by then. Members are
// initialised in the order of their declaration, so m_keyPath has to stay declared before m_key.
// The mask drops option bits that are not known here.
QuoPredicate::QuoPredicate(Private d)
    : m_kind(d.kind)
    , m_keyPath(std::move(d.keyPath))
    , m_key(keyForPath(m_keyPath))
    , m_op(d.op)
    , m_constant(std::move(d.constant))
    , m_options(d.options & (CaseInsensitive | DiacriticInsensitive))
    , m_children(std::move(d.children))
{
    // Only comparisons with a Text constant get m_text. For other nodes it stays null, so the
    // constant's kind has to be checked before compareText() is called.
    if (m_kind != Kind::Comparison || m_constant.kind() != QuoPredicateConstant::Kind::Text)
        return;
    m_text = std::make_shared<const QuoTextSearch>(m_constant.textValue(), m_options);
    if (m_op == QuoPredicateOperator::Matches) {
        // The pattern is compiled as written, with case left to the regex flag. Changing the
        // letters themselves could alter its meaning, as \S and \s are opposites.
        auto compiled = std::make_shared<const QuoRegex>(
            m_constant.textValue(), (m_options & CaseInsensitive) ? QuoRegex::CaseInsensitive : QuoRegex::NoFlags);
        // An invalid pattern leaves m_regex null, which compareText() treats as no match.
        if (compiled->isValid())
            m_regex = std::move(compiled);
    }
}

QuoPredicate::~QuoPredicate() = default;

// Unlike parse(), this does not check the key path or fit the constant to the field; a caller that
// wants a date comparison has to pass a Date constant. Nodes are created const and shared, so a
// subtree can hang under several parents without being copied.
QuoPredicatePtr QuoPredicate::comparison(const QString &keyPath, QuoPredicateOperator op,
                                         const QuoPredicateConstant &constant, int options)
{
    return std::make_shared<const QuoPredicate>(Private{Kind::Comparison, keyPath, op, constant, options, {}});
}

// The children must not be null, since the methods that walk the tree dereference them unchecked.
// An empty list is allowed and gives a predicate that is true for each task.
QuoPredicatePtr QuoPredicate::allOf(const QList<QuoPredicatePtr> &children)
{
    return std::make_shared<const QuoPredicate>(Private{Kind::AllOf, {}, {}, {}, 0, children});
}

QuoPredicatePtr QuoPredicate::anyOf(const QList<QuoPredicatePtr> &children)
{
    return std::make_shared<const QuoPredicate>(Private{Kind::AnyOf, {}, {}, {}, 0, children});
}

QuoPredicatePtr QuoPredicate::notPredicate(const QuoPredicatePtr &child)
{
    return std::make_shared<const QuoPredicate>(Private{Kind::Not, {}, {}, {}, 0, {child}});
}

// The result carries either the predicate or an error with its position.
QuoPredicateParseResult QuoPredicate::parse(const QString &text, const QList<qint64> &arguments)
{
    return Parser(text, arguments).run();
}

QuoTaskKey QuoPredicate::keyForPath(const QString &keyPath)
{
    for (const KeyName &k : kKeyNames) {
        if (keyPath == QLatin1String(k.name))
            return k.key;
    }
    return QuoTaskKey::Unknown;
}

// Gives the names in table order, aliases included, so isCompleted and completed both appear.
QStringList QuoPredicate::knownKeyPaths()
{
    QStringList names;
    for (const KeyName &k : kKeyNames)
        names.append(QLatin1String(k.name));
    return names;
}

// Normalises while writing: rawText contains[dc] 'a' comes back as rawText CONTAINS[cd] "a".
QString QuoPredicate::canonicalText() const
{
    switch (m_kind) {
    case Kind::Comparison: {
        QString opText = operatorText(m_op);
        if (m_options) {
            opText += QLatin1Char('[');
            if (m_options & CaseInsensitive)
                opText += QLatin1Char('c');
            if (m_options & DiacriticInsensitive)
                opText += QLatin1Char('d');
            opText += QLatin1Char(']');
        }
        return m_keyPath + QLatin1Char(' ') + opText + QLatin1Char(' ') + m_constant.canonicalText();
    }
    case Kind::Not:
        // A Not without a child evaluates to true, and NOT FALSEPREDICATE says the same in text.
        return QStringLiteral("NOT ") + (m_children.isEmpty() ? QStringLiteral("FALSEPREDICATE") : childText(*m_children.front()));
    case Kind::AllOf:
    case Kind::AnyOf: {
        const bool all = m_kind == Kind::AllOf;
        if (m_children.isEmpty())
            return all ? QStringLiteral("TRUEPREDICATE") : QStringLiteral("FALSEPREDICATE");
        // The prefix form keeps a one-child compound distinct from its bare child, so parsing the
        // text gives the same tree again.
        if (m_children.size() == 1)
            return (all ? QStringLiteral("AND (") : QStringLiteral("OR (")) + childText(*m_children.front()) + QLatin1Char(')');
        QStringList parts;
        parts.reserve(m_children.size());
        for (const QuoPredicatePtr &c : m_children)
            parts.append(childText(*c));
        return parts.join(all ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
    }
    }
    return QString();
}

// Compares structure and not meaning. Children are matched in order, so a AND b differs from b AND
// a, and the key paths are compared as written, so completed and isCompleted differ too.
bool QuoPredicate::isEqual(const QuoPredicate &other) const
{
    if (m_kind != other.m_kind || m_children.size() != other.m_children.size())
        return false;
    if (m_kind == Kind::Comparison
        && (m_keyPath != other.m_keyPath || m_op != other.m_op || m_options != other.m_options
            || !(m_constant == other.m_constant)))
        return false;
    // The child counts were found equal above, so i is valid in both lists.
    for (qsizetype i = 0; i < m_children.size(); ++i) {
        if (!m_children[i]->isEqual(*other.m_children[i]))
            return false;
    }
    return true;
}

// True means that whatever satisfies this predicate is known to satisfy other; false means only
// that no rule here shows it. AnyOf and Not get no rule of their own beyond equality. On the same
// field with the same options, CONTAINS "milk" implies CONTAINS "mil", but not the other way
// round.
bool QuoPredicate::implies(const QuoPredicate &other) const
{
    if (isEqual(other))
        return true;
    // other has to be split before this node. For a AND b against b AND a, each part of other is
    // then looked for among this node's children; splitting this node first would ask whether a
    // alone implies b AND a, which fails. An AllOf without children is implied by everything.
    if (other.m_kind == Kind::AllOf) {
        for (const QuoPredicatePtr &c : other.m_children) {
            if (!implies(*c))
                return false;
        }
        return true;
    }
    // One child that implies other is enough, because all children hold whenever this node does.
    if (m_kind == Kind::AllOf) {
        for (const QuoPredicatePtr &c : m_children) {
            if (c->implies(other))
                return true;
        }
        return false;
    }
    // A field whose compared text contains this constant contains every part of it.
    return m_kind == Kind::Comparison && other.m_kind == Kind::Comparison && m_key != QuoTaskKey::Unknown
        && m_key == other.m_key && m_op == QuoPredicateOperator::Contains && other.m_op == QuoPredicateOperator::Contains
        && m_options == other.m_options && m_constant.kind() == QuoPredicateConstant::Kind::Text
        && other.m_constant.kind() == QuoPredicateConstant::Kind::Text && !other.m_text->needle().isEmpty()
        && m_text->needle().contains(other.m_text->needle());
}

// The tree walk of an evaluation, with `leaf` giving each comparison's result.
template <typename Leaf>
bool QuoPredicate::evaluateWith(const Leaf &leaf) const
{
    // Children are evaluated in list order and the walk stops at the first one that settles the
    // result, so leaf is not called for every comparison and must not be relied on for side
    // effects.
    switch (m_kind) {
    case Kind::Comparison:
        return leaf(*this);
    case Kind::AllOf:
        for (const QuoPredicatePtr &c : m_children) {
            if (!c->evaluateWith(leaf))
                return false;
        }
        return true;
    case Kind::AnyOf:
        for (const QuoPredicatePtr &c : m_children) {
            if (c->evaluateWith(leaf))
                return true;
        }
        return false;
    case Kind::Not:
        return m_children.isEmpty() ? true : !m_children.front()->evaluateWith(leaf);
    }
    return false;
}

bool QuoPredicate::evaluate(const QuoTask &task) const
{
    return evaluateWith([&task](const QuoPredicate &c) { return c.evaluateComparison(task); });
}

// Tells whether evaluateRawText() may stand in for evaluate(). A tree without comparisons, such as
// TRUEPREDICATE, qualifies too.
bool QuoPredicate::readsOnlyRawText() const
{
    if (m_kind == Kind::Comparison)
        return m_key == QuoTaskKey::RawText;
    for (const QuoPredicatePtr &c : m_children) {
        if (!c->readsOnlyRawText())
            return false;
    }
    return true;
}

// Needs a tree for which readsOnlyRawText() is true. The key is not looked at here, so a
// comparison on another field would be run against the raw text.
bool QuoPredicate::evaluateRawText(QStringView rawText) const
{
    return evaluateWith([rawText](const QuoPredicate &c) {
        // Mirrors the Text branch of evaluateComparison(), so both ways of evaluating agree, and
        // keeps compareText() from using a null m_text.
        if (c.m_constant.kind() != QuoPredicateConstant::Kind::Text)
            return c.m_op == QuoPredicateOperator::NotEqualTo;
        return c.compareText(rawText);
    });
}

// A missing value or a constant of the wrong kind makes != true and the other operators false. So
// dueDate != "2024-05-01" holds for a task without a due date, while dueDate < "2024-05-01" does
// not.
bool QuoPredicate::evaluateComparison(const QuoTask &task) const
{
    const bool notEqual = m_op == QuoPredicateOperator::NotEqualTo;
    switch (fieldType(m_key)) {
    case FieldType::Number: {
        if (m_constant.kind() != QuoPredicateConstant::Kind::Integer && m_constant.kind() != QuoPredicateConstant::Kind::Flag)
            return notEqual;
        return compareOrdered(m_op, numberField(task, m_key), m_constant.integerValue());
    }
    case FieldType::Date: {
        const std::optional<QDate> d = dateField(task, m_key);
        if (!d || m_constant.kind() != QuoPredicateConstant::Kind::Date)
            return notEqual;
        return compareOrdered(m_op, *d, m_constant.dateValue());
    }
    case FieldType::Text: {
        if (m_constant.kind() != QuoPredicateConstant::Kind::Text)
            return notEqual;
        // The raw text is compared through a view inside the callback, not through textField(),
        // which returns a QString.
        if (m_key == QuoTaskKey::RawText)
            return task.rawTextView().withUtf16([this](QStringView line) { return compareText(line); });
        const std::optional<QString> v = textField(task, m_key);
        if (!v)
            return notEqual;
        return compareText(*v);
    }
    case FieldType::None:
        break;
    }
    // Reached for a key path that is not in kKeyNames. Unlike a constant of the wrong kind, an
    // unknown field fails != as well.
    return false;
}

// Needs m_text, so callers first make sure that the constant is a Text. The value comes in
// unfolded, and each branch applies the options in its own way.
bool QuoPredicate::compareText(QStringView value) const
{
    // Handled before the folding below, since the prepared search takes the value as it is.
    if (m_op == QuoPredicateOperator::Contains)
        return m_text->isIn(value);
    if (m_op == QuoPredicateOperator::Matches) {
        if (!m_regex)
            return false;
        // Diacritic folding applies to the text; case is the pattern's own flag.
        if (m_options & DiacriticInsensitive)
            return m_regex->matchesWhole(foldText(value, DiacriticInsensitive));
        return m_regex->matchesWhole(value);
    }
    const QStringView needle = m_text->needle();
    // Declared outside the call so that it lives as long as hay, which may point into it.
    QString storage;
    const QStringView hay = QuoTextSearch::fold(value, m_options, storage);
    switch (m_op) {
    case QuoPredicateOperator::In:
        return QuoTextSearch::find(needle, hay) >= 0;
    case QuoPredicateOperator::BeginsWith:
        // Each string starts with the empty string, so without the first test BEGINSWITH "" would
        // accept every value. ENDSWITH has the same guard.
        return !needle.isEmpty() && hay.startsWith(needle);
    case QuoPredicateOperator::EndsWith:
        return !needle.isEmpty() && hay.endsWith(needle);
    case QuoPredicateOperator::Like:
        // The pattern has to cover the whole value: LIKE "milk" accepts only that text, and
        // finding it inside a longer one takes "*milk*".
        return likeMatch(hay, needle);
    default: {
        // The sign of the result is then compared with 0: for "a" against "b" it is negative, so <
        // holds. The order goes by character codes, not by numeric value or locale, so "10" comes
        // before "9".
        const int c = hay.compare(needle);
        return compareOrdered(m_op, c, 0);
    }
    }
}


// Returns the prepared search only when this node itself is a CONTAINS on the raw text with at
// least one option; children are not looked at. The predicate keeps ownership, so the pointer must
// not be used after the predicate is gone. Null is the normal answer for other predicates.
const QuoTextSearch *QuoPredicate::rawTextSearch() const
{
    if (m_kind == Kind::Comparison && m_key == QuoTaskKey::RawText && m_op == QuoPredicateOperator::Contains
        && m_options != 0)
        return m_text.get();
    return nullptr;
}

// The flags can be passed on unchanged because the static_assert above requires both classes to
// use the same values for them.
QString QuoPredicate::foldText(QStringView text, int options)
{
    return QuoTextSearch::foldText(text, options);
}
