// SPDX-License-Identifier: MIT
#pragma once
// Line differences between two versions of a file's bytes, as the history keeps and shows them.
//
// A line is a run of bytes up to and including its line feed (a CR before it belongs to the
// line); the last line may have no line feed. Comparing bytes, not decoded text, lets a kept
// version be given back byte for byte, byte-order mark and line endings included.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace QuoLineDiff {

// One change: `removedLength` bytes of the old version at `offset` (whole lines) are replaced
// by `inserted` (whole lines). Offsets refer to the old version; changes come in ascending
// order and do not overlap.
struct Change {
    qsizetype offset = 0;
    qsizetype removedLength = 0;
    QByteArray inserted;
    qsizetype removedLines = 0;
    qsizetype addedLines = 0;
    friend bool operator==(const Change &, const Change &) = default;
};

// The changes that turn `oldBytes` into `newBytes`: lines common to both are found by a
// shortest-edit-script comparison of the lines between the common beginning and end. When
// more than `maxEdits` lines differ there, that whole stretch is one change (still exact,
// only larger).
QList<Change> diff(const QByteArray &oldBytes, const QByteArray &newBytes, qsizetype maxEdits = 2000);

// `oldBytes` with the changes applied. Changes that do not fit `oldBytes` give nothing.
std::optional<QByteArray> apply(const QByteArray &oldBytes, const QList<Change> &changes);
// `base` with each list of changes applied in turn (each against the result of the ones
// before). Works on pieces of the bytes and writes the result once, so a long chain of small
// changes costs little more than one copy of the bytes.
std::optional<QByteArray> applyChain(const QByteArray &base, const QList<QList<Change>> &chain);

// The changes in a compact binary form and back (nothing for bytes that are not such a form).
QByteArray serialize(const QList<Change> &changes);
std::optional<QList<Change>> deserialize(const QByteArray &bytes);

struct Counts {
    qsizetype added = 0;
    qsizetype removed = 0;
};
Counts countsOf(const QList<Change> &changes);

// A diff to show: the changed lines with a few unchanged ones around them. Texts are the lines
// without their line ending, decoded as UTF-8 (invalid bytes shown as U+FFFD).
struct Row {
    enum class Kind : quint8 { Same, Added, Removed, Gap };
    Kind kind = Kind::Same;
    QString text;
    qsizetype oldLine = 0;   // 1-based line in the old version (Same, Removed), else 0
    qsizetype newLine = 0;   // 1-based line in the new version (Same, Added), else 0
};
QList<Row> rows(const QByteArray &oldBytes, const QByteArray &newBytes, qsizetype context = 3);

// The same as a unified diff ("--- oldName", "+++ newName", "@@ -a,b +c,d @@" hunks).
QString unified(const QByteArray &oldBytes, const QByteArray &newBytes, const QString &oldName,
                const QString &newName, qsizetype context = 3);

} // namespace QuoLineDiff
