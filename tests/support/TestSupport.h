// SPDX-License-Identifier: MIT
#pragma once
// Small helpers shared by the test suites: fixture paths, temporary folders,
// a settable clock and reading/writing whole files as bytes.

#include <QByteArray>
#include <QString>

namespace QuoTestSupport {

// Absolute path of a file below tests/data.
QString dataPath(const QString &relative);

// Whole file as bytes; an empty array when it cannot be read.
QByteArray readAll(const QString &path);

// Writes bytes to a file, replacing it; returns false when that fails.
bool writeAll(const QString &path, const QByteArray &bytes);

} // namespace QuoTestSupport
