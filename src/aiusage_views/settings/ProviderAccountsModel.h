#pragma once

#include "aiusage/ProviderAccount.h"
#include "aiusage/ProviderUsageSnapshot.h"
#include "aiusage_views/settings/SettingsStatus.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace kestrova::aiusage_views {

class AIUsageSettingsView;

// The provider accounts group: the accounts whose billed usage is pulled, their keys (kept only in the
// keyring) and their syncs.
class ProviderAccountsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The AI usage settings make their groups.")
    Q_PROPERTY(QString providerHelp READ providerHelp CONSTANT)
    Q_PROPERTY(QStringList kindNames READ kindNames CONSTANT)
    // {id, name, kindName, symbol, isEnabled, lookbackDays, statusText, statusSymbol, statusTone}
    Q_PROPERTY(QVariantList providerRows READ providerRows NOTIFY changed)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY changed)
    Q_PROPERTY(QString syncText READ syncText NOTIFY changed)
    Q_PROPERTY(bool canSync READ canSync NOTIFY changed)
    // A read or a change of a provider key is with the keyring and has not come back.
    Q_PROPERTY(bool waitingForKeyring READ waitingForKeyring NOTIFY changed)
    Q_PROPERTY(QString keyringWaitText READ keyringWaitText CONSTANT)
    Q_PROPERTY(
        bool isAddingProvider READ isAddingProvider WRITE setAddingProvider NOTIFY isAddingProviderChanged)

public:
    // No key, then the last sync's error, then no snapshot, then the snapshot's totals.
    static SettingsStatus accountStatus(const aiusage::ProviderAccount& account, bool hasKey,
                                        const std::optional<QString>& error,
                                        const aiusage::ProviderUsageSnapshot* snapshot);
    static QString keyHelp(aiusage::ProviderKind kind);
    static QString keyRejection(aiusage::ProviderKind kind);
    static QString keyringWaitText();
    // An account's status while the keyring has not said whether it holds the key.
    static SettingsStatus keyringWaitStatus();

    explicit ProviderAccountsModel(AIUsageSettingsView& settings);

    QString providerHelp() const;
    QStringList kindNames() const;
    QVariantList providerRows() const;
    bool isRefreshing() const;
    QString syncText() const;
    bool canSync() const;
    bool waitingForKeyring() const;
    bool isAddingProvider() const { return isAddingProvider_; }
    void setAddingProvider(bool adding);

    // The key is handed straight to the store, which keeps it only in the keyring. Returns what is refused
    // before the keyring ("" when the key went to it); the keyring's own refusal then lands in the
    // settings' addError.
    Q_INVOKABLE QString addProvider(int kindIndex, const QString& name, const QString& key, int lookbackDays);
    // The same, with the keyring's outcome ("" when stored) handed to `done`; a refusal `done` does not
    // show (it returns false) lands in addError.
    QString addProvider(int kindIndex, const QString& name, const QString& key, int lookbackDays,
                        std::function<bool(QString)> done);
    Q_INVOKABLE void setProviderEnabled(const QString& id, bool isEnabled);
    Q_INVOKABLE void setLookbackDays(const QString& id, int days);
    // False when the key is refused before the keyring; the outcome lands in addError either way, the
    // keyring's once it answers.
    Q_INVOKABLE bool replaceKey(const QString& id, const QString& key);
    Q_INVOKABLE void removeProvider(const QString& id);
    Q_INVOKABLE void syncNow();
    Q_INVOKABLE QString keyHelpAt(int kindIndex) const;
    Q_INVOKABLE QString keyHelpFor(const QString& id) const;

signals:
    void changed();
    void isAddingProviderChanged();

private:
    const aiusage::ProviderAccount* account(const QString& id) const;

    AIUsageSettingsView& settings_;
    QHash<QUuid, QString> removeErrors_; // accounts whose key the keyring would not delete
    bool isAddingProvider_ = false;
};

} // namespace kestrova::aiusage_views
