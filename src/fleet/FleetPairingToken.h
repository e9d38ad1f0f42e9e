#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <optional>

class QObject;

namespace kestrova::core {
class UserDefaults;
}

namespace kestrova::fleet {

// A new token: 16 bytes from the kernel's random source as 32 lower-case hex digits; nothing when the
// source fails or gives fewer bytes. `fill` stands in for getrandom(2) in tests: it returns the number of
// bytes written, or -1.
std::optional<QString> makePairingToken();
std::optional<QString> makePairingToken(const std::function<long(void* buffer, std::size_t size)>& fill);

// Which token holds, given the keyring's value and the legacy setting "fleetToken" (each possibly
// absent; an empty keyring value counts as absent), and what to tidy.
struct PairingTokenChoice {
    QString token;
    bool moveIntoKeychain = false;
    bool removeOlderKey = false; // for a move: only once it succeeded
    bool operator==(const PairingTokenChoice&) const = default;
};
PairingTokenChoice choosePairingToken(const std::optional<QString>& keychain, const std::optional<QString>& older);

// The current token (empty when there is none), from the keyring account "fleet-pairing-token"; a legacy
// value is moved into the keyring and its setting removed once the keyring is seen to hold it. Records in
// the plain flag "fleetPairingTokenStored" whether the keyring holds a token.
QString loadFleetPairingToken(core::UserDefaults& defaults);

struct PairingTokenSave {
    enum class Outcome { unchanged, changed, failed };
    Outcome outcome = Outcome::unchanged;
    QString error; // with failed: the text to show
};

// Saves the token the user typed, trimmed: equal to the current one is unchanged and writes nothing;
// empty removes it (changed); a token with a line break or another control character inside cannot
// ever match a request line, so it fails with a text; otherwise the keyring takes it (changed) or its
// error is the failure's text.
PairingTokenSave saveFleetPairingToken(const QString& text, core::UserDefaults& defaults);

// The same two off the main thread: the keyring is asked on the secrets thread (a locked one may wait
// there on its unlock prompt) and `done` gets the result on the main thread, after the settings have
// followed it; not at all once `context` is gone. Calls keep their order.
void loadFleetPairingTokenLater(core::UserDefaults& defaults, QObject* context, std::function<void(QString)> done);
void saveFleetPairingTokenLater(const QString& text, core::UserDefaults& defaults, QObject* context,
                                std::function<void(PairingTokenSave)> done);

inline const QString& pairingTokenControlCharacterError() {
    static const QString text = QStringLiteral("The pairing token cannot contain line breaks or control characters.");
    return text;
}

// What the settings alone tell of the token, without asking the keyring (a locked one answers with an
// unlock prompt): whether the last load found one in the keyring, and a legacy plain token as it stands.
bool fleetPairingTokenStored(const core::UserDefaults& defaults);
QString legacyFleetPairingToken(const core::UserDefaults& defaults);

} // namespace kestrova::fleet
