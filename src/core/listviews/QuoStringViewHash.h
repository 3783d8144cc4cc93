// SPDX-License-Identifier: MIT
#pragma once
// Transparent hash and equality for hash maps keyed by QString that are looked up with a
// QStringView, so a lookup never builds a QString.

#include <QHash>
#include <QStringView>

struct QuoStringViewHash {
    using is_transparent = void;
    size_t operator()(QStringView v) const noexcept { return qHash(v); }
};

struct QuoStringViewEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
};
