/*
 * Checks how connections to API providers and local model servers are recognised, from single
 * parsing steps up to whole refreshes of the monitor. The parsing and grouping tests use literal
 * input; the others use loopback servers, a resolver that answers from tables and a socket source
 * that is mostly fake. The stub servers live on the test's own thread and answer only while its
 * events are processed, so probe and waitFor turn the event loop until a result or a deadline. A
 * monitor test sets the resolver and targets first, refreshes, waits for isRefreshing to fall, and
 * only then reads results.
 */
#include "aiusage/APIFlowMonitor.h"
#include "aiusage/APIProvider.h"
#include "aiusage/LocalInference.h"

#include "network/NetworkMonitor.h"
#include "platform/fake/FakeSocketSampleSource.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTimer>
#include <QTcpSocket>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kestrova;
using namespace kestrova::aiusage;
using Endpoint = APIFlowMonitor::Endpoint;

namespace {

// Answers every request with one canned reply; an empty reply keeps the connection open and silent.
class StubServer {
public:
    explicit StubServer(QByteArray reply) : reply_(std::move(reply)) {
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    if (reply_.isEmpty()) return;
                    socket->write(reply_);
                    // Closes only after the written bytes have gone out, so the reply is not cut
                    // short.
                    socket->disconnectFromHost();
                });
            }
        });
        // Port 0 lets the system pick a free port, which base() reads back. Several servers can
        // therefore run side by side in one test.
        server_.listen(QHostAddress::LocalHost, 0);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

    static QByteArray http(int status, const QByteArray& body) {
        // The length is taken from the body, so a client knows when the reply is complete: "{}"
        // announces 2 bytes.
        return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    QByteArray reply_;
    QTcpServer server_;
};

// Answers 200 at once, then sends its body one byte at a time, never falling silent long enough for a
// transfer time-out.
class TricklingServer {
public:
    TricklingServer() {
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    // Promises 100,000 bytes but sends one. At a further byte every 100 ms the
                    // body would take almost 10,000 s, far beyond the wait in probe.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n{");
                    // A child of the socket, so the drip ends when the socket is destroyed.
                    auto* drip = new QTimer(socket);
                    QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write(" "); });
                    drip->start(100);
                });
            }
        });
        server_.listen(QHostAddress::LocalHost, 0);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

private:
    QTcpServer server_;
};

// A port that refuses: bound once, then closed.
QString closedBase() {
    // Letting the system choose the port first gives one that was free a moment ago, so a
    // connection to it is refused at once instead of waiting for a time-out.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// Turns the asynchronous probe into a plain call: it starts the probe, then processes events until
// the callback has stored a list or 10 s have passed.
QList<LocalModelServer> probe(const QList<LocalInference::Target>& targets) {
    QNetworkAccessManager network;
    // Keeps a proxy configured on the machine from getting between the probe and the loopback
    // servers.
    network.setProxy(QNetworkProxy::NoProxy);
    // Optional, because an empty list is a valid answer and must differ from no answer yet.
    std::optional<QList<LocalModelServer>> result;
    QObject context;
    LocalInference::probeAll(network, targets, &context, [&](QList<LocalModelServer> s) { result = std::move(s); });
    QDeadlineTimer deadline(10000);
    while (!result && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!result) {
        // A stuck probe returns one entry named after the problem. An empty list would let the
        // tests that expect no server pass.
        LocalModelServer stuck;
        stuck.name = "no answer within 10 s";
        return {stuck};
    }
    return *result;
}

// Stands in for name lookups with two tables, so results do not depend on the machine's DNS. An
// unlisted host gives an empty list, an unlisted address no name.
class FakeResolver : public AddressResolver {
public:
    QHash<QString, QStringList> forward;
    QHash<QString, QString> reverse;
    int reverseCalls = 0;
    QStringList resolveHost(const QString& host) override { return forward.value(host); }
    std::optional<QString> reverseLookup(const QString& address) override {
        ++reverseCalls;
        if (reverse.contains(address)) return reverse.value(address);
        return std::nullopt;
    }
};

bool waitFor(const std::function<bool()>& done, int ms = 20000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asks once more after the loop, so a condition that came true in the last round of events
    // still counts.
    return done();
}

// Relies on the table's first row being this provider. The address block tests compare against it
// and would fail if another row came first.
const APIProvider anthropic = APIProvider::domainTable().first().provider;

} // namespace

TEST(APIProvider, HostsByLongestWholeLabelSuffix) {
    // The pairs show the matching rule. "notanthropic.com" shares the ending but not a whole
    // label, so it has no provider; "x.openai.azure.com" takes the more specific entry, while
    // "portal.azure.com" falls back to the general one. Case is ignored, but a trailing dot
    // prevents a match.
    const struct { const char* host; const char* provider; } cases[] = {
        {"api.anthropic.com", "Anthropic"}, {"API.Anthropic.COM", "Anthropic"}, {"anthropic.com", "Anthropic"},
        {"notanthropic.com", ""},           {"api.anthropic.com.", ""},         {"x.openai.azure.com", "Azure OpenAI"},
        {"portal.azure.com", "Azure"},      {"generativelanguage.googleapis.com", "Gemini"},
        {"storage.googleapis.com", "Google APIs"}, {"eu.bedrock.amazonaws.com", "AWS Bedrock"},
        {"s3.amazonaws.com", "AWS"},        {"example.org", ""},
    };
    for (const auto& c : cases) {
        const auto p = APIProvider::forHost(QString::fromUtf8(c.host));
        EXPECT_EQ(p ? p->name : QString(), QString::fromUtf8(c.provider)) << c.host;
    }
    EXPECT_TRUE(APIProvider::forHost("api.openai.com")->isAI);
    EXPECT_FALSE(APIProvider::forHost("github.com")->isAI);
    // Every known host's provider is the domain table's provider of that name.
    for (const auto& row : APIProvider::knownAPIHosts()) EXPECT_EQ(APIProvider::forHost(row.host), row.provider) << row.host.toStdString();
}

TEST(APIProvider, IPv4ParsingAndTheAddressBlock) {
    // The first part is the highest byte: 10 is 0x0A in the top 8 bits, and the final 1 is in the
    // lowest.
    EXPECT_EQ(APIProvider::parseIPv4("10.0.0.1"), 0x0A000001u);
    // An empty part between two dots is skipped, not counted as a fifth part or as zero.
    EXPECT_EQ(APIProvider::parseIPv4("1..2.3.4"), APIProvider::parseIPv4("1.2.3.4"));
    for (const char* bad : {"256.1.1.1", "1.2.3", "1.2.3.4.5", "a.b.c.d", "1.2.3.-4", "", "2001:db8::1"})
        EXPECT_FALSE(APIProvider::parseIPv4(QString::fromUtf8(bad)).has_value()) << bad;
    EXPECT_EQ(APIProvider::forAddress("160.79.104.0"), anthropic);
    EXPECT_EQ(APIProvider::forAddress("160.79.105.255"), anthropic);
    EXPECT_FALSE(APIProvider::forAddress("160.79.103.255"));
    EXPECT_FALSE(APIProvider::forAddress("160.79.106.0"));
    EXPECT_FALSE(APIProvider::forAddress("2001:db8::1"));
}

// In this format a "p" line starts a process, "c" names it, and "n" lines after it are its
// connections. In the second input "pabc" yields pid 0, and 4294967296 is 2 to the power of 32,
// one past what 32 bits hold, so its connection is dropped. "p7" also clears the name "big", which
// is why the last endpoint has none.
TEST(APIFlowParse, FieldOutputAndTheRemoteFilter) {
    // The documented example; an "f" line and garbage are ignored.
    EXPECT_EQ(APIFlowMonitor::parseLsofOutput("p812\ncnode\nf23\nn192.0.2.5:50122->203.0.113.7:443\n\n?junk\n"),
              (QList<Endpoint>{{812, "node", "203.0.113.7", "443"}}));
    // An "n" before any "p"; a "p" that is not a number; a pid beyond 32 bits names no process.
    EXPECT_EQ(APIFlowMonitor::parseLsofOutput("n1:1->198.51.100.1:80\npabc\ncx\nn1:1->198.51.100.2:80\n"
                                              "p4294967296\ncbig\nn1:1->198.51.100.3:80\np7\nn1:1->198.51.100.4:80"),
              (QList<Endpoint>{{0, "", "198.51.100.1", "80"}, {0, "x", "198.51.100.2", "80"}, {7, "", "198.51.100.4", "80"}}));
    // No arrow, no port colon, a bracket without a colon after it: nothing.
    EXPECT_TRUE(APIFlowMonitor::parseLsofOutput("p1\nn*:443\nn1:1->203.0.113.7\nn[::1]:1->[2001:db8::1]443").isEmpty());
    // An IPv6 address has colons of its own, so the closing bracket marks where the host ends and
    // the colon after it starts the port.
    EXPECT_EQ(APIFlowMonitor::splitHostPort("[2001:db8::1]:443"), (std::pair<QString, QString>{"2001:db8::1", "443"}));
    EXPECT_FALSE(APIFlowMonitor::splitHostPort("[2001:db8::1]443"));

    // Loopback, link-local and private addresses, the wildcard, and a private IPv4 address in its
    // IPv6-mapped form. 172.16 and 172.31 are the two ends of one private range.
    const char* dropped[] = {"127.0.0.1", "::1", "fe80::1", "169.254.3.4", "10.1.2.3", "192.168.1.1",
                             "172.16.0.1", "172.31.255.1", "::ffff:10.1.2.3", "*"};
    // 172.15 and 172.32 lie just outside that range. The shared range at 100.64 and the unique
    // local fd00 addresses count as remote here.
    const char* passed[] = {"172.32.0.1", "100.64.0.1", "fd00::1", "172.15.0.1"};
    for (const char* host : dropped) {
        const QString line = QStringLiteral("p1\nn[::1]:5->[%1]:443").arg(QString::fromUtf8(host));
        EXPECT_TRUE(APIFlowMonitor::parseLsofOutput(line).isEmpty()) << host;
    }
    for (const char* host : passed) {
        // The local end is loopback in each line, so a pass also shows that only the remote end is
        // filtered.
        const QString line = QStringLiteral("p1\nn[::1]:5->[%1]:443").arg(QString::fromUtf8(host));
        EXPECT_EQ(APIFlowMonitor::parseLsofOutput(line).size(), 1) << host;
    }
    // A dual-stack peer is read as plain IPv4.
    EXPECT_EQ(APIFlowMonitor::parseLsofOutput("p1\nn[::1]:5->[::ffff:160.79.104.9]:443").first().address, "160.79.104.9");
}

TEST(APIFlowParse, SocketSampleTakesOurEstablishedTCPWithTheSameFilter) {
    using Socket = platform::SocketSample::Socket;
    using State = platform::SocketSample::State;
    using Protocol = platform::SocketSample::Protocol;
    // Derives the process name from the pid, so a row with pid 1 must come back as "p1". The port
    // is optional because a listening socket has no remote one.
    const auto socket = [](qint32 pid, Protocol proto, State state, QString host, std::optional<qint64> port) {
        Socket s;
        s.pid = pid;
        s.processName = QStringLiteral("p%1").arg(pid);
        s.proto = proto;
        s.state = state;
        s.remote = {std::move(host), port};
        return s;
    };
    platform::SocketSample sample;
    // The closeWait row and the pid 0 row have the same protocol, address and port as the first
    // kept row, so each is dropped for its state or its pid alone.
    sample.sockets = {
        socket(1, Protocol::tcp, State::established, "203.0.113.7", 443),         // kept
        socket(2, Protocol::tcp, State::established, "::ffff:160.79.104.9", 443), // kept, read as IPv4
        socket(3, Protocol::tcp, State::established, "2001:db8::1", 8443),        // kept
        socket(4, Protocol::tcp, State::listen, "*", std::nullopt),
        socket(5, Protocol::tcp, State::closeWait, "203.0.113.7", 443),
        socket(6, Protocol::udp, State::none, "203.0.113.7", 443),
        socket(0, Protocol::tcp, State::established, "203.0.113.7", 443), // another user's, or closed
        socket(7, Protocol::tcp, State::established, "192.168.1.1", 443),
        socket(8, Protocol::tcp, State::established, "::ffff:10.1.2.3", 443),
        socket(9, Protocol::tcp, State::established, "127.0.0.1", 443),
    };
    // The kept sockets stay in the sample's order, and their ports become text as in the lsof
    // form.
    EXPECT_EQ(APIFlowMonitor::establishedEndpoints(sample),
              (QList<Endpoint>{{1, "p1", "203.0.113.7", "443"},
                               {2, "p2", "160.79.104.9", "443"},
                               {3, "p3", "2001:db8::1", "8443"}}));
}

TEST(APIFlowGroup, GroupsRecognisesAndSorts) {
    // Seven endpoints become four groups when unknown hosts are left out: the three of pid 10
    // share one host name and merge, and the curl one is dropped.
    const QList<Endpoint> endpoints = {
        {10, "node", "203.0.113.7", "443"},  {10, "node", "203.0.113.7", "8443"}, // one host, two ports
        {10, "node", "203.0.113.8", "443"},                                       // named like .7
        {20, "curl", "2001:db8::5", "443"},                                       // no name, unknown
        {30, "git", "198.51.100.9", "443"},                                       // GitHub, busy
        {40, "py", "198.51.100.10", "443"},                                       // an API host's address
        {50, "cli", "160.79.104.1", "443"},                                       // the address block
    };
    const QHash<QString, QString> names = {{"203.0.113.7", "api.anthropic.com"}, {"203.0.113.8", "api.anthropic.com"},
                                           {"198.51.100.9", "lb.github.com"}};
    // This address has no entry in the names, so its provider can only come from this table.
    const QHash<QString, APIProvider> byAddress = {{"198.51.100.10", *APIProvider::forHost("api.openai.com")}};
    // Only pid 30 has a rate; the other processes must read as 0.
    const QHash<qint32, std::pair<double, double>> rates = {{30, {1'000'000, 0}}};

    const auto known = APIFlowMonitor::group(endpoints, names, byAddress, rates, false);
    ASSERT_EQ(known.size(), 4);
    // AI at 0 B/s before GitHub at 1 MB/s; among the idle AI groups, the host decides.
    EXPECT_EQ(known[0].host, "160.79.104.1");
    // The group keeps the bare address as its host. The idle AI hosts sort as text, so both
    // addresses come before "api.anthropic.com".
    EXPECT_EQ(known[1].host, "198.51.100.10");
    EXPECT_EQ(known[1].provider->name, "OpenAI");
    EXPECT_EQ(known[2].host, "api.anthropic.com");
    EXPECT_EQ(known[2].connectionCount, 3);
    EXPECT_EQ(known[2].remote, "api.anthropic.com:443");
    EXPECT_EQ(known[2].id(), "10-api.anthropic.com:443");
    EXPECT_EQ(known[2].processRateIn, 0); // a process the network monitor does not list
    EXPECT_EQ(known[3].provider->name, "GitHub");
    EXPECT_EQ(known[3].processRateIn, 1'000'000);

    // With the last argument true the unrecognised connection is kept as a fifth group, behind the
    // recognised ones.
    const auto all = APIFlowMonitor::group(endpoints, names, byAddress, rates, true);
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all.last().remote, "2001:db8::5:443");
    EXPECT_FALSE(all.last().provider.has_value());
}

TEST(APIFlowGroup, HostCacheShrinksToTheListingPastItsLimit) {
    QHash<QString, QString> cache;
    // The last octet repeats after 256 values, so the "/i" ending is what makes all 513 keys
    // distinct.
    for (int i = 0; i < 513; ++i) cache.insert(QStringLiteral("198.51.100.%1/%2").arg(i % 256).arg(i), "x");
    cache.insert("203.0.113.1", "kept.example");
    APIFlowMonitor::shrinkHostCache(cache, {{1, "a", "203.0.113.1", "443"}});
    // Of 514 entries only the address in the current listing survives; the cache is not merely
    // trimmed down to a size.
    EXPECT_EQ(cache.size(), 1);
    EXPECT_TRUE(cache.contains("203.0.113.1"));
}

TEST(LocalInferenceParse, AnswerForms) {
    const LocalInference::Target t{"Ollama", "http://127.0.0.1:11434", "/api/ps"};
    // The models form: name, else model; a size that is text reads 0; an expiry with five fraction digits.
    const auto models = LocalInference::parseModels(
        t, 200,
        R"({"models":[{"name":"gemma3","size":6591830464,"expires_at":"2025-10-17T16:47:07.93355-07:00"},
                      {"model":"llama3","size":"big"},{"digest":"x"}],"data":[{"id":"ignored"}]})");
    ASSERT_TRUE(models);
    // The third entry has neither a name nor a model and is not counted. The "data" list is
    // ignored because "models" gave usable entries.
    EXPECT_EQ(models->availableCount, 2);
    EXPECT_EQ(models->endpoint, "http://127.0.0.1:11434");
    // Larger than 32 bits can hold, so a narrower size field would fail here.
    EXPECT_EQ(models->loadedModels[0].sizeBytes, 6591830464u);
    ASSERT_TRUE(models->loadedModels[0].expiresAt);
    // 16:47:07 at seven hours behind UTC is 23:47:07 UTC, and .93355 s is cut to 933 ms, not
    // rounded to 934.
    EXPECT_EQ(*models->loadedModels[0].expiresAt, QDateTime(QDate(2025, 10, 17), QTime(23, 47, 7, 933), Qt::UTC));
    EXPECT_EQ(models->loadedModels[1].name, "llama3");
    EXPECT_EQ(models->loadedModels[1].sizeBytes, 0u);
    // The list form; "models" that holds non-objects hands over to it.
    const auto list = LocalInference::parseModels(t, 200, R"({"models":[1],"data":[{"id":"qwen"},{"object":"model"}]})");
    ASSERT_TRUE(list);
    // The second "data" entry has no id and is left out.
    EXPECT_EQ(list->loadedModels, (QList<LoadedModel>{{"qwen", 0, std::nullopt}}));
    // {} lists the server with no models; other answers make it absent.
    EXPECT_EQ(LocalInference::parseModels(t, 200, "{}")->availableCount, 0);
    // An error status, malformed text and an array at the root give no result at all, unlike "{}",
    // which gives a server with zero models.
    EXPECT_FALSE(LocalInference::parseModels(t, 404, "{}"));
    EXPECT_FALSE(LocalInference::parseModels(t, 500, "{}"));
    EXPECT_FALSE(LocalInference::parseModels(t, 200, "not json"));
    EXPECT_FALSE(LocalInference::parseModels(t, 200, "[]"));
}

TEST(LocalInferenceProbe, LoopbackServers) {
    StubServer ollama(StubServer::http(200, R"({"models":[{"name":"gemma3"}]})"));
    StubServer studio(StubServer::http(200, R"({"object":"list","data":[{"id":"qwen"}]})"));
    StubServer missing(StubServer::http(404, "{}"));
    StubServer array(StubServer::http(200, "[]"));
    // Braces are needed: with parentheses this line would declare a function instead of creating a
    // server.
    StubServer silent{QByteArray()};

    // Neither server: nothing.
    EXPECT_TRUE(probe({{"Ollama", closedBase(), "/api/ps"}, {"LM Studio", closedBase(), "/v1/models"}}).isEmpty());
    // Both, whatever order they answer in: LM Studio first.
    const auto both = probe({{"Ollama", ollama.base(), "/api/ps"}, {"LM Studio", studio.base(), "/v1/models"}});
    // The targets were passed with Ollama first, so the result follows neither their order nor
    // that of the answers.
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0].name, "LM Studio");
    EXPECT_EQ(both[0].loadedModels.first().name, "qwen");
    EXPECT_EQ(both[1].loadedModels.first().name, "gemma3");
    // 404, an array at the root and a server that accepts and never answers (the 1.5 s time-out).
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(probe({{"A", missing.base(), "/x"}, {"B", array.base(), "/x"}, {"C", silent.base(), "/x"}}).isEmpty());
    // Leaves a slow machine plenty of room above the 1.5 s time-out while still failing if the
    // silent server holds the probe up for long.
    EXPECT_LT(clock.elapsed(), 6000);
    // One that never falls silent but never finishes either: the probe still ends, with no server,
    // beside one that answers.
    TricklingServer trickle;
    const auto beside = probe({{"Ollama", trickle.base(), "/api/ps"}, {"LM Studio", studio.base(), "/v1/models"}});
    // The slow server did send status 200, so this shows that a status without a complete body
    // does not list a server.
    ASSERT_EQ(beside.size(), 1);
    EXPECT_EQ(beside[0].name, "LM Studio");
}

// Uses the system's real socket source, with a connection opened by the test itself so that there
// is a known entry to find.
TEST(APIFlowMonitorRun, TheSocketSourceSeesOurOwnConnection) {
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, listener.serverPort());
    // These two waits block on the sockets directly and need no event loop. Both must succeed
    // before the sample is taken.
    ASSERT_TRUE(client.waitForConnected(5000));
    ASSERT_TRUE(listener.waitForNewConnection(5000));

    const platform::SocketSampleResult result = platform::SocketSampleSource::makeDefault()->sample();
    ASSERT_TRUE(result.sample) << result.error.toStdString();
    const auto& sockets = result.sample->sockets;
    const auto ours = std::find_if(sockets.cbegin(), sockets.cend(), [&](const platform::SocketSample::Socket& s) {
        // Both ends of the connection belong to this process. Matching the remote port to the
        // listener and the local port to the client picks the client's end; the accepted end has
        // the two swapped.
        return s.remote.port == listener.serverPort() && s.local.port == client.localPort();
    });
    ASSERT_NE(ours, sockets.cend());
    EXPECT_EQ(ours->pid, ::getpid());
    EXPECT_EQ(ours->state, platform::SocketSample::State::established);
    EXPECT_EQ(ours->remote.host, "127.0.0.1");
    EXPECT_FALSE(ours->processName.isEmpty());
    // The filter then drops the loopback pair.
    for (const Endpoint& e : APIFlowMonitor::establishedEndpoints(*result.sample)) EXPECT_NE(e.pid, ::getpid());
}

// Runs one monitor through three refreshes, with no connection, with one and with a failing
// source, so each step also shows that the previous results were replaced.
TEST(APIFlowMonitorRun, NoConnectionIsNoErrorAndASourceFailureIsNamed) {
    StubServer studio(StubServer::http(200, R"({"data":[{"id":"qwen"}]})"));
    network::NetworkMonitor network;
    auto sockets = std::make_shared<platform::fake::FakeSocketSampleSource>();
    APIFlowMonitor monitor(network, sockets);
    auto resolver = std::make_shared<FakeResolver>();
    // The forward entry lets the monitor learn the API's address before any connection exists; the
    // reverse entry later names the connection to that address.
    resolver->forward.insert("api.openai.com", {"198.51.100.10"});
    resolver->reverse.insert("198.51.100.10", "api.openai.com");
    monitor.setResolver(resolver);
    monitor.setLocalTargets({{"LM Studio", studio.base(), "/v1/models"}});
    monitor.refresh();
    monitor.refresh(); // while one runs: returns at once
    ASSERT_TRUE(waitFor([&] { return !monitor.isRefreshing(); }));
    EXPECT_FALSE(monitor.lastError().has_value());
    EXPECT_TRUE(monitor.connections().isEmpty());
    ASSERT_EQ(monitor.localServers().size(), 1);
    EXPECT_EQ(monitor.addressProviders().value("198.51.100.10").name, "OpenAI");
    // One call for two refresh() calls proves that the second did not start or queue another
    // sample.
    EXPECT_EQ(sockets->calls(), 1);

    // One established connection to the API's address: named, recognised, published.
    platform::SocketSample::Socket api;
    api.pid = 42;
    api.processName = "python3";
    api.proto = platform::SocketSample::Protocol::tcp;
    api.state = platform::SocketSample::State::established;
    api.remote = {"198.51.100.10", 443};
    sockets->next.sockets = {api};
    monitor.refresh();
    ASSERT_TRUE(waitFor([&] { return !monitor.isRefreshing(); }));
    ASSERT_EQ(monitor.connections().size(), 1);
    // The id joins the pid, the host name from the reverse lookup and the port.
    EXPECT_EQ(monitor.connections()[0].id(), "42-api.openai.com:443");
    EXPECT_EQ(monitor.connections()[0].processName, "python3");

    // The source fails: its reason is the error line, the list empty, the local servers still published.
    sockets->error = "Socket statistics are unavailable: Operation not permitted";
    // With no targets left, the server found earlier must disappear. The empty list checked below
    // shows that a failed sample does not stop the local results from being updated.
    monitor.setLocalTargets({});
    monitor.refresh();
    ASSERT_TRUE(waitFor([&] { return !monitor.isRefreshing(); }));
    EXPECT_EQ(monitor.lastError(), QString("Socket statistics are unavailable: Operation not permitted"));
    EXPECT_TRUE(monitor.connections().isEmpty());
    EXPECT_TRUE(monitor.localServers().isEmpty());
}

TEST(APIFlowMonitorRun, ASampleThatNeverAnswersEndsTheListingAtItsDeadline) {
    network::NetworkMonitor network;
    auto sockets = std::make_shared<platform::fake::FakeSocketSampleSource>();
    APIFlowMonitor monitor(network, sockets);
    monitor.setResolver(std::make_shared<FakeResolver>());
    monitor.setLocalTargets({});
    // Short to keep the test quick, and visible in the message below: 200 ms reads as "0.2 s".
    monitor.setListingDeadline(std::chrono::milliseconds(200));
    // Makes the source hold its answer until release() is called further down.
    sockets->setHold(true);
    monitor.refresh();
    ASSERT_TRUE(waitFor([&] { return !monitor.isRefreshing(); }));
    EXPECT_EQ(monitor.lastError(), QString("Socket sampling timed out after 0.2 s."));
    EXPECT_TRUE(monitor.connections().isEmpty());

    // While that call still waits, the source is not asked again.
    monitor.refresh();
    ASSERT_TRUE(waitFor([&] { return !monitor.isRefreshing(); }));
    EXPECT_EQ(monitor.lastError(),
              QString("Socket sampling is still waiting for the system to answer an earlier sample."));
    // The second refresh ended with its own message and without a second call, so waiting calls do
    // not pile up behind a stuck system.
    EXPECT_EQ(sockets->calls(), 1);

    // Its late answer is dropped; the next refresh reads the source again.
    sockets->release();
    // Processes events for 100 ms, giving the late answer time to arrive before the next check.
    QTest::qWait(100);
    EXPECT_FALSE(monitor.isRefreshing());
    monitor.refresh();
    ASSERT_TRUE(waitFor([&] { return !monitor.isRefreshing(); }));
    EXPECT_FALSE(monitor.lastError().has_value());
    // The count rises to 2 only now, after the held call has returned, and the earlier error is
    // cleared by the new sample.
    EXPECT_EQ(sockets->calls(), 2);
}
