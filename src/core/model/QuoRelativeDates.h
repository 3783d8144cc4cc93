// SPDX-License-Identifier: MIT
#pragma once
// Dates typed as words: today, tomorrow, yesterday and weekday names (full or
// three-letter), case-insensitive, nothing trimmed. The words are looked up in
// the "RelativeDates" translation context with the English words as fallback;
// weekday names of dates come from a fixed, language-neutral table. Anything
// else gives nothing.

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class QuoRelativeDates {
public:
    static std::optional<QDate> dateFromNaturalLanguageString(const std::optional<QString> &text);
    static std::optional<QString> dateStringFromNaturalLanguageString(const std::optional<QString> &text);
    // The first of the next seven days (today + 1 .. today + 7) whose weekday
    // name in `dateFormat` ("eeee" full, "eee" abbreviated) equals `name`
    // ignoring case, provided `name` is one of `allowedWeekdayNames`. When
    // the allowed list holds seven words (Monday first, as the translated
    // words are passed), a day also matches the word at its weekday's place,
    // so translated weekday words work.
    static std::optional<QDate> relativeDateFromWeekdayName(const QString &name,
                                                            const QStringList &allowedWeekdayNames,
                                                            const QString &dateFormat);
    // Language-neutral weekday name of a date: "eeee" gives Monday..Sunday,
    // "eee" Mon..Sun; any other format gives the empty text.
    static QString weekdayName(const QDate &date, const QString &dateFormat);
};
