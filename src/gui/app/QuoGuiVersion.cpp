// SPDX-License-Identifier: MIT
#include "gui/app/QuoGuiVersion.h"
#include "core/app/QuoVersion.h"

namespace QuoGuiVersion {
// Returns fixed strings; the version is compiled in from QUO_VERSION_STRING.
QString applicationName() { return QStringLiteral("Quo"); }
QString applicationVersion() { return QStringLiteral(QUO_VERSION_STRING); }
}
