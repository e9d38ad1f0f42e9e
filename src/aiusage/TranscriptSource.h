#pragma once

#include "aiusage/TranscriptFormat.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <optional>

namespace kestrova::aiusage {

// One transcript folder the user has listed.
struct TranscriptSource {
    QUuid id;
    QString name; // also the source label of every record read from the folder
    QString path; // a leading "~" stands for the home directory
    TranscriptFormat format = TranscriptFormat::claudeCode;
    bool isEnabled = true;
    bool isBuiltIn = false;

    friend bool operator==(const TranscriptSource&, const TranscriptSource&) = default;

    static const QUuid builtInId;
    // The agent's own projects folder in the home directory, made afresh each time.
    static TranscriptSource builtIn();

    // The stored list: a JSON array of objects; one bad record makes the whole list unreadable.
    static std::optional<QList<TranscriptSource>> decodeList(const QByteArray& json);
    static QByteArray encodeList(const QList<TranscriptSource>& sources);
};

// The ledger's scan statistics of one source.
struct TranscriptSourceStats {
    std::int64_t filesScanned = 0;
    std::int64_t recordsFound = 0;
    bool exists = false;
    bool isReadable = false;

    friend bool operator==(const TranscriptSourceStats&, const TranscriptSourceStats&) = default;
};

// "~" and "~/…" expanded to the home directory; other paths unchanged.
QString expandTilde(const QString& path);

} // namespace kestrova::aiusage
