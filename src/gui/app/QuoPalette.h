// SPDX-License-Identifier: MIT
#pragma once
// Fusion's dark palette, for a desktop whose theme Qt cannot follow: the
// editor uses it when started with QUO_PALETTE=dark in the environment (with
// `-style Fusion`, as dark themes are usually run).

#include <QPalette>

class QuoPalette {
public:
    static QPalette fusionDark();
    // Applies fusionDark() to the application when QUO_PALETTE is "dark".
    static void applyFromEnvironment();
};
