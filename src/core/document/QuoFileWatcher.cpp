#include "document/QuoFileWatcher.h"

#include <QFileSystemWatcher>

// Placeholder bodies; replaced by the real implementation in the next commit.
QuoFileWatcher::QuoFileWatcher(QObject *parent) : QObject(parent) {}
QuoFileWatcher::~QuoFileWatcher() = default;
void QuoFileWatcher::setPath(const QString &path) { m_path = path; }
void QuoFileWatcher::setSettleInterval(int ms) { m_settleMs = ms; }
void QuoFileWatcher::suspend() { ++m_suspendCount; }
void QuoFileWatcher::resume() { --m_suspendCount; }
void QuoFileWatcher::onFileNotice() {}
void QuoFileWatcher::onFolderNotice() {}
void QuoFileWatcher::noteChange() {}
void QuoFileWatcher::settle() {}
void QuoFileWatcher::rearm() {}
