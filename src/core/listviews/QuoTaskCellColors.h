// SPDX-License-Identifier: MIT
#pragma once
// The colours the task list draws a task's display text with, as the settings
// choose them: each `useCustomColorFor…` switch picks its stored colour, used
// as chosen, over the built-in one. The built-in colours follow the window's
// palette: on a light window red for tasks due today, purple for overdue
// tasks, dark grey for projects, contexts, tags and the three kinds of dates
// and light grey for completed tasks; on a dark window light variants of
// them. Every built-in colour is adjusted, if need be, to reach
// `minimumContrast` against the table's base colour. Read afresh at every
// call (the answer is kept while the settings' revision and the
// palette stay the same), so a changed setting shows at the next redraw.

#include "core/model/QuoDisplayText.h"

class QuoSettings;

// The two palette colours the built-in colours depend on.
struct QuoCellPalette {
    QuoColor window;   // decides between the light and the dark set
    QuoColor base;     // the table's background, which the text must read on

    // Qt's default light palette and Fusion's dark one, as the editor gets them.
    static QuoCellPalette defaultLight() { return {{239, 239, 239, 255}, {255, 255, 255, 255}}; }
    static QuoCellPalette fusionDark() { return {{50, 50, 50, 255}, {35, 35, 35, 255}}; }
};

class QuoTaskCellColors {
public:
    static constexpr double minimumContrast = 4.5;

    // The built-in colours for `palette`, every one readable on its base colour.
    static QuoDisplayColors builtInColors(const QuoCellPalette &palette);
    // A switch that is on with no colour stored for its key gives the built-in colour.
    static QuoDisplayColors displayColors(const QuoSettings &settings,
                                          const QuoCellPalette &palette = QuoCellPalette::defaultLight());

private:
    static QuoDisplayColors readDisplayColors(const QuoSettings &settings, const QuoCellPalette &palette);
};
