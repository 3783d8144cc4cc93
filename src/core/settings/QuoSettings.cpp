// SPDX-License-Identifier: MIT
#include "core/settings/QuoSettings.h"

// Gives each store an identity from a process-wide counter and moves its revision on during each
// valueChanged, before slots connected later run.
QuoSettings::QuoSettings(QObject *parent)
    : QObject(parent)
{
    static std::atomic<quint64> nextIdentity{1};
    m_identity = nextIdentity.fetch_add(1, std::memory_order_relaxed);
    connect(this, &QuoSettings::valueChanged, this, [this] { noteValuesChanged(); }, Qt::DirectConnection);
}

QuoSettings::~QuoSettings() = default;
