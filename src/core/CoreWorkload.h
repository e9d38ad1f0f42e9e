#pragma once

#include "core/CoreWorkProcess.h"

#include <QList>
#include <QObject>

namespace kestrova::core {

// The processor demand of one measuring pass; the default value is the empty workload before any pass.
struct CoreWorkload {
    Q_GADGET
public:
    QList<CoreWorkProcess> processes;
    double performance = 0;
    double efficiency = 0;
    double unspecified = 0;
    bool hasSample = false;
    int restrictedCount = 0;

    double value(CoreWorkClass c) const {
        switch (c) {
        case CoreWorkClass::performance: return performance;
        case CoreWorkClass::efficiency: return efficiency;
        case CoreWorkClass::unspecified: return unspecified;
        }
        return 0;
    }

    // The processes asking most of one class: above minimum, largest first (ties keep their order), at most limit.
    QList<CoreWorkProcess> topProcesses(CoreWorkClass c, int limit, double minimum) const;

    bool operator==(const CoreWorkload&) const = default;
};

} // namespace kestrova::core
