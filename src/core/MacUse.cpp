/*
 * Converts MacUse values to and from their enumerator names through Qt's meta-object, so renaming
 * an enumerator changes the stored text.
 */
#include "core/MacUse.h"

#include <QMetaEnum>

namespace kestrova::core {

QString toString(MacUse use) {
    // A value without an enumerator gives an empty string.
    return QString::fromLatin1(QMetaEnum::fromType<MacUse>().valueToKey(static_cast<int>(use)));
}

std::optional<MacUse> macUseFromString(const QString& text) {
    bool ok = false;
    const int v = QMetaEnum::fromType<MacUse>().keyToValue(text.toLatin1().constData(), &ok);
    if (!ok) return std::nullopt;
    return static_cast<MacUse>(v);
}

} // namespace kestrova::core
