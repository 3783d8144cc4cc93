// SPDX-License-Identifier: MIT
#pragma once
// Random task lines built from the pieces of the task-line grammar and their near misses
// (dates that are no days, words that almost are tags, digits of other scripts, unpaired
// surrogates), for differential tests of everything that reads lines.

#include <QString>
#include <QStringList>

#include <random>

namespace QuoTaskLineGrammar {

// Every piece of the grammar on its own.
QStringList pieces();

// One random line of pieces and separators, often started as real lines start.
QString randomLine(std::mt19937_64 &rng);

} // namespace QuoTaskLineGrammar
