/*
 * Lists display connectors by walking a sysfs directory afresh on each call and reading four small
 * attribute files per connector. The file readers return empty data when a file cannot be opened,
 * so a missing attribute leaves its flag false or its EDID empty, and the connector is still
 * listed. Results come in directory name order.
 */
#include "platform/linux/SysfsDisplayOutputs.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace kestrova::platform::linux_ {
namespace {

QByteArray readAll(const QString& path, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(limit);
}

QString readWord(const QString& path) { return QString::fromLatin1(readAll(path, 64)).trimmed(); }

} // namespace

QList<DisplayOutput> SysfsDisplayOutputs::outputs() {
    // The greedy tail keeps dashes inside the connector name: "card0-HDMI-A-1" gives "HDMI-A-1". A
    // bare "card0" is the card itself and does not match.
    static const QRegularExpression connectorName(QStringLiteral("^card\\d+-(.+)$"));
    QList<DisplayOutput> out;
    const QDir drm(QDir(root_).filePath(QStringLiteral("sys/class/drm")));
    for (const QString& entry : drm.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const auto match = connectorName.match(entry);
        if (!match.hasMatch()) continue;
        const QString dir = drm.filePath(entry);
        DisplayOutput o;
        o.connector = match.captured(1);
        o.connected = readWord(dir + QStringLiteral("/status")) == QStringLiteral("connected");
        o.enabled = readWord(dir + QStringLiteral("/enabled")) == QStringLiteral("enabled");
        o.dpmsOff = readWord(dir + QStringLiteral("/dpms")) == QStringLiteral("Off");
        // EDID is 128 bytes a block and at most 256 blocks.
        o.edid = readAll(dir + QStringLiteral("/edid"), 128 * 256);
        out.append(o);
    }
    return out;
}

} // namespace kestrova::platform::linux_

namespace kestrova::platform {
std::shared_ptr<DisplayOutputs> DisplayOutputs::makeDefault() { return std::make_shared<linux_::SysfsDisplayOutputs>(); }
} // namespace kestrova::platform
