#pragma once

#include "platform/SecretStore.h"

#include <QHash>
#include <QPair>
#include <mutex>

namespace kestrova::platform::fake {

// An in-memory secret store; `failWith` makes every save fail with that status and message. calls()
// counts every save, read and remove, for tests that prove the store was left alone.
class FakeSecretStore final : public SecretStore {
public:
    SecretStatus failWith;
    // Removes fail with this, the item kept, as a locked keyring answers.
    SecretStatus failRemovesWith;
    // Saves answer success but keep nothing, as a call cut short used to.
    bool dropSaves = false;

    SecretStatus save(const QString& service, const QString& account, const QByteArray& value) override {
        std::lock_guard guard(lock_);
        ++calls_;
        if (!failWith.ok()) return failWith;
        if (dropSaves) return {};
        items_.insert({service, account}, value);
        return {};
    }
    SecretStatus read(const QString& service, const QString& account, QByteArray* value) override {
        std::lock_guard guard(lock_);
        ++calls_;
        const auto it = items_.constFind({service, account});
        if (it == items_.cend()) return {notFound, QStringLiteral("The specified item could not be found.")};
        if (value) *value = *it;
        return {};
    }
    SecretStatus remove(const QString& service, const QString& account) override {
        std::lock_guard guard(lock_);
        ++calls_;
        if (!failRemovesWith.ok()) return failRemovesWith;
        if (items_.remove({service, account}) == 0) return {notFound, {}};
        return {};
    }
    qsizetype size() const {
        std::lock_guard guard(lock_);
        return items_.size();
    }
    int calls() const {
        std::lock_guard guard(lock_);
        return calls_;
    }

private:
    mutable std::mutex lock_;
    QHash<QPair<QString, QString>, QByteArray> items_;
    int calls_ = 0;
};

} // namespace kestrova::platform::fake
