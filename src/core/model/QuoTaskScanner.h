// SPDX-License-Identifier: MIT
#pragma once
// The raw matches of the task-line patterns, found either by one hand-written
// pass over the line (scan) or by the ICU patterns themselves
// (scanWithPatterns). Both give identical results for every line; the
// differential test holds them to that. QuoTask turns the matches into its
// fields (date reading, sentinels, sorting of words).

#include <QString>
#include <QVarLengthArray>

// A range of UTF-16 code units of a line; start < 0 means "no match".
struct QuoTextSpan {
    qint32 start = -1;
    qint32 length = 0;

    bool isPresent() const { return start >= 0; }
    qint32 end() const { return start + length; }
    friend bool operator==(const QuoTextSpan &, const QuoTextSpan &) = default;
};

struct QuoTaskScan {
    QuoTextSpan completionDate;          // "x " then a date form, followed by a space or the end
    bool completedForm = false;          // "x ", a date form and a space at the start
    bool prioritized = false;            // "(A) " at the start; the span is always [0, 4)
    QuoTextSpan completedCreationDate;   // the date form after "x <date> ", followed by a space or the end
    QuoTextSpan creationDate;            // first date form at the start or after "(A) "
    QuoTextSpan dueDate;                 // date of the first word "due:<date form>"
    QuoTextSpan thresholdDate;           // date of the first word "t:<date form>"
    QuoTextSpan recurrence;              // first "+?digits unit" after a word-initial "rec:"
    bool hidden = false;                 // the word "h:1"
    QVarLengthArray<QuoTextSpan, 4> projects; // "+word", in line order
    QVarLengthArray<QuoTextSpan, 4> contexts; // "@word", in line order

    friend bool operator==(const QuoTaskScan &a, const QuoTaskScan &b)
    {
        return a.completionDate == b.completionDate && a.completedForm == b.completedForm
            && a.prioritized == b.prioritized && a.completedCreationDate == b.completedCreationDate
            && a.creationDate == b.creationDate && a.dueDate == b.dueDate
            && a.thresholdDate == b.thresholdDate && a.recurrence == b.recurrence
            && a.hidden == b.hidden && a.projects == b.projects && a.contexts == b.contexts;
    }
};

class QuoTaskScanner {
public:
    // One pass over `line` (a stored line: no CR or LF). Never fails.
    static QuoTaskScan scan(QStringView line);
    // The same matches found with the ICU patterns, for comparison and for
    // measuring the scanner against them.
    static QuoTaskScan scanWithPatterns(const QString &line);
    // Whether text[start, end) is a date form "dddd-dd-dd", where d is any
    // Unicode decimal digit (as the patterns' \d), code points not code units.
    static bool isDateForm(const QChar *text, qsizetype start, qsizetype end);
};
