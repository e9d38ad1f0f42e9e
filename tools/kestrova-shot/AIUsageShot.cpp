#include "AIUsageShot.h"

#include "aiusage/APIFlowMonitor.h"
#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/UsageSourceStore.h"
#include "app/AppServices.h"
#include "platform/Port.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/FakeSocketSampleSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

namespace kestrova::shot {
namespace {

using namespace kestrova::aiusage;

// Reverse names for the stand-in socket source's addresses; nothing resolves forward, so the address blocks and
// the names decide the providers.
class ShotResolver : public AddressResolver {
public:
    QStringList resolveHost(const QString&) override { return {}; }
    std::optional<QString> reverseLookup(const QString& address) override {
        static const QHash<QString, QString> names = {
            {QStringLiteral("160.79.104.10"), QStringLiteral("api.anthropic.com")},
            {QStringLiteral("162.159.140.245"), QStringLiteral("api.openai.com")},
            {QStringLiteral("140.82.112.21"), QStringLiteral("lb-140-82-112-21-iad.github.com")},
        };
        const auto found = names.constFind(address);
        return found == names.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }
};

// Answers every request with Ollama's list of running models.
void serveOllama(QTcpServer* server) {
    QObject::connect(server, &QTcpServer::newConnection, server, [server] {
        while (QTcpSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                const QByteArray body =
                    R"({"models":[{"name":"qwen2.5-coder:7b","model":"qwen2.5-coder:7b","size":4683087332},)"
                    R"({"name":"nomic-embed-text:latest","model":"nomic-embed-text:latest","size":0}]})";
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

ProviderModelUsage model(const char* id, std::int64_t in, std::int64_t out, std::int64_t cacheRead, double cost) {
    return {QString::fromUtf8(id), in, out, cacheRead, 0, cost};
}

} // namespace

void seedAIUsage() {
    static QTemporaryDir scratch;
    // Before the container first reads a key.
    platform::installPort<platform::SecretStore>(std::make_shared<platform::fake::FakeSecretStore>());
    app::AppServices& services = app::AppServices::shared();

    // Two agents' folders from the generator, small and seeded.
    UsageSourceStore& store = services.sources();
    store.setSourceEnabled(store.transcriptSources().first(), false);
    const QList<std::pair<QString, int>> folders = {{QStringLiteral("Claude Code"), 1}, {QStringLiteral("Review bot"), 7}};
    for (const auto& [name, seed] : folders) {
        const QString root = scratch.filePath(QString::number(seed));
        QProcess generator;
        generator.setStandardOutputFile(QProcess::nullDevice()); // its reference totals
        generator.start(QStringLiteral("python3"),
                        {QStringLiteral(KESTROVA_LEDGER_GENERATOR), root, QStringLiteral("--mib"),
                         seed == 1 ? QStringLiteral("0.4") : QStringLiteral("0.1"), QStringLiteral("--projects"),
                         seed == 1 ? QStringLiteral("7") : QStringLiteral("2"), QStringLiteral("--seed"),
                         QString::number(seed)});
        generator.waitForFinished(60000);
        // The generator numbers its messages from 1 on every run, and the ledger counts a message id
        // once, so the second agent's messages get ids of their own.
        if (seed != 1) {
            QDirIterator it(root, {QStringLiteral("*.jsonl")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                if (!file.open(QIODevice::ReadWrite)) continue;
                QByteArray text = file.readAll();
                text.replace("\"msg_", "\"msgB").replace("\"req_", "\"reqB");
                file.seek(0);
                file.write(text);
            }
        }
        store.addFolder(QUrl::fromLocalFile(root + QStringLiteral("/projects")), name, TranscriptFormat::claudeCode);
    }

    // One account that syncs, one whose key the provider turns down.
    store.addProvider(ProviderKind::anthropic, QStringLiteral("Acme Research"),
                      QStringLiteral("sk-ant-admin01-shot0000000000000000000000"), 30);
    store.addProvider(ProviderKind::openai, QStringLiteral("Acme Labs"),
                      QStringLiteral("sk-admin-shot000000000000000000000000"), 30);
    services.providerUsage().setFetcher([](const ProviderAccount& account, const QString&, QObject*,
                                           std::function<void(ProviderUsageClient::Result)> done) {
        if (account.kind == ProviderKind::openai) {
            done({std::nullopt, ProviderUsageClient::Failure{ProviderUsageClient::Failure::Kind::unauthorised, 401,
                                                             std::nullopt},
                  std::nullopt});
            return;
        }
        ProviderUsageSnapshot s;
        s.accountID = account.id;
        s.kind = account.kind;
        s.accountName = account.name;
        s.fetchedAt = QDateTime::currentDateTime().addSecs(-240);
        s.byModel = {model("claude-sonnet-4-5-20250929", 1840000, 412000, 9100000, 41.37),
                     model("claude-opus-4-1-20250805", 210000, 61000, 1200000, 23.90),
                     model("claude-haiku-4-5-20251001", 950000, 120000, 2400000, 2.11),
                     model("claude-3-5-haiku-20241022", 120000, 30000, 0, 0.21),
                     model("claude-3-7-sonnet-20250219", 40000, 9000, 0, 0.25),
                     model("claude-3-opus-20240229", 9000, 2000, 0, 0.29),
                     model("mystery-model-preview", 15000, 4000, 0, 0)};
        done({s, std::nullopt, std::nullopt});
    });

    // Three processes' connections; this process holds one so the network monitor has a rate for it.
    auto sockets = std::make_shared<platform::fake::FakeSocketSampleSource>();
    const auto connection = [](qint32 pid, const char* name, const char* remote, qint64 localPort) {
        platform::SocketSample::Socket s;
        s.pid = pid;
        s.processName = QString::fromLatin1(name);
        s.proto = platform::SocketSample::Protocol::tcp;
        s.state = platform::SocketSample::State::established;
        s.local = {QStringLiteral("192.168.1.20"), localPort};
        s.remote = {QString::fromLatin1(remote), 443};
        return s;
    };
    const qint32 self = qint32(QCoreApplication::applicationPid());
    sockets->next.sockets = {connection(self, "kestrova-shot", "160.79.104.10", 51022),
                             connection(self, "kestrova-shot", "160.79.104.10", 51024),
                             connection(4242, "node", "162.159.140.245", 50110),
                             connection(5150, "git-remote-http", "140.82.112.21", 40400)};
    APIFlowMonitor& flow = services.apiFlow();
    flow.setSocketSource(sockets);
    flow.setResolver(std::make_shared<ShotResolver>());
    auto* ollama = new QTcpServer(qApp);
    serveOllama(ollama);
    if (ollama->listen(QHostAddress::LocalHost))
        flow.setLocalTargets({{QStringLiteral("Ollama"), QStringLiteral("http://127.0.0.1:%1").arg(ollama->serverPort()),
                               QStringLiteral("/api/ps")}});
}

} // namespace kestrova::shot
