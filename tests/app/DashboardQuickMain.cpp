// Qt Quick tests of the dashboard window's views over its real models, with counting stand-ins for the
// services: the agreement, the coordinator's demand, the plan, the sampler.
#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/TokenLedger.h"
#include "aiusage/UsageSourceStore.h"
#include "alerts/AlertCenter.h"
#include "app/AppState.h"
#include "app/QmlPlugins.h" // generated: every QML module of src/
#include "app/WindowBridge.h"
#include "ui/appicon/AppIconProvider.h"
#include "app/dashboard/DashboardModel.h"
#include "app/dashboard/MenuCommands.h"
#include "app/dashboard/MonitorSurfaceModifier.h"
#include "app/dashboard/PreferencesLogic.h"
#include "app/dashboard/ServiceEnvironment.h"
#include "cleanup/CacheManager.h"
#include "core/LoginItemManager.h"
#include "core/SystemMonitor.h"
#include "core/UserDefaults.h"
#include "platform/Port.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/FakeNotificationAuthority.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QTemporaryDir>
#include <QtQuickTest>

using namespace kestrova;

// What the tests read and steer.
class Probe : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool accepted MEMBER accepted NOTIFY changed)
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY changed)
    Q_PROPERTY(int applies MEMBER applies NOTIFY changed)
    Q_PROPERTY(int refreshes MEMBER refreshes NOTIFY changed)
    Q_PROPERTY(int quits MEMBER quits NOTIFY changed)
    Q_PROPERTY(QStringList visits MEMBER visits NOTIFY changed)
    Q_PROPERTY(QString selection READ selection NOTIFY changed)
    // What the window's owner hands the root views.
    Q_PROPERTY(QObject* environment MEMBER environment CONSTANT)
    Q_PROPERTY(QObject* model READ modelObject CONSTANT)
public:
    // False at first, so the model, which asks for it when it is built, starts at the agreement.
    bool accepted = false;
    bool loading_ = false;
    int applies = 0, refreshes = 0, quits = 0;
    QStringList visits;
    // The balance of raises and lowerings per surface. It returns to 0 once every modifier that
    // raised a surface has let it go.
    QHash<QString, int> demand;
    // The plain pointers here are borrowed: Setup owns the objects and fills these in before any
    // test item can use them.
    app::AppState* state = nullptr;
    app::DashboardModel* model = nullptr;
    QObject* environment = nullptr;
    QObject* modelObject() const { return model; }
    core::UserDefaults* defaults = nullptr;

    bool loading() const { return loading_; }
    // The model reads the flag through a hook and cannot notice a change, so its signal is sent
    // for it. The check covers the time before Setup has built the model.
    void setLoading(bool on) {
        loading_ = on;
        if (model) model->loadingChanged();
        emit changed();
    }
    QString selection() const { return state->selectionName(); }

    // Shared with the installed port, so a change made here from a test decides what the alert
    // centre is told next.
    std::shared_ptr<platform::fake::FakeNotificationAuthority> authority =
        std::make_shared<platform::fake::FakeNotificationAuthority>();
    Q_INVOKABLE void setNotificationsGranted(bool granted) { authority->granted = granted; }
    std::shared_ptr<platform::fake::FakeLoginItems> loginItems = std::make_shared<platform::fake::FakeLoginItems>();
    Q_INVOKABLE void failNextLoginChange(const QString& message) { loginItems->nextFailure = message; }
    Q_INVOKABLE bool loginRegistered() const {
        return loginItems->current == platform::LoginItems::Status::enabled;
    }
    // value() gives 0 for a surface that was never raised, and adds no entry.
    Q_INVOKABLE int demandFor(const QString& surface) const { return demand.value(surface); }
    Q_INVOKABLE void select(const QString& name) { state->setSelectionName(name); }
    // Bypasses the model's own acceptAgreement(), so the gate has to be worked out again by hand.
    // It can also take an acceptance back.
    Q_INVOKABLE void setAccepted(bool on) {
        accepted = on;
        model->reevaluateGate();
    }
    // Writes past the preferences' setters and their limits, as a change from elsewhere would.
    Q_INVOKABLE void store(const QString& key, const QVariant& value) { defaults->setValue(key, value); }
    Q_INVOKABLE QVariant stored(const QString& key) const { return defaults->value(key); }
    // Clears what was counted, not what is in force. Zeroing demand while a view is active would
    // make its later lowering end at -1.
    Q_INVOKABLE void reset() {
        applies = refreshes = quits = 0;
        visits.clear();
        emit changed();
    }

signals:
    void changed();
};

// The test runner finds these slots by name through the meta-object, so renaming one would
// silently stop it from being called.
class Setup : public QObject {
    Q_OBJECT
public slots:
    // Everything the views bind to is built here, before their QML is loaded. The order follows
    // the dependencies: store, model, alert centre, preferences, environment, and last the context
    // properties.
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/"));
        appicon::installAppIcons(*engine);
        defaults_ = std::make_unique<core::UserDefaults>(dir_.filePath(QStringLiteral("settings.json")));
        probe_.state = &state_;
        probe_.defaults = defaults_.get();
        app::DashboardModel::Hooks hooks;
        hooks.isAccepted = [this] { return probe_.accepted; };
        hooks.accept = [this] { probe_.accepted = true; };
        hooks.visitSection = [this](const QString& s) {
            probe_.visits.append(s);
            emit probe_.changed();
        };
        hooks.applyPlan = [this] {
            ++probe_.applies;
            emit probe_.changed();
        };
        hooks.refresh = [this] {
            ++probe_.refreshes;
            emit probe_.changed();
        };
        hooks.isLoading = [this] { return probe_.loading_; };
        model_ = std::make_unique<app::DashboardModel>(state_, *defaults_, hooks);
        // From here on the probe's setLoading() and setAccepted() reach the model.
        probe_.model = model_.get();
        // The settings' notification status is the alert centre's, which asks the stand-in authority.
        platform::installPort<platform::NotificationAuthority>(probe_.authority);
        sources_ = std::make_unique<aiusage::UsageSourceStore>(*defaults_);
        usage_ = std::make_unique<aiusage::ProviderUsageMonitor>(*sources_);
        ledger_ = std::make_unique<aiusage::TokenLedger>(dir_.filePath(QStringLiteral("checkpoint.json")));
        alerts_ = std::make_unique<alerts::AlertCenter>(monitor_, cache_, *ledger_, *usage_);
        // Gives the alert centre the same temporary settings the preferences write to.
        alerts_->setDefaults(defaults_.get());
        preferences_ = std::make_unique<app::PreferencesLogic>(*defaults_, alerts_.get());
        commands_ = std::make_unique<app::MenuCommands>(state_, nullptr);
        platform::installPort<platform::LoginItems>(probe_.loginItems);
        login_ = std::make_unique<core::LoginItemManager>();
        model_->setViewModels(preferences_.get(), commands_.get());
        // No services behind the built sections but the login item: they draw without figures.
        app::ServiceEnvironment::Services services;
        // The other services stay unset.
        services.login = login_.get();
        environment_ = std::make_unique<app::ServiceEnvironment>(services, nullptr);
        probe_.environment = environment_.get();
        app::MonitorSurfaceModifier::setDemandHook([this](const QString& surface, bool raise) {
            // Operator [] creates a missing entry at 0, so the first raise gives 1.
            probe_.demand[surface] += raise ? 1 : -1;
        });
        // Counts the request instead of ending the application, which would cut the test run
        // short.
        app::WindowBridge::shared().quit = [this] { ++probe_.quits; };

        auto* context = engine->rootContext();
        // The names are what the QML tests refer to. The context does not take ownership; the
        // objects stay with Setup.
        context->setContextProperty(QStringLiteral("dashboard"), model_.get());
        context->setContextProperty(QStringLiteral("preferences"), preferences_.get());
        context->setContextProperty(QStringLiteral("probe"), &probe_);
    }
    // Users go before what they use: the environment before the login manager, the preferences
    // before the alert centre, and each of those two before its port is withdrawn. The hook and
    // the bridge are global and hold this object, so they are emptied as well.
    void cleanupTestCase() {
        environment_.reset();
        preferences_.reset();
        alerts_.reset();
        platform::installPort<platform::NotificationAuthority>(nullptr);
        login_.reset();
        platform::installPort<platform::LoginItems>(nullptr);
        app::MonitorSurfaceModifier::setDemandHook({});
        app::WindowBridge::shared() = app::WindowBridge{};
    }

private:
    // First member, so it is destroyed last and the directory outlives the objects that were given
    // a path in it.
    QTemporaryDir dir_;
    std::unique_ptr<core::UserDefaults> defaults_;
    // State and probe are declared before the model, which refers to both, and so are destroyed
    // after it.
    app::AppState state_;
    Probe probe_;
    std::unique_ptr<app::DashboardModel> model_;
    core::SystemMonitor monitor_;
    cleanup::CacheManager cache_;
    std::unique_ptr<aiusage::UsageSourceStore> sources_;
    std::unique_ptr<aiusage::ProviderUsageMonitor> usage_;
    std::unique_ptr<aiusage::TokenLedger> ledger_;
    std::unique_ptr<alerts::AlertCenter> alerts_;
    std::unique_ptr<app::PreferencesLogic> preferences_;
    std::unique_ptr<app::MenuCommands> commands_;
    std::unique_ptr<core::LoginItemManager> login_;
    std::unique_ptr<app::ServiceEnvironment> environment_;
};

// Supplies main(), which creates the Setup object and runs the QML tests under this name.
QUICK_TEST_MAIN_WITH_SETUP(dashboard_quick, Setup)

#include "DashboardQuickMain.moc"
