#pragma once

#include "aiusage/ModelRate.h"
#include "aiusage/ProviderAccount.h"
#include "aiusage/TranscriptRoot.h"
#include "aiusage/TranscriptSource.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace kestrova::core {
class UserDefaults;
}

namespace kestrova::aiusage {

// The three list-shaped AI usage settings: the transcript folders, the user's model rates and the
// provider accounts. Each list is written back as JSON in the same call that changes it; admin keys live
// only in the keyring (core::Keychain), never in the settings. Main thread only; the keyring is called on
// the secrets thread, so a locked or silent keyring never holds the caller.
//
// Operations that can refuse return a sentence for the user, nothing on success. Those with a keyring step
// return at once what they refuse before it; otherwise the step's outcome goes to `done` on the main thread
// (not at all once the store is gone), and the list changes only when the keyring has taken the change.
class UsageSourceStore : public QObject {
    Q_OBJECT
public:
    static inline const QString sourcesKey = QStringLiteral("aiTranscriptSources");
    static inline const QString accountsKey = QStringLiteral("aiProviderAccounts");
    static inline const QString ratesKey = QStringLiteral("aiModelRates");
    // addProvider and replaceKey refuse a key with a line break or another control character inside.
    static inline const QString keyWithLineBreakText =
        QStringLiteral("The key contains a line break or another control character. Paste it again as one line.");
    // Where a stored list that cannot be read is kept before it is first written over.
    static QString unreadableKey(const QString& key) { return key + QStringLiteral(".unreadable"); }

    explicit UsageSourceStore(core::UserDefaults& defaults, QObject* parent = nullptr);

    // In list order; always holds a built-in source.
    const QList<TranscriptSource>& transcriptSources() const { return transcriptSources_; }
    // In the order they were added.
    const QList<ProviderAccount>& providers() const { return providers_; }
    // Every account, enabled or not, whose key could be read when last looked at.
    const QSet<QUuid>& accountsWithKeys() const { return accountsWithKeys_; }
    // A keyring call of this store has not come back yet.
    bool isWaitingForKeyring() const { return keyringCalls_ > 0; }
    // Ascending by prefix after every upsertRate.
    const QList<ModelRate>& modelRates() const { return modelRates_; }

    std::optional<QString> addFolder(const QUrl& url, const std::optional<QString>& name,
                                     TranscriptFormat format);
    void setSourceEnabled(const TranscriptSource& source, bool isEnabled);
    void setSourceFormat(const TranscriptSource& source, TranscriptFormat format);
    void removeSource(const TranscriptSource& source);

    std::optional<QString> upsertRate(const QString& prefix, double inputPerMillion, double outputPerMillion);
    void removeRate(const ModelRate& rate);

    using Outcome = std::function<void(std::optional<QString>)>;
    std::optional<QString> addProvider(ProviderKind kind, const QString& name, const QString& key,
                                       std::int64_t lookbackDays, Outcome done = {});
    void setProviderEnabled(const ProviderAccount& account, bool isEnabled);
    void setLookbackDays(const ProviderAccount& account, std::int64_t days);
    std::optional<QString> replaceKey(const ProviderAccount& account, const QString& key, Outcome done = {});
    // Refused, with the account kept, when the keyring cannot delete its key.
    void removeProvider(const ProviderAccount& account, Outcome done = {});

    // One root per enabled source, in list order; folders are not checked here.
    QList<TranscriptRoot> transcriptRoots() const;
    // The enabled accounts whose key can be read, with the key, in list order, read from the keyring off
    // the main thread and handed to `done` on it (not at all once `context` is gone).
    using Credentials = QList<std::pair<ProviderAccount, QString>>;
    void credentialsLater(QObject* context, std::function<void(Credentials)> done) const;

signals:
    void transcriptSourcesChanged();
    void providersChanged();
    void accountsWithKeysChanged();
    void modelRatesChanged();
    void waitingForKeyringChanged();

private:
    template <typename Record> std::optional<QList<Record>> load(const QString& key);
    void write(const QString& key, const QByteArray& json);
    void keepUnreadable(const QString& key);
    void saveSources();
    void saveAccounts();
    void saveRates();
    void ensureBuiltInSource();
    void refreshAccountsWithKeys();
    // Keychain::later, counted for isWaitingForKeyring.
    template <typename Result> void withKeyring(std::function<Result()> work, std::function<void(Result)> done);
    void applyRates() const;

    core::UserDefaults& defaults_;
    QList<TranscriptSource> transcriptSources_;
    QList<ProviderAccount> providers_;
    QSet<QUuid> accountsWithKeys_;
    int keyringCalls_ = 0;
    QList<ModelRate> modelRates_;
    // Keys whose stored value did not decode and has not been kept aside yet.
    QSet<QString> unreadable_;
};

} // namespace kestrova::aiusage
