// SPDX-License-Identifier: MIT
#include "core/filters/QuoPredicate.h"
#include "core/model/QuoRegex.h"

#include "core/model/QuoTask.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QVarLengthArray>
#include <QTimeZone>

#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Marks unit u as occurring: bit u for an ASCII unit but NUL, bit 0 for every other unit.
inline void addUnit(quint64 *units, char16_t u)
{
    const unsigned bit = u > 0 && u < 0x80 ? u : 0;
    units[bit >> 6] |= quint64(1) << (bit & 63);
}

bool isAscii(QStringView s)
{
    const char16_t *p = s.utf16();
    const char16_t *end = p + s.size();
    char16_t acc = 0;
    for (; p != end; ++p)
        acc |= *p;
    return acc < 0x80;
}

inline char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c | 0x20) : c;
}

// The folded form of single UTF-16 code units, per option set, filled on first use: up to
// three units (ß -> ss), or nothing for a dropped mark. A unit whose folding depends on its
// neighbours (a mark that may compose with the text before it, a surrogate) is "complex": a
// text holding one is folded as a whole.
struct FoldEntry {
    char16_t units[3];
    qint8 length;   // -1 unknown, -2 complex, else 0..3
};

FoldEntry *foldTable(int options)
{
    thread_local std::unique_ptr<FoldEntry[]> tables[4];
    std::unique_ptr<FoldEntry[]> &t = tables[options & 3];
    if (!t) {
        t.reset(new FoldEntry[0x10000]);
        std::fill_n(t.get(), 0x10000, FoldEntry{{0, 0, 0}, -1});
    }
    return t.get();
}

const FoldEntry &foldUnit(char16_t c, int options, FoldEntry *table)
{
    FoldEntry &e = table[c];
    if (e.length != -1)
        return e;
    e.length = -2;
    if (!QChar::isSurrogate(c)) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
        if ((options & QuoPredicate::DiacriticInsensitive) && u_charType(c) == U_NON_SPACING_MARK) {
            e.length = 0;
        } else if (U_SUCCESS(status) && nfc->hasBoundaryBefore(c)) {
            const char16_t unit[1] = {c};
            const QString folded = QuoPredicate::foldText(QStringView(unit, 1), options);
            bool plain = folded.size() <= 3;
            for (const QChar f : folded)
                plain = plain && !f.isSurrogate();
            if (plain) {
                for (qsizetype i = 0; i < folded.size(); ++i)
                    e.units[i] = folded[i].unicode();
                e.length = qint8(folded.size());
            }
        }
    }
    return e;
}

// Folds `text` unit by unit into `out`; false when a unit needs the whole text folded.
// Runs of ASCII are folded eight units at a time.
bool foldInto(QStringView text, int options, QVarLengthArray<char16_t, 512> &out)
{
    out.resize(text.size() * 3);
    FoldEntry *table = nullptr;
    char16_t *o = out.data();
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    const bool lower = options & QuoPredicate::CaseInsensitive;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    const __m128i beforeA = _mm_set1_epi16('A' - 1);
    const __m128i afterZ = _mm_set1_epi16('Z' + 1);
    const __m128i bit = _mm_set1_epi16(0x20);
#endif
    while (p != end) {
#if defined(__SSE2__)
        if (end - p >= 8) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), zero)) == 0xFFFF) {
                if (lower) {
                    const __m128i upper = _mm_and_si128(_mm_cmpgt_epi16(v, beforeA), _mm_cmplt_epi16(v, afterZ));
                    v = _mm_or_si128(v, _mm_and_si128(upper, bit));
                }
                _mm_storeu_si128(reinterpret_cast<__m128i *>(o), v);
                o += 8;
                p += 8;
                continue;
            }
        }
#endif
        const char16_t c = *p++;
        if (c < 0x80) {
            *o++ = lower ? asciiLower(c) : c;
            continue;
        }
        if (!table)
            table = foldTable(options);
        const FoldEntry &e = foldUnit(c, options, table);
        if (e.length < 0)
            return false;
        for (qint8 i = 0; i < e.length; ++i)
            *o++ = e.units[i];
    }
    out.resize(o - out.data());
    return true;
}

// Index of the first (last) unit of `s` outside ASCII, or -1 when there is none.
qsizetype firstNonAscii(QStringView s)
{
    const char16_t *p = s.utf16();
    const qsizetype n = s.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), zero)) != 0xFFFF)
            break;
    }
#endif
    for (; i < n; ++i) {
        if (p[i] >= 0x80)
            return i;
    }
    return -1;
}

qsizetype lastNonAscii(QStringView s)
{
    const char16_t *p = s.utf16();
    qsizetype i = s.size();
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; i >= 8; i -= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i - 8));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), zero)) != 0xFFFF)
            break;
    }
#endif
    while (i > 0) {
        if (p[--i] >= 0x80)
            return i;
    }
    return -1;
}

// Position of `needle` (lower-case ASCII) in `hay` (ASCII), ignoring case, or -1; an empty
// needle is found nowhere. Works on the text as it is, without a folded copy.
qsizetype findAsciiIgnoringCase(QStringView hay, QStringView needle)
{
    const qsizetype m = needle.size(), n = hay.size();
    if (m == 0 || m > n)
        return -1;
    const char16_t *h = hay.utf16();
    const char16_t *nd = needle.utf16();
    auto matchesAt = [&](qsizetype pos) {
        for (qsizetype j = 0; j < m; ++j) {
            if (asciiLower(h[pos + j]) != nd[j])
                return false;
        }
        return true;
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi16(short(nd[0]));
    const __m128i last = _mm_set1_epi16(short(nd[m - 1]));
    const __m128i beforeA = _mm_set1_epi16('A' - 1);
    const __m128i afterZ = _mm_set1_epi16('Z' + 1);
    const __m128i bit = _mm_set1_epi16(0x20);
    auto lower = [&](__m128i v) {
        const __m128i upper = _mm_and_si128(_mm_cmpgt_epi16(v, beforeA), _mm_cmplt_epi16(v, afterZ));
        return _mm_or_si128(v, _mm_and_si128(upper, bit));
    };
    for (; i + m - 1 + 8 <= n; i += 8) {
        const __m128i a = lower(_mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i)));
        const __m128i b = lower(_mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i + m - 1)));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, first), _mm_cmpeq_epi16(b, last))));
        while (mask) {
            const int bitPos = __builtin_ctz(mask);
            if (matchesAt(i + bitPos / 2))
                return i + bitPos / 2;
            mask &= ~(3u << bitPos);
        }
    }
#endif
    for (; i + m <= n; ++i) {
        if (matchesAt(i))
            return i;
    }
    return -1;
}

// Position of `needle` in `hay`, or -1; an empty needle is found nowhere. Candidates are the
// places where the first and the last unit of the needle both match, eight at a time.
qsizetype findUnits(QStringView hay, QStringView needle)
{
    const qsizetype m = needle.size(), n = hay.size();
    if (m == 0 || m > n)
        return -1;
    const char16_t *h = hay.utf16();
    const char16_t *nd = needle.utf16();
    if (m == 1) {
        const qsizetype i = hay.indexOf(QChar(nd[0]));
        return i;
    }
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi16(short(nd[0]));
    const __m128i last = _mm_set1_epi16(short(nd[m - 1]));
    for (; i + m - 1 + 8 <= n; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i + m - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, first), _mm_cmpeq_epi16(b, last))));
        while (mask) {
            const int bitPos = __builtin_ctz(mask);
            const qsizetype pos = i + bitPos / 2;
            if (std::memcmp(h + pos + 1, nd + 1, size_t(m - 2) * sizeof(char16_t)) == 0)
                return pos;
            mask &= ~(3u << bitPos);
        }
    }
#endif
    for (; i + m <= n; ++i) {
        if (h[i] == nd[0] && h[i + m - 1] == nd[m - 1]
            && std::memcmp(h + i + 1, nd + 1, size_t(m - 2) * sizeof(char16_t)) == 0)
            return i;
    }
    return -1;
}

bool likeMatch(QStringView text, QStringView pattern)
{
    // Iterative wildcard match with backtracking to the last '*'.
    qsizetype t = 0, p = 0, star = -1, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || (pattern[p] != u'*' && pattern[p] == text[t]))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            mark = t;
        } else if (star >= 0) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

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
    qsizetype pos = 0;
};

class Parser {
public:
    Parser(const QString &text, const QList<qint64> &args) : m_text(text), m_args(args) {}

    QuoPredicateParseResult run()
    {
        next();
        QuoPredicatePtr p = parseOr();
        if (p && m_tok.type != Tok::End)
            fail(QStringLiteral("unexpected \"%1\"").arg(tokenDescription()));
        QuoPredicateParseResult r;
        if (!m_error.isEmpty()) {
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
        return m_text.mid(m_tok.pos, qMax<qsizetype>(1, m_pos - m_tok.pos));
    }

    QuoPredicatePtr fail(const QString &message, qsizetype pos = -1)
    {
        if (m_error.isEmpty()) {
            m_error = message;
            m_errorPos = pos >= 0 ? pos : m_tok.pos;
        }
        return nullptr;
    }

    bool isWord(const char *word) const
    {
        return m_tok.type == Tok::Ident && m_tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    void next()
    {
        const QString &s = m_text;
        while (m_pos < s.size() && s[m_pos].isSpace())
            ++m_pos;
        m_tok = Token();
        m_tok.pos = m_pos;
        if (m_pos >= s.size())
            return;
        const QChar c = s[m_pos];
        if (c.isLetter() || c == u'_' || c == u'$') {
            qsizetype e = m_pos + 1;
            while (e < s.size() && (s[e].isLetterOrNumber() || s[e] == u'_' || s[e] == u'.'))
                ++e;
            m_tok.type = Tok::Ident;
            m_tok.text = s.mid(m_pos, e - m_pos);
            m_pos = e;
            return;
        }
        if (c.isDigit() || (c == u'-' && m_pos + 1 < s.size() && s[m_pos + 1].isDigit())) {
            qsizetype e = m_pos + 1;
            while (e < s.size() && s[e].isDigit())
                ++e;
            if (e < s.size() && (s[e] == u'.' || s[e].isLetter())) {
                m_tok.type = Tok::Error;
                m_tok.text = QCoreApplication::translate("QuoPredicate", "only whole numbers are allowed");
                m_pos = e;
                return;
            }
            bool ok = false;
            m_tok.number = s.mid(m_pos, e - m_pos).toLongLong(&ok);
            m_tok.type = ok ? Tok::Number : Tok::Error;
            if (!ok)
                m_tok.text = QCoreApplication::translate("QuoPredicate", "number out of range");
            m_pos = e;
            return;
        }
        if (c == u'"' || c == u'\'') {
            QString value;
            qsizetype i = m_pos + 1;
            for (; i < s.size() && s[i] != c; ++i) {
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
        ++m_depth;
        QuoPredicatePtr result;
        if (isNot()) {
            next();
            QuoPredicatePtr child = parseUnary();
            result = child ? QuoPredicate::notPredicate(child) : nullptr;
        } else {
            result = parsePrimary();
        }
        --m_depth;
        return result;
    }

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
            if (m_tok.type != Tok::LParen)
                return fail(QStringLiteral("expected a condition"));
            QuoPredicatePtr child = parseGroup();
            if (!child)
                return nullptr;
            return all ? QuoPredicate::allOf({child}) : QuoPredicate::anyOf({child});
        }
        return parseComparison();
    }

    QuoPredicatePtr parseComparison()
    {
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
        if (!op)
            return fail(QCoreApplication::translate("QuoPredicate", "expected an operator after \"%1\"").arg(keyPath));
        next();

        int options = 0;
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

        const qsizetype constPos = m_tok.pos;
        std::optional<QuoPredicateConstant> constant = parseConstant();
        if (!constant)
            return nullptr;
        if (fieldType(key) == FieldType::Date && constant->kind() == QuoPredicateConstant::Kind::Text) {
            const QDate d = QDate::fromString(constant->textValue(), QStringLiteral("yyyy-MM-dd"));
            if (!d.isValid())
                return fail(QCoreApplication::translate("QuoPredicate", "\"%1\" is no date of the form yyyy-MM-dd").arg(constant->textValue()), constPos);
            constant = QuoPredicateConstant::date(d);
        }
        return QuoPredicate::comparison(keyPath, *op, *constant, options);
    }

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

    std::optional<QuoPredicateConstant> parseCast()
    {
        next();
        if (m_tok.type != Tok::LParen) {
            fail(QStringLiteral("expected \"(\" after CAST"));
            return std::nullopt;
        }
        next();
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
            date = ref.addSecs(value.number).toLocalTime().date();
        }
        if (!date.isValid()) {
            fail(QCoreApplication::translate("QuoPredicate", "\"%1\" is no date of the form yyyy-MM-dd").arg(value.text), value.pos);
            return std::nullopt;
        }
        return QuoPredicateConstant::date(date);
    }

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

    const QString &m_text;
    const QList<qint64> &m_args;
    qsizetype m_argIndex = 0;
    qsizetype m_pos = 0;
    Token m_tok;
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
        return QStringLiteral("CAST(\"%1\", \"NSDate\")").arg(m_date.toString(QStringLiteral("yyyy-MM-dd")));
    }
    return QString();
}

// ---- QuoPredicate ----

QuoPredicate::QuoPredicate(Private d)
    : m_kind(d.kind)
    , m_keyPath(std::move(d.keyPath))
    , m_key(keyForPath(m_keyPath))
    , m_op(d.op)
    , m_constant(std::move(d.constant))
    , m_options(d.options & (CaseInsensitive | DiacriticInsensitive))
    , m_children(std::move(d.children))
{
    if (m_kind != Kind::Comparison || m_constant.kind() != QuoPredicateConstant::Kind::Text)
        return;
    m_needle = foldText(m_constant.textValue(), m_options);
    m_needleIsAscii = isAscii(m_needle);
    m_needleIsNarrow = std::all_of(m_needle.cbegin(), m_needle.cend(), [](QChar c) { return c.unicode() < 0x100; });
    if (m_needleIsNarrow)
        m_narrowNeedle = m_needle.toLatin1();
    for (const QChar c : std::as_const(m_needle))
        addUnit(m_needleUnits, c.unicode());
    m_needleIsOneAsciiUnit = m_needle.size() == 1 && m_needle[0].unicode() > 0 && m_needle[0].unicode() < 0x80;
    if (m_op == QuoPredicateOperator::Matches) {
        auto compiled = std::make_shared<const QuoRegex>(
            m_constant.textValue(), (m_options & CaseInsensitive) ? QuoRegex::CaseInsensitive : QuoRegex::NoFlags);
        if (compiled->isValid())
            m_regex = std::move(compiled);
    }
}

QuoPredicate::~QuoPredicate() = default;

QuoPredicatePtr QuoPredicate::comparison(const QString &keyPath, QuoPredicateOperator op,
                                         const QuoPredicateConstant &constant, int options)
{
    return std::make_shared<const QuoPredicate>(Private{Kind::Comparison, keyPath, op, constant, options, {}});
}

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

QStringList QuoPredicate::knownKeyPaths()
{
    QStringList names;
    for (const KeyName &k : kKeyNames)
        names.append(QLatin1String(k.name));
    return names;
}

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
        return QStringLiteral("NOT ") + (m_children.isEmpty() ? QStringLiteral("FALSEPREDICATE") : childText(*m_children.front()));
    case Kind::AllOf:
    case Kind::AnyOf: {
        const bool all = m_kind == Kind::AllOf;
        if (m_children.isEmpty())
            return all ? QStringLiteral("TRUEPREDICATE") : QStringLiteral("FALSEPREDICATE");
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

bool QuoPredicate::isEqual(const QuoPredicate &other) const
{
    if (m_kind != other.m_kind || m_children.size() != other.m_children.size())
        return false;
    if (m_kind == Kind::Comparison
        && (m_keyPath != other.m_keyPath || m_op != other.m_op || m_options != other.m_options
            || !(m_constant == other.m_constant)))
        return false;
    for (qsizetype i = 0; i < m_children.size(); ++i) {
        if (!m_children[i]->isEqual(*other.m_children[i]))
            return false;
    }
    return true;
}

bool QuoPredicate::implies(const QuoPredicate &other) const
{
    if (isEqual(other))
        return true;
    if (other.m_kind == Kind::AllOf) {
        for (const QuoPredicatePtr &c : other.m_children) {
            if (!implies(*c))
                return false;
        }
        return true;
    }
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
        && other.m_constant.kind() == QuoPredicateConstant::Kind::Text && !other.m_needle.isEmpty()
        && m_needle.contains(other.m_needle);
}

// The tree walk of an evaluation, with `leaf` giving each comparison's result.
template <typename Leaf>
bool QuoPredicate::evaluateWith(const Leaf &leaf) const
{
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

bool QuoPredicate::evaluateRawText(QStringView rawText) const
{
    return evaluateWith([rawText](const QuoPredicate &c) {
        if (c.m_constant.kind() != QuoPredicateConstant::Kind::Text)
            return c.m_op == QuoPredicateOperator::NotEqualTo;
        return c.compareText(rawText);
    });
}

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
        if (m_key == QuoTaskKey::RawText)
            return compareText(task.rawText());
        const std::optional<QString> v = textField(task, m_key);
        if (!v)
            return notEqual;
        return compareText(*v);
    }
    case FieldType::None:
        break;
    }
    return false;
}

bool QuoPredicate::compareText(QStringView value) const
{
    const QStringView needle = m_needle;
    const int foldOptions = m_options;
    // The common search: an ASCII word, case ignored. With marks dropped, folding turns every
    // ASCII unit into itself (lower-cased) and keeps runs of them together, so a match in the
    // line as it is is also one in the folded line: only a miss in a line with other
    // characters needs the fold ("cafe" in "café"). Without dropping marks an ASCII letter
    // may compose with a mark after it, so there only an all-ASCII line is searched as it is.
    if (m_op == QuoPredicateOperator::Contains && (foldOptions & CaseInsensitive) && m_needleIsAscii) {
        const bool found = findAsciiIgnoringCase(value, needle) >= 0;
        if (!(foldOptions & DiacriticInsensitive)) {
            if (isAscii(value))
                return found;
        } else if (found) {
            return true;
        } else {
            // A match that the line as it is lacks takes in the folded form of a unit outside
            // ASCII. Every ASCII unit folds to one unit, so it starts at most needle-length
            // units before the first such unit and ends as far after the last: only that
            // stretch (bounded by ASCII units) is folded, unless a unit needs the whole line.
            const qsizetype first = firstNonAscii(value);
            if (first < 0)
                return false;
            const qsizetype m = needle.size();
            const qsizetype from = std::max<qsizetype>(0, first - m);
            const qsizetype to = std::min<qsizetype>(value.size(), lastNonAscii(value) + 1 + m);
            thread_local QVarLengthArray<char16_t, 512> stretch;
            if (foldInto(value.sliced(from, to - from), foldOptions, stretch))
                return findUnits(QStringView(stretch.constData(), stretch.size()), needle) >= 0;
            return findUnits(foldText(value, foldOptions), needle) >= 0;
        }
    }
    QString storage;
    thread_local QVarLengthArray<char16_t, 512> buffer;
    QStringView hay = value;
    if (foldOptions) {
        if (foldInto(value, foldOptions, buffer)) {
            hay = QStringView(buffer.constData(), buffer.size());
        } else {
            storage = foldText(value, foldOptions);
            hay = storage;
        }
    }
    switch (m_op) {
    case QuoPredicateOperator::Contains:
        return findUnits(hay, needle) >= 0;
    case QuoPredicateOperator::In:
        return findUnits(needle, hay) >= 0;
    case QuoPredicateOperator::BeginsWith:
        return !needle.isEmpty() && hay.startsWith(needle);
    case QuoPredicateOperator::EndsWith:
        return !needle.isEmpty() && hay.endsWith(needle);
    case QuoPredicateOperator::Like:
        return likeMatch(hay, needle);
    case QuoPredicateOperator::Matches: {
        if (!m_regex)
            return false;
        // Diacritic folding applies to the text; case is the pattern's own flag.
        if (m_options & DiacriticInsensitive)
            return m_regex->matchesWhole(foldText(value, DiacriticInsensitive));
        return m_regex->matchesWhole(value);
    }
    default: {
        const int c = hay.compare(needle);
        return compareOrdered(m_op, c, 0);
    }
    }
}

namespace {

// Position of `needle` in `hay` (bytes), or -1; an empty needle is found nowhere. Candidates
// are the places where the first and the last byte of the needle both match, 16 at a time.
qsizetype findBytes(const char *h, qsizetype n, const char *nd, qsizetype m)
{
    if (m == 0 || m > n)
        return -1;
    if (m == 1) {
        const void *at = std::memchr(h, nd[0], size_t(n));
        return at ? static_cast<const char *>(at) - h : -1;
    }
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(nd[0]);
    const __m128i last = _mm_set1_epi8(nd[m - 1]);
    // Candidates among the 16 places from `at`, but those before `from`.
    auto scan = [&](qsizetype at, qsizetype from) -> qsizetype {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + at + m - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        mask &= ~0u << (from - at);
        while (mask) {
            const int bit = __builtin_ctz(mask);
            if (std::memcmp(h + at + bit + 1, nd + 1, size_t(m - 2)) == 0)
                return at + bit;
            mask &= mask - 1;
        }
        return -1;
    };
    const qsizetype places = n - m + 1;   // where a match may start
    if (places >= 16) {
        for (; i + 16 <= places; i += 16) {
            if (const qsizetype at = scan(i, i); at >= 0)
                return at;
        }
        // The last places in one more window, overlapping the ones already looked at.
        return i < places ? scan(places - 16, i) : -1;
    }
#endif
    for (; i + m <= n; ++i) {
        if (h[i] == nd[0] && std::memcmp(h + i + 1, nd + 1, size_t(m - 1)) == 0)
            return i;
    }
    return -1;
}

} // namespace

bool QuoPredicate::foldForSearch(QStringView text, int options, QByteArray &out, quint64 *units)
{
    thread_local QVarLengthArray<char16_t, 512> buffer;
    QString storage;
    QStringView folded = text;
    if (options & (CaseInsensitive | DiacriticInsensitive)) {
        if (foldInto(text, options, buffer)) {
            folded = QStringView(buffer.constData(), buffer.size());
        } else {
            storage = foldText(text, options);
            folded = storage;
        }
    }
    const char16_t *u = folded.utf16();
    const qsizetype n = folded.size();
    char16_t any = 0;
    for (qsizetype i = 0; i < n; ++i)
        any |= u[i] & 0xFF00;
    if (units) {
        units[0] = units[1] = 0;
        for (qsizetype i = 0; i < n; ++i)
            addUnit(units, u[i]);
    }
    if (any) {
        out.resize(n * 2);
        std::memcpy(out.data(), u, size_t(n) * 2);
        return true;
    }
    out.resize(n);
    char *o = out.data();
    for (qsizetype i = 0; i < n; ++i)
        o[i] = char(u[i]);
    return false;
}

bool QuoPredicate::searchesFoldedRawText() const
{
    return m_kind == Kind::Comparison && m_key == QuoTaskKey::RawText && m_op == QuoPredicateOperator::Contains
        && m_constant.kind() == QuoPredicateConstant::Kind::Text && m_options != 0;
}

bool QuoPredicate::evaluateFolded(FoldedText line) const
{
    if (line.units) {
        // A unit of the word the line lacks; or the word's one unit, which the line has.
        if ((line.units[0] & m_needleUnits[0]) != m_needleUnits[0] || (line.units[1] & m_needleUnits[1]) != m_needleUnits[1])
            return false;
        if (m_needleIsOneAsciiUnit)
            return true;
    }
    if (line.wide)
        return findUnits(QStringView(static_cast<const char16_t *>(line.data), line.size), m_needle) >= 0;
    // A line of bytes holds no unit at or above 0x100.
    return m_needleIsNarrow
        && findBytes(static_cast<const char *>(line.data), line.size, m_narrowNeedle.constData(),
                     m_narrowNeedle.size())
        >= 0;
}

QString QuoPredicate::foldText(QStringView text, int options)
{
    if (!(options & (CaseInsensitive | DiacriticInsensitive)))
        return text.toString();
    if (isAscii(text)) {
        if (!(options & CaseInsensitive))
            return text.toString();
        QString out(text.size(), Qt::Uninitialized);
        char16_t *o = reinterpret_cast<char16_t *>(out.data());
        for (qsizetype i = 0; i < text.size(); ++i)
            o[i] = asciiLower(text[i].unicode());
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString u(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    if (options & DiacriticInsensitive) {
        const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
        if (U_SUCCESS(status)) {
            icu::UnicodeString decomposed = nfd->normalize(u, status);
            if (U_SUCCESS(status)) {
                icu::UnicodeString stripped;
                for (int32_t i = 0; i < decomposed.length();) {
                    const UChar32 c = decomposed.char32At(i);
                    if (u_charType(c) != U_NON_SPACING_MARK)
                        stripped.append(c);
                    i += U16_LENGTH(c);
                }
                u = stripped;
            }
        }
    }
    if (options & CaseInsensitive)
        u.foldCase();
    status = U_ZERO_ERROR;
    // Composed form on both sides, so canonically equivalent texts compare equal.
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_SUCCESS(status)) {
        icu::UnicodeString composed = nfc->normalize(u, status);
        if (U_SUCCESS(status))
            u = composed;
    }
    return QString(reinterpret_cast<const QChar *>(u.getBuffer()), u.length());
}

