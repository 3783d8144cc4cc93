#include "document/QuoFileFingerprint.h"

// Placeholder bodies; replaced by the real implementation in the next commit.
QuoFileFingerprint QuoFileFingerprint::of(const QString &) { return {}; }
QuoFileFingerprint QuoFileFingerprint::ofBytes(const QString &, const QByteArray &) { return {}; }
QuoFileFingerprint QuoFileFingerprint::statusOf(const QString &) { return {}; }
QByteArray QuoFileFingerprint::hashOf(const QByteArray &) { return {}; }
