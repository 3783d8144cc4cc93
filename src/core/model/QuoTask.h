// SPDX-License-Identifier: MIT
#pragma once
// One task: one line of a todo.txt file and a task id. Every other field is
// derived from the line whenever it is set (setRawText); every editing
// operation builds a new line and sets it. Operations never fail loudly: where
// one does not apply the line stays as it was.
//
// Storage is compact: the derived texts are kept as ranges into rawText and
// materialised on access, so a task costs little beyond its line's characters.
//
// Copying re-parses the line (the two states are computed against the current
// day); moving keeps everything as it is and leaves a blank task behind.

#include "core/model/QuoDateUtility.h"
#include "core/model/QuoDisplayText.h"
#include "core/model/QuoTaskLine.h"
#include "core/model/QuoTaskScanner.h"
#include "core/model/QuoTextView.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

class QuoRegex;

// A day in three bytes: its number counted from 1 January of the year 1 (as day 1), or no
// day. Every day a task line can hold (years 1 to 9999) fits, and every later one up to the
// year 45,000; a day outside those reads as no day. It reads and writes as a QDate.
class QuoTaskDay {
public:
    QuoTaskDay() = default;
    QuoTaskDay(const QDate &date) // NOLINT: stands in for a QDate
    {
        const qint64 day = date.isValid() ? date.toJulianDay() - kDayBeforeFirst : 0;
        const quint32 stored = day > 0 && day <= kLast ? quint32(day) : 0;
        m_day[0] = quint8(stored);
        m_day[1] = quint8(stored >> 8);
        m_day[2] = quint8(stored >> 16);
    }
    operator QDate() const // NOLINT
    {
        return isValid() ? QDate::fromJulianDay(kDayBeforeFirst + stored()) : QDate();
    }
    bool isValid() const { return stored() != 0; }

private:
    quint32 stored() const { return quint32(m_day[0]) | quint32(m_day[1]) << 8 | quint32(m_day[2]) << 16; }
    static constexpr qint64 kDayBeforeFirst = 1721425;   // the Julian day of 31 December of the year 0
    static constexpr qint64 kLast = 0xFFFFFF;
    quint8 m_day[3] = {0, 0, 0};
};

// The ranges of a task's texts (completion, creation, due and threshold date, recurrence) and
// of its words (the sorted projects, then the sorted contexts). A line shorter than 65,535
// units with at most three words, nearly every line, keeps them here in 16-bit offsets; any
// other line keeps them in full in a block of its own.
class QuoTaskSpans {
public:
    enum Text { CompletionDate, CreationDate, DueDate, ThresholdDate, Recurrence, TextCount };

    QuoTaskSpans() noexcept { setAbsent(); }
    QuoTaskSpans(const QuoTaskSpans &) = delete;
    QuoTaskSpans &operator=(const QuoTaskSpans &) = delete;
    QuoTaskSpans(QuoTaskSpans &&other) noexcept { take(other); }
    QuoTaskSpans &operator=(QuoTaskSpans &&other) noexcept
    {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~QuoTaskSpans() { release(); }

    // Every range at once, for a line of `lineLength` units: the texts in the order of Text,
    // then `wordCount` words of which the first `projectCount` are the projects.
    void assign(qsizetype lineLength, const QuoTextSpan (&texts)[TextCount], const QuoTextSpan *words,
                qsizetype wordCount, qsizetype projectCount);
    QuoTextSpan text(Text which) const
    {
        if (m_wide)
            return wide()->texts[which];
        return shortSpan(m_texts[which]);
    }
    qsizetype wordCount() const { return m_wide ? qsizetype(wide()->wordCount) : qsizetype(m_wordCount); }
    qsizetype projectCount() const { return m_wide ? qsizetype(wide()->projectCount) : qsizetype(m_projectCount); }
    QuoTextSpan word(qsizetype i) const
    {
        if (m_wide)
            return wide()->words()[i];
        return shortSpan(m_words[i]);
    }

private:
    static constexpr quint16 kAbsent = 0xFFFF;
    static constexpr qsizetype kShortWords = 3;
    // Followed in the same allocation by its wordCount words.
    struct Wide {
        QuoTextSpan texts[TextCount];
        quint32 wordCount;
        quint32 projectCount;
        QuoTextSpan *words() { return reinterpret_cast<QuoTextSpan *>(this + 1); }
        const QuoTextSpan *words() const { return reinterpret_cast<const QuoTextSpan *>(this + 1); }
    };
    static QuoTextSpan shortSpan(const quint16 (&span)[2])
    {
        return span[0] == kAbsent ? QuoTextSpan{-1, span[1]} : QuoTextSpan{span[0], span[1]};
    }
    Wide *wide() const
    {
        Wide *w;
        std::memcpy(&w, m_words, sizeof w);
        return w;
    }
    void setAbsent()
    {
        for (auto &t : m_texts)
            t[0] = kAbsent, t[1] = 0;
        m_wide = 0;
        m_wordCount = 0;
        m_projectCount = 0;
    }
    void release() noexcept;
    void take(QuoTaskSpans &other) noexcept
    {
        std::memcpy(m_texts, other.m_texts, sizeof m_texts);
        std::memcpy(m_words, other.m_words, sizeof m_words);
        m_wide = other.m_wide;
        m_wordCount = other.m_wordCount;
        m_projectCount = other.m_projectCount;
        other.setAbsent();
    }

    quint16 m_texts[TextCount][2];   // start (kAbsent: no text), length
    quint16 m_words[kShortWords][2]; // the words the same way, or the address of the Wide block
    quint16 m_wide : 1;
    quint16 m_wordCount : 2;
    quint16 m_projectCount : 2;
};

// Numbers are stored inside saved filter presets; they never change.
enum class DueState : quint64 { Overdue = 0, DueToday = 1, NotDue = 2, NoDueDate = 3 };
enum class ThresholdState : quint64 { NoThresholdDate = 0, BeforeToday = 1, IsToday = 2, AfterToday = 3 };

class QuoTask {
public:
    explicit QuoTask(const QString &rawText = QString(), quint64 taskId = 0);
    QuoTask(const QString &rawText, quint64 taskId, const std::optional<QDate> &prependedDate);
    // The day the due and threshold states are computed against.
    struct StatesOn {
        QDate today;
    };
    // For reading many lines in one pass: the states are computed against the day given, which
    // the caller reads once for the pass, instead of against the clock at this call. Otherwise
    // the same as QuoTask(rawText, taskId).
    QuoTask(const QString &rawText, quint64 taskId, StatesOn day);
    // The same for a line as read (which the task shares, or takes over when moved in).
    QuoTask(const QuoTaskLine &rawText, quint64 taskId, StatesOn day);
    QuoTask(QuoTaskLine &&rawText, quint64 taskId, StatesOn day);
    QuoTask(const QuoTask &other);
    QuoTask &operator=(const QuoTask &other);
    // Moving takes the fields as they are (no re-parse) and leaves `other`
    // a blank task.
    QuoTask(QuoTask &&other) noexcept;
    QuoTask &operator=(QuoTask &&other) noexcept;
    ~QuoTask() = default;

    // The same task parsed by the ICU patterns instead of the fast scanner
    // (for tests and benchmarks; the fields are identical).
    static QuoTask parsedWithPatterns(const QString &rawText, quint64 taskId = 0);

    // Stores the text as one line and derives every field: each run of CR/LF
    // inside becomes one space, at either end it is dropped (the constructors,
    // which read lines, drop CR/LF). Setting the stored line again changes
    // nothing (not even the two states).
    void setRawText(const QString &text);
    // Puts the date's text in front as creation date (after a leading
    // priority) unless the line has a creation date or is completed.
    void setRawText(const QString &text, const std::optional<QDate> &prependedDate);

    // Typed or pasted text as one line: each run of CR/LF inside becomes one space (none next
    // to a space), at either end it is dropped. setRawText() applies it.
    static QString lineFromTypedText(const QString &text);

    // The line as a string of its own (made on each call where the line is held one byte per
    // character): for code that keeps or edits it. Hot paths read rawTextView().
    QString rawText() const { return m_rawText.toString(); }
    // The line without a copy (valid until the line changes or the task goes).
    QuoTextView rawTextView() const { return m_rawText.view(); }
    // The line itself, shared (no characters are copied in either form).
    const QuoTaskLine &rawLine() const { return m_rawText; }
    quint64 taskId() const { return m_taskId; }

    bool isBlank() const { return m_isBlank; }
    bool isCompleted() const { return m_isCompleted; }
    std::optional<QString> completionDateText() const;
    std::optional<QDate> completionDate() const { return optionalDate(m_completionDate); }
    bool isPrioritized() const { return m_isPrioritized; }
    std::optional<QString> fullPriorityText() const;
    std::optional<QString> priorityText() const;
    // 'A'..'Z', or u'~' (126) without priority
    char16_t priority() const { return m_isPrioritized ? m_rawText.view().at(1) : u'~'; }
    std::optional<QString> creationDateText() const;
    std::optional<QDate> creationDate() const { return optionalDate(m_creationDate); }
    std::optional<QString> dueDateText() const;
    std::optional<QDate> dueDate() const { return optionalDate(m_dueDate); }
    std::optional<QString> thresholdDateText() const;
    std::optional<QDate> thresholdDate() const { return optionalDate(m_thresholdDate); }
    QStringList projectsArray() const;   // sorted case-insensitively by the user's locale
    QString projects() const;            // joined with ", "
    bool hasProjects() const { return m_spans.projectCount() > 0; }
    // The sorted project words without building a list (views into the line, valid until the
    // line changes).
    qsizetype projectCount() const { return m_spans.projectCount(); }
    QuoTextView projectAt(qsizetype i) const;
    QStringList contextsArray() const;
    qsizetype contextCount() const { return m_spans.wordCount() - m_spans.projectCount(); }
    QuoTextView contextAt(qsizetype i) const;
    QString contexts() const;
    bool hasContexts() const { return m_spans.wordCount() > m_spans.projectCount(); }
    DueState dueState() const { return DueState(m_dueState); }
    ThresholdState thresholdState() const { return ThresholdState(m_thresholdState); }
    // Computed afresh from the fields and today (setRawText stores them).
    DueState getDueState() const;
    ThresholdState getThresholdState() const;
    // The due state on the given day (a reminder asks for its own day).
    DueState dueStateOn(const QDate &today) const;
    bool isRecurring() const { return m_spans.text(QuoTaskSpans::Recurrence).isPresent(); }
    std::optional<QString> recurrencePattern() const;
    bool isHidden() const { return m_isHidden; }

    // The texts above as views into the line (valid until the line changes), for writers that
    // copy them out and need no string of their own. Absent where the text accessor gives
    // nothing; an empty view where it gives the empty text.
    enum class TextField { CompletionDate, FullPriority, Priority, CreationDate, DueDate, ThresholdDate, Recurrence };
    std::optional<QuoTextView> textView(TextField field) const;

    // Same rawText character for character and same taskId.
    bool operator==(const QuoTask &other) const
    {
        return m_taskId == other.m_taskId && m_rawText == other.m_rawText;
    }

    // Editing. Each builds a new line and sets it; where it does not apply
    // (blank task, completed task for some, missing element) nothing changes.
    void appendText(const QString &text);
    void prependText(const QString &text);
    void replaceText(const QString &find, const QString &replacement);
    void setPriority(char16_t priority);
    void increasePriority();
    void decreasePriority();
    void removePriority();
    // The date edits return false, and change nothing, when the new date would fall outside
    // the years a task line can hold (QuoDateUtility::isTaskLineDate): due:10000-01-01 would
    // read as no due date, and a later edit would add a second due tag. True otherwise, also
    // where the edit does not apply.
    bool setDueDate(const std::optional<QDate> &date);   // nothing or invalid: unchanged
    void removeDueDate();
    bool postponeTask(qint64 days);
    // The due date (else today) moved by `count` units; business days count forward only.
    // False, and unchanged, where the result leaves the days a task line can hold.
    bool postponeTask(qint64 count, QuoCalendarUnit unit);
    bool incrementDueDate(qint64 days);
    bool decrementDueDate(qint64 days);
    bool setThresholdDate(const std::optional<QDate> &date);
    void removeThresholdDate();
    bool incrementThresholdDate(qint64 days);
    bool decrementThresholdDate(qint64 days);
    void markComplete();
    void markIncomplete();
    void toggleCompletionStatus();
    void removeCreationDate();

    // Recurrence. newRecurringTask gives the next task of the series (a new
    // task owned by the caller), or nothing when the task is not recurring.
    // *outsideTaskLineDates (when given) tells whether the step, or the threshold counted
    // back from the new due date, would leave the years a task line can hold; those dates
    // then stay as they were in the copy.
    std::optional<QuoTask> newRecurringTask(bool *outsideTaskLineDates = nullptr) const;
    // False (nothing changed) when the recurrence steps to no date a task line can hold.
    bool advanceDueDateBasedOnReccurencePattern(const QDate &today);
    std::optional<QDate> relativeDateBasedOnRecurrencePattern(const QDate &date) const;
    bool recurrencePatternIsStrict() const;
    QuoCalendarUnit calendarUnitFromRecurrencePattern() const;
    // The digits of the pattern; saturates at the largest qint64.
    qint64 numberOfCalendarUnitsFromRecurrencePattern() const;
    bool setThresholdDateBasedDaysBetweenThresholdDateAndDueDate(qint64 days);

    // The line with its styled runs for the task list: its first quoDisplayPrefixLength()
    // units, which is all of any line a window can show.
    QuoDisplayText displayText(bool selected, bool useHighlightColorsInTaskList,
                               const QuoDisplayColors &colors) const;

private:
    // The date accessors are read for every task of every sort and filter: defined here so
    // that they inline.
    static std::optional<QDate> optionalDate(QuoTaskDay day)
    {
        return day.isValid() ? std::optional<QDate>(QDate(day)) : std::nullopt;
    }
    enum class Engine { Scanner, Patterns };
    // `today`, when given, is the day the two states are computed against (else the clock's).
    void parse(QuoTaskLine text, Engine engine, const QDate *today = nullptr);
    // The fields of `line`, the stored line as UTF-16.
    void parseFields(QStringView line, Engine engine, const QDate *today);
    ThresholdState thresholdStateOn(const QDate &today) const;
    QString spanText(const QuoTextSpan &span) const;
    // The shared bodies of the due and threshold date edits. setDateTag() writes `date` into
    // the tag's value (`value` finds it) when the tag is there (`current`), else appends
    // " <tag><date>"; false, changing nothing, for a date no task line can hold.
    bool setDateTag(const std::optional<QDate> &date, const QuoTextSpan &current, const QuoRegex &value,
                    QLatin1String tag);
    void removeDateTag(const QuoRegex &leading, const QuoRegex &spaced);
    // `base` moved by `days` and given to `set`; a day beyond every calendar changes nothing
    // (true only when `base` was no day either).
    bool setShiftedDate(qint64 days, const QDate &base, bool (QuoTask::*set)(const std::optional<QDate> &));
    std::optional<QString> optionalSpanText(const QuoTextSpan &span) const;


    QuoTextSpan completionDateSpan() const { return m_spans.text(QuoTaskSpans::CompletionDate); }
    QuoTextSpan creationDateSpan() const { return m_spans.text(QuoTaskSpans::CreationDate); }
    QuoTextSpan dueDateSpan() const { return m_spans.text(QuoTaskSpans::DueDate); }
    QuoTextSpan thresholdDateSpan() const { return m_spans.text(QuoTaskSpans::ThresholdDate); }
    QuoTextSpan recurrenceSpan() const { return m_spans.text(QuoTaskSpans::Recurrence); }

    // A million tasks are held at once: the fields are kept small (days in three bytes, the
    // ranges in 16-bit offsets inside the task, flags in bits: 80 bytes on 64-bit systems), and
    // the texts are ranges into the line.
    QuoTaskLine m_rawText;
    quint64 m_taskId = 0;
    QuoTaskDay m_completionDate;   // no day = absent (blank task)
    QuoTaskDay m_creationDate;
    QuoTaskDay m_dueDate;
    QuoTaskDay m_thresholdDate;
    // Absent span = absent text; a present span of length 0 = the empty text.
    QuoTaskSpans m_spans;
    quint16 m_dueState : 2 = quint16(DueState::NotDue);                    // a DueState
    quint16 m_thresholdState : 2 = quint16(ThresholdState::NoThresholdDate);
    quint16 m_hasParsed : 1 = false;
    quint16 m_isBlank : 1 = true;
    quint16 m_isCompleted : 1 = false;
    quint16 m_isPrioritized : 1 = false;
    quint16 m_isHidden : 1 = false;
};

// A million tasks are held at once: every byte of a task is a megabyte there.
static_assert(sizeof(void *) != 8 || sizeof(QuoTask) == 80, "QuoTask is larger than its fields need");

size_t qHash(const QuoTask &task, size_t seed = 0);

using QuoTaskPtr = std::shared_ptr<QuoTask>;   // documents and list views share task objects
