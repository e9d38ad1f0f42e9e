#pragma once

#include "aiusage/APIFlowMonitor.h"
#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/TokenLedger.h"
#include "aiusage/UsageSourceStore.h"

#include <QtQml/qqml.h>

namespace kestrova::aiusage_views {

// The container's AI usage services under their own names, so views declare them by type and the QML
// tools check what they pass on. Views never make one.
struct TokenLedgerForeign {
    Q_GADGET
    QML_FOREIGN(kestrova::aiusage::TokenLedger)
    QML_NAMED_ELEMENT(TokenLedger)
    QML_UNCREATABLE("The token ledger is the program's own.")
};

struct APIFlowMonitorForeign {
    Q_GADGET
    QML_FOREIGN(kestrova::aiusage::APIFlowMonitor)
    QML_NAMED_ELEMENT(APIFlowMonitor)
    QML_UNCREATABLE("The connection watcher is the program's own.")
};

struct ProviderUsageMonitorForeign {
    Q_GADGET
    QML_FOREIGN(kestrova::aiusage::ProviderUsageMonitor)
    QML_NAMED_ELEMENT(ProviderUsageMonitor)
    QML_UNCREATABLE("The provider usage monitor is the program's own.")
};

struct UsageSourceStoreForeign {
    Q_GADGET
    QML_FOREIGN(kestrova::aiusage::UsageSourceStore)
    QML_NAMED_ELEMENT(UsageSourceStore)
    QML_UNCREATABLE("The usage source store is the program's own.")
};

} // namespace kestrova::aiusage_views
