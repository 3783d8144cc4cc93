// SPDX-License-Identifier: MIT
#pragma once
// Styled display text of a task line without GUI types: the text plus runs of
// attributes. The GUI maps the runs onto its font and colours.

#include "core/model/QuoColor.h"

#include "core/model/QuoTextView.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>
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

// The kinds of highlighted words in a line, in the order they are layered: where two
// overlap (a tag that is also a project, "due:" that is also a tag) the later kind shows.
enum class QuoHighlightKind : qint8 { Project, Context, Tag, DueDate, ThresholdDate, CreationDate };

struct QuoHighlightSpan {
    qsizetype start = 0;
    qsizetype length = 0;
    QuoHighlightKind kind = QuoHighlightKind::Project;
    friend bool operator==(const QuoHighlightSpan &, const QuoHighlightSpan &) = default;
};

// The highlighted words of `text`, kind by kind in layer order (all projects, then all
// contexts, ...), each kind's spans left to right:
//  - projects "+word" and contexts "@word" at the start of the line or after a space, up to
//    the next space;
//  - tags "key:value" there: the run of visible characters (no space, control or
//    unassigned character) from that start, when it holds a ':' with a character on each side;
//  - "due:DATE" and "t:DATE" at the very start (with one following space) or after a space
//    (the space included) and followed by a space or the end of the line;
//  - a creation date at the start of the line or after "(A) ", followed by a space or the end.
// A DATE is NNNN-NN-NN in decimal digits of any script. One left-to-right pass per kind, with
// no regular expression: the table computes this for every row it paints.
QVarLengthArray<QuoHighlightSpan, 16> quoHighlightSpans(QStringView text);
