/*
 * Tests a parser that turns comma-separated nettop text into process rows and socket rows. A
 * process line becomes the current process, and the socket lines after it take its pid into their
 * keys, so the order of lines carries meaning. The tests move from a recorded fixture through
 * tables of small inputs to the field readers underneath. At the end, truncated, invalid and
 * random text is parsed and the rows are held to a few rules that must be true of whatever comes
 * out.
 */
#include "network/NettopParser.h"
#include "network/TextScan.h"
#include "TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>
#include <random>

using namespace kestrova::network;
namespace P = NettopParser;

namespace {

// A file that cannot be opened gives an empty text, which would parse to no rows. The fixture test
// therefore asserts that the text is not empty before it looks at rows.
QString readFixture(const QString& name) {
    QFile f(kestrova::test::fixture(QStringLiteral("nettop/") + name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// The views point into line, so the caller must keep that string alive while it uses the fields.
// Empty fields are kept, so an index in the list is the column number.
QList<QStringView> split(const QString& line) {
    QList<QStringView> fields;
    for (QStringView f : QStringView(line).tokenize(QLatin1Char(','))) fields.append(f);
    return fields;
}

// What every row must satisfy whatever the input: keys built from the fields the row reports.
void expectConsistent(const P::Rows& rows) {
    for (const auto& p : rows.processes) {
        // ASSERT rather than EXPECT: the next line slices past the name and the dot, which needs
        // the key to be at least that long. For "python3.11.500" with the name "python3.11", the
        // slice leaves "500".
        ASSERT_TRUE(p.key.startsWith(p.name + QLatin1Char('.')));
        EXPECT_EQ(text_scan::signedInteger32(QStringView(p.key).sliced(p.name.size() + 1)), p.pid);
    }
    for (const auto& c : rows.connections) {
        EXPECT_TRUE(c.key.startsWith(QString::number(c.pid) + QLatin1Char('|')));
        // An absent round trip counts as 0 here and passes; a negative one fails.
        EXPECT_GE(c.roundTripMillis.value_or(0), 0.0);
        // A blank algorithm must be reported as absent, not as an empty text.
        EXPECT_FALSE(c.congestionAlgorithm && c.congestionAlgorithm->isEmpty());
    }
}

} // namespace

TEST(NettopParser, FixtureGivesProcessesAndTheirSockets) {
    const QString text = readFixture("sample-J.csv");
    ASSERT_FALSE(text.isEmpty());
    const P::Rows rows = P::parse(text);

    // The header's first field is empty, so it is skipped; names may hold spaces and dots.
    ASSERT_EQ(rows.processes.size(), 3);
    EXPECT_EQ(rows.processes[0], (P::ProcessRow{"launchd.1", "launchd", 1, 0, 0, 0, 0, 0}));
    // The name ends at the last dot, so "Photo Sync.412" keeps its space and "python3.11" below
    // keeps its own dot. The final nullopt marks a counter with no value, unlike the 0 that
    // launchd reports in the same place.
    EXPECT_EQ(rows.processes[1], (P::ProcessRow{"Photo Sync.412", "Photo Sync", 412, 52311, 9120, 0, 0, std::nullopt}));
    EXPECT_EQ(rows.processes[2].name, "python3.11");
    EXPECT_EQ(rows.processes[2].pid, 500);

    // The wholly wildcard UDP socket without counts is dropped; the rest keep their order.
    ASSERT_EQ(rows.connections.size(), 4);
    const P::ConnectionRow& web = rows.connections[0];
    // A socket's key is the owning pid, a bar and the socket's own text.
    EXPECT_EQ(web.key, "412|tcp4 192.168.1.22:53265<->142.250.74.3:443");
    EXPECT_EQ(web.processName, "Photo Sync");
    EXPECT_EQ(web.proto, ConnectionProtocol::tcp);
    EXPECT_FALSE(web.isIPv6);
    EXPECT_EQ(web.local, (Endpoint{"192.168.1.22", 53265}));
    EXPECT_EQ(web.remote, (Endpoint{"142.250.74.3", 443}));
    EXPECT_EQ(web.interfaceName, "en0");
    EXPECT_EQ(web.state, TCPState::established);
    EXPECT_EQ(web.bytesIn, 48000u);
    EXPECT_EQ(web.bytesOut, 8800u);
    EXPECT_EQ(web.retransmittedBytes, 140u);
    EXPECT_EQ(web.roundTripMillis, 22.94);
    EXPECT_EQ(web.congestionAlgorithm, "cubic");

    // IPv6 puts its port after the last "."; a listener's counters are empty, which reads 0.
    const P::ConnectionRow& listener = rows.connections[1];
    EXPECT_TRUE(listener.isIPv6);
    EXPECT_EQ(listener.local, (Endpoint{"::1", 8021}));
    // A "*" in the port's place means no port, which is kept apart from port 0.
    EXPECT_EQ(listener.remote, (Endpoint{"*", std::nullopt}));
    EXPECT_EQ(listener.state, TCPState::listen);
    EXPECT_EQ(listener.bytesIn, 0u);
    // Unlike the byte counts, an empty retransmit or round-trip field stays absent instead of
    // reading 0.
    EXPECT_FALSE(listener.retransmittedBytes);
    EXPECT_FALSE(listener.roundTripMillis);

    EXPECT_EQ(rows.connections[2].proto, ConnectionProtocol::udp);
    EXPECT_EQ(rows.connections[2].state, TCPState::none);
    EXPECT_EQ(rows.connections[2].local, (Endpoint{"*", 5353}));

    EXPECT_EQ(rows.connections[3].pid, 500);
    EXPECT_EQ(rows.connections[3].roundTripMillis, 0.85);
    EXPECT_EQ(rows.connections[3].outOfOrderBytes, 12u);
    EXPECT_FALSE(rows.connections[3].congestionAlgorithm);
}

TEST(NettopParser, LinesAreAttributedToTheLastAcceptedProcess) {
    // Each case lists the keys expected from a short text. A line needs five fields to count, and
    // a socket line is dropped when no process has been accepted before it or when it has no
    // "<->". The pid must fit a signed 32-bit number: 2147483648 is one too many, while
    // -2147483648 just fits. A wildcard socket goes only when its counts are blank; written zeros
    // keep it, and so does a real port.
    const struct {
        const char* name;
        QString text;
        QStringList processKeys;
        QStringList socketKeys;
    } cases[] = {
        {"empty", "", {}, {}},
        {"blank lines", "\n\n\n", {}, {}},
        // Four fields: skipped, and it does not become the current process.
        {"four fields", "a.5,,,1\ntcp4 1.2.3.4:1<->5.6.7.8:2,,,1,1", {}, {}},
        {"socket first", "tcp4 1.2.3.4:1<->5.6.7.8:2,,,1,1\nb.6,,,0,0", {"b.6"}, {}},
        {"bad pid keeps the earlier process",
         "a.5,,,0,0\nb.x,,,0,0\ntcp4 1.2.3.4:1<->5.6.7.8:2,,,1,1",
         {"a.5"},
         {"5|tcp4 1.2.3.4:1<->5.6.7.8:2"}},
        {"nearest process", "a.5,,,0,0\nudp4 *:1<->*:*,,,,\nb.6,,,0,0\nudp4 *:1<->*:*,,,,",
         {"a.5", "b.6"}, {"5|udp4 *:1<->*:*", "6|udp4 *:1<->*:*"}},
        {"no arrow", "a.5,,,0,0\ntcp4 1.2.3.4:1,,,1,1", {"a.5"}, {}},
        {"bare dot and word suffix", "a.,,,0,0\nb.pid,,,0,0\nc,,,0,0", {}, {}},
        {"pid out of range", "a.2147483648,,,0,0\nb.-2147483648,,,0,0", {"b.-2147483648"}, {}},
        {"trimmed token", " \ta.5\t ,,,0,0\n  udp4 *:7<->*:*  ,,,,", {"a.5"}, {"5|udp4 *:7<->*:*"}},
        {"wildcard with zero counts kept", "a.5,,,0,0\nudp4 *:*<->*:*,,,0,0", {"a.5"}, {"5|udp4 *:*<->*:*"}},
        {"wildcard without counts dropped", "a.5,,,0,0\nudp4 *:*<->*:*,,, , ", {"a.5"}, {}},
        {"listener kept", "a.5,,,0,0\ntcp4 *:443<->*:*,,Listen,,", {"a.5"}, {"5|tcp4 *:443<->*:*"}},
        // A protocol word and a space make a socket line, whatever follows.
        {"process named like a protocol", "a.5,,,0,0\ntcp tool.12,,,0,0", {"a.5"}, {}},
        {"tcp46 is no protocol", "tcp46 x.7,,,0,0", {"tcp46 x.7"}, {}},
        {"CRLF stays in the last field", "a.5,,,1,2\r\n", {"a.5"}, {}},
    };
    for (const auto& c : cases) {
        const P::Rows rows = P::parse(c.text);
        // Keys are gathered in row order, so a reordering fails the comparison as well as a
        // missing or extra row.
        QStringList processKeys, socketKeys;
        for (const auto& p : rows.processes) processKeys << p.key;
        for (const auto& s : rows.connections) socketKeys << s.key;
        EXPECT_EQ(processKeys, c.processKeys) << c.name;
        EXPECT_EQ(socketKeys, c.socketKeys) << c.name;
    }
}

TEST(NettopParser, ProtocolWords) {
    // The word may carry a 4 or a 6, in either letter case, and must be followed by a space:
    // "tcp4" on its own gives nothing. A 6 sets isIPv6; with no digit the flag stays false. Words
    // such as "raw", "div" and "sys" are accepted as other, while "tcp46" and "photo" are not
    // protocols at all.
    const struct {
        QString token;
        std::optional<ConnectionProtocol> proto;
        bool isIPv6;
    } cases[] = {
        {"tcp4 a", ConnectionProtocol::tcp, false},  {"TCP6 a", ConnectionProtocol::tcp, true},
        {"tcp a", ConnectionProtocol::tcp, false},   {"udp6 a", ConnectionProtocol::udp, true},
        {"quic a", ConnectionProtocol::quic, false}, {"icmp6 a", ConnectionProtocol::icmp, true},
        {"raw4 a", ConnectionProtocol::other, false}, {"div a", ConnectionProtocol::other, false},
        {"sys a", ConnectionProtocol::other, false}, {"tcp46 a", std::nullopt, false},
        {"photo a", std::nullopt, false},            {"tcp4", std::nullopt, false},
    };
    for (const auto& c : cases) {
        const auto p = P::parseProtocol(c.token);
        // Presence is compared first with ASSERT, because the checks below dereference both
        // optionals.
        ASSERT_EQ(p.has_value(), c.proto.has_value()) << c.token.toStdString();
        if (!p) continue;
        EXPECT_EQ(p->proto, *c.proto) << c.token.toStdString();
        EXPECT_EQ(p->isIPv6, c.isIPv6) << c.token.toStdString();
        EXPECT_EQ(p->rest, u"a");
    }
}

TEST(NettopParser, CountersRoundTripsAndTextFields) {
    // Twelve fields, indexes 0 to 11. Blanks around a number are allowed and so is a plus sign,
    // but trailing letters, a lone sign and a negative number give no value. "-0" still reads 0.
    // Field 6 is the largest 64-bit value and field 7 is one above it, which must be refused
    // rather than wrapped.
    const QString line = " 12 ,12x,+5,-5,-0,,18446744073709551615,18446744073709551616,+,-, x ,  ";
    // The text has its own variable because the fields are views into it.
    const QList<QStringView> f = split(line);
    EXPECT_EQ(P::counterField(f, 0), 12u);
    EXPECT_EQ(P::counterField(f, 1), std::nullopt);
    EXPECT_EQ(P::counterField(f, 2), 5u);
    EXPECT_EQ(P::counterField(f, 3), std::nullopt);
    EXPECT_EQ(P::counterField(f, 4), 0u);
    EXPECT_EQ(P::counterField(f, 5), std::nullopt);
    EXPECT_EQ(P::counterField(f, 6), 18446744073709551615u);
    EXPECT_EQ(P::counterField(f, 7), std::nullopt);
    EXPECT_EQ(P::counterField(f, 8), std::nullopt);
    EXPECT_EQ(P::counterField(f, 9), std::nullopt);
    // An index past the end gives no value, so short lines need no length check before a counter
    // is read.
    EXPECT_EQ(P::counterField(f, 99), std::nullopt);
    EXPECT_EQ(P::textField(f, 10), "x");
    EXPECT_EQ(P::textField(f, 11), std::nullopt);
    EXPECT_EQ(P::textField(f, 12), std::nullopt);

    // Results are in milliseconds: 850 us becomes 0.85 and 1.2 s becomes 1200. The unit's letter
    // case does not matter, and a missing or unknown unit is read as milliseconds, so "5 min"
    // gives 5. Negative values, a unit with no number and a number with two dots give nothing.
    const struct {
        QString text;
        std::optional<double> millis;
    } rtts[] = {
        {"12.5 ms", 12.5}, {"12.5", 12.5},         {"850 us", 0.85},           {"850 µs", 0.85},
        {"1.2 s", 1200},   {" 3 MS ", 3},          {"5 min", 5},               {"-3", std::nullopt},
        {"ms", std::nullopt}, {"", std::nullopt},  {"  ", std::nullopt},       {"1.2.3 ms", std::nullopt},
        {"-0", 0},         {".5ms", 0.5},          {"\u0663 ms", std::nullopt}, // a non-ASCII digit
    };
    for (const auto& r : rtts) EXPECT_EQ(P::parseRoundTrip(QStringView(r.text)), r.millis) << r.text.toStdString();
    EXPECT_EQ(P::parseRoundTrip(std::nullopt), std::nullopt);
}

TEST(NettopParser, RoundTripOnlyFromNineFields) {
    // This socket line has eight fields and so ends before the round trip. The next input adds "4
    // ms" as the ninth, and the last adds the algorithm as the tenth, with blanks around it that
    // must be trimmed.
    const P::Rows eight = P::parse(u"a.5,,,0,0\ntcp4 1.2.3.4:1<->5.6.7.8:2,en0,Established,1,1,0,0,0");
    ASSERT_EQ(eight.connections.size(), 1);
    EXPECT_FALSE(eight.connections[0].roundTripMillis);
    const P::Rows nine = P::parse(u"a.5,,,0,0\ntcp4 1.2.3.4:1<->5.6.7.8:2,en0,Established,1,1,0,0,0,4 ms");
    ASSERT_EQ(nine.connections.size(), 1);
    EXPECT_EQ(nine.connections[0].roundTripMillis, 4.0);
    EXPECT_FALSE(nine.connections[0].congestionAlgorithm);
    const P::Rows ten = P::parse(u"a.5,,,0,0\ntcp4 1.2.3.4:1<->5.6.7.8:2,en0,,1,1,0,0,0,4 ms, ledbat ");
    EXPECT_EQ(ten.connections[0].congestionAlgorithm, "ledbat");
}

TEST(NettopParser, SameTokenUnderTwoPidsGivesTwoKeys) {
    // The second token has two spaces after the protocol word. The key keeps the text as it was
    // written, so both the pid and the spacing show in it.
    const P::Rows rows = P::parse(u"a.5,,,0,0\nudp4 *:53<->*:*,,,0,0\nb.6,,,0,0\nudp4  *:53<->*:*,,,0,0");
    ASSERT_EQ(rows.connections.size(), 2);
    EXPECT_EQ(rows.connections[0].key, "5|udp4 *:53<->*:*");
    EXPECT_EQ(rows.connections[1].key, "6|udp4  *:53<->*:*");
    // The endpoint text is trimmed, so both read the same local end.
    EXPECT_EQ(rows.connections[0].local, rows.connections[1].local);
}

TEST(NettopParser, BadInputNeverCrashes) {
    // Every prefix of the fixture: truncated lines are skipped or read as far as they go.
    const QString text = readFixture("sample-J.csv");
    // The bound is inclusive, so the empty text and the complete fixture are parsed too. The cuts
    // land in the middle of names, numbers and arrows.
    for (qsizetype n = 0; n <= text.size(); ++n) expectConsistent(P::parse(QStringView(text).first(n)));

    // Invalid UTF-8 as the decoder hands it over, and lone surrogates as raw text.
    static const char invalidBytes[] = "a.5,,,1,2\n\xff\xfe\xc3(,,,\x80\x80\ntcp4 \xe2\x82<->1.2.3.4:5,,,1,1\n";
    // The size is passed explicitly, less one for the literal's terminating zero, which is no part
    // of the input.
    const QByteArray invalid(invalidBytes, sizeof invalidBytes - 1);
    expectConsistent(P::parse(QString::fromUtf8(invalid)));
    // Five fields, the fewest a line may have, so the text is not turned away for its length. The
    // lone high surrogate stands where the name goes and the lone low one fills the last counter.
    const QChar surrogates[] = {QChar(0xd800), QLatin1Char('.'), QLatin1Char('5'), QLatin1Char(','),
                                QLatin1Char(','), QLatin1Char(','), QLatin1Char('1'), QLatin1Char(','),
                                QChar(0xdc00)};
    expectConsistent(P::parse(QStringView(surrogates, std::size(surrogates))));

    // A seeded stream of random bytes, biased toward the characters the parser looks for.
    std::mt19937 random(20261226);
    // Repeating a character raises its odds: commas and line breaks must be frequent for random
    // text to form lines of several fields.
    const char alphabet[] = ",,,,\n\n..::**<->  \t0123456789-+tcpudp46msµ";
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes;
        // Lengths run from 0 to 399, so an empty text can come up as well.
        const int length = static_cast<int>(random() % 400);
        // About one byte in three is drawn from all 256 values and the rest from the alphabet. The
        // "− 1" keeps the literal's terminating zero out of the draw.
        for (int i = 0; i < length; ++i)
            bytes.append(random() % 3 == 0 ? static_cast<char>(random() % 256)
                                           : alphabet[random() % (sizeof alphabet - 1)]);
        expectConsistent(P::parse(QString::fromUtf8(bytes)));
    }
}
