// SPDX-License-Identifier: MIT
// Planted for the layer check's own test: an include that points up.
#include "core/model/QuoTask.h"
#include "core/document/QuoDocument.h"
