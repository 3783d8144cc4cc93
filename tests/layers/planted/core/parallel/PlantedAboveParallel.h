// SPDX-License-Identifier: MIT
// Planted for the layer check's own test: the parallel loops sit below the task model.
#include "core/parallel/QuoParallel.h"
#include "core/model/QuoTask.h"
