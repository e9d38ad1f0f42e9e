// Qt Quick Test runner for the AI usage settings group: a real usage source store over a stand-in
// keyring, an idle ledger, and a provider monitor whose fetch answers at once with a model id that is
// markup. The container's two operations are counted in `testCounts`.
#include "app/QmlPlugins.h" // generated: every QML module of src/
#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/TokenLedger.h"
#include "aiusage/UsageSourceStore.h"
#include "aiusage_views/settings/AIUsageSettingsView.h"
#include "core/UserDefaults.h"
#include "platform/Port.h"
#include "platform/fake/FakeSecretStore.h"
#include "ui/KitSetup.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>
#include <cstdlib>
#include <memory>

using namespace kestrova;

// One signal serves all three counters. A plain ++ from C++ does not emit it, so code that changes
// a counter must emit changed() itself or QML bindings keep the old value.
class Counts : public QObject {
    Q_OBJECT
    Q_PROPERTY(int reloads MEMBER reloads NOTIFY changed)
    Q_PROPERTY(int refreshes MEMBER refreshes NOTIFY changed)
    Q_PROPERTY(int fetches MEMBER fetches NOTIFY changed)
public:
    int reloads = 0, refreshes = 0, fetches = 0;
signals:
    void changed();
};

// Qt Quick Test finds these slots by name through the meta-object, so renaming one silently stops
// it from being called.
class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        ui::installKit(*engine);
        // The objects are built in the order of their references: the store keeps to these
        // defaults, and the monitor below to the store.
        defaults_ = std::make_unique<core::UserDefaults>(root_.path() + QStringLiteral("/sources.json"));
        store_ = std::make_unique<aiusage::UsageSourceStore>(*defaults_);
        ledger_ = std::make_unique<aiusage::TokenLedger>(QString());
        monitor_ = std::make_unique<aiusage::ProviderUsageMonitor>(*store_);
        // The answer is given synchronously: done runs before the fetcher returns. The count goes
        // up first, so whatever done triggers already sees it.
        monitor_->setFetcher([this](const aiusage::ProviderAccount& account, const QString&, QObject*,
                                    std::function<void(aiusage::ProviderUsageClient::Result)> done) {
            ++counts_.fetches;
            emit counts_.changed();
            aiusage::ProviderUsageSnapshot s;
            // The identity comes from the account asked for, so the same fetcher serves any number
            // of accounts.
            s.accountID = account.id;
            s.kind = account.kind;
            s.accountName = account.name;
            s.fetchedAt = QDateTime::currentDateTime();
            s.byModel = {{QStringLiteral("<b>x</b>"), 1000, 500, 0, 0, 0}};
            done({s, std::nullopt, std::nullopt});
        });
        // The hooks are set on the class, not on one view, and they capture this. They must
        // therefore be cleared before this object goes away.
        aiusage_views::AIUsageSettingsView::setContainerHooks(
            {[this] { ++counts_.reloads; emit counts_.changed(); },
             [this] { ++counts_.refreshes; emit counts_.changed(); }});
        // A context property holds a plain pointer and takes no ownership, so the objects must
        // stay alive while QML can still read them.
        engine->rootContext()->setContextProperty(QStringLiteral("testSources"), store_.get());
        engine->rootContext()->setContextProperty(QStringLiteral("testLedger"), ledger_.get());
        engine->rootContext()->setContextProperty(QStringLiteral("testMonitor"), monitor_.get());
        engine->rootContext()->setContextProperty(QStringLiteral("testCounts"), &counts_);
    }
    // Clears the hooks first, as they point into this object, then frees the monitor before the
    // store it was built on. The defaults stay until the members are destroyed.
    void cleanupTestCase() {
        aiusage_views::AIUsageSettingsView::setContainerHooks({});
        monitor_.reset();
        ledger_.reset();
        store_.reset();
    }

private:
    // Declared first and so destroyed last: the directory is removed only after the objects that
    // use a file in it.
    QTemporaryDir root_;
    std::shared_ptr<platform::fake::FakeSecretStore> secrets_ = std::make_shared<platform::fake::FakeSecretStore>();
    // Installed as soon as Setup is constructed, before qmlEngineAvailable builds the store.
    platform::ScopedPort<platform::SecretStore> secretsPort_{secrets_};
    std::unique_ptr<core::UserDefaults> defaults_;
    std::unique_ptr<aiusage::UsageSourceStore> store_;
    std::unique_ptr<aiusage::TokenLedger> ledger_;
    std::unique_ptr<aiusage::ProviderUsageMonitor> monitor_;
    Counts counts_;
};

int main(int argc, char** argv) {
    QTemporaryDir root; // the settings store stays out of the real home
    // Without a directory the paths below would not lead into a private place, so the run ends
    // before a test starts.
    if (!root.isValid()) return 2;
    ::setenv("XDG_CONFIG_HOME", qPrintable(root.path() + QStringLiteral("/config")), 1);
    ::setenv("XDG_DATA_HOME", qPrintable(root.path() + QStringLiteral("/data")), 1);
    ::setenv("XDG_CACHE_HOME", qPrintable(root.path() + QStringLiteral("/cache")), 1);
    // A platform chosen by the caller wins. The variable has to be set before the application
    // object is created, because Qt picks its platform plugin then.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTEST_SET_MAIN_SOURCE_PATH
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "aiusage_settings_quick", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "main.moc"
