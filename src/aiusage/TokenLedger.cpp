#include "aiusage/TokenLedger.h"

#include "core/LifecycleLog.h"

namespace kestrova::aiusage {
using core::lifecycle;

TokenLedger::TokenLedger(QString checkpointPath, QObject* parent)
    : QObject(parent), checkpointPath_(std::move(checkpointPath)) {
    qCDebug(lifecycle).noquote() << "TokenLedger constructed";
}

void TokenLedger::start(double seconds) {
    timer_.start(static_cast<int>(seconds * 1000.0));
    qCDebug(lifecycle).noquote() << "TokenLedger start" << seconds;
}

void TokenLedger::stop() {
    timer_.stop();
    qCDebug(lifecycle).noquote() << "TokenLedger stop";
}

void TokenLedger::rescanAll(std::function<void()> done) {
    qCDebug(lifecycle).noquote() << "TokenLedger rescanAll";
    if (done) done();
}

void TokenLedger::recomputeRollups(std::function<void()> done) {
    qCDebug(lifecycle).noquote() << "TokenLedger recomputeRollups";
    if (done) done();
}

QString TokenLedger::dayKey(const QDateTime& time) {
    return time.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace kestrova::aiusage
