// SPDX-License-Identifier: MIT
#pragma once
// Whether this process keeps the history of the lists it reads and saves, and the texts both
// programs show for a kept version.

#include "core/history/QuoHistoryStore.h"

#include <QString>

namespace QuoHistory {

// Off until a program switches it on (the editor and quo-cli do at start; tests where they
// need it), so that a library user or a test never writes into the user's data folder.
bool isRecording();
void setRecording(bool on);

// "Quo" or "changed outside".
QString sourceText(QuoHistorySource source);
// "+3 / −1".
QString changesText(const QuoHistoryVersion &version);
// The limits a person set: days (at least 1) and megabytes (at least 1).
QuoHistoryLimits limitsFromSettings(qint64 keepDays, qint64 maxMegabytes);

} // namespace QuoHistory
