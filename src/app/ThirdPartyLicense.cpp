/*
 * Turns a list of licence files into named texts ready to show in order. bundledFiles() supplies
 * the paths from the program's resources and loadAll() filters, reads and sorts them; a file that
 * fails a test is passed over without a report.
 */
#include "app/ThirdPartyLicense.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

namespace kestrova::app {

QList<ThirdPartyLicense> ThirdPartyLicense::loadAll(const QStringList& files) {
    static const QString prefix = QStringLiteral("LICENSE-");
    QList<ThirdPartyLicense> kept;
    for (const QString& path : files) {
        // Only the last extension goes: "LICENSE-a.b.txt" names "a.b".
        const QString base = QFileInfo(path).completeBaseName();
        if (!base.startsWith(prefix)) continue;
        const QString name = base.mid(prefix.size());
        // A base name of just "LICENSE-" leaves nothing to call the component.
        if (name.isEmpty()) continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        auto decoder = QStringDecoder(QStringDecoder::Utf8);
        const QString text = QString(decoder.decode(file.readAll())).trimmed();
        // Decoding happens on conversion to QString, so the error state means something only after
        // that line.
        if (decoder.hasError() || text.isEmpty()) continue;
        kept.append({name, text});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // "zlib" and "ZLIB" compare equal and keep their input order.
    std::stable_sort(kept.begin(), kept.end(), [&](const ThirdPartyLicense& a, const ThirdPartyLicense& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return kept;
}

QStringList ThirdPartyLicense::bundledFiles() {
    QStringList out;
    const QDir dir(QStringLiteral(":/licenses"));
    for (const QString& entry : dir.entryList({QStringLiteral("*.txt")}, QDir::Files)) out.append(dir.filePath(entry));
    return out;
}

} // namespace kestrova::app
