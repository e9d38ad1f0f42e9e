#pragma once

#include <QString>
#include <QUuid>
#include <QtGlobal>

namespace kestrova::overview {

// The cleaner's report of a run that freed memory. It stays a plain record here so the cleaner needs no
// view code; the views turn it into the kit's payoff outcome (value: the freed bytes in decimal units),
// one outcome per id.
struct MemoryFreedOutcome {
    QUuid id = QUuid::createUuid();
    QString tier = QStringLiteral("payoff");
    QString label = QStringLiteral("Memory freed");
    quint64 freedBytes = 0;
    QString detail = QStringLiteral("Inactive pages returned to the system");

    // Identity only: a new run with the same gain is still a new outcome.
    friend bool operator==(const MemoryFreedOutcome& a, const MemoryFreedOutcome& b) { return a.id == b.id; }
};

} // namespace kestrova::overview
