/*
 * Parses comma-separated nettop text into process rows and connection rows in one pass. Each line
 * is cut into views of the input, and its first field decides what it is: a protocol word followed
 * by a space marks a socket, a trailing "." and number marks a process. The last accepted process
 * is remembered and lends its pid and name to the sockets after it, so line order matters. Text is
 * copied into strings when a row is filled, so the rows do not depend on the input buffer
 * afterwards.
 */
#include "network/NettopParser.h"

#include "network/TextScan.h"

#include <charconv>
#include <string>

namespace kestrova::network::NettopParser {

using text_scan::trimBlanks;

namespace {

// An unset host counts as a wildcard here, just like "*". A port on either kind of host makes the
// endpoint worth keeping.
bool wildcardWithoutPort(const Endpoint& e) {
    return (e.host.isEmpty() || e.host == u"*") && !e.port;
}

// A decimal floating-point number of ASCII digits, "." and "-" only, read whole.
std::optional<double> decimal(QStringView text) {
    std::string ascii;
    ascii.reserve(static_cast<size_t>(text.size()));
    for (QChar c : text) {
        // The caller's scan accepts any Unicode digit, and narrowing one to char would turn it
        // into an unrelated byte, so such text is refused instead.
        if (c.unicode() > 0x7f) return std::nullopt;
        ascii.push_back(static_cast<char>(c.unicode()));
    }
    if (ascii.empty()) return std::nullopt;
    double value = 0;
    const char* end = ascii.data() + ascii.size();
    const auto [ptr, ec] = std::from_chars(ascii.data(), end, value, std::chars_format::fixed);
    // Reading must reach the end: "1.2.3" stops after "1.2" and is rejected rather than shortened.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

} // namespace

// Takes the word before the first space, without case, and strips one trailing "4" or "6": "tcp6
// ::1.80<->*.*" gives tcp, IPv6 and the rest "::1.80<->*.*". An unknown word gives nothing, which
// tells parse() to try the line as a process.
std::optional<Protocol> parseProtocol(QStringView token) {
    const qsizetype space = token.indexOf(QLatin1Char(' '));
    if (space < 0) return std::nullopt;
    QString word = token.first(space).toString().toLower();
    const QStringView rest = token.sliced(space + 1);
    // Must be read before the chop below removes the digit. A word without a digit counts as not
    // IPv6.
    const bool isIPv6 = word.endsWith(QLatin1Char('6'));
    if (isIPv6 || word.endsWith(QLatin1Char('4'))) word.chop(1);
    ConnectionProtocol proto;
    if (word == u"tcp") proto = ConnectionProtocol::tcp;
    else if (word == u"udp") proto = ConnectionProtocol::udp;
    else if (word == u"quic") proto = ConnectionProtocol::quic;
    else if (word == u"icmp") proto = ConnectionProtocol::icmp;
    else if (word == u"raw" || word == u"div" || word == u"sys") proto = ConnectionProtocol::other;
    else return std::nullopt;
    return Protocol{proto, isIPv6, rest};
}

Endpoint parseEndpoint(QStringView text, bool isIPv6) {
    const QStringView t = trimBlanks(text);
    // IPv6 text holds colons itself, so its port follows the last ".".
    const qsizetype separator = t.lastIndexOf(isIPv6 ? QLatin1Char('.') : QLatin1Char(':'));
    if (separator < 0) return Endpoint{t.toString(), std::nullopt};
    return Endpoint{t.first(separator).toString(), text_scan::signedInteger(t.sliced(separator + 1))};
}

// Absent for a short line or an unreadable number, so callers can tell "not reported" from a
// reported 0. The index must not be negative.
std::optional<quint64> counterField(const QList<QStringView>& fields, qsizetype index) {
    if (index >= fields.size()) return std::nullopt;
    return text_scan::unsignedCounter(trimBlanks(fields[index]));
}

std::optional<QString> textField(const QList<QStringView>& fields, qsizetype index) {
    if (index >= fields.size()) return std::nullopt;
    const QStringView t = trimBlanks(fields[index]);
    if (t.isEmpty()) return std::nullopt;
    return t.toString();
}

// Normalises a round trip to milliseconds: "500 us" gives 0.5, "2 s" gives 2000, and a bare "12.5"
// stays 12.5. An unrecognised unit is also read as milliseconds; a negative or malformed number
// gives nothing.
std::optional<double> parseRoundTrip(std::optional<QStringView> text) {
    if (!text) return std::nullopt;
    const QStringView t = trimBlanks(*text);
    if (t.isEmpty()) return std::nullopt;
    qsizetype prefix = 0;
    while (prefix < t.size() &&
           (t[prefix].isNumber() || t[prefix] == QLatin1Char('.') || t[prefix] == QLatin1Char('-')))
        ++prefix;
    const auto value = decimal(t.first(prefix));
    if (!value || *value < 0) return std::nullopt;
    const double millis = *value + 0.0; // no negative zero
    const QString unit = trimBlanks(t.sliced(prefix)).toString().toLower();
    if (unit.startsWith(u"ms")) return millis;
    if (unit.startsWith(u"us") || unit.startsWith(u"µs")) return millis / 1000.0;
    if (unit.startsWith(u"s")) return millis * 1000.0;
    return millis;
}

Rows parse(QStringView text) {
    Rows rows;
    std::optional<std::pair<qint32, QString>> current; // the last process line accepted
    QList<QStringView> fields;
    for (QStringView line : text.tokenize(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        fields.clear();
        // Empty fields are kept, because dropping one would shift the later columns and fields are
        // addressed by position.
        for (QStringView field : line.tokenize(QLatin1Char(','))) fields.append(field);
        // Five fields reach as far as the outgoing byte count at index 4; the columns after it are
        // optional.
        if (fields.size() < 5) continue;
        const QStringView token = trimBlanks(fields[0]);
        if (token.isEmpty()) continue;

        // Sockets are tested first because an IPv6 token such as "tcp6 ::1.80<->::1.5000" also
        // ends in "." and a number, and would pass for a process with pid 5000.
        if (const auto protocol = parseProtocol(token)) {
            // A socket ahead of any accepted process has no owner and is dropped.
            if (!current) continue;
            const qsizetype arrow = protocol->rest.indexOf(u"<->");
            if (arrow < 0) continue;
            ConnectionRow row;
            row.local = parseEndpoint(protocol->rest.first(arrow), protocol->isIPv6);
            row.remote = parseEndpoint(protocol->rest.sliced(arrow + 3), protocol->isIPv6);
            const auto in = counterField(fields, 3);
            const auto out = counterField(fields, 4);
            // A wholly wildcard socket without byte counts carries nothing.
            if (wildcardWithoutPort(row.local) && wildcardWithoutPort(row.remote) && !in && !out) continue;
            // The pid prefix keeps equal tokens of different processes apart, as in "42|udp4
            // *:53<->*:*". Repeats within one process keep the same key here.
            row.key = QString::number(current->first) + QLatin1Char('|') + token.toString();
            row.pid = current->first;
            row.processName = current->second;
            row.proto = protocol->proto;
            row.isIPv6 = protocol->isIPv6;
            row.interfaceName = textField(fields, 1);
            row.state = tcp_state::parse(fields[2]);
            row.bytesIn = in.value_or(0);
            row.bytesOut = out.value_or(0);
            row.duplicateBytes = counterField(fields, 5);
            row.outOfOrderBytes = counterField(fields, 6);
            row.retransmittedBytes = counterField(fields, 7);
            if (fields.size() >= 9) row.roundTripMillis = parseRoundTrip(fields[8]);
            row.congestionAlgorithm = textField(fields, 9);
            rows.connections.append(std::move(row));
            continue;
        }

        // The last dot is used because names may hold dots themselves: "my.app.42" is "my.app"
        // with pid 42.
        const qsizetype dot = token.lastIndexOf(QLatin1Char('.'));
        if (dot < 0) continue;
        const auto pid = text_scan::signedInteger32(token.sliced(dot + 1));
        if (!pid) continue;
        ProcessRow row;
        row.key = token.toString();
        row.name = token.first(dot).toString();
        row.pid = *pid;
        row.bytesIn = counterField(fields, 3).value_or(0);
        row.bytesOut = counterField(fields, 4).value_or(0);
        row.duplicateBytes = counterField(fields, 5);
        row.outOfOrderBytes = counterField(fields, 6);
        row.retransmittedBytes = counterField(fields, 7);
        // Done before the move below, which may leave the row's strings empty.
        current.emplace(row.pid, row.name);
        rows.processes.append(std::move(row));
    }
    return rows;
}

} // namespace kestrova::network::NettopParser
