// Qt Quick tests of the AI usage section over the real services: transcripts in a folder of the test's
// own, a provider fetcher that answers at once, a stand-in socket source and an in-memory keyring.
#include "app/QmlPlugins.h" // generated: every QML module of src/
#include "aiusage/APIFlowMonitor.h"
#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/TokenLedger.h"
#include "aiusage/UsageSourceStore.h"
#include "core/UserDefaults.h"
#include "network/NetworkMonitor.h"
#include "platform/Port.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/FakeSocketSampleSource.h"

#include <QCoreApplication>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQuickTest>

using namespace kestrova;
using namespace kestrova::aiusage;

namespace {

class NoNames : public AddressResolver {
public:
    QStringList resolveHost(const QString&) override { return {}; }
    std::optional<QString> reverseLookup(const QString&) override { return QStringLiteral("api.anthropic.com"); }
};

} // namespace

// The services the view is given, and the steps the tests take on them.
class Feed : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* ledger READ ledger CONSTANT)
    Q_PROPERTY(QObject* flow READ flow CONSTANT)
    Q_PROPERTY(QObject* providerUsage READ providerUsage CONSTANT)
    Q_PROPERTY(QObject* sources READ sources CONSTANT)
public:
    explicit Feed(const QString& home)
        : home_(home), defaults_(home + QStringLiteral("/defaults.json")), ledger_(QString()), store_(defaults_),
          providers_(store_), flow_(network_, sockets_) {
        ledger_.roots = {{QUuid::createUuid(), QUrl::fromLocalFile(home + QStringLiteral("/projects")),
                          TranscriptFormat::claudeCode, QStringLiteral("Claude Code")}};
        providers_.setFetcher([](const ProviderAccount& account, const QString&, QObject*,
                                 std::function<void(ProviderUsageClient::Result)> done) {
            ProviderUsageSnapshot s;
            s.accountID = account.id;
            s.kind = account.kind;
            s.accountName = account.name;
            s.fetchedAt = QDateTime::currentDateTime();
            s.byModel = {{QStringLiteral("<b>x</b>"), 1000, 200, 0, 0, 0}};
            done({s, std::nullopt, std::nullopt});
        });
        flow_.setResolver(std::make_shared<NoNames>());
        flow_.setLocalTargets({});
    }
    QObject* ledger() { return &ledger_; }
    QObject* flow() { return &flow_; }
    QObject* providerUsage() { return &providers_; }
    QObject* sources() { return &store_; }

    // One session of one project whose model id looks like markup.
    Q_INVOKABLE void writeTranscript() {
        QDir().mkpath(home_ + QStringLiteral("/projects/app"));
        QFile file(home_ + QStringLiteral("/projects/app/session.jsonl"));
        if (!file.open(QIODevice::WriteOnly)) return;
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        file.write(QStringLiteral(R"({"type":"assistant","cwd":"/home/dev/app","timestamp":"%1",)"
                                  R"("message":{"id":"m1","model":"<b>x</b>","usage":{"input_tokens":1200,)"
                                  R"("output_tokens":300}}})"
                                  "\n")
                       .arg(now)
                       .toUtf8());
    }
    Q_INVOKABLE QString addProvider() {
        const auto error = store_.addProvider(ProviderKind::anthropic, QStringLiteral("Team <i>org</i>"),
                                              QStringLiteral("sk-ant-admin01-0123456789abcdef"), 30);
        return error.value_or(QString());
    }
    Q_INVOKABLE void refreshProviders() { providers_.refresh(); }
    // A socket source listing one connection of this process to a public address.
    Q_INVOKABLE void listConnections() {
        platform::SocketSample::Socket socket;
        socket.pid = qint32(QCoreApplication::applicationPid());
        socket.processName = QStringLiteral("<b>agent</b>");
        socket.proto = platform::SocketSample::Protocol::tcp;
        socket.state = platform::SocketSample::State::established;
        socket.local = {QStringLiteral("10.0.0.2"), 50000};
        socket.remote = {QStringLiteral("160.79.104.10"), 443};
        sockets_->next.sockets = {socket};
        flow_.refresh();
    }
    Q_INVOKABLE bool showUnrecognised() const { return flow_.showUnrecognised(); }

private:
    platform::ScopedPort<platform::SecretStore> secrets_{std::make_shared<platform::fake::FakeSecretStore>()};
    QString home_;
    core::UserDefaults defaults_;
    TokenLedger ledger_;
    UsageSourceStore store_;
    ProviderUsageMonitor providers_;
    network::NetworkMonitor network_;
    std::shared_ptr<platform::fake::FakeSocketSampleSource> sockets_ =
        std::make_shared<platform::fake::FakeSocketSampleSource>();
    APIFlowMonitor flow_;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/"));
        feed_ = std::make_unique<Feed>(home_.path());
        engine->rootContext()->setContextProperty(QStringLiteral("feed"), feed_.get());
    }

private:
    QTemporaryDir home_;
    std::unique_ptr<Feed> feed_;
};

QUICK_TEST_MAIN_WITH_SETUP(aiusage_section_quick, Setup)

#include "AIUsageQuickMain.moc"
