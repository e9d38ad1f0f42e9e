#include "aiusage/LedgerCheckpoint.h"

#include <QStandardPaths>

namespace kestrova::aiusage {

QString LedgerCheckpoint::fileURL() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Kestrova/token-ledger.json");
}

} // namespace kestrova::aiusage
