#pragma once

#include "aiusage/TranscriptFormat.h"

#include <QString>
#include <QUrl>
#include <QUuid>

namespace kestrova::aiusage {

// An enabled transcript source as the ledger receives it; the container rescans when the list changes.
struct TranscriptRoot {
    QUuid id; // its source
    QUrl url; // file URL of the folder, tilde expanded
    TranscriptFormat format = TranscriptFormat::claudeCode;
    QString label;

    friend bool operator==(const TranscriptRoot&, const TranscriptRoot&) = default;
};

} // namespace kestrova::aiusage
