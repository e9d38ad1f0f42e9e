#include "aiusage_views/settings/AIUsageSettingsView.h"

#include "aiusage/ModelPricing.h"
#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/TokenLedger.h"
#include "aiusage/UsageSourceStore.h"
#include "core/Formatters.h"
#include "core/Plural.h"
#include "core/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace kestrova::aiusage_views {

using aiusage::ProviderKind;

namespace {

AIUsageSettingsView::ContainerHooks& hooks() {
    static AIUsageSettingsView::ContainerHooks shared;
    return shared;
}

// A task of its own on the main thread, not awaited: the control's action returns at once.
void startTask(std::function<void()> task) {
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(task));
}

bool isBlank(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// Space separators and tabs only, as the rate editor trims; line breaks stay.
QString trimBlanks(const QString& text) {
    qsizetype start = 0, end = text.size();
    while (start < end && isBlank(text[start])) ++start;
    while (end > start && isBlank(text[end - 1])) --end;
    return text.mid(start, end - start);
}

double storedNumber(const QString& key, double fallback) {
    const auto value = core::UserDefaults::standard().doubleValue(key);
    return value && std::isfinite(*value) ? *value : fallback;
}

QString budgetText(double value) {
    // The locale's digits with no more than two decimals, as the field shows and reads them.
    QString text = QLocale().toString(value, 'f', 2);
    const QString point = QLocale().decimalPoint();
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(point)) text.chop(point.size());
    }
    return text;
}

std::optional<QUuid> uuidOf(const QString& id) {
    const QUuid uuid = QUuid::fromString(id);
    if (uuid.isNull()) return std::nullopt;
    return uuid;
}

} // namespace

void AIUsageSettingsView::setContainerHooks(ContainerHooks next) {
    hooks() = std::move(next);
}

AIUsageSettingsView::Status AIUsageSettingsView::sourceStatus(
    const std::optional<aiusage::TranscriptSourceStats>& stats, bool isEnabled) {
    if (stats) {
        if (!stats->exists)
            return {QStringLiteral("Folder not found"), QStringLiteral("exclamationmark.triangle"), QStringLiteral("orange")};
        if (!stats->isReadable)
            return {QStringLiteral("Permission denied — Kestrova cannot read this folder. Check its permissions: your "
                                   "user needs read and execute access to it and to every folder above it."),
                    QStringLiteral("lock"), QStringLiteral("orange")};
        if (stats->filesScanned > 0 && stats->recordsFound == 0)
            return {core::counted(stats->filesScanned, QStringLiteral("file")) +
                        QStringLiteral(" read, no token usage recognised"),
                    QStringLiteral("questionmark.circle"), QStringLiteral("orange")};
        if (stats->recordsFound > 0)
            return {core::formatCount(stats->recordsFound) + QStringLiteral(" turns from ") +
                        core::counted(stats->filesScanned, QStringLiteral("file")),
                    QStringLiteral("checkmark.circle"), QStringLiteral("secondary")};
    }
    if (isEnabled) return {QStringLiteral("No transcripts found yet."), QString(), QStringLiteral("tertiary")};
    return {};
}

AIUsageSettingsView::Status AIUsageSettingsView::accountStatus(const aiusage::ProviderAccount& account, bool hasKey,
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
    for (const aiusage::ProviderModelUsage& model : snapshot->byModel) cost += model.cost;
    return {core::formatCount(snapshot->totalTokens()) + QStringLiteral(" tokens over ") +
                QString::number(account.lookbackDays) + QStringLiteral(" days · ") + core::formatMoney(cost) +
                QStringLiteral(" est."),
            QStringLiteral("checkmark.circle"), QStringLiteral("secondary")};
}

QString AIUsageSettingsView::spendSummaryFor(double dailyBudget, double monthlyBudget, double ledgerToday,
                                             double providerToday, double ledgerMonth, double providerMonth) {
    // The ledger and the providers often count the same requests, so each period shows the larger figure.
    const double today = std::max(ledgerToday, providerToday);
    const double month = std::max(ledgerMonth, providerMonth);
    QStringList parts;
    if (dailyBudget > 0)
        parts.append(core::formatMoney(today) + QStringLiteral(" of ") + core::formatMoney(dailyBudget) +
                     QStringLiteral(" today"));
    if (monthlyBudget > 0)
        parts.append(core::formatMoney(month) + QStringLiteral(" of ") + core::formatMoney(monthlyBudget) +
                     QStringLiteral(" this month"));
    if (parts.isEmpty()) return {};
    return QStringLiteral("Currently ") + parts.join(QStringLiteral(" · ")) + QLatin1Char('.');
}

std::optional<double> AIUsageSettingsView::parseRate(const QString& text) {
    QString cleaned = text;
    cleaned.remove(QLatin1Char('$'));
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    cleaned = trimBlanks(cleaned);
    if (cleaned.isEmpty()) return 0.0;
    // The whole text is the number: the C locale's reader would also pass surrounding line breaks.
    if (std::any_of(cleaned.cbegin(), cleaned.cend(), [](QChar c) { return c.isSpace(); })) return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(cleaned, &ok);
    // Infinity and not-a-number are no price; the store refuses negatives with its own message.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

QStringList AIUsageSettingsView::unratedModelsFor(const QStringList& ledgerModels, const QStringList& providerModels) {
    QSet<QString> seen;
    QStringList out;
    for (const QStringList* list : {&ledgerModels, &providerModels})
        for (const QString& model : *list) {
            if (seen.contains(model)) continue;
            seen.insert(model);
            if (model != QLatin1String("unknown") && !aiusage::ModelPricing::lookup(model)) out.append(model);
        }
    std::sort(out.begin(), out.end());
    return out;
}

QString AIUsageSettingsView::warnTextFor(const QVariant& stored) {
    bool ok = false;
    double value = stored.toDouble(&ok);
    if (!stored.isValid() || !ok || !std::isfinite(value)) value = 80;
    // Truncated towards zero, as a whole number; far outside int it is shown as the slider's ends.
    value = std::clamp(std::trunc(value), -1e9, 1e9);
    return QString::number(static_cast<qint64>(value)) + QStringLiteral("% of budget");
}

QString AIUsageSettingsView::displayPath(const QString& path, const QString& home) {
    if (home.isEmpty() || home == QLatin1String("/")) return path;
    if (path == home) return QStringLiteral("~");
    if (path.startsWith(home + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(home.size());
    return path;
}

QString AIUsageSettingsView::keyHelp(ProviderKind kind) {
    if (kind == ProviderKind::anthropic)
        return QStringLiteral("An Anthropic admin API key (starts with sk-ant-admin). Create one under Console → "
                              "Settings → Admin keys. A normal API key cannot read the usage report.");
    return QStringLiteral("An OpenAI admin key (starts with sk-admin-). Create one under Platform → Settings → "
                          "Admin keys. A normal project key cannot read the usage endpoint.");
}

QString AIUsageSettingsView::keyRejection(ProviderKind kind) {
    return QStringLiteral("That does not look like a ") + aiusage::provider_kind::displayName(kind) +
           QStringLiteral(" key. ") + keyHelp(kind);
}

QString AIUsageSettingsView::keyringWaitText() {
    return QStringLiteral("Waiting for the keyring to answer. If it asks to be unlocked, unlock it to use the provider "
                          "keys.");
}

AIUsageSettingsView::Status AIUsageSettingsView::keyringWaitStatus() {
    return {QStringLiteral("Waiting for the keyring…"), QString(), QStringLiteral("tertiary")};
}

AIUsageSettingsView::AIUsageSettingsView(QObject* parent) : QObject(parent) {
    connect(&core::UserDefaults::standard(), &core::UserDefaults::changed, this, [this](const QString& key) {
        if (key == dailyBudgetKey || key == monthlyBudgetKey || key == warnPercentKey) emit changed();
    });
}

AIUsageSettingsView::~AIUsageSettingsView() = default;

void AIUsageSettingsView::setSources(aiusage::UsageSourceStore* store) {
    if (sources_) disconnect(sources_, nullptr, this, nullptr);
    sources_ = store;
    if (store)
        for (auto signal : {&aiusage::UsageSourceStore::transcriptSourcesChanged, &aiusage::UsageSourceStore::providersChanged,
                            &aiusage::UsageSourceStore::accountsWithKeysChanged, &aiusage::UsageSourceStore::modelRatesChanged,
                            &aiusage::UsageSourceStore::waitingForKeyringChanged})
            connect(store, signal, this, &AIUsageSettingsView::changed);
    emit servicesChanged();
    emit changed();
}

void AIUsageSettingsView::setLedger(aiusage::TokenLedger* ledger) {
    if (ledger_) disconnect(ledger_, nullptr, this, nullptr);
    ledger_ = ledger;
    if (ledger) {
        connect(ledger, &aiusage::TokenLedger::rollupsChanged, this, &AIUsageSettingsView::changed);
        connect(ledger, &aiusage::TokenLedger::scanChanged, this, &AIUsageSettingsView::changed);
    }
    emit servicesChanged();
    emit changed();
}

void AIUsageSettingsView::setProviderUsage(aiusage::ProviderUsageMonitor* monitor) {
    if (providerUsage_) disconnect(providerUsage_, nullptr, this, nullptr);
    providerUsage_ = monitor;
    if (monitor)
        for (auto signal : {&aiusage::ProviderUsageMonitor::snapshotsChanged, &aiusage::ProviderUsageMonitor::isRefreshingChanged,
                            &aiusage::ProviderUsageMonitor::lastRefreshChanged, &aiusage::ProviderUsageMonitor::errorsChanged})
            connect(monitor, signal, this, &AIUsageSettingsView::changed);
    emit servicesChanged();
    emit changed();
}

QUrl AIUsageSettingsView::homeFolder() const { return QUrl::fromLocalFile(QDir::homePath()); }

QString AIUsageSettingsView::transcriptHelp() const {
    // Only what the two parsers read: the agent's own format, and lines that carry a usage object with
    // token counts under the common key names.
    return QStringLiteral(
        "Token counts are read from the files agents write on this computer, so they are exact. Kestrova knows "
        "where Claude Code writes; add a folder for any other agent whose .jsonl lines carry a token usage object "
        "(input_tokens and output_tokens, prompt_tokens and completion_tokens, or a usageMetadata block) and those "
        "turns are counted too.");
}

QString AIUsageSettingsView::providerHelp() const {
    return QStringLiteral(
        "Transcripts only cover agents running on this computer. Add a provider's admin API key to also pull the usage "
        "that provider billed your organisation — including requests from servers, notebooks and other people's "
        "machines. Keys are stored in your login keyring, never in preferences, and are only ever used for "
        "read-only usage requests.");
}

QStringList AIUsageSettingsView::formatNames() const {
    QStringList names;
    for (aiusage::TranscriptFormat format : aiusage::transcript_format::allCases)
        names.append(aiusage::transcript_format::displayName(format));
    return names;
}

QStringList AIUsageSettingsView::kindNames() const {
    QStringList names;
    for (ProviderKind kind : aiusage::provider_kind::allCases) names.append(aiusage::provider_kind::displayName(kind));
    return names;
}

QVariantList AIUsageSettingsView::sourceRows() const {
    QVariantList rows;
    if (!sources_) return rows;
    const QString home = QDir::homePath();
    for (const aiusage::TranscriptSource& source : sources_->transcriptSources()) {
        std::optional<aiusage::TranscriptSourceStats> stats;
        if (ledger_) {
            const auto it = ledger_->sourceStats().constFind(source.id);
            if (it != ledger_->sourceStats().cend()) stats = *it;
        }
        const Status status = sourceStatus(stats, source.isEnabled);
        rows.append(QVariantMap{
            {QStringLiteral("id"), source.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("name"), source.name},
            {QStringLiteral("path"), displayPath(aiusage::expandTilde(source.path), home)},
            {QStringLiteral("formatIndex"), int(aiusage::transcript_format::allCases.indexOf(source.format))},
            {QStringLiteral("isEnabled"), source.isEnabled},
            {QStringLiteral("isBuiltIn"), source.isBuiltIn},
            {QStringLiteral("statusText"), status.text},
            {QStringLiteral("statusSymbol"), status.symbol},
            {QStringLiteral("statusTone"), status.tone},
        });
    }
    return rows;
}

bool AIUsageSettingsView::isScanning() const { return ledger_ && ledger_->isScanning(); }

double AIUsageSettingsView::dailyBudget() const { return storedNumber(dailyBudgetKey, 0); }
double AIUsageSettingsView::monthlyBudget() const { return storedNumber(monthlyBudgetKey, 0); }
double AIUsageSettingsView::budgetWarnPercent() const { return storedNumber(warnPercentKey, 80); }
QString AIUsageSettingsView::dailyBudgetText() const { return budgetText(dailyBudget()); }
QString AIUsageSettingsView::monthlyBudgetText() const { return budgetText(monthlyBudget()); }

QString AIUsageSettingsView::warnText() const {
    return warnTextFor(core::UserDefaults::standard().value(warnPercentKey));
}

bool AIUsageSettingsView::warnEnabled() const { return dailyBudget() > 0 || monthlyBudget() > 0; }

QString AIUsageSettingsView::spendSummary() const {
    return spendSummaryFor(dailyBudget(), monthlyBudget(), ledger_ ? ledger_->todayCost() : 0,
                           providerUsage_ ? providerUsage_->todayCost() : 0, ledger_ ? ledger_->monthCost() : 0,
                           providerUsage_ ? providerUsage_->monthCost() : 0);
}

QVariantList AIUsageSettingsView::rateRows() const {
    QVariantList rows;
    if (!sources_) return rows;
    for (const aiusage::ModelRate& rate : sources_->modelRates())
        rows.append(QVariantMap{
            {QStringLiteral("id"), rate.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("prefix"), rate.prefix},
            {QStringLiteral("priceText"), core::formatMoney(rate.inputPerMillion) + QStringLiteral("/M in · ") +
                                              core::formatMoney(rate.outputPerMillion) + QStringLiteral("/M out")},
        });
    return rows;
}

QStringList AIUsageSettingsView::unratedModels() const {
    QStringList ledgerModels, providerModels;
    if (ledger_)
        for (const aiusage::TokenRollup& rollup : ledger_->rollups().byModel) ledgerModels.append(rollup.label);
    if (providerUsage_)
        for (const aiusage::ProviderUsageSnapshot& snapshot : providerUsage_->snapshots())
            for (const aiusage::ProviderModelUsage& model : snapshot.byModel) providerModels.append(model.model);
    return unratedModelsFor(ledgerModels, providerModels);
}

QString AIUsageSettingsView::unratedText() const {
    const qsizetype count = unratedModels().size();
    if (count == 0) return {};
    return core::counted(count, QStringLiteral("model")) +
           QStringLiteral(" in your usage have no rate — counted, but shown as $0.00:");
}

void AIUsageSettingsView::setRatePrefix(const QString& text) {
    if (ratePrefix_ == text) return;
    ratePrefix_ = text;
    emit rateEditorChanged();
}

void AIUsageSettingsView::setRateInput(const QString& text) {
    if (rateInput_ == text) return;
    rateInput_ = text;
    emit rateEditorChanged();
}

void AIUsageSettingsView::setRateOutput(const QString& text) {
    if (rateOutput_ == text) return;
    rateOutput_ = text;
    emit rateEditorChanged();
}

bool AIUsageSettingsView::canSetRate() const { return !trimBlanks(ratePrefix_).isEmpty(); }

QVariantList AIUsageSettingsView::providerRows() const {
    QVariantList rows;
    if (!sources_) return rows;
    for (const aiusage::ProviderAccount& account : sources_->providers()) {
        std::optional<QString> error;
        const aiusage::ProviderUsageSnapshot* snapshot = nullptr;
        if (providerUsage_) {
            const auto it = providerUsage_->errors().constFind(account.id);
            if (it != providerUsage_->errors().cend()) error = *it;
            for (const aiusage::ProviderUsageSnapshot& s : providerUsage_->snapshots())
                if (s.accountID == account.id) {
                    snapshot = &s;
                    break;
                }
        }
        const bool hasKey = sources_->accountsWithKeys().contains(account.id);
        Status status = !hasKey && sources_->isWaitingForKeyring() ? keyringWaitStatus()
                                                                   : accountStatus(account, hasKey, error, snapshot);
        if (const auto failed = removeErrors_.constFind(account.id); failed != removeErrors_.cend())
            status = {*failed, QStringLiteral("exclamationmark.triangle"), QStringLiteral("orange")};
        rows.append(QVariantMap{
            {QStringLiteral("id"), account.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("name"), account.name},
            {QStringLiteral("kindName"), aiusage::provider_kind::displayName(account.kind)},
            {QStringLiteral("symbol"), account.kind == ProviderKind::anthropic ? QStringLiteral("sparkle")
                                                                                 : QStringLiteral("brain")},
            {QStringLiteral("isEnabled"), account.isEnabled},
            {QStringLiteral("lookbackDays"), int(std::clamp<std::int64_t>(account.lookbackDays, 1, 31))},
            {QStringLiteral("statusText"), status.text},
            {QStringLiteral("statusSymbol"), status.symbol},
            {QStringLiteral("statusTone"), status.tone},
        });
    }
    return rows;
}

bool AIUsageSettingsView::isRefreshing() const { return providerUsage_ && providerUsage_->isRefreshing(); }

QString AIUsageSettingsView::syncText() const {
    if (!providerUsage_ || providerUsage_->isRefreshing() || !providerUsage_->lastRefresh()) return {};
    return QStringLiteral("Synced ") + core::formatRelativeTime(providerUsage_->lastRefresh());
}

bool AIUsageSettingsView::canSync() const {
    return sources_ && !sources_->providers().isEmpty() && !isRefreshing();
}

void AIUsageSettingsView::setAddingProvider(bool adding) {
    if (isAddingProvider_ == adding) return;
    isAddingProvider_ = adding;
    emit isAddingProviderChanged();
}

const aiusage::TranscriptSource* AIUsageSettingsView::source(const QString& id) const {
    const auto uuid = uuidOf(id);
    if (!sources_ || !uuid) return nullptr;
    for (const aiusage::TranscriptSource& s : sources_->transcriptSources())
        if (s.id == *uuid) return &s;
    return nullptr;
}

const aiusage::ProviderAccount* AIUsageSettingsView::account(const QString& id) const {
    const auto uuid = uuidOf(id);
    if (!sources_ || !uuid) return nullptr;
    for (const aiusage::ProviderAccount& a : sources_->providers())
        if (a.id == *uuid) return &a;
    return nullptr;
}

// The hook is read when the task runs, so a task still queued when the hooks are taken away does nothing.
void AIUsageSettingsView::reload() {
    startTask([] {
        if (hooks().reloadUsageSources) hooks().reloadUsageSources();
    });
}
void AIUsageSettingsView::refresh() {
    startTask([] {
        if (hooks().refreshUsage) hooks().refreshUsage();
    });
}

void AIUsageSettingsView::refreshProviders() {
    QPointer<aiusage::ProviderUsageMonitor> monitor = providerUsage_;
    startTask([monitor] {
        if (monitor) monitor->refresh();
    });
}

void AIUsageSettingsView::addFolder(const QUrl& folder) {
    if (!sources_ || folder.isEmpty()) return;
    addError_ = sources_->addFolder(folder, std::nullopt, aiusage::TranscriptFormat::automatic);
    emit changed();
    if (!addError_) reload();
}

void AIUsageSettingsView::setSourceEnabled(const QString& id, bool isEnabled) {
    const aiusage::TranscriptSource* s = source(id);
    if (!s) return;
    sources_->setSourceEnabled(aiusage::TranscriptSource(*s), isEnabled);
    reload();
}

void AIUsageSettingsView::setSourceFormat(const QString& id, int formatIndex) {
    const aiusage::TranscriptSource* s = source(id);
    if (!s || formatIndex < 0 || formatIndex >= aiusage::transcript_format::allCases.size()) return;
    sources_->setSourceFormat(aiusage::TranscriptSource(*s), aiusage::transcript_format::allCases[formatIndex]);
    reload();
}

void AIUsageSettingsView::removeSource(const QString& id) {
    const aiusage::TranscriptSource* s = source(id);
    if (!s) return;
    sources_->removeSource(aiusage::TranscriptSource(*s));
    reload();
}

bool AIUsageSettingsView::setBudget(const QString& key, const QString& text) {
    if (key != dailyBudgetKey && key != monthlyBudgetKey) return false;
    const QString trimmed = text.trimmed();
    bool ok = trimmed.isEmpty();
    double value = 0;
    if (!ok) value = QLocale().toDouble(trimmed, &ok);
    if (!ok) value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value) || value < 0) {
        emit changed(); // the field shows the stored value again
        return false;
    }
    core::UserDefaults::standard().setValue(key, std::round(value * 100) / 100);
    return true;
}

void AIUsageSettingsView::setWarnPercent(double value) {
    if (!std::isfinite(value)) return;
    core::UserDefaults::standard().setValue(warnPercentKey, std::clamp(std::round(value / 5) * 5, 50.0, 95.0));
}

void AIUsageSettingsView::fillRateEditor(const QString& model) {
    ratePrefix_ = model;
    rateInput_.clear();
    rateOutput_.clear();
    emit rateEditorChanged();
}

bool AIUsageSettingsView::setRate() {
    const auto input = parseRate(rateInput_);
    const auto output = input ? parseRate(rateOutput_) : std::nullopt;
    if (!input || !output) {
        rateError_ = rateParseError;
        emit rateEditorChanged();
        return false;
    }
    rateError_ = sources_ ? sources_->upsertRate(ratePrefix_, *input, *output) : std::optional<QString>();
    if (rateError_) {
        emit rateEditorChanged();
        return false;
    }
    refresh();
    ratePrefix_.clear();
    rateInput_.clear();
    rateOutput_.clear();
    emit rateEditorChanged();
    return true;
}

void AIUsageSettingsView::removeRate(const QString& id) {
    const auto uuid = uuidOf(id);
    if (!sources_ || !uuid) return;
    for (const aiusage::ModelRate& rate : sources_->modelRates())
        if (rate.id == *uuid) {
            sources_->removeRate(aiusage::ModelRate(rate));
            refresh();
            return;
        }
}

QString AIUsageSettingsView::addProvider(int kindIndex, const QString& name, const QString& key, int lookbackDays) {
    return addProvider(kindIndex, name, key, lookbackDays, [](const QString&) { return false; });
}

QString AIUsageSettingsView::addProvider(int kindIndex, const QString& name, const QString& key, int lookbackDays,
                                         std::function<bool(QString)> done) {
    if (!sources_) return QStringLiteral("The provider accounts are not available.");
    const ProviderKind kind = aiusage::provider_kind::allCases.value(kindIndex, ProviderKind::anthropic);
    QPointer<AIUsageSettingsView> self = this;
    const auto error = sources_->addProvider(kind, name, key, lookbackDays,
                                             [self, done = std::move(done)](const std::optional<QString>& failure) {
                                                 const bool shown = done(failure.value_or(QString()));
                                                 if (!self) return;
                                                 if (!failure) {
                                                     self->reload();
                                                 } else if (!shown) {
                                                     self->addError_ = failure;
                                                     emit self->changed();
                                                 }
                                             });
    return error.value_or(QString());
}

void AIUsageSettingsView::setProviderEnabled(const QString& id, bool isEnabled) {
    const aiusage::ProviderAccount* a = account(id);
    if (!a) return;
    sources_->setProviderEnabled(aiusage::ProviderAccount(*a), isEnabled);
    reload();
}

void AIUsageSettingsView::setLookbackDays(const QString& id, int days) {
    const aiusage::ProviderAccount* a = account(id);
    if (!a) return;
    sources_->setLookbackDays(aiusage::ProviderAccount(*a), std::clamp(days, 1, 31));
    refreshProviders();
}

bool AIUsageSettingsView::replaceKey(const QString& id, const QString& key) {
    const aiusage::ProviderAccount* a = account(id);
    if (!a) return false;
    QPointer<AIUsageSettingsView> self = this;
    addError_ = sources_->replaceKey(aiusage::ProviderAccount(*a), key, [self](const std::optional<QString>& failure) {
        if (!self) return;
        self->addError_ = failure;
        emit self->changed();
        if (!failure) self->refreshProviders();
    });
    emit changed();
    return !addError_;
}

void AIUsageSettingsView::removeProvider(const QString& id) {
    const aiusage::ProviderAccount* a = account(id);
    if (!a) return;
    QPointer<AIUsageSettingsView> self = this;
    sources_->removeProvider(aiusage::ProviderAccount(*a), [self, accountId = a->id](const std::optional<QString>& failure) {
        if (!self) return;
        if (failure) {
            self->removeErrors_.insert(accountId, *failure);
            emit self->changed();
            return;
        }
        self->removeErrors_.remove(accountId);
        self->reload();
    });
}

void AIUsageSettingsView::syncNow() {
    if (canSync()) refreshProviders();
}

QString AIUsageSettingsView::keyHelpAt(int kindIndex) const {
    return keyHelp(aiusage::provider_kind::allCases.value(kindIndex, ProviderKind::anthropic));
}

QString AIUsageSettingsView::keyHelpFor(const QString& id) const {
    const aiusage::ProviderAccount* a = account(id);
    return a ? keyHelp(a->kind) : QString();
}

} // namespace kestrova::aiusage_views
