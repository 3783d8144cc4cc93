#include "document/QuoLineMerge.h"

// Placeholder bodies; replaced by the real implementation in the next commit.
QStringList QuoLineMerge::merge(const QStringList &, const QStringList &mine, const QStringList &)
{
    return mine;
}
QuoLineMerge::Changes QuoLineMerge::changes(const QStringList &, const QStringList &) { return {}; }
