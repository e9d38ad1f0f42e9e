#pragma once

#include "network/ConnectionProtocol.h"
#include "network/Endpoint.h"
#include "network/TCPState.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>
#include <tuple>

// Reads one sample of the nettop tool's "-J" logging output: process lines, each followed by its socket
// lines, fields by position (token, interface, state, bytes_in, bytes_out, rx_dupe, rx_ooo, re-tx,
// rtt_avg, cc_algo). It keeps nothing between calls and never fails: a line it cannot use is skipped.
namespace kestrova::network::NettopParser {

struct ProcessRow {
    QString key;  // the token as printed: name, ".", pid
    QString name; // before the key's last "."
    qint32 pid = 0;
    quint64 bytesIn = 0; // 0 when missing or not a number
    quint64 bytesOut = 0;
    std::optional<quint64> duplicateBytes;
    std::optional<quint64> outOfOrderBytes;
    std::optional<quint64> retransmittedBytes;
    bool operator==(const ProcessRow&) const = default;
};

struct ConnectionRow {
    QString key; // the owning pid, "|", the token
    qint32 pid = 0;
    QString processName;
    ConnectionProtocol proto = ConnectionProtocol::other;
    bool isIPv6 = false;
    Endpoint local;
    Endpoint remote;
    std::optional<QString> interfaceName;
    TCPState state = TCPState::none;
    quint64 bytesIn = 0;
    quint64 bytesOut = 0;
    std::optional<quint64> duplicateBytes;
    std::optional<quint64> outOfOrderBytes;
    std::optional<quint64> retransmittedBytes;
    std::optional<double> roundTripMillis;
    std::optional<QString> congestionAlgorithm;
    bool operator==(const ConnectionRow&) const = default;
};

struct Rows {
    QList<ProcessRow> processes;
    QList<ConnectionRow> connections;
};

// Both lists in the order of their lines; empty for empty or unusable text.
Rows parse(QStringView text);

// The steps of `parse`, exposed for their own tests.
struct Protocol {
    ConnectionProtocol proto;
    bool isIPv6;
    QStringView rest; // after the first space, untrimmed
};
std::optional<Protocol> parseProtocol(QStringView token);
Endpoint parseEndpoint(QStringView text, bool isIPv6);
std::optional<quint64> counterField(const QList<QStringView>& fields, qsizetype index);
std::optional<QString> textField(const QList<QStringView>& fields, qsizetype index);
std::optional<double> parseRoundTrip(std::optional<QStringView> text);

} // namespace kestrova::network::NettopParser
