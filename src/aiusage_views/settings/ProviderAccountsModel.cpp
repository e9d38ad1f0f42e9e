#include "aiusage_views/settings/ProviderAccountsModel.h"

#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/UsageSourceStore.h"
#include "aiusage_views/settings/AIUsageSettingsView.h"
#include "core/Formatters.h"

#include <QPointer>
#include <algorithm>

namespace kestrova::aiusage_views {

using aiusage::ProviderKind;

SettingsStatus ProviderAccountsModel::accountStatus(const aiusage::ProviderAccount& account, bool hasKey,
                                                    const std::optional<QString>& error,
                                                    const aiusage::ProviderUsageSnapshot* snapshot) {
    if (!hasKey)
        return {QStringLiteral("No key in the login keyring — add one to sync."), QStringLiteral("key.slash"),
                QStringLiteral("orange")};
    if (error) return {*error, QStringLiteral("exclamationmark.triangle"), QStringLiteral("orange")};
    if (!snapshot) {
        if (!account.isEnabled) return {};
        return {QStringLiteral("Not synced yet."), QString(), QStringLiteral("tertiary")};
    }
    double cost = 0;
    for (const aiusage::ProviderModelUsage& model : snapshot->byModel)
        cost += model.cost;
    return {core::formatCount(snapshot->totalTokens()) + QStringLiteral(" tokens over ") +
                QString::number(account.lookbackDays) + QStringLiteral(" days · ") + core::formatMoney(cost) +
                QStringLiteral(" est."),
            QStringLiteral("checkmark.circle"), QStringLiteral("secondary")};
}

QString ProviderAccountsModel::keyHelp(ProviderKind kind) {
    if (kind == ProviderKind::anthropic)
        return QStringLiteral(
            "An Anthropic admin API key (starts with sk-ant-admin). Create one under Console → "
            "Settings → Admin keys. A normal API key cannot read the usage report.");
    return QStringLiteral(
        "An OpenAI admin key (starts with sk-admin-). Create one under Platform → Settings → "
        "Admin keys. A normal project key cannot read the usage endpoint.");
}

QString ProviderAccountsModel::keyRejection(ProviderKind kind) {
    return QStringLiteral("That does not look like a ") + aiusage::provider_kind::displayName(kind) +
           QStringLiteral(" key. ") + keyHelp(kind);
}

QString ProviderAccountsModel::keyringWaitText() {
    return QStringLiteral(
        "Waiting for the keyring to answer. If it asks to be unlocked, unlock it to use the provider "
        "keys.");
}

SettingsStatus ProviderAccountsModel::keyringWaitStatus() {
    return {QStringLiteral("Waiting for the keyring…"), QString(), QStringLiteral("tertiary")};
}

ProviderAccountsModel::ProviderAccountsModel(AIUsageSettingsView& settings)
    : QObject(&settings), settings_(settings) {
    connect(&settings, &AIUsageSettingsView::changed, this, &ProviderAccountsModel::changed);
}

QString ProviderAccountsModel::providerHelp() const {
    return QStringLiteral(
        "Transcripts only cover agents running on this computer. Add a provider's admin API key to also pull "
        "the usage "
        "that provider billed your organisation — including requests from servers, notebooks and other "
        "people's "
        "machines. Keys are stored in your login keyring, never in preferences, and are only ever used for "
        "read-only usage requests.");
}

QStringList ProviderAccountsModel::kindNames() const {
    QStringList names;
    for (ProviderKind kind : aiusage::provider_kind::allCases)
        names.append(aiusage::provider_kind::displayName(kind));
    return names;
}

QVariantList ProviderAccountsModel::providerRows() const {
    QVariantList rows;
    const aiusage::UsageSourceStore* sources = settings_.sources();
    const aiusage::ProviderUsageMonitor* providerUsage = settings_.providerUsage();
    if (!sources) return rows;
    for (const aiusage::ProviderAccount& account : sources->providers()) {
        std::optional<QString> error;
        const aiusage::ProviderUsageSnapshot* snapshot = nullptr;
        if (providerUsage) {
            const auto it = providerUsage->errors().constFind(account.id);
            if (it != providerUsage->errors().cend()) error = *it;
            for (const aiusage::ProviderUsageSnapshot& s : providerUsage->snapshots())
                if (s.accountID == account.id) {
                    snapshot = &s;
                    break;
                }
        }
        const bool hasKey = sources->accountsWithKeys().contains(account.id);
        SettingsStatus status = !hasKey && sources->isWaitingForKeyring()
                                    ? keyringWaitStatus()
                                    : accountStatus(account, hasKey, error, snapshot);
        if (const auto failed = removeErrors_.constFind(account.id); failed != removeErrors_.cend())
            status = {*failed, QStringLiteral("exclamationmark.triangle"), QStringLiteral("orange")};
        rows.append(QVariantMap{
            {QStringLiteral("id"), account.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("name"), account.name},
            {QStringLiteral("kindName"), aiusage::provider_kind::displayName(account.kind)},
            {QStringLiteral("symbol"),
             account.kind == ProviderKind::anthropic ? QStringLiteral("sparkle") : QStringLiteral("brain")},
            {QStringLiteral("isEnabled"), account.isEnabled},
            {QStringLiteral("lookbackDays"), int(std::clamp<std::int64_t>(account.lookbackDays, 1, 31))},
            {QStringLiteral("statusText"), status.text},
            {QStringLiteral("statusSymbol"), status.symbol},
            {QStringLiteral("statusTone"), status.tone},
        });
    }
    return rows;
}

bool ProviderAccountsModel::isRefreshing() const {
    return settings_.providerUsage() && settings_.providerUsage()->isRefreshing();
}

QString ProviderAccountsModel::syncText() const {
    const aiusage::ProviderUsageMonitor* providerUsage = settings_.providerUsage();
    if (!providerUsage || providerUsage->isRefreshing() || !providerUsage->lastRefresh()) return {};
    return QStringLiteral("Synced ") + core::formatRelativeTime(providerUsage->lastRefresh());
}

bool ProviderAccountsModel::canSync() const {
    return settings_.sources() && !settings_.sources()->providers().isEmpty() && !isRefreshing();
}

bool ProviderAccountsModel::waitingForKeyring() const {
    return settings_.sources() && settings_.sources()->isWaitingForKeyring();
}

void ProviderAccountsModel::setAddingProvider(bool adding) {
    if (isAddingProvider_ == adding) return;
    isAddingProvider_ = adding;
    emit isAddingProviderChanged();
}

const aiusage::ProviderAccount* ProviderAccountsModel::account(const QString& id) const {
    const QUuid uuid = QUuid::fromString(id);
    if (!settings_.sources() || uuid.isNull()) return nullptr;
    for (const aiusage::ProviderAccount& a : settings_.sources()->providers())
        if (a.id == uuid) return &a;
    return nullptr;
}

QString ProviderAccountsModel::addProvider(int kindIndex, const QString& name, const QString& key,
                                           int lookbackDays) {
    return addProvider(kindIndex, name, key, lookbackDays, [](const QString&) { return false; });
}

QString ProviderAccountsModel::addProvider(int kindIndex, const QString& name, const QString& key,
                                           int lookbackDays, std::function<bool(QString)> done) {
    if (!settings_.sources()) return QStringLiteral("The provider accounts are not available.");
    const ProviderKind kind = aiusage::provider_kind::allCases.value(kindIndex, ProviderKind::anthropic);
    QPointer<AIUsageSettingsView> self = &settings_;
    const auto error = settings_.sources()->addProvider(
        kind, name, key, lookbackDays, [self, done = std::move(done)](const std::optional<QString>& failure) {
            const bool shown = done(failure.value_or(QString()));
            if (!self) return;
            if (!failure) {
                self->reloadSources();
            } else if (!shown) {
                self->setAddError(failure);
            }
        });
    return error.value_or(QString());
}

void ProviderAccountsModel::setProviderEnabled(const QString& id, bool isEnabled) {
    const aiusage::ProviderAccount* a = account(id);
    if (!a) return;
    settings_.sources()->setProviderEnabled(aiusage::ProviderAccount(*a), isEnabled);
    settings_.reloadSources();
}

void ProviderAccountsModel::setLookbackDays(const QString& id, int days) {
    const aiusage::ProviderAccount* a = account(id);
    if (!a) return;
    settings_.sources()->setLookbackDays(aiusage::ProviderAccount(*a), std::clamp(days, 1, 31));
    settings_.refreshProviders();
}

bool ProviderAccountsModel::replaceKey(const QString& id, const QString& key) {
    const aiusage::ProviderAccount* a = account(id);
    if (!a) return false;
    QPointer<AIUsageSettingsView> self = &settings_;
    const auto error = settings_.sources()->replaceKey(aiusage::ProviderAccount(*a), key,
                                                       [self](const std::optional<QString>& failure) {
                                                           if (!self) return;
                                                           self->setAddError(failure);
                                                           if (!failure) self->refreshProviders();
                                                       });
    settings_.setAddError(error);
    return !error;
}

void ProviderAccountsModel::removeProvider(const QString& id) {
    const aiusage::ProviderAccount* a = account(id);
    if (!a) return;
    QPointer<ProviderAccountsModel> self = this;
    settings_.sources()->removeProvider(aiusage::ProviderAccount(*a),
                                        [self, accountId = a->id](const std::optional<QString>& failure) {
                                            if (!self) return;
                                            if (failure) {
                                                self->removeErrors_.insert(accountId, *failure);
                                                emit self->changed();
                                                return;
                                            }
                                            self->removeErrors_.remove(accountId);
                                            self->settings_.reloadSources();
                                        });
}

void ProviderAccountsModel::syncNow() {
    if (canSync()) settings_.refreshProviders();
}

QString ProviderAccountsModel::keyHelpAt(int kindIndex) const {
    return keyHelp(aiusage::provider_kind::allCases.value(kindIndex, ProviderKind::anthropic));
}

QString ProviderAccountsModel::keyHelpFor(const QString& id) const {
    const aiusage::ProviderAccount* a = account(id);
    return a ? keyHelp(a->kind) : QString();
}

} // namespace kestrova::aiusage_views
