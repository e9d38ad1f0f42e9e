#include "fleet/FleetSection.h"

#include "fleet/FleetPairingToken.h"

#include "HeldSecretStore.h"
#include "LoopbackClient.h"
#include "TestEnv.h"
#include "core/Keychain.h"
#include "core/UserDefaults.h"
#include "platform/Port.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeHostInfo.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/FakeServiceBrowser.h"
#include "platform/fake/FakeServicePublisher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUuid>

using kestrova::core::UserDefaults;
using kestrova::fleet::FleetBroadcaster;
using kestrova::fleet::FleetMonitor;
using kestrova::fleet::FleetSection;
using kestrova::platform::ScopedPort;
using kestrova::platform::SecretStore;
using kestrova::platform::ServiceBrowser;
using kestrova::platform::ServicePublisher;
using kestrova::platform::fake::FakeSecretStore;
using kestrova::platform::fake::FakeServiceBrowser;
using kestrova::platform::fake::FakeServicePublisher;

namespace {

// The section over a real monitor and server on fakes, with an applier that does what the application's
// does: start the monitor while a token is stored, serve while the switch is also on.
class FleetSectionTest : public ::testing::Test {
protected:
    FleetSectionTest() {
        section.setDefaults(&defaults);
        section.setMonitor(&monitor);
        section.setBroadcaster(&broadcaster);
        monitor.setFetcher([](const auto&, const QString&, QObject*, FleetMonitor::FetchDone) {});
        FleetSection::setSettingsApplier([this] {
            ++applied;
            const QString token = kestrova::fleet::loadFleetPairingToken(defaults);
            if (token.isEmpty()) {
                monitor.stop();
                broadcaster.stop();
                return;
            }
            monitor.start(token, 5);
            if (defaults.boolValue("fleetBroadcastEnabled").value_or(false))
                broadcaster.start(0, token, [] { return kestrova::fleet::FleetSnapshot{}; });
            else
                broadcaster.stop();
        });
    }
    ~FleetSectionTest() override { FleetSection::setSettingsApplier({}); }

    QString stored() { return kestrova::fleet::loadFleetPairingToken(defaults); }
    // Keyring calls answer on their own thread; this waits for the section's to come back.
    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !section.waitingForKeyring(); }, 5000));
    }

    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    ScopedPort<SecretStore> secretPort{secrets};
    ScopedPort<ServiceBrowser> browserPort{std::make_shared<FakeServiceBrowser>()};
    ScopedPort<ServicePublisher> publisherPort{std::make_shared<FakeServicePublisher>()};
    UserDefaults defaults{kestrova::test::tempRoot() + "/section-" +
                          QUuid::createUuid().toString(QUuid::WithoutBraces) + ".json"};
    FleetMonitor monitor;
    FleetBroadcaster broadcaster;
    FleetSection section;
    int applied = 0;
};

TEST_F(FleetSectionTest, AFirstStartGenerateAndClearing) {
    section.appear();
    settle();
    EXPECT_TRUE(section.tokenLoaded());
    EXPECT_EQ(section.fleetToken(), "");
    EXPECT_FALSE(section.controlsEnabled());
    EXPECT_EQ(section.broadcastStatus(), "Set a token to enable broadcasting");
    EXPECT_FALSE(section.showTotals());
    EXPECT_EQ(section.discoveryStatus(), "Discovery is off until you set a pairing token.");

    section.setBroadcastEnabled(true);
    EXPECT_EQ(applied, 1);
    section.generate();
    settle();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(section.fleetToken()).hasMatch());
    EXPECT_EQ(stored(), section.fleetToken());
    EXPECT_EQ(applied, 2);
    EXPECT_TRUE(monitor.isBrowsing());
    ASSERT_TRUE(broadcaster.isBroadcasting());
    EXPECT_EQ(section.broadcastStatus(), "Listening on port " + QString::number(broadcaster.boundPort()));
    EXPECT_EQ(section.discoveryStatus(), "Looking for other computers…");

    // Clearing deletes the stored token, stops both, and leaves the switch's setting alone.
    section.editToken("");
    section.submitToken();
    settle();
    EXPECT_EQ(stored(), "");
    EXPECT_FALSE(broadcaster.isBroadcasting());
    EXPECT_FALSE(monitor.isBrowsing());
    EXPECT_FALSE(section.controlsEnabled());
    EXPECT_TRUE(section.broadcastEnabled());
    EXPECT_EQ(section.broadcastStatus(), "Set a token to enable broadcasting");

    // Only spaces: the controls are enabled, but nothing is stored.
    section.editToken("   ");
    section.submitToken();
    settle();
    EXPECT_TRUE(section.controlsEnabled());
    EXPECT_EQ(section.broadcastStatus(), "Not broadcasting");
    EXPECT_EQ(section.discoveryStatus(), "Discovery is not running.");
}

TEST_F(FleetSectionTest, TypingSavesOnceItStopsOrOnReturnAndNotBeforeTheFirstLoad) {
    section.editToken("before-load");
    QThread::msleep(FleetSection::saveDelayMillis + 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(stored(), "") << "field changes before the stored token is read are not saved";

    section.appear();
    settle();
    for (const char* text : {"a", "ab", "abc"}) section.editToken(text);
    EXPECT_EQ(stored(), "");
    EXPECT_EQ(applied, 0);
    QThread::msleep(FleetSection::saveDelayMillis + 100);
    QCoreApplication::processEvents();
    settle();
    EXPECT_EQ(stored(), "abc");
    EXPECT_EQ(applied, 1) << "one save for the whole burst of typing";

    section.editToken("abcd");
    section.submitToken();
    settle();
    EXPECT_EQ(stored(), "abcd");
    EXPECT_EQ(applied, 2);
    section.submitToken();
    settle();
    EXPECT_EQ(applied, 2) << "Return with nothing new changes nothing";

    secrets->failWith = {-1, "locked"};
    section.editToken("abcde");
    section.submitToken();
    settle();
    EXPECT_EQ(broadcaster.lastError(), "Could not save the pairing token to the keyring: locked");
    EXPECT_EQ(section.fleetToken(), "abcde") << "the field keeps the new text";
}

TEST_F(FleetSectionTest, ChangingThePortReappliesAndTheHelpShowsThePortTheListenerTakes) {
    // Nothing stored: the server takes a port the system chooses, so no number is promised.
    EXPECT_EQ(section.broadcastHelp(), "Opens a listener on every network interface, on a port the system chooses. "
                                       "Only requests carrying the pairing token are answered.");
    defaults.setValue("fleetPort", 4100);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(section.broadcastHelp(),
              "Opens a listener on every network interface, on port 4100. Only requests carrying the pairing token are answered.");
    defaults.setValue("fleetPort", 70000); // no port: the server's default
    EXPECT_TRUE(section.broadcastHelp().contains("on port 51842.")) << section.broadcastHelp().toStdString();

    // Listening on a port the system chose: the help names that port, as the status line does.
    defaults.setValue("fleetPort", 0);
    section.appear();
    settle();
    section.setBroadcastEnabled(true);
    section.generate();
    settle();
    ASSERT_TRUE(section.broadcasting());
    ASSERT_GT(broadcaster.boundPort(), 0);
    EXPECT_TRUE(section.broadcastHelp().contains(QStringLiteral("on port %1.").arg(broadcaster.boundPort())))
        << section.broadcastHelp().toStdString();
}

TEST(FleetListenPort, AStoredWholePortAsItStandsAnythingElseTheDefault) {
    UserDefaults defaults{kestrova::test::tempRoot() + "/port-" + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                          ".json"};
    EXPECT_EQ(kestrova::fleet::fleetListenPort(defaults), 0); // never stored: the system chooses
    for (const auto& [stored, port] : std::initializer_list<std::pair<QVariant, int>>{
             {QString("8080"), 51842}, {65535.0, 65535}, {qlonglong(70000), 51842}, {qlonglong(-1), 51842},
             {qlonglong(0), 0}}) {
        defaults.setValue("fleetPort", stored);
        EXPECT_EQ(kestrova::fleet::fleetListenPort(defaults), port) << stored.toString().toStdString();
    }
}

// A request served changes the server's figures on the page but no card: only the monitor's members
// rebuild the card list.
TEST_F(FleetSectionTest, TheServersEventsRebuildNoCards) {
    section.appear();
    settle();
    section.setBroadcastEnabled(true);
    section.generate();
    settle();
    ASSERT_TRUE(section.broadcasting());
    QTest::qWait(300); // the monitor's first browse comes and goes
    QSignalSpy cards(&section, &FleetSection::cardsChanged);
    QSignalSpy changed(&section, &FleetSection::changed);
    // The test's server has no snapshot to give, so it answers 500; the connection and the answer are
    // the server's events all the same.
    kestrova::test::LoopbackClient peer(quint16(broadcaster.boundPort()), "GET " + section.fleetToken().toUtf8() + "\n");
    EXPECT_EQ(peer.replyAfterClose(), "500\n");
    EXPECT_GT(changed.count(), 0);
    EXPECT_EQ(cards.count(), 0);
    emit monitor.membersChanged();
    EXPECT_EQ(cards.count(), 1);
}

// While the keyring holds its answer the section says so, takes no token, and the main thread runs on;
// the answer fills the field when it comes.
TEST_F(FleetSectionTest, AKeyringThatHoldsItsAnswerNeverHoldsTheMainThread) {
    auto held = std::make_shared<kestrova::test::HeldSecretStore>();
    (void)held->inner.save(kestrova::core::Keychain::service, "fleet-pairing-token", "held-token");
    ScopedPort<SecretStore> heldPort(held);

    QElapsedTimer clock;
    clock.start();
    section.appear();
    EXPECT_LT(clock.elapsed(), 100) << "appear waits for nothing";
    EXPECT_TRUE(section.waitingForKeyring());
    EXPECT_FALSE(section.tokenLoaded());
    EXPECT_EQ(section.tokenPlaceholder(), "Waiting for the keyring…");
    EXPECT_GE(kestrova::test::ticksOver(500), 10) << "the event loop turned while the keyring held its answer";
    EXPECT_TRUE(section.waitingForKeyring());
    EXPECT_EQ(section.fleetToken(), "");

    held->letGo();
    settle();
    EXPECT_TRUE(section.tokenLoaded());
    EXPECT_EQ(section.fleetToken(), "held-token");
    EXPECT_EQ(section.tokenPlaceholder(), "Pairing token");
}

} // namespace
