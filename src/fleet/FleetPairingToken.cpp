/*
 * Makes the fleet pairing token and keeps it in the keyring, with the settings holding only a flag
 * and, until it has been moved, a plain legacy copy. Loads and saves are each split in two: a
 * keyring step that touches no setting, then a settle step that brings the settings into line with
 * what the keyring did. The blocking calls run both steps in a row, while the Later calls send the
 * keyring step through Keychain::later and settle in its callback. A save begins with a full load,
 * since the typed text must be compared with the token that currently holds.
 */
#include "fleet/FleetPairingToken.h"

#include "core/Keychain.h"
#include "core/UserDefaults.h"

#include <QPointer>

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

// Writes only when the flag would change. An absent flag reads as false, so a first load that
// finds no token leaves the settings untouched.
void recordStored(core::UserDefaults& defaults, bool stored) {
    if (fleetPairingTokenStored(defaults) != stored) defaults.setValue(storedKey(), stored);
}

// Line feed and tab fall under Other_Control, while U+2028 and U+2029 have separator categories of
// their own and need naming. Callers pass trimmed text, so a hit lies inside the token.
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
        // A signal can interrupt the call before any byte is written; that is retried, other
        // errors go back as -1.
        do {
            got = static_cast<long>(getrandom(buffer, size, 0));
        } while (got < 0 && errno == EINTR);
        return got;
    });
}

std::optional<QString> makePairingToken(const std::function<long(void*, std::size_t)>& fill) {
    QByteArray bytes(16, '\0');
    // One comparison covers both an error (-1) and a short fill, so a partly random token is never
    // returned.
    if (fill(bytes.data(), static_cast<std::size_t>(bytes.size())) != bytes.size()) return std::nullopt;
    return QString::fromLatin1(bytes.toHex());
}

PairingTokenChoice choosePairingToken(const std::optional<QString>& keychain, const std::optional<QString>& older) {
    // A filled keyring wins even when the legacy setting differs; the setting is then only marked
    // for removal.
    if (keychain && !keychain->isEmpty()) return {*keychain, false, older.has_value()};
    if (!older) return {};
    // An empty legacy setting holds nothing to move, but its key is still cleared away.
    if (older->isEmpty()) return {QString(), false, true};
    return {*older, true, true};
}

namespace {

// What a load found in the keyring, for the settings to follow.
struct LoadStep {
    QString token;
    // After a move this tells whether the read-back matched, not what the first read found.
    bool inKeychain = false;
    bool removeOlder = false;
};

// The keyring's part of a load (read, and for a move save and read back); touches no setting.
LoadStep loadFromKeychain(const std::optional<QString>& older) {
    const std::optional<QString> stored = core::Keychain::read(account());
    const PairingTokenChoice choice = choosePairingToken(stored, older);
    // For a move, both flags are provisional here and are set again below. The token is returned
    // even when the move fails, so a legacy token goes on working.
    LoadStep step{choice.token, stored && !stored->isEmpty(), choice.removeOlderKey};
    if (choice.moveIntoKeychain) {
        try {
            core::Keychain::save(choice.token, account());
            // Only a value read back equal proves the keyring holds it; a save cut short is no move.
            step.inKeychain = core::Keychain::read(account()) == choice.token;
        } catch (const core::Keychain::Failure&) {
            step.inKeychain = false;
        }
        step.removeOlder = step.inKeychain; // otherwise the setting stays and the move is tried at the next load
    }
    return step;
}

void settleLoad(const LoadStep& step, core::UserDefaults& defaults) {
    if (step.removeOlder) defaults.remove(legacyKey());
    recordStored(defaults, step.inKeychain);
}

// The keyring's part of a save of a trimmed token that differs from the current one.
PairingTokenSave saveToKeychain(const QString& token) {
    using Outcome = PairingTokenSave::Outcome;
    if (token.isEmpty()) {
        (void)core::Keychain::remove(account());
        return {Outcome::changed, {}};
    }
    // Checked before the keyring is touched, so a refused token leaves the previous one in place.
    if (hasControlCharacter(token)) return {Outcome::failed, pairingTokenControlCharacterError()};
    try {
        core::Keychain::save(token, account());
    } catch (const core::Keychain::Failure& failure) {
        return {Outcome::failed, failure.errorDescription()};
    }
    return {Outcome::changed, {}};
}

// A failed or unchanged save leaves the settings as settleLoad put them.
void settleSave(const QString& token, const PairingTokenSave& result, core::UserDefaults& defaults) {
    if (result.outcome != PairingTokenSave::Outcome::changed) return;
    // Cleared: a legacy copy the keyring never took would otherwise bring the token back.
    defaults.remove(legacyKey());
    recordStored(defaults, !token.isEmpty());
}

struct SaveStep {
    LoadStep current;
    PairingTokenSave result;
};

// With legacy "abc", an empty keyring and "xyz" typed, the load moves "abc" into the keyring, the
// comparison differs and "xyz" then replaces it. Typing "abc" would leave the result at its
// default, unchanged.
SaveStep saveStep(const QString& token, const std::optional<QString>& older) {
    SaveStep step{loadFromKeychain(older), {}};
    if (token != step.current.token) step.result = saveToKeychain(token);
    return step;
}

// The load's findings go first, because the save came after them and its flag must be the one that
// stays.
void settle(const QString& token, const SaveStep& step, core::UserDefaults& defaults) {
    settleLoad(step.current, defaults);
    settleSave(token, step.result, defaults);
}

} // namespace

QString loadFleetPairingToken(core::UserDefaults& defaults) {
    const LoadStep step = loadFromKeychain(defaults.stringValue(legacyKey()));
    settleLoad(step, defaults);
    return step.token;
}

PairingTokenSave saveFleetPairingToken(const QString& text, core::UserDefaults& defaults) {
    const QString token = text.trimmed();
    const SaveStep step = saveStep(token, defaults.stringValue(legacyKey()));
    settle(token, step, defaults);
    return step.result;
}

void loadFleetPairingTokenLater(core::UserDefaults& defaults, QObject* context, std::function<void(QString)> done) {
    QPointer<core::UserDefaults> store = &defaults;
    core::Keychain::later<LoadStep>(
        context, [older = defaults.stringValue(legacyKey())] { return loadFromKeychain(older); },
        [store, done = std::move(done)](const LoadStep& step) {
            // The store may be destroyed while the keyring waits; the settings are then skipped,
            // but the caller still gets its token.
            if (store) settleLoad(step, *store);
            done(step.token);
        });
}

void saveFleetPairingTokenLater(const QString& text, core::UserDefaults& defaults, QObject* context,
                                std::function<void(PairingTokenSave)> done) {
    QPointer<core::UserDefaults> store = &defaults;
    const QString token = text.trimmed();
    core::Keychain::later<SaveStep>(
        context, [token, older = defaults.stringValue(legacyKey())] { return saveStep(token, older); },
        [store, token, done = std::move(done)](const SaveStep& step) {
            if (store) settle(token, step, *store);
            done(step.result);
        });
}

bool fleetPairingTokenStored(const core::UserDefaults& defaults) {
    return defaults.boolValue(storedKey()).value_or(false);
}

QString legacyFleetPairingToken(const core::UserDefaults& defaults) {
    return defaults.stringValue(legacyKey()).value_or(QString());
}

} // namespace kestrova::fleet
