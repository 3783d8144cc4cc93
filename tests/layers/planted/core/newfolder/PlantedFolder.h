// SPDX-License-Identifier: MIT
// Planted: a core folder with no place in the order.
#include "core/model/QuoTask.h"
