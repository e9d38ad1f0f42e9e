/*
 * Converts between socket state text and TCPState in both directions. parse() normalises the text
 * and looks it up in a table of accepted spellings, while label() gives wording for people and
 * rawValue() a fixed identifier. Blank text and unrecognised text stay distinct, as none and
 * unknown.
 */
#include "network/TCPState.h"

#include "network/TextScan.h"

namespace kestrova::network::tcp_state {

TCPState parse(QStringView text) {
    // Lowering the case here lets the table hold lowercase keys only; a new entry with a capital
    // letter would never match.
    const QString t = text_scan::trimBlanks(text).toString().toLower();
    if (t.isEmpty()) return TCPState::none;
    struct Entry {
        const char16_t* text;
        TCPState state;
    };
    // Several spellings share a state, with and without underscores. Both FIN wait phases collapse
    // into finWait, so " FIN_WAIT_2 " and "finwait1" give the same result and the phase is lost.
    static constexpr Entry table[] = {
        {u"established", TCPState::established}, {u"listen", TCPState::listen},
        {u"syn_sent", TCPState::synSent},         {u"synsent", TCPState::synSent},
        {u"syn_received", TCPState::synReceived}, {u"synreceived", TCPState::synReceived},
        {u"syn_rcvd", TCPState::synReceived},     {u"fin_wait_1", TCPState::finWait},
        {u"fin_wait_2", TCPState::finWait},       {u"finwait1", TCPState::finWait},
        {u"finwait2", TCPState::finWait},         {u"finwait", TCPState::finWait},
        {u"close_wait", TCPState::closeWait},     {u"closewait", TCPState::closeWait},
        {u"closing", TCPState::closing},          {u"time_wait", TCPState::timeWait},
        {u"timewait", TCPState::timeWait},        {u"last_ack", TCPState::lastAck},
        {u"lastack", TCPState::lastAck},          {u"closed", TCPState::closed},
        {u"close", TCPState::closed},
    };
    for (const Entry& e : table)
        if (t == QStringView(e.text)) return e.state;
    return TCPState::unknown;
}

// Not reversible: finWait and closing both read "Closing". Use rawValue() where states must be
// told apart.
QString label(TCPState state) {
    switch (state) {
    case TCPState::none: return QStringLiteral("—");
    case TCPState::established: return QStringLiteral("Established");
    case TCPState::listen: return QStringLiteral("Listening");
    case TCPState::synSent: return QStringLiteral("Connecting");
    case TCPState::synReceived: return QStringLiteral("Handshaking");
    case TCPState::finWait: return QStringLiteral("Closing");
    case TCPState::closeWait: return QStringLiteral("Close wait");
    case TCPState::closing: return QStringLiteral("Closing");
    case TCPState::timeWait: return QStringLiteral("Time wait");
    case TCPState::lastAck: return QStringLiteral("Last ack");
    case TCPState::closed: return QStringLiteral("Closed");
    // Leaving out a default lets compilers that check enum switches report a newly added state. A
    // value outside the enum also reaches the final return.
    case TCPState::unknown: break;
    }
    return QStringLiteral("Unknown");
}

// Lowercased, these spellings appear in parse()'s table, so "synSent" reads back as synSent. The
// exception is "none", which parse() takes as unknown because only blank text means none.
QString rawValue(TCPState state) {
    switch (state) {
    case TCPState::none: return QStringLiteral("none");
    case TCPState::established: return QStringLiteral("established");
    case TCPState::listen: return QStringLiteral("listen");
    case TCPState::synSent: return QStringLiteral("synSent");
    case TCPState::synReceived: return QStringLiteral("synReceived");
    case TCPState::finWait: return QStringLiteral("finWait");
    case TCPState::closeWait: return QStringLiteral("closeWait");
    case TCPState::closing: return QStringLiteral("closing");
    case TCPState::timeWait: return QStringLiteral("timeWait");
    case TCPState::lastAck: return QStringLiteral("lastAck");
    case TCPState::closed: return QStringLiteral("closed");
    case TCPState::unknown: break;
    }
    return QStringLiteral("unknown");
}

} // namespace kestrova::network::tcp_state
