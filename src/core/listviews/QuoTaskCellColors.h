#pragma once
// The colours the task list draws a task's display text with, as the settings
// choose them: each `useCustomColorFor…` switch picks its stored colour over
// the built-in one (red for tasks due today, purple for overdue tasks, dark
// grey for projects, contexts, tags and the three kinds of dates); completed
// tasks are always light grey. Read afresh at every call, so a changed
// setting shows at the next redraw.

#include "model/QuoDisplayText.h"

class QuoUserDefaults;

class QuoTaskCellColors {
public:
    // A switch that is on with no colour stored for its key gives the built-in colour.
    static QuoDisplayColors displayColors(const QuoUserDefaults &settings);
    // The same, from the shared settings store.
    static QuoDisplayColors displayColorsFromSettings();
};
