/*
 * Keeps a cached copy of the login item status and signals changes; each request is followed by a
 * fresh read of the status.
 */
#include "core/LoginItemManager.h"

#include "platform/LoginItems.h"
#include "platform/Port.h"

namespace kestrova::core {

LoginItemManager::LoginItemManager(QObject* parent) : QObject(parent) {
    isEnabled_ = platform::port<platform::LoginItems>().status() == platform::LoginItems::Status::enabled;
}

void LoginItemManager::setEnabled(bool on) {
    auto& items = platform::port<platform::LoginItems>();
    const std::optional<QString> failure = on ? items.registerMain() : items.unregisterMain();
    // Success yields no failure text, so it clears an earlier error; the same failure twice
    // signals once.
    if (failure != lastError_) {
        lastError_ = failure;
        emit lastErrorChanged();
    }
    // Runs after failures too, so the cached flag comes from the system and not from the request.
    refresh();
}

void LoginItemManager::refresh() {
    const bool enabled =
        platform::port<platform::LoginItems>().status() == platform::LoginItems::Status::enabled;
    if (enabled == isEnabled_) return;
    isEnabled_ = enabled;
    emit isEnabledChanged();
}

} // namespace kestrova::core
