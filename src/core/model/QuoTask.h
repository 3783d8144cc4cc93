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
#include "core/model/QuoTaskScanner.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <memory>
#include <optional>

class QuoRegex;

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

    const QString &rawText() const { return m_rawText; }
    quint64 taskId() const { return m_taskId; }

    bool isBlank() const { return m_isBlank; }
    bool isCompleted() const { return m_isCompleted; }
    std::optional<QString> completionDateText() const;
    std::optional<QDate> completionDate() const { return optionalDate(m_completionDate); }
    bool isPrioritized() const { return m_isPrioritized; }
    std::optional<QString> fullPriorityText() const;
    std::optional<QString> priorityText() const;
    // 'A'..'Z', or u'~' (126) without priority
    char16_t priority() const { return m_isPrioritized ? m_rawText.at(1).unicode() : u'~'; }
    std::optional<QString> creationDateText() const;
    std::optional<QDate> creationDate() const { return optionalDate(m_creationDate); }
    std::optional<QString> dueDateText() const;
    std::optional<QDate> dueDate() const { return optionalDate(m_dueDate); }
    std::optional<QString> thresholdDateText() const;
    std::optional<QDate> thresholdDate() const { return optionalDate(m_thresholdDate); }
    QStringList projectsArray() const;   // sorted case-insensitively by the user's locale
    QString projects() const;            // joined with ", "
    bool hasProjects() const { return m_projectCount > 0; }
    // The sorted project words without building a list (views into rawText,
    // valid until the line changes).
    qsizetype projectCount() const { return m_projectCount; }
    QStringView projectAt(qsizetype i) const;
    QStringList contextsArray() const;
    qsizetype contextCount() const { return m_words.size() - m_projectCount; }
    QStringView contextAt(qsizetype i) const;
    QString contexts() const;
    bool hasContexts() const { return m_words.size() > m_projectCount; }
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
    static std::optional<QDate> optionalDate(const QDate &date)
    {
        return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
    }
    enum class Engine { Scanner, Patterns };
    // `today`, when given, is the day the two states are computed against (else the clock's).
    void parse(const QString &text, Engine engine, const QDate *today = nullptr);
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


    QString m_rawText;
    quint64 m_taskId = 0;
    QDate m_completionDate;   // invalid = absent (blank task)
    QDate m_creationDate;
    QDate m_dueDate;
    QDate m_thresholdDate;
    // Absent span = absent text; a present span of length 0 = the empty text.
    QuoTextSpan m_completionDateText;
    QuoTextSpan m_creationDateText;
    QuoTextSpan m_dueDateText;
    QuoTextSpan m_thresholdDateText;
    QuoTextSpan m_recurrence;
    QVarLengthArray<QuoTextSpan, 4> m_words;   // sorted projects, then sorted contexts
    quint32 m_projectCount = 0;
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
