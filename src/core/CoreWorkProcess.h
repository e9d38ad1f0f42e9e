/*
 * Holds one process's demand split over the work classes, and lets callers pick a share by class
 * instead of by field, as the ranking in CoreWorkload does.
 */
#pragma once

#include "core/CoreWorkClass.h"

#include <QString>
#include <QUrl>
#include <QtGlobal>
#include <optional>

namespace kestrova::core {

// One process's processor demand by class, in cores (processor-seconds per second).
struct CoreWorkProcess {
    qint32 id = 0;
    QString name;
    std::optional<QUrl> bundleURL;
    double performance = 0;
    double efficiency = 0;
    double unspecified = 0;

    double value(CoreWorkClass c) const {
        switch (c) {
        case CoreWorkClass::performance: return performance;
        case CoreWorkClass::efficiency: return efficiency;
        case CoreWorkClass::unspecified: return unspecified;
        }
        // Reached only by a number outside the enum, which counts as no demand.
        return 0;
    }
    bool operator==(const CoreWorkProcess&) const = default;
};

} // namespace kestrova::core
