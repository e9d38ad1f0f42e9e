// Qt Quick Test runner for the Network section's views over monitors fed by fake sources: a process
// whose name is markup, one TCP connection, and "lo" plus one interface without any counters.
#include "app/QmlPlugins.h" // generated: every QML module of src/
#include "ui/appicon/AppIconProvider.h"
#include "network/NetworkMonitor.h"
#include "network/PacketMonitor.h"
#include "platform/Port.h"
#include "platform/fake/FakeLinkStats.h"
#include "platform/fake/FakeSocketSampleSource.h"
#include "ui/KitSetup.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>
#include <cstdlib>

using namespace kestrova;

namespace {

platform::SocketSample sample() {
    platform::SocketSample s;
    s.processes.push_back({"<b>x</b>.4123", "<b>x</b>", 4123, 5000, 900, std::nullopt, std::nullopt, 0});
    platform::SocketSample::Socket sock;
    sock.key = "4123|tcp4 10.0.0.2:40000<->10.0.0.9:443#1";
    sock.pid = 4123;
    sock.processName = "<b>x</b>";
    sock.proto = platform::SocketSample::Protocol::tcp;
    sock.local = {"10.0.0.2", 40000};
    sock.remote = {"10.0.0.9", 443};
    sock.state = platform::SocketSample::State::established;
    sock.bytesIn = 5000;
    sock.bytesOut = 900;
    s.sockets.push_back(sock);
    return s;
}

} // namespace

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        ui::installKit(*engine);
        appicon::installAppIcons(*engine);
        source_->next = sample();
        links_->links = {{"lo", 10, 10, 600, 600, 0, 0, 0, 0, 0, 0, 65536, 0, platform::LinkKindHint::loopback},
                         {"dummy0", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1500, 0, platform::LinkKindHint::none}};
        network_ = std::make_unique<network::NetworkMonitor>();
        packets_ = std::make_unique<network::PacketMonitor>();
        network_->refresh();
        packets_->sample();
        engine->rootContext()->setContextProperty(QStringLiteral("testNetwork"), network_.get());
        engine->rootContext()->setContextProperty(QStringLiteral("testPackets"), packets_.get());
        engine->rootContext()->setContextProperty(QStringLiteral("testFeed"), this);
    }
    // One more pass of both monitors, as their timers run it.
    Q_INVOKABLE void pass() {
        network_->refresh();
        packets_->sample();
    }
    // Sets one link's packet counters (in and out alike) for the next pass.
    Q_INVOKABLE void setPackets(const QString& name, double packets) {
        for (auto& link : links_->links)
            if (link.name == name.toStdString()) link.packetsIn = link.packetsOut = quint64(packets);
    }
    void cleanupTestCase() {
        source_->release();
        network_.reset();
        packets_.reset();
    }

private:
    std::shared_ptr<platform::fake::FakeSocketSampleSource> source_ =
        std::make_shared<platform::fake::FakeSocketSampleSource>();
    std::shared_ptr<platform::fake::FakeLinkStats> links_ = std::make_shared<platform::fake::FakeLinkStats>();
    platform::ScopedPort<platform::SocketSampleSource> sourcePort_{source_};
    platform::ScopedPort<platform::LinkStats> linksPort_{links_};
    std::unique_ptr<network::NetworkMonitor> network_;
    std::unique_ptr<network::PacketMonitor> packets_;
};

int main(int argc, char** argv) {
    QTemporaryDir root; // the settings store stays out of the real home
    if (!root.isValid()) return 2;
    ::setenv("XDG_CONFIG_HOME", qPrintable(root.path() + QStringLiteral("/config")), 1);
    ::setenv("XDG_DATA_HOME", qPrintable(root.path() + QStringLiteral("/data")), 1);
    ::setenv("XDG_CACHE_HOME", qPrintable(root.path() + QStringLiteral("/cache")), 1);
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTEST_SET_MAIN_SOURCE_PATH
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "network_quick", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "main.moc"
