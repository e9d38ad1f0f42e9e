/*
 * Holds the transcript folders, provider accounts and model rates in memory and writes a list back
 * to the defaults whenever it changes. Changes follow one order: alter the list, save it, then
 * emit the signal, so a listener finds the new state already stored. Loading marks a key whose
 * value could not be used as it stands, and the first write to that key copies the old value
 * aside. API keys go to the keyring and not into these lists; keyring work is handed to
 * Keychain::later, and its callback makes the changes that depend on the result.
 */
#include "aiusage/UsageSourceStore.h"

#include "core/DiagnosticsJournal.h"
#include "core/Keychain.h"
#include "core/LifecycleLog.h"
#include "core/UserDefaults.h"

#include "aiusage/ModelPricing.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace kestrova::aiusage {
using core::lifecycle;

namespace {

// The space category also covers no-break and other Unicode spaces. A line feed is a control
// character, so it does not count here.
bool isSpaceOrTab(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// Names and prefixes lose spaces and tabs at either end, but keep line breaks.
// A key goes into a request header as it is: a line break inside it would start a header of its own.
bool holdsLineBreakOrControl(const QString& key) {
    // A tab is a control character too, so "ab\tcd" is refused. Callers trim the key first, so a
    // line break pasted at its end does no harm.
    return std::any_of(key.cbegin(), key.cend(), [](QChar c) {
        const auto category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line ||
               category == QChar::Separator_Paragraph;
    });
}

// Text made only of spaces and tabs comes back empty, which callers treat as no name or prefix
// given.
QString trimSpacesAndTabs(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && isSpaceOrTab(text.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// ".", ".." and doubled separators resolved as text; links are left as they are.
QString standardPath(const QString& path) {
    if (path.isEmpty()) return {};
    // A relative path is taken from the process's working directory. "/a//b/../c/" becomes "/a/c",
    // so paths spelled differently can be compared as strings.
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

// The last component of the path as given (a trailing separator ignored).
QString lastComponent(const QString& path) {
    // "/home/u/logs//" gives "logs". The size check keeps a lone "/" whole, and text without a
    // separator is returned complete, since lastIndexOf gives -1 and the cut starts at 0.
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    if (p == QLatin1String("/")) return p;
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

// Out-of-range values are moved to the nearest limit and not refused: 0 becomes 1 and 90 becomes
// 31.
std::int64_t clampDays(std::int64_t days) {
    return std::clamp<std::int64_t>(days, 1, 31);
}

template <typename Record> qsizetype firstWithId(const QList<Record>& list, const QUuid& id) {
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).id == id) return i;
    return -1;
}

} // namespace

UsageSourceStore::UsageSourceStore(core::UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
    // An absent list and an unreadable one both start empty here; load has marked the unreadable
    // one, so its stored value is still kept before the first write.
    transcriptSources_ = load<TranscriptSource>(sourcesKey).value_or(QList<TranscriptSource>{});
    providers_ = load<ProviderAccount>(accountsKey).value_or(QList<ProviderAccount>{});
    modelRates_ = load<ModelRate>(ratesKey).value_or(QList<ModelRate>{});
    // A stored rate no price can be is left out, and the list as stored is kept before it is written
    // again.
    if (modelRates_.removeIf([](const ModelRate& r) {
            return !ModelRate::isPlausible(r.inputPerMillion) || !ModelRate::isPlausible(r.outputPerMillion);
        }) > 0)
        unreadable_.insert(ratesKey);
    // Must follow the loading: it may write the source list at once, and that write relies on the
    // mark load left for an unreadable value.
    ensureBuiltInSource();
    refreshAccountsWithKeys();
    applyRates();
    qCDebug(lifecycle).noquote() << "UsageSourceStore constructed";
}

template <typename Record> std::optional<QList<Record>> UsageSourceStore::load(const QString& key) {
    // An absent key is the normal first start and is not marked, as there is nothing to preserve.
    if (!defaults_.contains(key)) return std::nullopt;
    std::optional<QList<Record>> list;
    // Lists saved by write are text; a value stored as raw bytes is accepted as well. Text that
    // fails to decode is not tried again as bytes.
    if (const auto text = defaults_.jsonText(key)) {
        list = Record::decodeList(text->toUtf8());
    } else if (const auto bytes = defaults_.dataValue(key)) {
        list = Record::decodeList(*bytes);
    }
    // Whatever is there and does not read as the list would be lost at the first write.
    if (!list) unreadable_.insert(key);
    return list;
}

void UsageSourceStore::keepUnreadable(const QString& key) {
    // Taking the mark away first makes the copy happen once; later writes to the same key leave
    // here.
    if (!unreadable_.remove(key)) return;
    const QVariant stored = defaults_.value(key);
    if (!stored.isValid()) return;
    // Never over an earlier copy that holds something else.
    QString target = unreadableKey(key);
    // Tries the plain name, then the same name with ".1", ".2" and so on, until one is free or
    // already holds this very value. An identical earlier copy is reused, so copies of the same
    // value do not pile up.
    for (int n = 1; defaults_.contains(target) && defaults_.value(target) != stored; ++n)
        target = unreadableKey(key) + QLatin1Char('.') + QString::number(n);
    defaults_.setValue(target, stored);
    core::writeJournal(static_cast<int>(core::JournalLevel::warning), QStringLiteral("settings"),
                       QStringLiteral("The stored \"%1\" could not be read as a list; it was kept as \"%2\" "
                                      "before the list was written again.")
                           .arg(key, target));
}

void UsageSourceStore::write(const QString& key, const QByteArray& json) {
    // Has to come before setValue, because it reads the old value from the defaults.
    keepUnreadable(key);
    defaults_.setValue(key, QString::fromUtf8(json));
}

void UsageSourceStore::saveSources() {
    write(sourcesKey, TranscriptSource::encodeList(transcriptSources_));
}
void UsageSourceStore::saveAccounts() {
    write(accountsKey, ProviderAccount::encodeList(providers_));
}
void UsageSourceStore::saveRates() {
    write(ratesKey, ModelRate::encodeList(modelRates_));
}

void UsageSourceStore::ensureBuiltInSource() {
    // Looks at the flag and not at whether the source is enabled, so a built-in folder the user
    // switched off stays off after a restart.
    if (std::any_of(transcriptSources_.cbegin(), transcriptSources_.cend(),
                    [](const TranscriptSource& s) { return s.isBuiltIn; }))
        return;
    transcriptSources_.prepend(TranscriptSource::builtIn());
    saveSources();
}

template <typename Result>
void UsageSourceStore::withKeyring(std::function<Result()> work, std::function<void(Result)> done) {
    // Counts overlapping calls, so the signal is sent only when the first one starts and when the
    // last one ends.
    if (keyringCalls_++ == 0) emit waitingForKeyringChanged();
    core::Keychain::later<Result>(this, std::move(work), [this, done = std::move(done)](Result result) {
        // Runs before the count drops. When done starts another keyring call, as addProvider does
        // through refreshAccountsWithKeys, the count goes 1, 2, 1 and the waiting state does not
        // flicker.
        done(std::move(result));
        if (--keyringCalls_ == 0) emit waitingForKeyringChanged();
    });
}

void UsageSourceStore::refreshAccountsWithKeys() {
    if (providers_.isEmpty()) { // nothing to ask the keyring
        accountsWithKeys_.clear();
        emit accountsWithKeysChanged();
        return;
    }
    // The work gets its own copy of the ids and keyring names, so it does not touch providers_,
    // which may change in the meantime.
    QList<std::pair<QUuid, QString>> accounts;
    for (const ProviderAccount& account : std::as_const(providers_))
        accounts.append({account.id, account.keychainAccount()});
    withKeyring<QSet<QUuid>>(
        [accounts] {
            QSet<QUuid> ids;
            // Only the presence of a key matters here; its text is dropped and the id alone is
            // kept.
            for (const auto& [id, keychainAccount] : accounts)
                if (core::Keychain::read(keychainAccount)) ids.insert(id);
            return ids;
        },
        [this](QSet<QUuid> ids) {
            accountsWithKeys_ = std::move(ids);
            emit accountsWithKeysChanged();
        });
}

namespace {

// The keyring's part of storing a key: nothing, or the keyring's message.
std::optional<QString> saveKey(const QString& key, const QString& keychainAccount) {
    // The failure is turned into a value because the outcome travels to the callback as the work's
    // result.
    try {
        core::Keychain::save(key, keychainAccount);
    } catch (const core::Keychain::Failure& failure) {
        return failure.errorDescription();
    }
    return std::nullopt;
}

} // namespace

// Hands over the whole list each time, even when it is empty, so every change to a rate ends with
// this call.
void UsageSourceStore::applyRates() const {
    QList<std::pair<QString, ModelPricing>> rows;
    for (const ModelRate& rate : modelRates_)
        rows.append({rate.prefix, ModelPricing{rate.inputPerMillion, rate.outputPerMillion}});
    ModelPricing::installOverrides(rows);
}

std::optional<QString> UsageSourceStore::addFolder(const QUrl& url, const std::optional<QString>& name,
                                                   TranscriptFormat format) {
    // A URL that is not a local file gives an empty path, which the next check refuses with the
    // same message as a missing folder.
    const QString path = url.isLocalFile() ? standardPath(url.toLocalFile()) : QString();
    if (path.isEmpty() || !QFileInfo(path).isDir()) return QStringLiteral("That path is not a folder.");
    // Both sides are compared in expanded, cleaned form, so a stored "~/logs" matches a chosen
    // "/home/u/logs/".
    for (const TranscriptSource& source : std::as_const(transcriptSources_))
        if (standardPath(expandTilde(source.path)) == path)
            return QStringLiteral("That folder is already on the list.");

    // The label falls back in steps: the given name, the folder's own name, then the full path. A
    // blank name for "/srv/logs/" gives "logs".
    QString label = name ? trimSpacesAndTabs(*name) : QString();
    if (label.isEmpty()) label = lastComponent(url.toLocalFile());
    if (label.isEmpty()) label = path;
    transcriptSources_.append({QUuid::createUuid(), label, path, format, true, false});
    saveSources();
    emit transcriptSourcesChanged();
    return std::nullopt;
}

void UsageSourceStore::setSourceEnabled(const TranscriptSource& source, bool isEnabled) {
    // The argument is the caller's copy and may be out of date, so only its id is used. If the
    // entry is gone, nothing is saved or signalled.
    const qsizetype i = firstWithId(transcriptSources_, source.id);
    if (i < 0) return;
    transcriptSources_[i].isEnabled = isEnabled;
    saveSources();
    emit transcriptSourcesChanged();
}

void UsageSourceStore::setSourceFormat(const TranscriptSource& source, TranscriptFormat format) {
    const qsizetype i = firstWithId(transcriptSources_, source.id);
    // The built-in folder keeps its format; the flag is read from the stored entry, not from the
    // caller's copy.
    if (i < 0 || transcriptSources_.at(i).isBuiltIn) return;
    transcriptSources_[i].format = format;
    saveSources();
    emit transcriptSourcesChanged();
}

void UsageSourceStore::removeSource(const TranscriptSource& source) {
    // The built-in folder can be switched off but not removed; ensureBuiltInSource would add it
    // again at the next start.
    if (source.isBuiltIn) return;
    transcriptSources_.removeIf([&](const TranscriptSource& s) { return s.id == source.id; });
    saveSources();
    emit transcriptSourcesChanged();
}

std::optional<QString> UsageSourceStore::upsertRate(const QString& prefix, double inputPerMillion,
                                                    double outputPerMillion) {
    // Lower case makes "Model-A" and "model-a" the same entry, so the second call updates the
    // first one's rates.
    const QString key = trimSpacesAndTabs(prefix).toLower();
    if (key.isEmpty()) return QStringLiteral("Enter a model id or prefix.");
    // Written so that a rate that is not a number fails too.
    if (!(inputPerMillion >= 0 && outputPerMillion >= 0)) return QStringLiteral("Rates cannot be negative.");
    if (!ModelRate::isPlausible(inputPerMillion) || !ModelRate::isPlausible(outputPerMillion))
        return QStringLiteral("Rates above $100,000 per million tokens are not accepted.");
    const auto it = std::find_if(modelRates_.begin(), modelRates_.end(),
                                 [&](const ModelRate& r) { return r.prefix == key; });
    // An existing entry keeps its id, so a copy held elsewhere still finds it in removeRate.
    if (it != modelRates_.end()) {
        it->inputPerMillion = inputPerMillion;
        it->outputPerMillion = outputPerMillion;
    } else {
        modelRates_.append({QUuid::createUuid(), key, inputPerMillion, outputPerMillion});
    }
    std::stable_sort(modelRates_.begin(), modelRates_.end(),
                     [](const ModelRate& a, const ModelRate& b) { return a.prefix < b.prefix; });
    // The rates are saved and installed before the signal, so a listener that recalculates costs
    // already gets the new prices.
    saveRates();
    applyRates();
    emit modelRatesChanged();
    return std::nullopt;
}

void UsageSourceStore::removeRate(const ModelRate& rate) {
    modelRates_.removeIf([&](const ModelRate& r) { return r.id == rate.id; });
    saveRates();
    applyRates();
    emit modelRatesChanged();
}

// Reports in two stages. A returned message means the input was refused and done is not called;
// nullopt means only that the keyring call was started, and done later receives its outcome.
std::optional<QString> UsageSourceStore::addProvider(ProviderKind kind, const QString& name,
                                                     const QString& key, std::int64_t lookbackDays,
                                                     Outcome done) {
    // This trims line breaks as well as spaces, unlike the trimming of names, so only a break
    // inside the key reaches the refusal below.
    const QString trimmedKey = key.trimmed();
    if (trimmedKey.isEmpty()) return QStringLiteral("Enter an API key.");
    if (holdsLineBreakOrControl(trimmedKey)) return keyWithLineBreakText;
    QString label = trimSpacesAndTabs(name);
    if (label.isEmpty()) label = provider_kind::displayName(kind);
    // Built before the keyring call because the key is stored under the name its keychainAccount()
    // gives.
    const ProviderAccount account{QUuid::createUuid(), kind, label, true, clampDays(lookbackDays)};
    withKeyring<std::optional<QString>>(
        [trimmedKey, keychainAccount = account.keychainAccount()] {
            return saveKey(trimmedKey, keychainAccount);
        },
        [this, account, done = std::move(done)](const std::optional<QString>& failure) {
            if (!failure) {
                // The account is listed only once its key is stored, so a failed save leaves no
                // account without a key. The append must precede the refresh, which asks only
                // about accounts in providers_.
                providers_.append(account);
                saveAccounts();
                emit providersChanged();
                refreshAccountsWithKeys();
            }
            // The callback is optional, and calling an empty std::function would throw.
            if (done) done(failure);
        });
    return std::nullopt;
}

void UsageSourceStore::setProviderEnabled(const ProviderAccount& account, bool isEnabled) {
    const qsizetype i = firstWithId(providers_, account.id);
    if (i < 0) return;
    providers_[i].isEnabled = isEnabled;
    saveAccounts();
    emit providersChanged();
}

void UsageSourceStore::setLookbackDays(const ProviderAccount& account, std::int64_t days) {
    const qsizetype i = firstWithId(providers_, account.id);
    if (i < 0) return;
    providers_[i].lookbackDays = clampDays(days);
    saveAccounts();
    emit providersChanged();
}

std::optional<QString> UsageSourceStore::replaceKey(const ProviderAccount& account, const QString& key,
                                                    Outcome done) {
    const QString trimmedKey = key.trimmed();
    if (trimmedKey.isEmpty()) return QStringLiteral("Enter an API key.");
    if (holdsLineBreakOrControl(trimmedKey)) return keyWithLineBreakText;
    // The new key is saved under the account's existing keyring name, so the stored account list
    // needs no change; only the set of accounts with keys is read again.
    withKeyring<std::optional<QString>>(
        [trimmedKey, keychainAccount = account.keychainAccount()] {
            return saveKey(trimmedKey, keychainAccount);
        },
        [this, done = std::move(done)](const std::optional<QString>& failure) {
            if (!failure) refreshAccountsWithKeys();
            if (done) done(failure);
        });
    return std::nullopt;
}

void UsageSourceStore::removeProvider(const ProviderAccount& account, Outcome done) {
    // The callback holds the id and not a position, since the list may change while the keyring is
    // working.
    withKeyring<std::optional<QString>>(
        [keychainAccount = account.keychainAccount()] { return core::Keychain::remove(keychainAccount); },
        [this, id = account.id, done = std::move(done)](const std::optional<QString>& removeFailure) {
            // The account stays while its key does, so the key is never left behind unseen and can be
            // removed later.
            std::optional<QString> failure;
            if (removeFailure) {
                failure =
                    QStringLiteral("The key could not be removed from the login keyring, so the provider "
                                   "stays: ") +
                    *removeFailure;
            } else {
                providers_.removeIf([&](const ProviderAccount& a) { return a.id == id; });
                saveAccounts();
                emit providersChanged();
                refreshAccountsWithKeys();
            }
            if (done) done(failure);
        });
}

// Keeps the order of the list, which matters to a scan: a file under two roots counts for the
// first. Disabled folders are left out, and the tilde is expanded only here, not in the stored
// path.
QList<TranscriptRoot> UsageSourceStore::transcriptRoots() const {
    QList<TranscriptRoot> roots;
    for (const TranscriptSource& source : transcriptSources_)
        if (source.isEnabled)
            roots.append(
                {source.id, QUrl::fromLocalFile(expandTilde(source.path)), source.format, source.name});
    return roots;
}

// Works on a snapshot of the enabled accounts. One whose key cannot be read is left out, so the
// result may be shorter than that list or empty. It calls Keychain::later directly, so this wait
// is not counted in keyringCalls_.
void UsageSourceStore::credentialsLater(QObject* context, std::function<void(Credentials)> done) const {
    QList<ProviderAccount> enabled;
    for (const ProviderAccount& account : providers_)
        if (account.isEnabled) enabled.append(account);
    core::Keychain::later<Credentials>(
        context,
        [enabled] {
            Credentials pairs;
            for (const ProviderAccount& account : enabled)
                if (auto key = core::Keychain::read(account.keychainAccount())) pairs.append({account, *key});
            return pairs;
        },
        std::move(done));
}

} // namespace kestrova::aiusage
