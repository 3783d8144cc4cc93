// SPDX-License-Identifier: MIT
#pragma once
// The desktop's list of recently used files: the XBEL bookmark file that
// GLib and KDE keep at $XDG_DATA_HOME/recently-used.xbel and that file
// choosers and launchers read.
//
// addFile() merges one entry into that file: the bookmark of the file is
// added (or its modified/visited times and our application's use count are
// updated), with the file's MIME type and this application's entry, and
// every other bookmark, application and unknown element of the file is kept
// as it was. The file is replaced atomically; a file that cannot be read as
// XBEL is left untouched and reported, so no one else's entries are lost.

#include <QDateTime>
#include <QString>

class QuoDesktopRecentFiles {
public:
    struct Entry {
        QString filePath;        // the used file; made absolute
        QString mimeType;        // e.g. "text/x-todo-txt"
        QString applicationName; // e.g. "Quo"
        QString exec;            // the command line that opens it, e.g. "'quo %u'"
        QDateTime time;          // when it was used (stored in UTC)
    };

    // $XDG_DATA_HOME/recently-used.xbel (~/.local/share when unset).
    static QString defaultFilePath();

    // Merges `entry` into the XBEL file at `xbelPath` (created when missing).
    // Returns an empty text on success, else a sentence naming the file and
    // the reason (the file is then unchanged).
    static QString addFile(const QString &xbelPath, const Entry &entry);
};
