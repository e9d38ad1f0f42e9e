#pragma once

#include <QString>

namespace kestrova::core {

// The ending of a regular English noun after a count: none for one, "s" otherwise ("1 item", "3 items").
inline QString pluralSuffix(qint64 n) {
    return n == 1 ? QString() : QStringLiteral("s");
}

// `one` after a count of one, `many` otherwise: for nouns the ending alone does not make.
inline QString plural(qint64 n, const char* one, const char* many) {
    return QLatin1String(n == 1 ? one : many);
}

// The count and its regular noun: "1 file", "3 files".
inline QString counted(qint64 n, const QString& noun) {
    return QString::number(n) + QLatin1Char(' ') + noun + pluralSuffix(n);
}

} // namespace kestrova::core
