// SPDX-License-Identifier: MIT
#pragma once
// Styled display text of a task line without GUI types: the text plus runs of
// attributes. The GUI maps the runs onto its font and colours.

#include "core/model/QuoColor.h"

#include "core/model/QuoTextView.h"

#include <QList>
#include <QString>
#include <optional>

// A run of characters [start, start + length) of QuoDisplayText::text, in
// UTF-16 code units.
struct QuoTextRun {
    int start = 0;
    int length = 0;
    bool bold = false;
    bool strikethrough = false;
    std::optional<QuoColor> color; // nothing = the table's own colour
    bool link = false;             // a web or file address (QuoTaskLinks), drawn as a link

    friend bool operator==(const QuoTextRun &, const QuoTextRun &) = default;
};

// The colours the task list draws with, chosen in the settings.
struct QuoDisplayColors {
    QuoColor completedColor;
    QuoColor dueTodayColor;
    QuoColor overdueColor;
    QuoColor projectColor;
    QuoColor contextColor;
    QuoColor tagColor;
    QuoColor dueDateColor;
    QuoColor thresholdDateColor;
    QuoColor creationDateColor;
};

struct QuoDisplayText {
    QString text;
    // Consecutive, non-overlapping, together covering all of `text`; neighbours
    // always differ in some attribute. Empty for an empty text.
    QList<QuoTextRun> runs;
};

// A row draws, measures and colours at most the first quoDisplayPrefixLimit UTF-16 units of
// its line: far wider than any window (some 25,000 pixels in a common font), and a line of
// tens of megabytes then opens and scrolls as quickly as a short one. The task keeps its
// whole text, in the list as in the file.
inline constexpr qsizetype quoDisplayPrefixLimit = 4096;

// The length of the part of `text` a row shows: all of it up to the limit, cut before a
// surrogate pair rather than through it.
inline qsizetype quoDisplayPrefixLength(QuoTextView text)
{
    if (text.size() <= quoDisplayPrefixLimit)
        return text.size();
    return QChar::isHighSurrogate(text.at(quoDisplayPrefixLimit - 1)) ? quoDisplayPrefixLimit - 1 : quoDisplayPrefixLimit;
}
