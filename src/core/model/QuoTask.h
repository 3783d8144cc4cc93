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
#include <limits>
#include <memory>
#include <optional>

class QuoRegex;

// A day in four bytes: its Julian day number, or no day. Every day a task line can hold
// (years 1 to 9999) fits; it reads and writes as a QDate.
class QuoTaskDay {
public:
    QuoTaskDay() = default;
    QuoTaskDay(const QDate &date) // NOLINT: stands in for a QDate
        : m_day(date.isValid() && date.toJulianDay() > kNone && date.toJulianDay() <= kLast
                    ? qint32(date.toJulianDay())
                    : kNone)
    {
    }
    operator QDate() const { return m_day == kNone ? QDate() : QDate::fromJulianDay(m_day); } // NOLINT
    bool isValid() const { return m_day != kNone; }

private:
    static constexpr qint32 kNone = std::numeric_limits<qint32>::min();
    static constexpr qint32 kLast = std::numeric_limits<qint32>::max();
    qint32 m_day = kNone;
};

// The ranges of a task's words, projects first: up to three in the task itself (nearly every
// line has no more), more in an array of their own.
class QuoTaskWords {
public:
    QuoTaskWords() { }
    QuoTaskWords(const QuoTaskWords &) = delete;
    QuoTaskWords &operator=(const QuoTaskWords &) = delete;
    QuoTaskWords(QuoTaskWords &&other) noexcept { take(other); }
    QuoTaskWords &operator=(QuoTaskWords &&other) noexcept
    {
        if (this != &other) {
            clear();
            take(other);
        }
        return *this;
    }
    ~QuoTaskWords() { clear(); }

    void clear()
    {
        if (onHeap())
            delete[] m_store.heap;
        m_size = 0;
        projectCount = 0;
    }
    void append(const QuoTextSpan &span)
    {
        QuoTextSpan *to = data();
        if (m_size == kInline || (m_size > kInline && (m_size & (m_size - 1)) == 0)) {
            // Full: the words move to (or within) the heap, to the next power of two.
            to = new QuoTextSpan[m_size == kInline ? 4 : m_size * 2];
            std::copy(data(), data() + m_size, to);
            if (onHeap())
                delete[] m_store.heap;
            m_store.heap = to;
        }
        to[m_size++] = span;
    }
    qsizetype size() const { return m_size; }
    QuoTextSpan *data() { return onHeap() ? m_store.heap : m_store.inlined; }
    const QuoTextSpan *data() const { return onHeap() ? m_store.heap : m_store.inlined; }
    const QuoTextSpan &operator[](qsizetype i) const { return data()[i]; }

private:
    static constexpr quint32 kInline = 3;
    // Beyond kInline words the spans live on the heap, in an array of a power of two (>= 4)
    // that holds them all.
    bool onHeap() const { return m_size > kInline; }
    void take(QuoTaskWords &other)
    {
        m_store = other.m_store;
        m_size = other.m_size;
        projectCount = other.projectCount;
        other.m_size = 0;
        other.projectCount = 0;
    }

    union Store {
        Store() { }
        QuoTextSpan inlined[kInline];
        QuoTextSpan *heap;
    } m_store;
    quint32 m_size = 0;

public:
    quint32 projectCount = 0;   // the words before it are the projects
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
    // The same for a line as read (which the task shares).
    QuoTask(const QuoTaskLine &rawText, quint64 taskId, StatesOn day);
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
    bool hasProjects() const { return m_words.projectCount > 0; }
    // The sorted project words without building a list (views into the line, valid until the
    // line changes).
    qsizetype projectCount() const { return m_words.projectCount; }
    QuoTextView projectAt(qsizetype i) const;
    QStringList contextsArray() const;
    qsizetype contextCount() const { return m_words.size() - m_words.projectCount; }
    QuoTextView contextAt(qsizetype i) const;
    QString contexts() const;
    bool hasContexts() const { return m_words.size() > m_words.projectCount; }
    DueState dueState() const { return DueState(m_dueState); }
    ThresholdState thresholdState() const { return ThresholdState(m_thresholdState); }
    // Computed afresh from the fields and today (setRawText stores them).
    DueState getDueState() const;
    ThresholdState getThresholdState() const;
    // The due state on the given day (a reminder asks for its own day).
    DueState dueStateOn(const QDate &today) const;
    bool isRecurring() const { return m_recurrence.isPresent(); }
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
    void parse(const QuoTaskLine &text, Engine engine, const QDate *today = nullptr);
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


    // A million tasks are held at once: the fields are kept small (days in four bytes, the
    // words' ranges inside the task), and the texts are ranges into the line.
    QuoTaskLine m_rawText;
    quint64 m_taskId = 0;
    QuoTaskDay m_completionDate;   // no day = absent (blank task)
    QuoTaskDay m_creationDate;
    QuoTaskDay m_dueDate;
    QuoTaskDay m_thresholdDate;
    // Absent span = absent text; a present span of length 0 = the empty text.
    QuoTextSpan m_completionDateText;
    QuoTextSpan m_creationDateText;
    QuoTextSpan m_dueDateText;
    QuoTextSpan m_thresholdDateText;
    QuoTextSpan m_recurrence;
    QuoTaskWords m_words;   // sorted projects, then sorted contexts
    quint8 m_dueState = quint8(DueState::NotDue);              // a DueState
    quint8 m_thresholdState = quint8(ThresholdState::NoThresholdDate);
    bool m_hasParsed = false;
    bool m_isBlank = true;
    bool m_isCompleted = false;
    bool m_isPrioritized = false;
    bool m_isHidden = false;
};

size_t qHash(const QuoTask &task, size_t seed = 0);

using QuoTaskPtr = std::shared_ptr<QuoTask>;   // documents and list views share task objects
