#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace kestrova::core {

// Secrets (provider admin keys, the fleet pairing token) kept out of settings and files: generic secrets
// in the user's keyring under one service name, each under an account chosen by its owner.
class Keychain {
public:
    static inline const QString service = QStringLiteral("com.vond.Kestrova.providerKeys");

    class Failure : public std::exception {
    public:
        Failure(int status, QString systemMessage);
        int status() const { return status_; }
        // The keyring's own message, or "Keyring error <status>" when it has none.
        QString errorDescription() const;
        const char* what() const noexcept override { return what_.constData(); }

    private:
        int status_;
        QString message_;
        QByteArray what_;
    };

    // Stores or replaces the value; throws Failure.
    static void save(const QString& value, const QString& account);
    // The value, or nothing when absent, empty, unreadable or not UTF-8. Never throws.
    static std::optional<QString> read(const QString& account);
    // Removes the item. Absent when it is gone (or there was none), else the keyring's message.
    static std::optional<QString> remove(const QString& account);
};

} // namespace kestrova::core
