// SPDX-License-Identifier: MIT
#include "core/history/QuoHistory.h"

#include <QCoreApplication>

#include <algorithm>

namespace QuoHistory {

namespace {
// Off at start and shared by the whole process.
bool recording = false;
}

bool isRecording()
{
    return recording;
}

void setRecording(bool on)
{
    recording = on;
}

QString sourceText(QuoHistorySource source)
{
    // Every source other than Quo gets the second text.
    return source == QuoHistorySource::Quo ? QCoreApplication::translate("QuoHistory", "Quo")
                                           : QCoreApplication::translate("QuoHistory", "changed outside");
}

QString changesText(const QuoHistoryVersion &version)
{
    return QStringLiteral("+%1 / \u2212%2").arg(version.addedLines).arg(version.removedLines);
}

QuoHistoryLimits limitsFromSettings(qint64 keepDays, qint64 maxMegabytes)
{
    QuoHistoryLimits limits;
    // Clamped while still 64 bits wide, so the cast cannot wrap: 0 becomes 1 and 5000000000
    // becomes 100000.
    limits.keepDays = int(std::clamp<qint64>(keepDays, 1, 100000));
    // Clamping before multiplying caps the product at 2^40 bytes, so it cannot overflow; 0
    // megabytes gives 1048576 bytes.
    limits.maxBytes = std::clamp<qint64>(maxMegabytes, 1, 1024 * 1024) * 1024 * 1024;
    return limits;
}

} // namespace QuoHistory
