// Qt Quick tests of the Fleet section over a real monitor and server on stand-in DNS-SD and keyring.
#include "app/QmlPlugins.h" // generated: every QML module of src/
#include "core/UserDefaults.h"
#include "fleet/FleetBroadcaster.h"
#include "fleet/FleetMonitor.h"
#include "fleet/FleetPairingToken.h"
#include "fleet/FleetSection.h"
#include "platform/Port.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/FakeServiceBrowser.h"
#include "platform/fake/FakeServicePublisher.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

using namespace kestrova;

// What the tests read: the stored token, and the monitor and server the section drives.
class Feed : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* monitor READ monitor CONSTANT)
    Q_PROPERTY(QObject* broadcaster READ broadcaster CONSTANT)
public:
    Feed() {
        monitor_.setFetcher([](const auto&, const QString&, QObject*, fleet::FleetMonitor::FetchDone) {});
        fleet::FleetSection::setSettingsApplier([this] {
            const QString token = fleet::loadFleetPairingToken(core::UserDefaults::standard());
            if (token.isEmpty()) {
                monitor_.stop();
                broadcaster_.stop();
            } else {
                monitor_.start(token, 5);
            }
        });
    }
    ~Feed() override { fleet::FleetSection::setSettingsApplier({}); }
    QObject* monitor() { return &monitor_; }
    QObject* broadcaster() { return &broadcaster_; }
    Q_INVOKABLE QString stored() const { return fleet::loadFleetPairingToken(core::UserDefaults::standard()); }
    Q_INVOKABLE bool browsing() const { return monitor_.isBrowsing(); }

private:
    platform::ScopedPort<platform::SecretStore> secrets_{std::make_shared<platform::fake::FakeSecretStore>()};
    platform::ScopedPort<platform::ServiceBrowser> browser_{std::make_shared<platform::fake::FakeServiceBrowser>()};
    platform::ScopedPort<platform::ServicePublisher> publisher_{
        std::make_shared<platform::fake::FakeServicePublisher>()};
    fleet::FleetMonitor monitor_;
    fleet::FleetBroadcaster broadcaster_;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        // The settings file of a home of the test's own.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.path()));
        engine->addImportPath(QStringLiteral("qrc:/"));
        feed_ = std::make_unique<Feed>();
        engine->rootContext()->setContextProperty(QStringLiteral("feed"), feed_.get());
    }

private:
    QTemporaryDir home_;
    std::unique_ptr<Feed> feed_;
};

QUICK_TEST_MAIN_WITH_SETUP(fleet_quick, Setup)

#include "FleetQuickMain.moc"
