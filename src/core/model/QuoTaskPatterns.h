// SPDX-License-Identifier: MIT
#pragma once
// The fixed patterns of task lines, each compiled once on first use (the
// statics are thread-safe). They define the fields; QuoTaskScanner finds the
// same matches faster.

class QuoRegex;

class QuoTaskPatterns {
public:
    // Parsing.
    static const QuoRegex &lineBreak();              // (\r|\n)
    static const QuoRegex &completionDate();         // date after a leading "x "
    static const QuoRegex &completed();              // "x <date> " at the start
    static const QuoRegex &priority();               // "(A) " at the start
    static const QuoRegex &project();                // +word
    static const QuoRegex &context();                // @word
    static const QuoRegex &dueDate();                // date of due:<date>
    static const QuoRegex &completedCreationDate();  // date after "x <date> "
    static const QuoRegex &creationDate();           // date at the start or after "(A) "
    static const QuoRegex &thresholdDate();          // date of t:<date>
    static const QuoRegex &recurrence();             // value of rec:
    static const QuoRegex &hidden();                 // the word h:1

    // Editing and display.
    static const QuoRegex &leadingDueTag();          // due:<date> at the start, with one space
    static const QuoRegex &spacedDueTag();           // " due:<date>" anywhere
    static const QuoRegex &leadingThresholdTag();    // t:<date> at the start, with one space
    static const QuoRegex &spacedThresholdTag();     // " t:<date>" anywhere
    static const QuoRegex &creationDateWithSpace();  // creation date with the space after it
    static const QuoRegex &tag();                    // key:value words
};
