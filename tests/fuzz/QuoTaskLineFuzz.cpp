// SPDX-License-Identifier: MIT
// Fuzz target: one task line. The fast scanner and the ICU patterns must derive the same fields,
// the stored text never holds a line break, parsing the stored text again gives the same task,
// and the display runs cover the text without gaps or overlaps.
#include "core/model/QuoDisplayText.h"
#include "core/model/QuoTask.h"

#include <cstdint>
#include <cstdlib>
#include <cstdio>

namespace {

void check(bool condition, const char *what, const QString &line)
{
    if (!condition) {
        std::fprintf(stderr, "violated: %s\nline: %s\n", what, line.toUtf8().constData());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QuoTask task(text, 7);
    const QString &raw = task.rawText();
    check(!raw.contains(u'\n') && !raw.contains(u'\r'), "no line break in the stored text", raw);

    const QuoTask patterns = QuoTask::parsedWithPatterns(text, 7);
    check(patterns.rawText() == raw, "same stored text", raw);
    check(patterns.isBlank() == task.isBlank(), "isBlank", raw);
    check(patterns.isCompleted() == task.isCompleted(), "isCompleted", raw);
    check(patterns.completionDateText() == task.completionDateText(), "completionDateText", raw);
    check(patterns.isPrioritized() == task.isPrioritized(), "isPrioritized", raw);
    check(patterns.priority() == task.priority(), "priority", raw);
    check(patterns.fullPriorityText() == task.fullPriorityText(), "fullPriorityText", raw);
    check(patterns.creationDateText() == task.creationDateText(), "creationDateText", raw);
    check(patterns.dueDateText() == task.dueDateText(), "dueDateText", raw);
    check(patterns.dueDate() == task.dueDate(), "dueDate", raw);
    check(patterns.thresholdDateText() == task.thresholdDateText(), "thresholdDateText", raw);
    check(patterns.thresholdDate() == task.thresholdDate(), "thresholdDate", raw);
    check(patterns.projectsArray() == task.projectsArray(), "projectsArray", raw);
    check(patterns.contextsArray() == task.contextsArray(), "contextsArray", raw);
    check(patterns.dueState() == task.dueState(), "dueState", raw);
    check(patterns.thresholdState() == task.thresholdState(), "thresholdState", raw);
    check(patterns.recurrencePattern() == task.recurrencePattern(), "recurrencePattern", raw);
    check(patterns.isHidden() == task.isHidden(), "isHidden", raw);

    // The stored text is the line: parsing it again (a copy does) must give the same task.
    const QuoTask copy = task;
    check(copy == task && copy.isBlank() == task.isBlank() && copy.dueState() == task.dueState()
                  && copy.thresholdState() == task.thresholdState() && copy.isCompleted() == task.isCompleted(),
          "a copy (the stored text parsed again) has the same fields", raw);
    QuoTask again = task;
    again.setRawText(raw);
    check(again == task && again.isBlank() == task.isBlank() && again.dueState() == task.dueState(),
          "setting the stored text again changes nothing", raw);

    const QuoDisplayText display = task.displayText(false, true, QuoDisplayColors{});
    qsizetype at = 0;
    for (const QuoTextRun &run : display.runs) {
        check(run.start == at && run.length > 0, "runs are consecutive", raw);
        at += run.length;
    }
    check(at == display.text.size(), "runs cover the text", raw);

    // Editing operations must not crash on any line.
    QuoTask edited = task;
    edited.increasePriority();
    edited.toggleCompletionStatus();
    edited.postponeTask(3);
    edited.incrementThresholdDate(1);
    (void)edited.newRecurringTask();
    return 0;
}
