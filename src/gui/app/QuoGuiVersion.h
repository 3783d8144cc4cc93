// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Name and version the editor shows in its About text and window class.
namespace QuoGuiVersion {
QString applicationName();
QString applicationVersion();
}
