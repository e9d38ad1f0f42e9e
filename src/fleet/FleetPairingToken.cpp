#include "fleet/FleetPairingToken.h"

#include "core/Keychain.h"
#include "core/UserDefaults.h"

#include <cerrno>
#include <sys/random.h>

namespace kestrova::fleet {
namespace {

const QString& account() {
    static const QString name = QStringLiteral("fleet-pairing-token");
    return name;
}

const QString& legacyKey() {
    static const QString key = QStringLiteral("fleetToken");
    return key;
}

const QString& storedKey() {
    static const QString key = QStringLiteral("fleetPairingTokenStored");
    return key;
}

void recordStored(core::UserDefaults& defaults, bool stored) {
    if (fleetPairingTokenStored(defaults) != stored) defaults.setValue(storedKey(), stored);
}

bool hasControlCharacter(const QString& text) {
    for (const QChar c : text) {
        const auto category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> makePairingToken() {
    return makePairingToken([](void* buffer, std::size_t size) -> long {
        long got;
        do {
            got = static_cast<long>(getrandom(buffer, size, 0));
        } while (got < 0 && errno == EINTR);
        return got;
    });
}

std::optional<QString> makePairingToken(const std::function<long(void*, std::size_t)>& fill) {
    QByteArray bytes(16, '\0');
    if (fill(bytes.data(), static_cast<std::size_t>(bytes.size())) != bytes.size()) return std::nullopt;
    return QString::fromLatin1(bytes.toHex());
}

PairingTokenChoice choosePairingToken(const std::optional<QString>& keychain, const std::optional<QString>& older) {
    if (keychain && !keychain->isEmpty()) return {*keychain, false, older.has_value()};
    if (!older) return {};
    if (older->isEmpty()) return {QString(), false, true};
    return {*older, true, true};
}

QString loadFleetPairingToken(core::UserDefaults& defaults) {
    const std::optional<QString> older = defaults.stringValue(legacyKey());
    const std::optional<QString> stored = core::Keychain::read(account());
    const PairingTokenChoice choice = choosePairingToken(stored, older);
    bool inKeychain = stored && !stored->isEmpty();
    bool removeOlder = choice.removeOlderKey;
    if (choice.moveIntoKeychain) {
        try {
            core::Keychain::save(choice.token, account());
            // Only a value read back equal proves the keyring holds it; a save cut short is no move.
            inKeychain = core::Keychain::read(account()) == choice.token;
        } catch (const core::Keychain::Failure&) {
            inKeychain = false;
        }
        removeOlder = inKeychain; // otherwise the setting stays and the move is tried at the next load
    }
    if (removeOlder) defaults.remove(legacyKey());
    recordStored(defaults, inKeychain);
    return choice.token;
}

PairingTokenSave saveFleetPairingToken(const QString& text, core::UserDefaults& defaults) {
    using Outcome = PairingTokenSave::Outcome;
    const QString token = text.trimmed();
    if (token == loadFleetPairingToken(defaults)) return {Outcome::unchanged, {}};
    if (token.isEmpty()) {
        (void)core::Keychain::remove(account());
        // A legacy copy the keyring never took would otherwise bring the cleared token back.
        defaults.remove(legacyKey());
        recordStored(defaults, false);
        return {Outcome::changed, {}};
    }
    if (hasControlCharacter(token)) return {Outcome::failed, pairingTokenControlCharacterError()};
    try {
        core::Keychain::save(token, account());
    } catch (const core::Keychain::Failure& failure) {
        return {Outcome::failed, failure.errorDescription()};
    }
    defaults.remove(legacyKey());
    recordStored(defaults, true);
    return {Outcome::changed, {}};
}

bool fleetPairingTokenStored(const core::UserDefaults& defaults) {
    return defaults.boolValue(storedKey()).value_or(false);
}

QString legacyFleetPairingToken(const core::UserDefaults& defaults) {
    return defaults.stringValue(legacyKey()).value_or(QString());
}

} // namespace kestrova::fleet
