#pragma once

#include "aiusage/ProviderAccount.h"
#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/ProviderUsageSnapshot.h"
#include "aiusage/TokenLedger.h"
#include "aiusage/TranscriptSource.h"
#include "aiusage/UsageSourceStore.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace kestrova::aiusage_views {

// The AI Usage group of the settings section: transcript folders, spend budget, model rates and provider
// accounts. Every change goes through the usage source store; after a successful one the container is
// asked, in a task of its own, to bring the ledger and the provider monitor up to date. The three budget
// settings are written straight into the user settings. Main thread only.
class AIUsageSettingsView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The container's services, as the service environment hands them.
    Q_PROPERTY(kestrova::aiusage::UsageSourceStore* sources READ sources WRITE setSources NOTIFY servicesChanged)
    Q_PROPERTY(kestrova::aiusage::TokenLedger* ledger READ ledger WRITE setLedger NOTIFY servicesChanged)
    Q_PROPERTY(kestrova::aiusage::ProviderUsageMonitor* providerUsage READ providerUsage WRITE setProviderUsage NOTIFY
                   servicesChanged)

    // Where the folder picker starts.
    Q_PROPERTY(QUrl homeFolder READ homeFolder CONSTANT)
    Q_PROPERTY(QString transcriptHelp READ transcriptHelp CONSTANT)
    Q_PROPERTY(QString providerHelp READ providerHelp CONSTANT)
    Q_PROPERTY(QStringList formatNames READ formatNames CONSTANT)
    Q_PROPERTY(QStringList kindNames READ kindNames CONSTANT)
    // {id, name, path, formatIndex, isEnabled, isBuiltIn, statusText, statusSymbol, statusTone}
    Q_PROPERTY(QVariantList sourceRows READ sourceRows NOTIFY changed)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY changed)
    Q_PROPERTY(QString addError READ addError NOTIFY changed)

    Q_PROPERTY(double dailyBudget READ dailyBudget NOTIFY changed)
    Q_PROPERTY(double monthlyBudget READ monthlyBudget NOTIFY changed)
    Q_PROPERTY(double budgetWarnPercent READ budgetWarnPercent NOTIFY changed)
    Q_PROPERTY(QString dailyBudgetText READ dailyBudgetText NOTIFY changed)
    Q_PROPERTY(QString monthlyBudgetText READ monthlyBudgetText NOTIFY changed)
    Q_PROPERTY(QString warnText READ warnText NOTIFY changed)
    Q_PROPERTY(bool warnEnabled READ warnEnabled NOTIFY changed)
    Q_PROPERTY(QString spendSummary READ spendSummary NOTIFY changed)

    // {id, prefix, priceText}
    Q_PROPERTY(QVariantList rateRows READ rateRows NOTIFY changed)
    Q_PROPERTY(QStringList unratedModels READ unratedModels NOTIFY changed)
    Q_PROPERTY(QString unratedText READ unratedText NOTIFY changed)
    Q_PROPERTY(QString ratePrefix READ ratePrefix WRITE setRatePrefix NOTIFY rateEditorChanged)
    Q_PROPERTY(QString rateInput READ rateInput WRITE setRateInput NOTIFY rateEditorChanged)
    Q_PROPERTY(QString rateOutput READ rateOutput WRITE setRateOutput NOTIFY rateEditorChanged)
    Q_PROPERTY(bool canSetRate READ canSetRate NOTIFY rateEditorChanged)
    Q_PROPERTY(QString rateError READ rateError NOTIFY rateEditorChanged)

    // {id, name, kindName, symbol, isEnabled, lookbackDays, statusText, statusSymbol, statusTone}
    Q_PROPERTY(QVariantList providerRows READ providerRows NOTIFY changed)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY changed)
    Q_PROPERTY(QString syncText READ syncText NOTIFY changed)
    Q_PROPERTY(bool canSync READ canSync NOTIFY changed)
    // A read or a change of a provider key is with the keyring and has not come back.
    Q_PROPERTY(bool waitingForKeyring READ waitingForKeyring NOTIFY changed)
    Q_PROPERTY(QString keyringWaitText READ keyringWaitText CONSTANT)
    Q_PROPERTY(bool isAddingProvider READ isAddingProvider WRITE setAddingProvider NOTIFY isAddingProviderChanged)

public:
    static inline const QString dailyBudgetKey = QStringLiteral("aiDailyBudget");
    static inline const QString monthlyBudgetKey = QStringLiteral("aiMonthlyBudget");
    static inline const QString warnPercentKey = QStringLiteral("aiBudgetWarnPercent");
    static inline const QString rateParseError =
        QStringLiteral("Rates must be numbers, in dollars per million tokens.");

    // What the container does after a change; the dashboard's owner sets them (absent: nothing runs).
    struct ContainerHooks {
        std::function<void()> reloadUsageSources;
        std::function<void()> refreshUsage;
    };
    static void setContainerHooks(ContainerHooks hooks);

    // One status line: its text, its symbol name ("" for none) and its tone ("orange", "secondary",
    // "tertiary", "" when there is no line).
    struct Status {
        QString text;
        QString symbol;
        QString tone;
        friend bool operator==(const Status&, const Status&) = default;
    };
    static Status sourceStatus(const std::optional<aiusage::TranscriptSourceStats>& stats, bool isEnabled);
    // No key, then the last sync's error, then no snapshot, then the snapshot's totals.
    static Status accountStatus(const aiusage::ProviderAccount& account, bool hasKey,
                                const std::optional<QString>& error,
                                const aiusage::ProviderUsageSnapshot* snapshot);
    // "Currently … today · … this month." with each period's larger figure; empty without a budget.
    static QString spendSummaryFor(double dailyBudget, double monthlyBudget, double ledgerToday,
                                   double providerToday, double ledgerMonth, double providerMonth);
    // "$" removed, "," read as ".", blanks trimmed; empty is 0; otherwise a whole C-locale finite number.
    static std::optional<double> parseRate(const QString& text);
    // Distinct, without a price, never "unknown", sorted.
    static QStringList unratedModelsFor(const QStringList& ledgerModels, const QStringList& providerModels);
    // The stored percentage as the slider's caption; a value that is not a finite number reads as 80.
    static QString warnTextFor(const QVariant& stored);
    // "~" in place of the home folder at the start of the path.
    static QString displayPath(const QString& path, const QString& home);
    static QString keyHelp(aiusage::ProviderKind kind);
    static QString keyRejection(aiusage::ProviderKind kind);
    static QString keyringWaitText();
    // An account's status while the keyring has not said whether it holds the key.
    static Status keyringWaitStatus();

    explicit AIUsageSettingsView(QObject* parent = nullptr);
    ~AIUsageSettingsView() override;

    aiusage::UsageSourceStore* sources() const { return sources_.data(); }
    aiusage::TokenLedger* ledger() const { return ledger_.data(); }
    aiusage::ProviderUsageMonitor* providerUsage() const { return providerUsage_.data(); }
    void setSources(aiusage::UsageSourceStore* sources);
    void setLedger(aiusage::TokenLedger* ledger);
    void setProviderUsage(aiusage::ProviderUsageMonitor* monitor);

    QUrl homeFolder() const;
    QString transcriptHelp() const;
    QString providerHelp() const;
    QStringList formatNames() const;
    QStringList kindNames() const;
    QVariantList sourceRows() const;
    bool isScanning() const;
    QString addError() const { return addError_.value_or(QString()); }

    double dailyBudget() const;
    double monthlyBudget() const;
    double budgetWarnPercent() const;
    QString dailyBudgetText() const;
    QString monthlyBudgetText() const;
    QString warnText() const;
    bool warnEnabled() const;
    QString spendSummary() const;

    QVariantList rateRows() const;
    QStringList unratedModels() const;
    QString unratedText() const;
    QString ratePrefix() const { return ratePrefix_; }
    QString rateInput() const { return rateInput_; }
    QString rateOutput() const { return rateOutput_; }
    void setRatePrefix(const QString& text);
    void setRateInput(const QString& text);
    void setRateOutput(const QString& text);
    bool canSetRate() const;
    QString rateError() const { return rateError_.value_or(QString()); }

    QVariantList providerRows() const;
    bool isRefreshing() const;
    QString syncText() const;
    bool canSync() const;
    bool waitingForKeyring() const { return sources_ && sources_->isWaitingForKeyring(); }
    bool isAddingProvider() const { return isAddingProvider_; }
    void setAddingProvider(bool adding);

    // Transcript folders. A url of a folder chosen in the picker; nothing happens for an empty one.
    Q_INVOKABLE void addFolder(const QUrl& folder);
    Q_INVOKABLE void setSourceEnabled(const QString& id, bool isEnabled);
    Q_INVOKABLE void setSourceFormat(const QString& id, int formatIndex);
    Q_INVOKABLE void removeSource(const QString& id);

    // Spend budget: a field's text in the user's locale (refused when it is not a number of 0 or more),
    // and the slider's value (snapped to 50 … 95 in steps of 5).
    Q_INVOKABLE bool setBudget(const QString& key, const QString& text);
    Q_INVOKABLE void setWarnPercent(double value);

    // Model rates.
    Q_INVOKABLE void fillRateEditor(const QString& model);
    // True when the rate was stored (the editor is then emptied).
    Q_INVOKABLE bool setRate();
    Q_INVOKABLE void removeRate(const QString& id);

    // Provider accounts. The key is handed straight to the store, which keeps it only in the keyring.
    // Returns what is refused before the keyring ("" when the key went to it); the keyring's own refusal
    // then lands in addError.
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
    void servicesChanged();
    void changed();
    void rateEditorChanged();
    void isAddingProviderChanged();

private:
    void reload();
    void refresh();
    void refreshProviders();
    const aiusage::TranscriptSource* source(const QString& id) const;
    const aiusage::ProviderAccount* account(const QString& id) const;

    QPointer<aiusage::UsageSourceStore> sources_;
    QPointer<aiusage::TokenLedger> ledger_;
    QPointer<aiusage::ProviderUsageMonitor> providerUsage_;
    std::optional<QString> addError_;
    QHash<QUuid, QString> removeErrors_; // accounts whose key the keyring would not delete
    QString ratePrefix_, rateInput_, rateOutput_;
    std::optional<QString> rateError_;
    bool isAddingProvider_ = false;
};

} // namespace kestrova::aiusage_views
