/*
 * Gets one process's policy and nice by opening its stat file afresh on each call and handing the
 * line to the process table's parser.
 */
#include "platform/linux/ProcProcessScheduling.h"
#include "platform/linux/ProcProcessTable.h"

#include <QFile>

namespace kestrova::platform {

std::optional<ProcessSchedulingInfo> ProcProcessScheduling::parseStat(const QByteArray& line) {
    const auto stat =
        linux_::ProcProcessTable::parseStat(std::string_view(line.constData(), std::size_t(line.size())));
    // A line may parse without a usable nice or policy; both are then 0, which would pass for a
    // real reading.
    if (!stat || !stat->scheduling) return std::nullopt;
    return ProcessSchedulingInfo{.policy = stat->policy, .nice = stat->nice};
}

std::optional<ProcessSchedulingInfo> ProcProcessScheduling::read(qint32 pid) const {
    if (pid <= 0) return std::nullopt;
    QFile f(root_ + QStringLiteral("/proc/") + QString::number(pid) + QStringLiteral("/stat"));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    // A failed read gives empty text, which has no parentheses and so yields nullopt.
    return parseStat(f.readAll());
}

std::shared_ptr<ProcessScheduling> ProcessScheduling::makeDefault() { return std::make_shared<ProcProcessScheduling>(); }

} // namespace kestrova::platform
