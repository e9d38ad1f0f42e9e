#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kestrova::hardware {

// The group a sensor key falls in, by its first two characters ("TC0P" → "CPU"); none for any other
// prefix or a key shorter than two characters.
std::optional<QString> sensorGroupName(const QString& key);

// One title per key, in order: the group name (or the key itself), numbered from 1 per name when the
// name occurs more than once in the list ("CPU 1", "CPU 2").
QStringList sensorTitles(const QStringList& keys);

// The key a Linux sensor reading carries: the group prefix its chip selects, the chip and the input
// ("TC:coretemp:temp1"); a chip of no known group gives "chip:input", which has no group either.
QString sensorPseudoKey(const QString& chip, const QString& input);

} // namespace kestrova::hardware
