/*
 * Stores the accepted version and time in the user defaults and keeps the answer in a flag, which
 * is read at construction and afterwards changed only by accept().
 */
#include "app/LegalService.h"

#include "core/UserDefaults.h"

#include <QDateTime>

namespace kestrova::app {

LegalService::LegalService(core::UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults), isAccepted_(isCurrentVersionAccepted(defaults)) {}

bool LegalService::isCurrentVersionAccepted(const core::UserDefaults& defaults) {
    // The string lookup renders a stored number as text, so a number never equals the version.
    const QVariant stored = defaults.value(versionKey);
    // A missing value, a boolean or a date falls to the default and counts as not accepted.
    switch (stored.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double: return stored.toString() == currentVersion;
    default: return false;
    }
}

void LegalService::accept() {
    defaults_.setValue(versionKey, currentVersion);
    defaults_.setValue(dateKey, QDateTime::currentDateTimeUtc());
    // Accepting again renews the stored date but emits nothing.
    if (isAccepted_) return;
    isAccepted_ = true;
    emit isAcceptedChanged();
}

} // namespace kestrova::app
