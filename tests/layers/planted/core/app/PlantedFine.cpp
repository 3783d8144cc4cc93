// SPDX-License-Identifier: MIT
// Planted: includes that point down only, which the check leaves alone.
#include "core/document/QuoDocument.h"
#include "core/settings/QuoSettings.h"
#include <QString>
#include "PlantedLocal.h"
