#pragma once

#include "core/MacUse.h"
#include "core/ReclaimVerdict.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestrova::storage {

// The lowest rank a cache folder of a trade's tools may be shown with, for the uses the user declared:
// losing a music tool's plugin cache costs a musician an afternoon and a bookkeeper nothing.
namespace TradeCaches {

struct Trade {
    QStringList names; // lower-case name fragments
    core::ReclaimRank floor = core::ReclaimRank::rebuildsSlowly;
    QString reason;
};

// The trades of one use, built fresh from constant data; empty for everyday and office.
QList<Trade> trades(core::MacUse use);

// The floor for an item named `name` (any case) under `uses`: the highest floor of every trade whose
// fragment the name contains, the first match winning among equal floors. Reads no file.
std::optional<core::ReclaimVerdict> floor(const QString& name, const QSet<core::MacUse>& uses);

} // namespace TradeCaches

} // namespace kestrova::storage
