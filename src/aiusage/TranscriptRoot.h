#pragma once

#include <QString>
#include <QUuid>

namespace kestrova::aiusage {

// One transcript folder to scan.
struct TranscriptRoot {
    QUuid id;        // its source
    QString path;    // folder, tilde expanded
    QString format;
    QString label;

    friend bool operator==(const TranscriptRoot&, const TranscriptRoot&) = default;
};

} // namespace kestrova::aiusage
