#pragma once

#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/TokenLedger.h"
#include "aiusage/UsageSourceStore.h"
#include "aiusage_views/settings/ModelRatesModel.h"
#include "aiusage_views/settings/ProviderAccountsModel.h"
#include "aiusage_views/settings/SpendBudgetModel.h"
#include "aiusage_views/settings/TranscriptFoldersModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace kestrova::aiusage_views {

// The AI Usage group of the settings section: the container's services, one model for each of its four
// groups (transcript folders, spend budget, model rates and provider accounts) and the error line they
// share. Every change goes through the usage source store; after a successful one the container is
// asked, in a task of its own, to bring the ledger and the provider monitor up to date. Main thread only.
class AIUsageSettingsView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The container's services, as the service environment hands them.
    Q_PROPERTY(kestrova::aiusage::UsageSourceStore* sources READ sources WRITE setSources NOTIFY servicesChanged)
    Q_PROPERTY(kestrova::aiusage::TokenLedger* ledger READ ledger WRITE setLedger NOTIFY servicesChanged)
    Q_PROPERTY(kestrova::aiusage::ProviderUsageMonitor* providerUsage READ providerUsage WRITE setProviderUsage NOTIFY
                   servicesChanged)
    Q_PROPERTY(kestrova::aiusage_views::TranscriptFoldersModel* folders READ folders CONSTANT)
    Q_PROPERTY(kestrova::aiusage_views::SpendBudgetModel* budget READ budget CONSTANT)
    Q_PROPERTY(kestrova::aiusage_views::ModelRatesModel* rates READ rates CONSTANT)
    Q_PROPERTY(kestrova::aiusage_views::ProviderAccountsModel* providers READ providers CONSTANT)
    // What the last folder or provider change was refused with, or "".
    Q_PROPERTY(QString addError READ addError NOTIFY changed)

public:
    // What the container does after a change; the dashboard's owner sets them (absent: nothing runs).
    struct ContainerHooks {
        std::function<void()> reloadUsageSources;
        std::function<void()> refreshUsage;
    };
    static void setContainerHooks(ContainerHooks hooks);

    explicit AIUsageSettingsView(QObject* parent = nullptr);
    ~AIUsageSettingsView() override;

    aiusage::UsageSourceStore* sources() const { return sources_.data(); }
    aiusage::TokenLedger* ledger() const { return ledger_.data(); }
    aiusage::ProviderUsageMonitor* providerUsage() const { return providerUsage_.data(); }
    void setSources(aiusage::UsageSourceStore* sources);
    void setLedger(aiusage::TokenLedger* ledger);
    void setProviderUsage(aiusage::ProviderUsageMonitor* monitor);

    TranscriptFoldersModel* folders() const { return folders_; }
    SpendBudgetModel* budget() const { return budget_; }
    ModelRatesModel* rates() const { return rates_; }
    ProviderAccountsModel* providers() const { return providers_; }

    QString addError() const { return addError_.value_or(QString()); }
    void setAddError(std::optional<QString> error);

    // After a change, each in a task of its own on the main thread, not awaited: the container's reload
    // of the usage sources, its refresh of the usage, and the provider monitor's refresh.
    void reloadSources();
    void refreshUsage();
    void refreshProviders();

signals:
    void servicesChanged();
    // Any service's figures or the error line changed; the group models pass it on.
    void changed();

private:
    QPointer<aiusage::UsageSourceStore> sources_;
    QPointer<aiusage::TokenLedger> ledger_;
    QPointer<aiusage::ProviderUsageMonitor> providerUsage_;
    std::optional<QString> addError_;
    TranscriptFoldersModel* folders_;
    SpendBudgetModel* budget_;
    ModelRatesModel* rates_;
    ProviderAccountsModel* providers_;
};

} // namespace kestrova::aiusage_views
