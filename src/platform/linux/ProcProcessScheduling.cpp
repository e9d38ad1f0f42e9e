#include "platform/linux/ProcProcessScheduling.h"

#include <QFile>
#include <QList>

namespace kestrova::platform {

std::optional<ProcessSchedulingInfo> ProcProcessScheduling::parseStat(const QByteArray& line) {
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0) return std::nullopt;
    // After ") " comes field 3 (state); nice is field 19 and policy field 41.
    const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
    constexpr int kNice = 19 - 3, kPolicy = 41 - 3;
    if (fields.size() <= kPolicy) return std::nullopt;
    bool okNice = false, okPolicy = false;
    ProcessSchedulingInfo info;
    info.nice = fields[kNice].toInt(&okNice);
    info.policy = fields[kPolicy].toInt(&okPolicy);
    if (!okNice || !okPolicy) return std::nullopt;
    return info;
}

std::optional<ProcessSchedulingInfo> ProcProcessScheduling::read(qint32 pid) const {
    if (pid <= 0) return std::nullopt;
    QFile f(root_ + QStringLiteral("/proc/") + QString::number(pid) + QStringLiteral("/stat"));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return parseStat(f.readAll());
}

std::shared_ptr<ProcessScheduling> ProcessScheduling::makeDefault() { return std::make_shared<ProcProcessScheduling>(); }

} // namespace kestrova::platform
