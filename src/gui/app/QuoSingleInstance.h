// SPDX-License-Identifier: MIT
#pragma once
// One editor per user session. The first Quo of a session owns the D-Bus name
// org.quo_editor.Quo and answers org.freedesktop.Application (Activate, Open)
// on /org/quo_editor/Quo; a later `quo FILE…` hands its files to it and
// exits. Without a session bus, or when the running one does not answer,
// every start is a process of its own.

#include <QObject>
#include <QStringList>

class QuoSingleInstance : public QObject {
    Q_OBJECT
public:
    static QString serviceName();   // also the desktop id
    static QString objectPath();

    enum class Outcome {
        Primary,    // this process owns the name; requests arrive as signals
        HandedOver, // a running Quo took the request: this process is done
        Alone,      // no session bus or no answer: run on our own
    };

    explicit QuoSingleInstance(QObject *parent = nullptr);

    // Becomes the session's Quo, or hands `filePaths` (made absolute here;
    // none = just show yourself) to the one that is. `mayHandOver` false (a
    // run with settings of its own) never hands over, nor takes the name.
    Outcome start(const QStringList &filePaths, bool mayHandOver);

signals:
    // Absolute paths of files another start asked to open.
    void openRequested(const QStringList &filePaths);
    // Another start without files: show the editor.
    void activateRequested();
};
