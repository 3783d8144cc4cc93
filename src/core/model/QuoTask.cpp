// SPDX-License-Identifier: MIT
#include "core/model/QuoTask.h"

#include "core/model/QuoTaskLinks.h"

#include "core/model/QuoRegex.h"
#include "core/model/QuoTaskPatterns.h"

#include <QHash>
#include <algorithm>
#include <limits>
#include <mutex>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Sentinel for a completion, creation or due date that is absent or no real day. It compares later
// than ordinary dates. A line can also carry this very date, so dueStateOn() looks at the span and
// not at the date alone.
const QDate &farFuture()
{
    static const QDate d(9999, 12, 31);
    return d;
}

// Sentinel for the threshold date, on the opposite side of farFuture(): a task without a real
// threshold compares as one whose threshold passed long ago.
const QDate &farPast()
{
    static const QDate d(1900, 1, 1);
    return d;
}

// One collator for the process: the user's locale at first use, secondary
// strength (case-insensitive, accent-sensitive). Null when ICU has none, in
// which case words sort by code units.
const icu::Collator *wordCollator()
{
    // A static local is initialised once even when several threads sort their first words
    // together. A later change of the default locale has no effect on it.
    static const std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        // The C/POSIX locale maps to ICU's en_US_POSIX, whose collation is
        // ASCII order with case as a primary difference; the root order is
        // the neutral case-insensitive one.
        icu::Locale locale = icu::Locale::getDefault();
        if (qstrcmp(locale.getVariant(), "POSIX") == 0)
            locale = icu::Locale::getRoot();
        // The pointer is owned before the status is tested, so the failure path below frees
        // whatever ICU returned.
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status))
            return std::unique_ptr<icu::Collator>();
        c->setStrength(icu::Collator::SECONDARY);
        return c;
    }();
    return collator.get();
}

// Sorts word ranges of `line` in the collator's order; words that compare
// equal are ordered by their code units, so the order never depends on where
// the words stood.
void sortWords(QStringView line, QuoTextSpan *first, QuoTextSpan *last)
{
    // Returning here also spares lines with fewer than two words the creation of the collator.
    if (last - first < 2)
        return;
    const icu::Collator *collator = wordCollator();
    const UChar *base = reinterpret_cast<const UChar *>(line.utf16());
    auto less = [&](const QuoTextSpan &a, const QuoTextSpan &b) {
        if (collator) {
            UErrorCode status = U_ZERO_ERROR;
            const UCollationResult r =
                collator->compare(base + a.start, a.length, base + b.start, b.length, status);
            // A failed comparison is treated like a tie and falls through to the code units.
            if (U_SUCCESS(status) && r != UCOL_EQUAL)
                return r == UCOL_LESS;
        }
        // At secondary strength "@Home" and "@home" are equal; here "@Home" goes first because H
        // (0x48) is below h (0x68).
        return line.mid(a.start, a.length) < line.mid(b.start, b.length);
    };
    std::sort(first, last, less);
}

// Tests eight UTF-16 units at a time where SSE2 is available and finishes with a plain loop, which
// does all the work on other platforms.
bool containsLineBreak(const QString &text)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi16(0x0A);
    const __m128i cr = _mm_set1_epi16(0x0D);
    // The bound keeps each load inside the text: with 19 units the blocks cover 0..7 and 8..15,
    // and units 16..18 are left to the loop below.
    for (; i + 8 <= n; i += 8) {
        // The unaligned load is needed because the characters of a QString need not start on a
        // 16-byte boundary.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, lf), _mm_cmpeq_epi16(v, cr))) != 0)
            return true;
    }
#endif
    for (; i < n; ++i) {
        if (p[i] == u'\n' || p[i] == u'\r')
            return true;
    }
    return false;
}

// Words on both sides of a break are joined: "a\r\nb" becomes "ab". Compare lineBreaksAsSpaces(),
// which gives "a b".
QString withoutLineBreaks(const QString &text)
{
    if (!containsLineBreak(text))
        return text;   // shares the characters
    QString out = text;
    out.remove(u'\r');
    out.remove(u'\n');
    return out;
}

// Text typed or pasted into a task keeps its words apart: each run of CR and LF becomes one
// space (none next to a space), and breaks at either end are dropped. (A line read from a file
// keeps its characters as withoutLineBreaks() leaves them, so that reading and saving it
// unchanged gives back its bytes.)
QString lineBreaksAsSpaces(const QString &text)
{
    if (!containsLineBreak(text))
        return text;   // shares the characters
    QString out;
    out.reserve(text.size());
    bool inBreak = false;
    for (QChar c : text) {
        if (c == u'\r' || c == u'\n') {
            inBreak = true;
            continue;
        }
        // The space for a run of breaks is decided when the next ordinary character arrives. A run
        // at the start finds `out` empty and a run at the end never gets here, so neither leaves a
        // space; "one\r\n\r\ntwo" gives "one two".
        if (inBreak && !out.isEmpty() && !out.back().isSpace() && !c.isSpace())
            out += u' ';
        inBreak = false;
        out += c;
    }
    return out;
}

// Value of the Unicode decimal digit at i (as \d reads it), with its length
// in code units; length 0 when there is none.
int digitValueAt(const QString &s, qsizetype i, int *length)
{
    // ASCII digits are answered without a Unicode property lookup.
    const char16_t c = s.at(i).unicode();
    if (c >= u'0' && c <= u'9') {
        *length = 1;
        return c - u'0';
    }
    char32_t cp = c;
    int len = 1;
    // Digits outside the basic plane take two code units and are joined first. An unpaired
    // surrogate stays a single unit, which is no digit.
    if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s.at(i + 1).unicode())) {
        cp = QChar::surrogateToUcs4(c, s.at(i + 1).unicode());
        len = 2;
    }
    if (!u_isdigit(UChar32(cp))) {
        *length = 0;
        return 0;
    }
    *length = len;
    // For example U+0663, the Arabic-Indic three, gives 3 with length 1.
    return u_charDigitValue(UChar32(cp));
}

} // namespace

// Keeps the spans in one of two forms: 16-bit pairs inside the object, or one heap block for a
// long line or many words. `words` holds the projects first and then the contexts, with
// `projectCount` as the boundary. An earlier block is freed at the start, so the arguments must
// not point into it.
void QuoTaskSpans::assign(qsizetype lineLength, const QuoTextSpan (&texts)[TextCount], const QuoTextSpan *words,
                          qsizetype wordCount, qsizetype projectCount)
{
    release();
    // Every offset and length of a line shorter than kAbsent units is below kAbsent.
    if (lineLength < kAbsent && wordCount <= kShortWords) {
        auto store = [](quint16 (&to)[2], const QuoTextSpan &span) {
            // Absence is recorded in the start alone, with kAbsent, so a span that is present but
            // has length 0 stays distinct from an absent one.
            to[0] = span.isPresent() ? quint16(span.start) : kAbsent;
            to[1] = quint16(span.length);
        };
        for (int t = 0; t < TextCount; ++t)
            store(m_texts[t], texts[t]);
        for (qsizetype i = 0; i < wordCount; ++i)
            store(m_words[i], words[i]);
        m_wide = 0;
        m_wordCount = quint16(wordCount);
        m_projectCount = quint16(projectCount);
        return;
    }
    // One allocation holds the header and, behind it, the word spans that w->words() reaches, so
    // release() has a single block to free.
    Wide *w = static_cast<Wide *>(::operator new(sizeof(Wide) + sizeof(QuoTextSpan) * size_t(wordCount)));
    std::copy(texts, texts + TextCount, w->texts);
    w->wordCount = quint32(wordCount);
    w->projectCount = quint32(projectCount);
    std::copy(words, words + wordCount, w->words());
    // The block's address is written over the bytes of the inline words, which this form does not
    // use. m_wide tells which reading of those bytes is right.
    std::memcpy(m_words, &w, sizeof w);
    m_wide = 1;
}

void QuoTaskSpans::release() noexcept
{
    // The block came from a plain ::operator new and goes back the same way. In the inline form
    // there is nothing to free and the spans stay as they are.
    if (m_wide) {
        ::operator delete(wide());
        setAbsent();
    }
}

QuoTask::QuoTask(const QString &rawText, quint64 taskId)
    : m_taskId(taskId)
{
    parse(QuoTaskLine(rawText), Engine::Scanner);
}

// The caller gives the day, so a pass over many tasks need not ask for today per task, and their
// states all refer to the same day.
QuoTask::QuoTask(const QString &rawText, quint64 taskId, StatesOn day)
    : m_taskId(taskId)
{
    parse(QuoTaskLine(rawText), Engine::Scanner, &day.today);
}

QuoTask::QuoTask(const QuoTaskLine &rawText, quint64 taskId, StatesOn day)
    : m_taskId(taskId)
{
    parse(rawText, Engine::Scanner, &day.today);
}

// Hands the line over to parse(), which keeps it as it is when it holds no line break.
QuoTask::QuoTask(QuoTaskLine &&rawText, quint64 taskId, StatesOn day)
    : m_taskId(taskId)
{
    parse(std::move(rawText), Engine::Scanner, &day.today);
}

// Goes through setRawText(), so line breaks become spaces here, while the constructors that call
// parse() directly drop them.
QuoTask::QuoTask(const QString &rawText, quint64 taskId, const std::optional<QDate> &prependedDate)
    : m_taskId(taskId)
{
    setRawText(rawText, prependedDate);
}

// A line read from a file is a range of the characters of the whole reading, which it keeps
// alive (QuoDocumentFileText). A copy of a task (the undo stack keeps copies) gets characters
// of its own, so that it never holds a file's worth of text that nothing else uses.
QuoTask::QuoTask(const QuoTask &other)
    : m_taskId(other.m_taskId)
{
    // The fields are worked out again from the line, not copied. The copy has the same task id,
    // but its due and threshold states refer to the day of copying.
    parse(other.m_rawText.ownCharacters(), Engine::Scanner);
}

QuoTask &QuoTask::operator=(const QuoTask &other)
{
    if (this != &other) {
        m_taskId = other.m_taskId;
        parse(other.m_rawText.ownCharacters(), Engine::Scanner);
    }
    return *this;
}

QuoTask::QuoTask(QuoTask &&other) noexcept
{
    *this = std::move(other);
}

// Takes over the line and the parsed fields without a new parse. The spans are offsets into the
// line, so they stay true when the line moves. The states are carried over too and still refer to
// the day the source was parsed. The source ends as a blank task that keeps its id.
QuoTask &QuoTask::operator=(QuoTask &&other) noexcept
{
    // Without this test a self-move would end by parsing the empty text into the task itself.
    if (this == &other)
        return *this;
    m_rawText = std::move(other.m_rawText);
    m_taskId = other.m_taskId;
    m_completionDate = other.m_completionDate;
    m_creationDate = other.m_creationDate;
    m_dueDate = other.m_dueDate;
    m_thresholdDate = other.m_thresholdDate;
    m_spans = std::move(other.m_spans);
    m_dueState = other.m_dueState;
    m_thresholdState = other.m_thresholdState;
    m_hasParsed = other.m_hasParsed;
    m_isBlank = other.m_isBlank;
    m_isCompleted = other.m_isCompleted;
    m_isPrioritized = other.m_isPrioritized;
    m_isHidden = other.m_isHidden;
    // Parsing the empty text allocates nothing.
    other.parse(QuoTaskLine(), Engine::Scanner);
    return *this;
}

// Differs from the ordinary constructors in the scan alone: scanWithPatterns() replaces scan(),
// and the later steps of parseFields() are shared. An edit that changes the text parses with the
// scanner again.
QuoTask QuoTask::parsedWithPatterns(const QString &rawText, quint64 taskId)
{
    QuoTask task;
    task.m_taskId = taskId;
    task.parse(QuoTaskLine(rawText), Engine::Patterns);
    return task;
}

// Gives the line that setRawText() would store for the same text, without needing a task.
QString QuoTask::lineFromTypedText(const QString &text)
{
    return lineBreaksAsSpaces(text);
}

void QuoTask::setRawText(const QString &text)
{
    // Equal text is left alone, so the stored states keep the day of the last parse. m_hasParsed
    // is needed for a task that was never parsed: its line is empty already, yet setting the empty
    // text must still fill the fields.
    if (m_hasParsed && m_rawText.view() == text)
        return;
    parse(QuoTaskLine(lineBreaksAsSpaces(text)), Engine::Scanner);
}

// Puts a creation date into the line unless there is no date to write, the line has a creation
// date already, or it has the completed form. In those cases the text is set as it is.
void QuoTask::setRawText(const QString &text, const std::optional<QDate> &prependedDate)
{
    const std::optional<QString> dateText = QuoDateUtility::convertDateToString(prependedDate);
    if (!dateText) {
        setRawText(text);
        return;
    }
    // Scanned after the breaks are replaced, because the cut below has to fit the line that will
    // be stored.
    const QString line = lineBreaksAsSpaces(text);
    const QuoTaskScan scan = QuoTaskScanner::scan(line);
    if (scan.creationDate.isPresent() || scan.completedCreationDate.isPresent() || scan.completedForm) {
        setRawText(text);
        return;
    }
    // The date goes behind the priority, whose "(A) " takes four characters: "(A) call" becomes
    // "(A) 2024-05-01 call", and plain "call" becomes "2024-05-01 call".
    if (scan.prioritized)
        setRawText(line.left(4) + *dateText + u' ' + line.mid(4));
    else
        setRawText(*dateText + u' ' + line);
}

// Rebuilds all fields from the text. The editing methods never patch a field; they build a new
// line and come here through setRawText(). A null `today` means the current day is read when a
// date needs it.
void QuoTask::parse(QuoTaskLine text, Engine engine, const QDate *today)
{
    m_hasParsed = true;
    // Lines read hold no line break (nearly all): they are kept as they are, in their form.
    const bool breaks = text.view().visit([](auto view) {
        return view.contains(QLatin1Char('\n')) || view.contains(QLatin1Char('\r'));
    });
    m_rawText = breaks ? QuoTaskLine(withoutLineBreaks(text.toString())) : std::move(text);
    // Blank is decided on the stored line: a text of line breaks only stores the empty line,
    // and must parse like it, or a copy (which re-parses the stored line) would differ.
    if (m_rawText.isEmpty()) {
        m_isBlank = true;
        m_isCompleted = m_isPrioritized = m_isHidden = false;
        // The date texts are the empty text, there is no recurrence and there are no words.
        const QuoTextSpan empty{0, 0};
        m_spans.assign(0, {empty, empty, empty, empty, QuoTextSpan()}, nullptr, 0, 0);
        // A blank task holds invalid dates, not the sentinels that parseFields() uses for absent
        // ones.
        m_completionDate = m_creationDate = m_dueDate = m_thresholdDate = QDate();
        // These two states have to agree with what dueStateOn() and thresholdStateOn() answer for
        // a blank task.
        m_dueState = quint16(DueState::NotDue);
        m_thresholdState = quint16(ThresholdState::NoThresholdDate);
        return;
    }
    m_isBlank = false;

    // The scanner reads UTF-16: a line of one byte per character is widened on the stack.
    m_rawText.view().withUtf16<1024>([&](QStringView line) { parseFields(line, engine, today); });
}

// Turns the scan into dates, sorted words, spans and states. `line` may be a temporary widened
// copy, so nothing may keep a view of it; offsets are stored instead, and they fit m_rawText as
// well. The order matters: completion decides which creation date is read, and the spans must be
// stored before the states are computed.
void QuoTask::parseFields(QStringView line, Engine engine, const QDate *today)
{
    const QuoTaskScan scan = engine == Engine::Scanner ? QuoTaskScanner::scan(line)
                                                       : QuoTaskScanner::scanWithPatterns(line.toString());
    auto readDate = [&](const QuoTextSpan &span) {
        return span.isPresent() ? QuoDateUtility::dateFromText(line.mid(span.start, span.length)) : QDate();
    };

    // The completion date text stays as written even when it is no real
    // date; such a line is not completed.
    QuoTextSpan texts[QuoTaskSpans::TextCount];
    texts[QuoTaskSpans::CompletionDate] = scan.completionDate;
    const QDate completion = readDate(scan.completionDate);
    m_completionDate = completion.isValid() ? completion : farFuture();
    m_isCompleted = scan.completedForm && completion.isValid();

    m_isPrioritized = scan.prioritized;

    QVarLengthArray<QuoTextSpan, 8> words;
    // Projects first, then contexts. The two parts are sorted separately below so that
    // projectCount remains the boundary between them.
    words.append(scan.projects.constData(), scan.projects.size());
    words.append(scan.contexts.constData(), scan.contexts.size());
    const qsizetype projectCount = scan.projects.size();
    sortWords(line, words.data(), words.data() + projectCount);
    sortWords(line, words.data() + projectCount, words.data() + words.size());

    // A date form that is no real date leaves the empty text and the sentinel.
    auto dateField = [&](const QuoTextSpan &span, QuoTextSpan *text, QuoTaskDay *date, const QDate &sentinel) {
        *text = span;
        // An absent span stays absent, so the text getter gives nothing at all.
        if (!span.isPresent()) {
            *date = sentinel;
            return;
        }
        const QDate d = readDate(span);
        if (d.isValid()) {
            *date = d;
        } else {
            *date = sentinel;
            // The start is kept, so the span counts as present but empty: for a due date of
            // 2024-02-30 dueDateText() gives the empty text and dueStateOn() answers NoDueDate.
            text->length = 0;
        }
    };
    QuoTextSpan &due = texts[QuoTaskSpans::DueDate];
    QuoTextSpan &threshold = texts[QuoTaskSpans::ThresholdDate];
    dateField(scan.dueDate, &due, &m_dueDate, farFuture());
    // A completed line has its creation date behind the completion date, which the scan reports
    // separately. This relies on m_isCompleted being set above.
    dateField(m_isCompleted ? scan.completedCreationDate : scan.creationDate, &texts[QuoTaskSpans::CreationDate],
              &m_creationDate, farFuture());
    dateField(scan.thresholdDate, &threshold, &m_thresholdDate, farPast());
    texts[QuoTaskSpans::Recurrence] = scan.recurrence;
    // Has to come before the two state calls below, which read the spans back from m_spans.
    m_spans.assign(line.size(), texts, words.constData(), words.size(), projectCount);

    // Today is read once for both states, and only when a date needs it.
    const bool needsToday = (due.isPresent() && due.length > 0) || threshold.isPresent();
    // When no day is needed the invalid one is never compared: without a due text and a threshold
    // span both state functions return first.
    const QDate day = !needsToday ? QDate() : today ? *today : QuoDateUtility::today();
    m_dueState = quint16(dueStateOn(day));
    m_thresholdState = quint16(thresholdStateOn(day));

    m_isHidden = scan.hidden;
}

QString QuoTask::spanText(const QuoTextSpan &span) const
{
    // Covers absent and emptied spans alike, so sliced() is asked only for a range that lies in
    // the line.
    if (span.length == 0)
        return QString(u""_qs);
    return rawTextView().sliced(span.start, span.length).toString();
}

// Keeps two cases apart: nothing for an absent field, the empty text for one whose date is not
// real.
std::optional<QString> QuoTask::optionalSpanText(const QuoTextSpan &span) const
{
    if (!span.isPresent())
        return std::nullopt;
    return spanText(span);
}

// Gives the same answers as the text getters without building strings. The views read the task's
// own characters, so they must not be used after the task is edited, moved from or destroyed.
std::optional<QuoTextView> QuoTask::textView(TextField field) const
{
    const QuoTextView line = rawTextView();
    auto view = [&line](const QuoTextSpan &span) -> std::optional<QuoTextView> {
        if (!span.isPresent())
            return std::nullopt;
        return line.mid(span.start, span.length);
    };
    switch (field) {
    case TextField::CompletionDate:
        return view(completionDateSpan());
    case TextField::FullPriority:
        // Four characters, the space included: "(A) ". The Priority field is the letter alone.
        return m_isPrioritized ? std::optional<QuoTextView>(line.left(4)) : std::nullopt;
    case TextField::Priority:
        // On a blank task the priority is the empty text, while the full priority is absent.
        if (m_isBlank)
            return QuoTextView(QLatin1StringView(""));
        return m_isPrioritized ? std::optional<QuoTextView>(line.mid(1, 1)) : std::nullopt;
    case TextField::CreationDate:
        return view(creationDateSpan());
    case TextField::DueDate:
        return view(dueDateSpan());
    case TextField::ThresholdDate:
        return view(thresholdDateSpan());
    case TextField::Recurrence:
        return view(recurrenceSpan());
    }
    return std::nullopt;
}

std::optional<QString> QuoTask::completionDateText() const
{
    return optionalSpanText(completionDateSpan());
}

std::optional<QString> QuoTask::fullPriorityText() const
{
    if (!m_isPrioritized)
        return std::nullopt;
    return rawTextView().left(4).toString();
}

std::optional<QString> QuoTask::priorityText() const
{
    if (m_isBlank)
        return QString(u""_qs);
    if (!m_isPrioritized)
        return std::nullopt;
    return rawTextView().mid(1, 1).toString();
}

std::optional<QString> QuoTask::creationDateText() const
{
    return optionalSpanText(creationDateSpan());
}

std::optional<QString> QuoTask::dueDateText() const
{
    return optionalSpanText(dueDateSpan());
}

std::optional<QString> QuoTask::thresholdDateText() const
{
    return optionalSpanText(thresholdDateSpan());
}

// The order is the one sortWords() gave, not the order on the line.
QStringList QuoTask::projectsArray() const
{
    QStringList out;
    out.reserve(projectCount());
    for (qsizetype i = 0; i < projectCount(); ++i)
        out.append(projectAt(i).toString());
    return out;
}

QuoTextView QuoTask::projectAt(qsizetype i) const
{
    // The assertion is gone in release builds, so the caller must keep the index in range.
    Q_ASSERT(i >= 0 && i < projectCount());
    const QuoTextSpan w = m_spans.word(i);
    return rawTextView().sliced(w.start, w.length);
}

QuoTextView QuoTask::contextAt(qsizetype i) const
{
    Q_ASSERT(i >= 0 && i < contextCount());
    // Contexts are stored behind the projects: with two projects, context 0 is word 2.
    const QuoTextSpan w = m_spans.word(m_spans.projectCount() + i);
    return rawTextView().sliced(w.start, w.length);
}

QString QuoTask::projects() const
{
    return projectsArray().join(u", ");
}

QStringList QuoTask::contextsArray() const
{
    QStringList out;
    out.reserve(contextCount());
    for (qsizetype i = 0; i < contextCount(); ++i)
        out.append(contextAt(i).toString());
    return out;
}

QString QuoTask::contexts() const
{
    return contextsArray().join(u", ");
}

// Computed for the current day at each call. The stored state refers to the day of the last parse,
// so the two can differ after midnight.
DueState QuoTask::getDueState() const
{
    return dueStateOn(QuoDateUtility::today());
}

ThresholdState QuoTask::getThresholdState() const
{
    return thresholdStateOn(QuoDateUtility::today());
}

DueState QuoTask::dueStateOn(const QDate &today) const
{
    if (m_isBlank)
        return DueState::NotDue;
    if (!dueDateSpan().isPresent())
        return DueState::NoDueDate;
    if (dueDateSpan().length == 0 && m_dueDate == farFuture())
        return DueState::NoDueDate;
    // Counted from today to the due date: due 2024-05-01 seen on 2024-05-03 gives -2, which is
    // overdue.
    const qint64 d = QuoDateUtility::daysBetweenDate(today, m_dueDate);
    if (d < 0)
        return DueState::Overdue;
    return d == 0 ? DueState::DueToday : DueState::NotDue;
}

ThresholdState QuoTask::thresholdStateOn(const QDate &today) const
{
    // A threshold that is written but is no real date passes this test; its date is the 1900
    // sentinel, so it counts as before today.
    if (m_isBlank || !thresholdDateSpan().isPresent())
        return ThresholdState::NoThresholdDate;
    const qint64 d = QuoDateUtility::daysBetweenDate(today, m_thresholdDate);
    if (d < 0)
        return ThresholdState::BeforeToday;
    return d == 0 ? ThresholdState::IsToday : ThresholdState::AfterToday;
}

std::optional<QString> QuoTask::recurrencePattern() const
{
    return optionalSpanText(recurrenceSpan());
}

size_t qHash(const QuoTask &task, size_t seed)
{
    // The line and the id are hashed and the states are not, so the hash does not change from one
    // day to the next.
    return qHash(task.rawTextView(), seed) ^ qHash(task.taskId(), seed);
}

// ---- Editing -------------------------------------------------------------

void QuoTask::appendText(const QString &text)
{
    // A blank task takes the text alone, without the joining space.
    if (m_isBlank)
        setRawText(text);
    else
        setRawText(rawText() + u' ' + text);
}

// Inserts the text behind the leading part of the line (completion mark and dates, or priority and
// creation date), so that this part is still read as such after the change.
void QuoTask::prependText(const QString &text)
{
    if (m_isBlank) {
        setRawText(text);
        return;
    }
    const bool hasCreation = creationDateSpan().isPresent() && creationDateSpan().length > 0;
    // Length of the leading part with its last space. "x " is 2, a date with its space 11 and "(A)
    // " 4, which gives 2 + 11 + 11 = 24, 2 + 11 = 13, 4 + 11 = 15, 4 and 11. The tests on the
    // start make sure that the creation date stands right there.
    qsizetype prefix = 0;
    if (m_isCompleted && hasCreation)
        prefix = 24;
    else if (m_isCompleted)
        prefix = 13;
    else if (m_isPrioritized && hasCreation && creationDateSpan().start == 4)
        prefix = 15;
    else if (m_isPrioritized)
        prefix = 4;
    else if (hasCreation && creationDateSpan().start == 0)
        prefix = 11;
    if (prefix == 0) {
        setRawText(text + u' ' + rawText());
        return;
    }
    // The separator at the end of the prefix is cut off and written again as a plain space: "(A)
    // call" with "now" is "(A)" + " now " + "call".
    setRawText(rawText().left(prefix - 1) + u' ' + text + u' ' + rawText().mid(prefix));
}

void QuoTask::replaceText(const QString &find, const QString &replacement)
{
    // An empty search text would match at every position of the line.
    if (m_isBlank || find.isEmpty())
        return;
    QString line = rawText();
    line.replace(find, replacement, Qt::CaseSensitive);
    // The new line is parsed as a whole, so a replacement can also change the priority, dates or
    // words of the task.
    setRawText(line);
}

void QuoTask::setPriority(char16_t priority)
{
    if (m_isBlank || m_isCompleted || priority < u'A' || priority > u'Z')
        return;
    const QString newPriority = u'(' + QString(QChar(priority)) + QStringLiteral(") ");
    // mid(4) drops the old letter with its brackets and space: "(B) call" set to A is "(A) " +
    // "call".
    if (m_isPrioritized)
        setRawText(newPriority + rawText().mid(4));
    else
        setRawText(newPriority + rawText());
}

void QuoTask::increasePriority()
{
    if (m_isBlank || m_isCompleted)
        return;
    // A task without a priority starts at A, one with B becomes A, and A stays.
    if (!m_isPrioritized)
        setPriority(u'A');
    else if (priority() != u'A')
        setPriority(char16_t(priority() - 1));
}

void QuoTask::decreasePriority()
{
    if (m_isBlank || m_isCompleted)
        return;
    // Here too a task without a priority starts at A, not at Z; Z is the end and stays.
    if (!m_isPrioritized)
        setPriority(u'A');
    else if (priority() != u'Z')
        setPriority(char16_t(priority() + 1));
}

void QuoTask::removePriority()
{
    if (m_isBlank || m_isCompleted || !m_isPrioritized)
        return;
    setRawText(QuoTaskPatterns::priority().replaceAll(rawText(), QString()));
}

// Shared by setDueDate() and setThresholdDate(). True also covers having nothing to do, for a
// blank task or no date. False means that the date cannot stand on a task line, and then the line
// is unchanged.
bool QuoTask::setDateTag(const std::optional<QDate> &date, const QuoTextSpan &current, const QuoRegex &value,
                         QLatin1String tag)
{
    const std::optional<QString> dateText = QuoDateUtility::convertDateToString(date);
    if (m_isBlank || !dateText)
        return true;
    if (!QuoDateUtility::isTaskLineDate(*date))
        return false;
    // An emptied span counts as present, so a tag whose date is not real gets its value replaced
    // and no second tag is added.
    if (current.isPresent())
        setRawText(value.replaceAll(rawText(), *dateText));
    else
        setRawText(rawText() + QLatin1Char(' ') + tag + *dateText);
    return true;
}

void QuoTask::removeDateTag(const QuoRegex &leading, const QuoRegex &spaced)
{
    if (m_isBlank)
        return;
    // The second pattern runs on the result of the first, and the line is set once at the end, so
    // there is a single parse.
    const QString line = leading.replaceAll(rawText(), QString());
    setRawText(spaced.replaceAll(line, QString()));
}

// Moves `base` by `days` and passes the result to `set`, which is setDueDate() or
// setThresholdDate(). The answer of the setter is passed on, so false has one meaning for all
// callers: the line was not changed because the date does not fit.
bool QuoTask::setShiftedDate(qint64 days, const QDate &base, bool (QuoTask::*set)(const std::optional<QDate> &))
{
    const QDate date = QuoDateUtility::addDays(days, base);
    if (!date.isValid())
        return !base.isValid();   // beyond every calendar day; a base of no day gives nothing to move
    return (this->*set)(date);
}

bool QuoTask::setDueDate(const std::optional<QDate> &date)
{
    return setDateTag(date, dueDateSpan(), QuoTaskPatterns::dueDate(), QLatin1String("due:"));
}

void QuoTask::removeDueDate()
{
    removeDateTag(QuoTaskPatterns::leadingDueTag(), QuoTaskPatterns::spacedDueTag());
}

bool QuoTask::postponeTask(qint64 days)
{
    if (m_isBlank || m_isCompleted || days == 0)
        return true;
    // The length test keeps the sentinel of an unreal due date from being used as the base; such a
    // task counts from today, like one with no due date. With due 2024-05-30, three days give
    // 2024-06-02.
    const QDate base = dueDateSpan().isPresent() && dueDateSpan().length > 0 ? QDate(m_dueDate)
                                                                             : QuoDateUtility::today();
    return setShiftedDate(days, base, &QuoTask::setDueDate);
}

bool QuoTask::postponeTask(qint64 count, QuoCalendarUnit unit)
{
    if (unit == QuoCalendarUnit::Day)
        return postponeTask(count);
    if (m_isBlank || m_isCompleted || count == 0 || unit == QuoCalendarUnit::None)
        return true;
    QDate base = dueDateSpan().isPresent() && dueDateSpan().length > 0 ? QDate(m_dueDate) : QuoDateUtility::today();
    if (!base.isValid())
        base = QuoDateUtility::today();
    // Business days are counted forward only: a negative count gives no date, and the method
    // returns false.
    const std::optional<QDate> date = unit == QuoCalendarUnit::BusinessDay
        ? (count > 0 ? QuoDateUtility::advanceDateByWeekdays(base, count) : std::nullopt)
        : QuoDateUtility::advanceDateByNumberOfCalendarUnits(base, count, unit);
    if (!date || !date->isValid())
        return false;   // beyond every calendar day
    return setDueDate(*date);
}

bool QuoTask::incrementDueDate(qint64 days)
{
    return postponeTask(days);
}

bool QuoTask::decrementDueDate(qint64 days)
{
    if (days == std::numeric_limits<qint64>::min())
        return m_isBlank || m_isCompleted;   // its negation does not exist, and no calendar day is that far
    return postponeTask(-days);
}

bool QuoTask::setThresholdDate(const std::optional<QDate> &date)
{
    return setDateTag(date, thresholdDateSpan(), QuoTaskPatterns::thresholdDate(), QLatin1String("t:"));
}

void QuoTask::removeThresholdDate()
{
    removeDateTag(QuoTaskPatterns::leadingThresholdTag(), QuoTaskPatterns::spacedThresholdTag());
}

bool QuoTask::incrementThresholdDate(qint64 days)
{
    // Completed tasks are moved as well here, unlike in postponeTask().
    if (m_isBlank || days == 0)
        return true;
    const QDate base = thresholdDateSpan().isPresent() ? QDate(m_thresholdDate) : QuoDateUtility::today();
    return setShiftedDate(days, base, &QuoTask::setThresholdDate);
}

bool QuoTask::decrementThresholdDate(qint64 days)
{
    if (days == std::numeric_limits<qint64>::min())
        return m_isBlank;
    return incrementThresholdDate(-days);
}

void QuoTask::markComplete()
{
    if (m_isBlank || m_isCompleted)
        return;
    QString line = rawText();
    // The priority goes first, so "(A) 2024-05-01 call" completed on 2024-05-02 becomes "x
    // 2024-05-02 2024-05-01 call", with the creation date second, where parseFields() looks for it
    // on a completed line.
    if (m_isPrioritized)
        line = QuoTaskPatterns::priority().replaceAll(line, QString());
    setRawText(QStringLiteral("x ") + QuoDateUtility::todayAsString() + u' ' + line);
}

void QuoTask::markIncomplete()
{
    if (m_isBlank || !m_isCompleted)
        return;
    // Takes off the completion part alone; a priority that markComplete() removed does not come
    // back.
    setRawText(QuoTaskPatterns::completed().replaceAll(rawText(), QString()));
}

void QuoTask::toggleCompletionStatus()
{
    if (m_isCompleted)
        markIncomplete();
    else
        markComplete();
}

void QuoTask::removeCreationDate()
{
    if (m_isBlank)
        return;
    if (m_isCompleted) {
        // The range covers the date without its surroundings, so one following space is cut along
        // with it: "x 2024-05-02 2024-05-01 call" becomes "x 2024-05-02 call". The bound matters
        // when the date ends the line.
        const QuoTextSpan date = QuoTaskPatterns::completedCreationDate().firstMatchRange(rawText());
        if (!date.isPresent())
            return;
        qsizetype end = date.end();
        if (end < rawText().size() && rawText().at(end) == u' ')
            ++end;
        setRawText(rawText().left(date.start) + rawText().mid(end));
        return;
    }
    setRawText(QuoTaskPatterns::creationDateWithSpace().replaceAll(rawText(), QString()));
}

// ---- Recurrence ----------------------------------------------------------

std::optional<QuoTask> QuoTask::newRecurringTask(bool *outsideTaskLineDates) const
{
    // Cleared before the first return, so the caller's flag is defined on every path.
    if (outsideTaskLineDates)
        *outsideTaskLineDates = false;
    if (!isRecurring())
        return std::nullopt;
    // The copy has the id of this task; giving it another one is left to the caller.
    QuoTask next(*this);
    const QDate today = QuoDateUtility::today();
    bool fits = next.advanceDueDateBasedOnReccurencePattern(today);
    // When the step gave no date the copy may have no real due date; a threshold counted
    // back from the 9999-12-31 stand-in would be nonsense, so it stays as it was.
    const bool nextHasDue = next.dueDateSpan().isPresent() && next.dueDateSpan().length > 0;
    if (fits && thresholdDateSpan().isPresent() && nextHasDue) {
        const bool hasDue = dueDateSpan().isPresent() && dueDateSpan().length > 0;
        // The distance is measured on this task, whose dates are still the old ones. Threshold
        // 2024-05-01 with due 2024-05-04 is 3 days, so a next due date of 2024-05-11 gets
        // threshold 2024-05-08. A threshold later than the due date gives a negative number, which
        // is raised to 0.
        const qint64 days = QuoDateUtility::daysBetweenDate(m_thresholdDate, hasDue ? QDate(m_dueDate) : today);
        fits = next.setThresholdDateBasedDaysBetweenThresholdDateAndDueDate(std::max<qint64>(days, 0));
    }
    if (outsideTaskLineDates)
        *outsideTaskLineDates = !fits;
    // The copy is returned even when a date did not fit; the flag is what tells the caller.
    return next;
}

bool QuoTask::advanceDueDateBasedOnReccurencePattern(const QDate &today)
{
    const bool hasDue = dueDateSpan().isPresent() && dueDateSpan().length > 0;
    // A strict pattern counts from the old due date, others from today. For one week, due
    // 2024-05-01 and today 2024-05-10, strict gives 2024-05-08 and the other 2024-05-17.
    const QDate base = recurrencePatternIsStrict() && hasDue ? QDate(m_dueDate) : today;
    const std::optional<QDate> next = relativeDateBasedOnRecurrencePattern(base);
    // True when there was no step to take (no unit, or no valid base), false when the step itself
    // gave no date.
    if (!next)   // a step no calendar can take, or no pattern at all
        return calendarUnitFromRecurrencePattern() == QuoCalendarUnit::None || !base.isValid();
    return setDueDate(*next);
}

std::optional<QDate> QuoTask::relativeDateBasedOnRecurrencePattern(const QDate &date) const
{
    const QuoCalendarUnit unit = calendarUnitFromRecurrencePattern();
    if (unit == QuoCalendarUnit::None)
        return std::nullopt;
    const qint64 count = numberOfCalendarUnitsFromRecurrencePattern();
    if (unit == QuoCalendarUnit::BusinessDay)
        return QuoDateUtility::advanceDateByWeekdays(date, count);
    return QuoDateUtility::advanceDateByNumberOfCalendarUnits(date, count, unit);
}

bool QuoTask::recurrencePatternIsStrict() const
{
    // The span begins at the optional plus sign, and the length test keeps the read inside the
    // span.
    return recurrenceSpan().isPresent() && recurrenceSpan().length > 0 && rawTextView().at(recurrenceSpan().start) == u'+';
}

QuoCalendarUnit QuoTask::calendarUnitFromRecurrencePattern() const
{
    if (!recurrenceSpan().isPresent() || recurrenceSpan().length == 0)
        return QuoCalendarUnit::None;
    // The unit is the last character of the span: "+2w" ends in w, a week.
    switch (rawTextView().at(recurrenceSpan().end() - 1)) {
    case u'd': case u'D':
        return QuoCalendarUnit::Day;
    case u'w': case u'W':
        return QuoCalendarUnit::Week;
    case u'm': case u'M':
        return QuoCalendarUnit::Month;
    case u'y': case u'Y':
        return QuoCalendarUnit::Year;
    case u'b': case u'B':
        return QuoCalendarUnit::BusinessDay;
    default:
        return QuoCalendarUnit::None;
    }
}

qint64 QuoTask::numberOfCalendarUnitsFromRecurrencePattern() const
{
    // Reads the digits between the optional plus sign and the unit letter. For "+12w" the count
    // goes 0, 1, 12, and the loop stops at w.
    if (!recurrenceSpan().isPresent())
        return 0;
    const QString line = rawText();
    qsizetype i = recurrenceSpan().start;
    const qsizetype end = recurrenceSpan().end();
    if (i < end && rawTextView().at(i) == u'+')
        ++i;
    qint64 count = 0;
    while (i < end) {
        int length = 0;
        const int digit = digitValueAt(line, i, &length);
        if (length == 0)
            break;
        // Too many digits give the largest number, so a huge count cannot wrap round to a small or
        // negative one.
        if (qMulOverflow(count, qint64(10), &count) || qAddOverflow(count, qint64(digit), &count))
            return std::numeric_limits<qint64>::max();
        i += length;
    }
    return count;
}

bool QuoTask::setThresholdDateBasedDaysBetweenThresholdDateAndDueDate(qint64 days)
{
    // Zero or fewer days put the threshold on the due date itself.
    const QDate date = days > 0 ? QuoDateUtility::addDays(-days, m_dueDate) : QDate(m_dueDate);
    // False when counting back leaves the calendar, true when there was no valid due date to count
    // from.
    if (!date.isValid())
        return !m_dueDate.isValid();
    return setThresholdDate(date);
}

// ---- Display -------------------------------------------------------------

QuoDisplayText QuoTask::displayText(bool selected, bool useHighlightColorsInTaskList,
                                    const QuoDisplayColors &colors) const
{
    QuoDisplayText out;
    // The shown text is a prefix of the line, and all runs below are offsets into it. Together
    // they cover it from 0 to n without gaps or overlaps.
    const qsizetype n = quoDisplayPrefixLength(rawTextView());
    out.text = n == m_rawText.size() ? rawText() : rawTextView().left(n).toString();
    if (n == 0)
        return out;

    // Addresses are runs of their own, in every state of the task, so the table can draw
    // and open them.
    QVarLengthArray<bool, 256> linkAt(n, false);
    // Searched in the shown text, not the whole line, so that the ranges fit the n entries of
    // linkAt.
    for (const QuoTaskLink &link : QuoTaskLinks::find(out.text))
        std::fill(linkAt.begin() + link.start, linkAt.begin() + link.start + link.length, true);

    // A completed task has one colour throughout, so its runs are split at the edges of links
    // alone.
    if (m_isCompleted) {
        qsizetype runStart = 0;
        // i runs up to n itself, which closes the last run: for n = 5 with a link at 2..4 the runs
        // are start 0, length 2 and start 2, length 3.
        for (qsizetype i = 1; i <= n; ++i) {
            if (i < n && linkAt[i] == linkAt[runStart])
                continue;
            QuoTextRun run{int(runStart), int(i - runStart), false, true, colors.completedColor};
            run.link = linkAt[runStart];
            out.runs.append(run);
            runStart = i;
        }
        return out;
    }

    // Per-character colour (index into `palette`, -1 for none); later steps
    // overwrite earlier ones, as the colours are layered.
    const QuoColor palette[] = {colors.dueTodayColor,  colors.overdueColor, colors.projectColor,
                                colors.contextColor,   colors.tagColor,     colors.dueDateColor,
                                colors.thresholdDateColor, colors.creationDateColor};
    // The order must match `palette`. From Project on it must also match the kinds of
    // quoHighlightSpans(), because the kind is added to Project below.
    enum { DueToday, Overdue, Project, Context, Tag, DueTag, ThresholdTag, Creation };
    QVarLengthArray<qint8, 256> colorOf(n, qint8(-1));
    // The bold part is "(A)" without its space, and shorter if the shown text is.
    const qsizetype boldEnd = m_isPrioritized ? std::min<qsizetype>(3, n) : 0;

    // A selected row, or one with highlighting switched off, keeps -1 everywhere, so its runs
    // carry only bold and links.
    if (!selected && useHighlightColorsInTaskList) {
        auto paint = [&](qsizetype start, qsizetype length, int color) {
            std::fill(colorOf.begin() + start, colorOf.begin() + start + length, qint8(color));
        };
        if (dueState() == DueState::DueToday)
            paint(0, n, DueToday);
        if (dueState() == DueState::Overdue)
            paint(0, n, Overdue);
        for (const QuoHighlightSpan &span : quoHighlightSpans(out.text))
            paint(span.start, span.length, Project + int(span.kind));
    }

    qsizetype runStart = 0;
    for (qsizetype i = 1; i <= n; ++i) {
        // A run goes on while colour, bold and link all stay the same. An uncoloured "(A) call"
        // gives a bold run of 3 characters and a plain one of 5.
        if (i < n && colorOf[i] == colorOf[runStart] && (i < boldEnd) == (runStart < boldEnd)
            && linkAt[i] == linkAt[runStart])
            continue;
        QuoTextRun run;
        run.start = int(runStart);
        run.length = int(i - runStart);
        run.bold = runStart < boldEnd;
        // With -1 the colour of the run is left unset, and the palette is not read at a negative
        // index.
        if (colorOf[runStart] >= 0)
            run.color = palette[colorOf[runStart]];
        run.link = linkAt[runStart];
        out.runs.append(run);
        runStart = i;
    }
    return out;
}
