#include "app/QuoGuiVersion.h"

namespace QuoGuiVersion {
QString applicationName() { return QStringLiteral("Quo"); }
QString applicationVersion() { return QStringLiteral("0.1"); }
}
