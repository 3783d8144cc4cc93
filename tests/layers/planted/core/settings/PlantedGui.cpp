// SPDX-License-Identifier: MIT
// Planted: core including the widgets.
#include "core/model/QuoColor.h"
#include "gui/ui/QuoTaskTableView.h"
