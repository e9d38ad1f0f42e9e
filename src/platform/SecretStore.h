#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace kestrova::platform {

// Result of one secret-store call: status 0 is success; any other value is the store's error code with
// its message (possibly empty when the store has none).
struct SecretStatus {
    int status = 0;
    QString message;
    bool ok() const { return status == 0; }
};

// Generic secrets keyed by (service, account). On Linux: the Secret Service through QtKeychain, never its
// plaintext fallback.
class SecretStore {
public:
    static constexpr int notFound = -25300;

    virtual ~SecretStore() = default;
    // Stores or replaces the value.
    virtual SecretStatus save(const QString& service, const QString& account, const QByteArray& value) = 0;
    // The stored bytes; status notFound when there is no item.
    virtual SecretStatus read(const QString& service, const QString& account, QByteArray* value) = 0;
    virtual SecretStatus remove(const QString& service, const QString& account) = 0;

    // Each call waits at most `wait` for the store's answer, then fails as not answered.
    static std::shared_ptr<SecretStore> makeDefault(std::chrono::milliseconds wait = std::chrono::seconds(10));
};

} // namespace kestrova::platform
