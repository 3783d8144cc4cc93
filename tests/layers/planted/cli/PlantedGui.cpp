// SPDX-License-Identifier: MIT
// Planted: the command-line tool including the editor.
#include "gui/app/QuoAppController.h"
