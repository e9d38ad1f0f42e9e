#include "cleanup/UninstallerManager.h"

#include <QLoggingCategory>

namespace kestrova::cleanup {
namespace {
// Lifecycle events, off unless "com.vond.Kestrova.lifecycle.debug" is enabled (tests read the order).
const QLoggingCategory& lifecycle() {
    static const QLoggingCategory category("com.vond.Kestrova.lifecycle", QtWarningMsg);
    return category;
}
} // namespace

UninstallerManager::UninstallerManager(QObject* parent) : QObject(parent) { qCDebug(lifecycle).noquote() << "UninstallerManager constructed"; }

} // namespace kestrova::cleanup
