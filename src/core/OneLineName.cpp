/*
 * Filters a name one UTF-16 unit at a time: direction controls vanish, while each control
 * character becomes one replacement character, tabs included.
 */
#include "core/OneLineName.h"

namespace kestrova::core {

QString oneLineName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)) continue;
        out.append(u < 0x20 || (u >= 0x7F && u <= 0x9F) ? QChar(QChar::ReplacementCharacter) : c);
    }
    return out;
}

} // namespace kestrova::core
