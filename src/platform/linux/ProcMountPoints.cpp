/*
 * Lists mount points, and on request their options, from the text of /proc/self/mountinfo.
 * mountPoints reads the file and passes it to parse; parseEntries takes the same text from its
 * caller. Both split a line at blanks first and unescape the path afterwards, because a decoded
 * blank would otherwise cut the path in two.
 */
#include "platform/linux/ProcMountPoints.h"

#include <QFile>
#include <QList>

namespace kestrova::platform::linux_ {
namespace {

QByteArray unescape(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            // The three digits are octal: \040 is 4 * 8 = 32, a blank. Without this a path holding
            // a blank would not match the real directory.
            const int value = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3) {
                out += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

QStringList ProcMountPoints::parse(const QByteArray& mountinfo) {
    QStringList points;
    for (const QByteArray& line : mountinfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // Also drops the empty piece after the last newline.
        if (fields.size() < 5 || !fields[4].startsWith('/')) continue;
        points << QFile::decodeName(unescape(fields[4]));
    }
    return points;
}

QList<ProcMountPoints::Entry> ProcMountPoints::parseEntries(const QByteArray& mountinfo) {
    QList<Entry> entries;
    for (const QByteArray& line : mountinfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 6 || !fields[4].startsWith('/')) continue;
        Entry e;
        e.point = QFile::decodeName(unescape(fields[4]));
        e.options = QString::fromLatin1(fields[5]).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // After the optional fields and " - ": the filesystem type, the source and the super options.
        const qsizetype dash = fields.indexOf("-", 6);
        if (dash >= 0 && dash + 3 < fields.size())
            e.options += QString::fromLatin1(fields[dash + 3]).split(QLatin1Char(','), Qt::SkipEmptyParts);
        entries << e;
    }
    return entries;
}

QStringList ProcMountPoints::mountPoints() const {
    QString base = root_;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    QFile file(base + QStringLiteral("/proc/self/mountinfo"));
    // An unreadable file gives an empty list, which callers cannot tell from having no mounts.
    if (!file.open(QIODevice::ReadOnly)) return {};
    // /proc files report no size: read until the end.
    return parse(file.readAll());
}

} // namespace kestrova::platform::linux_

namespace kestrova::platform {
std::shared_ptr<MountPoints> MountPoints::makeDefault() {
    return std::make_shared<linux_::ProcMountPoints>();
}
} // namespace kestrova::platform
