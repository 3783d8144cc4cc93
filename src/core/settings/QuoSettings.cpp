// SPDX-License-Identifier: MIT
#include "core/settings/QuoSettings.h"

QuoSettings::~QuoSettings() = default;
