#pragma once

#include <QString>

namespace kestrova::aiusage {

// The ledger's checkpoint file.
struct LedgerCheckpoint {
    // "token-ledger.json" in the program's data folder.
    static QString fileURL();
};

} // namespace kestrova::aiusage
