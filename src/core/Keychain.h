#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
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

    // Runs `work` (calls of the three above) on the secrets thread, one job at a time in the order they
    // were given, and hands its result to `done` on the main thread; not at all once `context` is gone.
    // A locked keyring's unlock prompt, or a keyring that never answers, then holds that thread alone:
    // the window keeps drawing and answering while the job waits.
    template <typename Result>
    static void later(QObject* context, std::function<Result()> work, std::function<void(Result)> done) {
        post([guard = QPointer<QObject>(context), work = std::move(work), done = std::move(done)] {
            deliver([guard, done, result = work()] {
                if (guard) done(result);
            });
        });
    }

private:
    static void post(std::function<void()> job);
    static void deliver(std::function<void()> job);
};

} // namespace kestrova::core
