// SPDX-License-Identifier: MIT
#pragma once
// Deterministic generator of realistic todo.txt task lists for benchmarks and
// large-corpus tests. The same seed always gives the same lines.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace QuoTaskListGenerator {

// `count` lines of about 70 characters each: priorities, creation and
// completion dates, projects, contexts, due:, t:, rec:, h:1, completed lines
// and some non-ASCII words.
QStringList lines(int count, std::uint64_t seed = 42);

// The same lines joined into file bytes, each terminated by LF.
QByteArray fileBytes(int count, std::uint64_t seed = 42);

// An archive (done.txt) of `count` lines: the lines above, each one completed ("x <date> " in
// front of those that were not), LF-terminated.
QByteArray archiveBytes(int count, std::uint64_t seed = 43);

} // namespace QuoTaskListGenerator
