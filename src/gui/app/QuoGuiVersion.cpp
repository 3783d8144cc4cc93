// SPDX-License-Identifier: MIT
#include "app/QuoGuiVersion.h"
#include "app/QuoVersion.h"

namespace QuoGuiVersion {
QString applicationName() { return QStringLiteral("Quo"); }
QString applicationVersion() { return QStringLiteral(QUO_VERSION_STRING); }
}
