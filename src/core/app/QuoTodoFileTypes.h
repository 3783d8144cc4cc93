// SPDX-License-Identifier: MIT
#pragma once
// Which files the preferences window lets a person choose as the archive file
// or the default task-list file: names ending in ".txt", ".TXT", ".todo" or
// ".TODO", or names without any extension ("todo"). Nothing else about the
// file (its contents, whether it exists) is checked here.

#include <QString>
#include <QStringList>

class QuoTodoFileTypes {
public:
    static QStringList allowedExtensions();   // "txt", "TXT", "todo", "TODO"
    // `path` may be a bare name or a full path; only its last component counts.
    static bool isAllowedFileName(const QString &path);
    // What a file chooser lists, in words: "Task lists (.txt, .todo or no extension)".
    static QString filterDescription();
    // Why a chosen path cannot be taken (its name is not one of the allowed ones, or the
    // folder it would be in does not exist); empty when it can. The file itself may be new.
    static QString problemWithChosenPath(const QString &path);
};
