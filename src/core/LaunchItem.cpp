/*
 * Shortens dotted startup labels for display.
 */
#include "core/LaunchItem.h"

#include <QStringList>

namespace kestrova::core {

QString LaunchItem::displayName() const {
    const QStringList pieces = label.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // Three pieces guarantee a remainder once two are dropped; "com.backup" therefore stays whole.
    if (pieces.size() >= 3) {
        const QString& first = pieces.front();
        if (first == QLatin1String("com") || first == QLatin1String("org") || first == QLatin1String("us"))
            return pieces.mid(2).join(QLatin1Char(' '));
    }
    return label;
}

} // namespace kestrova::core
